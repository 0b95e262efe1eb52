#pragma once
// The customer pole display (two lines of twenty characters) on a serial
// device: 9600 baud, no parity, 8 data bits, 1 stop bit, raw mode, exclusive
// use, synchronous writes. Text goes out in code page 850; commands come from
// the table in "DEC.ini" (TESCCommands) in escape notation.
//
// Errors never reach the caller: each one adds a line to "display.log"
// ("dd/mm/yyyy hh:mm:ss | message") in the program's all-users folder. Only a
// log that cannot be written throws (std::runtime_error).
#include "reports/ESCCommands.h"

#include <memory>
#include <string>

namespace framework {
class IniFile;
}

class TDisplayTPV {
public:
    TDisplayTPV();  // reads the command table from "DEC.ini"
    ~TDisplayTPV();
    TDisplayTPV(const TDisplayTPV &) = delete;
    TDisplayTPV &operator=(const TDisplayTPV &) = delete;

    std::string Port;        // the serial device, e.g. "/dev/ttyUSB0"
    unsigned ColCount = 20;  // bounds of TurnAnunciatorONOFF
    unsigned RowCount = 2;

    // Template of the mode-select command: bytes 04 01, "M", "<MODE>", byte 17.
    std::string ModeMask;

    TESCCommands &Commands() { return *commands_; }
    bool PortOpen() const { return portHandle_ >= 0; }
    int PortHandle() const { return portHandle_; }

    // Opens and configures the port; opening it again closes the old handle first.
    void InitPort();
    // Writes the bytes as they are. Its log lines end in " | " and the errno
    // of the port's last failed system call (0 when none failed).
    void Send(const std::string &bytes);
    // Writes UTF-8 text converted to code page 850; no escape translation.
    void Print(const std::string &text);

    // Escape notation to bytes.
    std::string ConstructCommand(const std::string &text) const { return ASCIITOHEX(text); }
    static std::string ASCIITOHEX(const std::string &text);
    // Up to four hexadecimal digits from the start of the text; none gives 0.
    static int HexToInt(const std::string &text);

    void CursorRight();
    void CursorLeft();
    void CursorUp();
    void CursorDown();
    void CursorMostRight();
    void CursorMostLeft();
    void CursorHome();
    void CursorBottom();
    void Clear();
    void ClearCursorLine();
    void Initialize();
    void SelectOverwriteMode();
    void SelectVerticalScrollMode();
    void SelectHorizontalScrollMode();
    void SelfTest();
    void DisplayTimeContinuously();

    void CursorPosition(unsigned column, unsigned row);  // one byte each, no range check
    void Blink(const std::string &text);                 // text in code page 850
    void DisplayTime(unsigned short hour, unsigned short minute);  // nothing beyond 23:59

    void SetMode(char mode);
    void SetSetModeMask(const std::string &mask);
    void SelectCharacterSet(char set);
    // Annunciator `row` (below RowCount) on or off by `column` (below ColCount).
    void TurnAnunciatorONOFF(unsigned row, unsigned column);

    std::string LogFileName() const;
    std::string IniFileName() const;

private:
    void Log(const std::string &message);
    void SendCommand(const std::string &text) { Send(ConstructCommand(text)); }
    void ClosePort();

    std::unique_ptr<framework::IniFile> iniFile_;
    std::unique_ptr<TESCCommands> commands_;
    int portHandle_ = -1;
    int lastError_ = 0;  // errno of the port's last failed system call; 0 while none failed
};
