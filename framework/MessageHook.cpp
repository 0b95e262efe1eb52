/*
 * Passes the program's messages and input requests to one process-wide hook and gives back its
 * answer. The free functions fill a request and hand it to whatever messageHook() returns: the
 * installed hook, or a console one that answers at once without a user. The text helpers decide
 * whether an exception's words can stand alone in a box or need the program's sentence in front.
 */
#include "framework/MessageHook.h"

#include "db/Error.h"

#include <iostream>
#include <system_error>

namespace framework {
namespace {

// The modal result of a box's default button.
int DefaultResult(int flags) {
    // Rows follow the button values 0 to 5 and columns the default button; a set with fewer than
    // three buttons repeats its last one, so that each index gives a result.
    static const int buttons[][3] = {
        {mb::IdOk, mb::IdOk, mb::IdOk},                     // Ok
        {mb::IdOk, mb::IdCancel, mb::IdCancel},             // OkCancel
        {mb::IdAbort, mb::IdRetry, mb::IdIgnore},           // AbortRetryIgnore
        {mb::IdYes, mb::IdNo, mb::IdCancel},                // YesNoCancel
        {mb::IdYes, mb::IdNo, mb::IdNo},                    // YesNo
        {mb::IdRetry, mb::IdCancel, mb::IdCancel},          // RetryCancel
    };
    // 0x124 (YesNo, question icon, DefButton2) gives kind 4 and def 1, hence IdNo; values outside
    // the table fall back to Ok or to the first button.
    int kind = flags & mb::ButtonMask;
    int def = (flags & mb::DefMask) >> 8;
    if (kind > 5) kind = 0;
    if (def > 2) def = 0;
    return buttons[kind][def];
}

// Without a screen: the message goes to standard error and the default button answers.
class ConsoleHook : public MessageHook {
public:
    int showMessage(const MessageRequest &r) override {
        std::cerr << "[" << (r.caption.empty() ? applicationTitle() : r.caption) << "] " << r.message << std::endl;
        return DefaultResult(r.flags);
    }
    std::optional<std::string> inputBox(const InputRequest &) override { return std::nullopt; }
};

ConsoleHook consoleHook;
MessageHook *installed = nullptr;
std::string title = "Zeltora";

}  // namespace

MessageHook &messageHook() { return installed ? *installed : consoleHook; }

MessageHook *setMessageHook(MessageHook *hook) {
    MessageHook *previous = installed;
    installed = hook;
    return previous;
}

const std::string &applicationTitle() { return title; }
void setApplicationTitle(std::string t) { title = std::move(t); }

}  // namespace framework

int ShowCustomMessage(const std::string &message, const std::string &caption, int flags, int seconds, bool beep,
                      bool busy) {
    framework::MessageRequest r;
    r.message = message;
    r.caption = caption;
    r.flags = flags;
    r.seconds = seconds;
    r.beep = beep;
    r.busy = busy;
    return framework::messageHook().showMessage(r);
}

std::string FailureText(const std::string &sentence, const std::string &detail) {
    return detail.empty() ? sentence : sentence + "\n\n" + detail;
}

bool EngineOrSystemError(const std::exception &e) {
    // A db::Error with code 0 carries the program's own sentence and ends the test here.
    if (const auto *error = dynamic_cast<const db::Error *>(&e))
        return error->code() != 0;
    return dynamic_cast<const std::system_error *>(&e) != nullptr;
}

std::string ErrorText(const std::string &sentence, const std::exception &e) {
    return EngineOrSystemError(e) ? FailureText(sentence, e.what()) : std::string(e.what());
}

int AskQuestion(const std::string &message, const std::string &caption, int buttons) {
    // The icon bits are cleared first: IconWarning (0x30) or-ed with IconQuestion (0x20) would
    // stay 0x30.
    return ShowCustomMessage(message, caption, (buttons & ~mb::IconMask) | mb::IconQuestion);
}

std::optional<std::string> InputBox(const std::string &caption, const std::string &prompt,
                                    const std::string &defaultValue, bool password) {
    framework::InputRequest r{caption, prompt, defaultValue, password};
    return framework::messageHook().inputBox(r);
}
