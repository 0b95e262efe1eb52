#pragma once
// The command texts of the customer pole display, in escape notation ("\" and
// two hexadecimal digits stand for one byte, any other character for itself),
// kept in "DEC.ini", section "Commands", so a site can adapt them to its
// display without a new program. The defaults are the ESC/POS customer-display
// commands.
#include <string>

namespace framework {
class IniFile;
}

class TESCCommands {
public:
    TESCCommands();

    // The file to read from and write to; not owned (the display owns it).
    framework::IniFile *IniFile = nullptr;

    std::string CursorRight;
    std::string CursorLeft;
    std::string CursorUp;
    std::string CursorDown;
    std::string CursorMostRight;
    std::string CursorMostLeft;
    std::string CursorHome;
    std::string CursorBottom;
    std::string CursorPosition;
    std::string Clear;
    std::string ClearCursorLine;
    std::string Blink;
    std::string Initialize;
    std::string SelectOverwriteMode;
    std::string SelectVerticalScrollMode;
    std::string SelectHorizontalScrollMode;
    std::string SelfTest;
    std::string DisplayTime;
    std::string DisplayTimeContinuously;

    // Missing keys keep the current texts; a key with an empty value empties
    // its command. Without an IniFile both do nothing.
    void ReadIniFile();
    void WriteIniFile();  // writes the nineteen keys and saves the file

    static constexpr const char *kSection = "Commands";
};
