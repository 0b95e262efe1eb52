// Any pole-display command file ("DEC.ini"): read into the commands, each
// command turned from escape notation into bytes.
#include "framework/IniFile.h"
#include "reports/DisplayTPV.h"
#include "reports/ESCCommands.h"
#include "testsupport/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::InputFile file("DEC.ini");
    framework::IniFile ini(file.Write(data, size));
    TESCCommands commands;
    // commands holds a pointer, so ini is declared first and outlives it; it must be set before
    // ReadIniFile.
    commands.IniFile = &ini;
    commands.ReadIniFile();
    for (const std::string *text :
         {&commands.CursorRight, &commands.CursorLeft, &commands.CursorUp, &commands.CursorDown,
          &commands.CursorMostRight, &commands.CursorMostLeft, &commands.CursorHome, &commands.CursorBottom,
          &commands.CursorPosition, &commands.Clear, &commands.ClearCursorLine, &commands.Blink, &commands.Initialize,
          &commands.SelectOverwriteMode, &commands.SelectVerticalScrollMode, &commands.SelectHorizontalScrollMode,
          &commands.SelfTest, &commands.DisplayTime, &commands.DisplayTimeContinuously}) {
        const std::string bytes = TDisplayTPV::ASCIITOHEX(*text);
        // Escape notation may shrink or keep its length when turned into bytes, but must not grow:
        // a text of 4 characters may give at most 4 bytes.
        FUZZ_CHECK(bytes.size() <= text->size());
        // The result is dropped; the call is there to run the conversion on arbitrary text.
        TDisplayTPV::HexToInt(*text);
    }
    return 0;
}
