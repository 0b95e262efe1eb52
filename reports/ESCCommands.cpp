/*
 * Holds the default command texts of the display and exchanges them with the INI file. The
 * constructor sets the defaults, ReadIniFile lays the file's values over them, and WriteIniFile
 * stores the current texts. Both directions go through forEachCommand, so they use the same keys.
 * Nothing is decoded here: the texts stay in escape notation until TDisplayTPV sends them.
 */
#include "reports/ESCCommands.h"

#include "framework/IniFile.h"

#include <utility>

namespace {

// The keys in file order (horizontal scroll before vertical, as the file
// has always been written).
template <typename F>
void forEachCommand(TESCCommands &c, F &&f) {
    // Each key is paired with a reference to its member, so the callback can either read or
    // replace the text. A command left out here would be neither read nor written.
    f("CursorRight", c.CursorRight);
    f("CursorLeft", c.CursorLeft);
    f("CursorUp", c.CursorUp);
    f("CursorDown", c.CursorDown);
    f("CursorMostRight", c.CursorMostRight);
    f("CursorMostLeft", c.CursorMostLeft);
    f("CursorHome", c.CursorHome);
    f("CursorBottom", c.CursorBottom);
    f("CursorPosition", c.CursorPosition);
    f("Clear", c.Clear);
    f("ClearCursorLine", c.ClearCursorLine);
    f("Blink", c.Blink);
    f("Initialize", c.Initialize);
    f("SelectOverwriteMode", c.SelectOverwriteMode);
    f("SelectHorizontalScrollMode", c.SelectHorizontalScrollMode);
    f("SelectVerticalScrollMode", c.SelectVerticalScrollMode);
    f("SelfTest", c.SelfTest);
    f("DisplayTime", c.DisplayTime);
    f("DisplayTimeContinuously", c.DisplayTimeContinuously);
}

}  // namespace

// Exactly two digits follow each backslash, so "\1FB" is byte 1F and the letter B, not a
// three-digit number.
TESCCommands::TESCCommands()
    : CursorRight("\\09"),
      CursorLeft("\\08"),
      CursorUp("\\1F\\0A"),
      CursorDown("\\0A"),
      CursorMostRight("\\1F\\0D"),
      CursorMostLeft("\\0D"),
      CursorHome("\\0B"),
      CursorBottom("\\1FB"),
      CursorPosition("\\1F\\24"),
      Clear("\\0C"),
      ClearCursorLine("\\18"),
      Blink("\\1FE"),
      Initialize("\\1B\\40"),
      SelectOverwriteMode("\\1F\\01"),
      SelectVerticalScrollMode("\\1F\\02"),
      SelectHorizontalScrollMode("\\1F\\03"),
      SelfTest("\\1F\\40"),
      DisplayTime("\\1FT"),
      DisplayTimeContinuously("\\1FU") {}

void TESCCommands::ReadIniFile() {
    if (!IniFile) return;
    forEachCommand(*this, [this](const char *key, std::string &text) {
        if (auto v = IniFile->value(kSection, key)) text = *v;
    });
}

void TESCCommands::WriteIniFile() {
    if (!IniFile) return;
    forEachCommand(*this, [this](const char *key, std::string &text) { IniFile->writeString(kSection, key, text); });
    try {
        IniFile->save();
    } catch (const std::exception &) {
        // The command table reports nothing: an unwritable file keeps its old texts.
    }
}
