#pragma once
// The message hook: how business objects (which never show a window) talk to
// the user. The program points it at its touch message box; tests point it at
// a recorder with scripted answers (testsupport/MessageRecorder.h).
#include <exception>
#include <functional>
#include <optional>
#include <string>

// MessageBox-style flags and results, as the rest of the suite uses them.
namespace mb {
constexpr int Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4, RetryCancel = 0x5;
constexpr int IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40;
constexpr int DefButton1 = 0x0, DefButton2 = 0x100, DefButton3 = 0x200;
constexpr int ButtonMask = 0xF, IconMask = 0xF0, DefMask = 0xF00;
// Modal results.
constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;
}  // namespace mb

namespace framework {

struct MessageRequest {
    std::string message;
    std::string caption;  // empty: the application title
    int flags = 0;        // mb:: buttons | icon | default button
    int seconds = 0;      // > 0: closes by itself after that many seconds (result IdCancel)
    bool beep = false;
    bool busy = false;    // busy animation
};

struct InputRequest {
    std::string caption;
    std::string prompt;
    std::string defaultValue;
    bool password = false;
};

class MessageHook {
public:
    virtual ~MessageHook() = default;
    // Returns the modal result (mb::IdOk, IdYes, IdNo, IdCancel…).
    virtual int showMessage(const MessageRequest &request) = 0;
    // The typed text, or nothing when cancelled.
    virtual std::optional<std::string> inputBox(const InputRequest &request) = 0;
    // The message shown now (the last one asked for and not answered yet),
    // if any, goes, answering `result` (what it asked about no longer
    // needs an answer). Nothing by default: a hook whose messages answer at
    // once has none shown.
    virtual void closeMessage(int /*result*/) {}
};

// The installed hook; by default a hook that writes to standard error and
// answers every message with its default button, every input with nothing.
MessageHook &messageHook();
// Installs a hook (not owned); nullptr restores the default. Returns the previous one.
MessageHook *setMessageHook(MessageHook *hook);

// The application title used when a caption is empty ("Zeltora Korvane" in the program).
const std::string &applicationTitle();
void setApplicationTitle(std::string title);

}  // namespace framework

// The program's message box: message, caption, flags, seconds before it closes
// by itself, beep, busy animation. Returns the modal result.
int ShowCustomMessage(const std::string &message, const std::string &caption = "", int flags = 0, int seconds = 0,
                      bool beep = false, bool busy = false);
// A failure's text for a box: the program's own sentence, in Spanish, that says
// what happened and what to do, then the engine's or the system's words (often
// English: "Error reading data from the connection.", "No space left on
// device"), which alone tell a cook nothing. Without those words, the sentence.
std::string FailureText(const std::string &sentence, const std::string &detail);
// Whether an error carries the engine's or the system's own words (a database
// error with the engine's code, a system call's error) rather than a sentence
// of the program's.
bool EngineOrSystemError(const std::exception &e);
// An error's text for a box that shows the program's own sentences as they
// are: after `sentence` when it is the engine's or the system's.
std::string ErrorText(const std::string &sentence, const std::exception &e);
// The sentence of a failure of an action or an event's handling where nothing
// more precise can be said.
inline constexpr const char *kAccionFallida =
    "No se ha podido completar lo que se estaba haciendo; el programa sigue en marcha. Vuelva a intentarlo; si "
    "vuelve a ocurrir, avise al servicio técnico.";
// Yes/No(/Cancel) question helper: ShowCustomMessage with the question icon.
int AskQuestion(const std::string &message, const std::string &caption = "", int buttons = mb::YesNo);
std::optional<std::string> InputBox(const std::string &caption, const std::string &prompt,
                                    const std::string &defaultValue = "", bool password = false);
