/*
 * Drives TDisplayTPV against real file descriptors and checks the bytes that come out and the
 * lines left in display.log. In the fixture the display opens the slave end of a pseudo-terminal
 * while the test reads the master end, and the program folders hold DEC.ini and the log. Port has
 * to be set and InitPort called before a command can reach the device. The backslash notation of
 * the command table is tested without a device, and so is TESCCommands, which loads and stores
 * that table through a framework::IniFile that the caller supplies.
 */
#include "reports/CodePage850.h"
#include "reports/DisplayTPV.h"

#include "framework/IniFile.h"
#include "reports/tests/ReportsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <regex>
#include <stdlib.h>
#include <unistd.h>

using reportstest::ProgramFolders;
using reportstest::readFile;
using reportstest::writeFile;

namespace {

// A pseudo-terminal pair: the display writes to the slave, the test reads
// the master.
class PtyPair {
public:
    // The slave cannot be opened until grantpt and unlockpt have succeeded on the master. O_NOCTTY
    // keeps the terminal from becoming the controlling terminal of the test process. ptsname
    // returns a buffer that a later call may overwrite, so the name is copied into a string.
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("posix_openpt");
        slaveName_ = ptsname(master_);
    }
    ~PtyPair() {
        if (master_ >= 0) ::close(master_);
    }
    const std::string &slave() const { return slaveName_; }

    // Whatever arrives within the wait (raw bytes).
    std::string read(int waitMs = 200) {
        std::string out;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            // The full wait holds until the first bytes come; after that 50 ms of silence end the
            // loop, so a command written in several pieces is still gathered whole. With waitMs at
            // 1000 and an answer after 3 ms, the call returns at about 53 ms.
            if (::poll(&p, 1, out.empty() ? waitMs : 50) <= 0) break;
            char buf[256];
            ssize_t n = ::read(master_, buf, sizeof buf);
            // On Linux, reading a master whose slave side is closed gives an error instead of end
            // of file. Both end the loop and keep what was gathered so far.
            if (n <= 0) break;
            // Appended by length because NUL is an ordinary byte here: DisplayTime(0, 0) ends with
            // two of them.
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    int master_ = -1;
    std::string slaveName_;
};

// Takes ints so that values above 7F need no cast at the call. Adding one char at a time keeps 00,
// at which a plain C string would end.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Makes byte strings readable in failure messages, such as "1F 42". The loop variable is unsigned:
// with a signed char, A4 would be widened to FFFFFFA4 and cut off by the four-byte buffer, which
// has room for two digits, a space and the terminator.
std::string hex(const std::string &s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    // The guard matters because pop_back on an empty string is undefined, and empty input is
    // normal here: it stands for a command that sends nothing.
    if (!out.empty()) out.pop_back();
    return out;
}

class DisplayTPVTest : public ::testing::Test {
protected:
    ProgramFolders folders;
    // Displays are locals of the test bodies, so they are gone before the fixture closes the
    // master end.
    PtyPair pty;

    // Hands back the display without checking that the port opened; a test that depends on it
    // asserts PortOpen itself. A test that wants its own DEC.ini writes it before calling this.
    std::unique_ptr<TDisplayTPV> openDisplay() {
        auto d = std::make_unique<TDisplayTPV>();
        d->Port = pty.slave();
        d->InitPort();
        return d;
    }
    std::string log() { return readFile(folders.common("display.log")); }
};

}  // namespace

// Digits are gathered until the first character that is none, or until four are taken: "4G" gives
// 4, "G1" gives 0 and the fifth digit of "ffff1" is ignored. The low-four-bits rule makes "*" (2A)
// and ":" (3A) both count as 0A.
TEST(HexToInt, ReadsUpToFourDigits) {
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"1F", 0x1F}, {"1FB", 0x1FB}, {"ffff1", 0xFFFF}, {"", 0}, {"G1", 0}, {"4G", 4},
        // The characters from "*" to "?" count as their low four bits.
        {":", 0x0A}, {"*", 0x0A}, {"?", 0x0F},
    };
    for (const auto &c : cases) EXPECT_EQ(TDisplayTPV::HexToInt(c.text), c.value) << c.text;
    // The literal is split because a hex escape takes in every hex digit that follows; joined,
    // "\x801" would be one number too large for a char.
    EXPECT_EQ(TDisplayTPV::HexToInt("\x80" "1"), 0) << "bytes from 80 up are never digits";
}

// An escape is a backslash with up to two characters after it, read as hex. In "\1FB" the escape
// takes 1F and the B stays a letter, 42. In "\4G" both characters are taken, but the number stops
// at the G and gives 04. Both sides are compared as hex so that a NUL byte shows in the message.
TEST(ASCIITOHEX, TranslatesEscapes) {
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"\\1F\\24", bytes({0x1F, 0x24})},
        {"\\1FB", bytes({0x1F, 0x42})},
        {"AB", "AB"},
        {"x\\", bytes({'x', 0x00})},   // a final backslash is a NUL byte
        {"\\4", bytes({0x04})},
        {"\\4G", bytes({0x04})},       // the G is taken by the escape
        {"\\0A\\0Dz", bytes({0x0A, 0x0D, 'z'})},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(hex(TDisplayTPV::ASCIITOHEX(c.text)), hex(c.bytes)) << c.text;
}

TEST_F(DisplayTPVTest, EachCommandSendsItsBytes) {
    auto d = openDisplay();
    ASSERT_TRUE(d->PortOpen());
    // No DEC.ini is written, so the expected bytes come from the default commands. An empty
    // expected string means that the call is refused: hour 24, minute 60, state 2 and anunciator
    // 20 are out of range. Positions are not refused but cut to one byte, so 257 (hex 101) goes
    // out as 01. Text given to Blink, Print and Send is not searched for escapes.
    struct Case {
        const char *name;
        std::function<void(TDisplayTPV &)> run;
        std::string expected;
    } cases[] = {
        {"CursorRight", [](TDisplayTPV &x) { x.CursorRight(); }, bytes({0x09})},
        {"CursorLeft", [](TDisplayTPV &x) { x.CursorLeft(); }, bytes({0x08})},
        {"CursorUp", [](TDisplayTPV &x) { x.CursorUp(); }, bytes({0x1F, 0x0A})},
        {"CursorDown", [](TDisplayTPV &x) { x.CursorDown(); }, bytes({0x0A})},
        {"CursorMostRight", [](TDisplayTPV &x) { x.CursorMostRight(); }, bytes({0x1F, 0x0D})},
        {"CursorMostLeft", [](TDisplayTPV &x) { x.CursorMostLeft(); }, bytes({0x0D})},
        {"CursorHome", [](TDisplayTPV &x) { x.CursorHome(); }, bytes({0x0B})},
        {"CursorBottom", [](TDisplayTPV &x) { x.CursorBottom(); }, bytes({0x1F, 0x42})},
        {"Clear", [](TDisplayTPV &x) { x.Clear(); }, bytes({0x0C})},
        {"ClearCursorLine", [](TDisplayTPV &x) { x.ClearCursorLine(); }, bytes({0x18})},
        {"Initialize", [](TDisplayTPV &x) { x.Initialize(); }, bytes({0x1B, 0x40})},
        {"SelectOverwriteMode", [](TDisplayTPV &x) { x.SelectOverwriteMode(); }, bytes({0x1F, 0x01})},
        {"SelectVerticalScrollMode", [](TDisplayTPV &x) { x.SelectVerticalScrollMode(); }, bytes({0x1F, 0x02})},
        {"SelectHorizontalScrollMode", [](TDisplayTPV &x) { x.SelectHorizontalScrollMode(); }, bytes({0x1F, 0x03})},
        {"SelfTest", [](TDisplayTPV &x) { x.SelfTest(); }, bytes({0x1F, 0x40})},
        {"DisplayTimeContinuously", [](TDisplayTPV &x) { x.DisplayTimeContinuously(); }, bytes({0x1F, 0x55})},
        {"CursorPosition 1 2", [](TDisplayTPV &x) { x.CursorPosition(1, 2); }, bytes({0x1F, 0x24, 0x01, 0x02})},
        // A position of 5C is a position, not the start of an escape.
        {"CursorPosition 92 1", [](TDisplayTPV &x) { x.CursorPosition(0x5C, 1); }, bytes({0x1F, 0x24, 0x5C, 0x01})},
        {"CursorPosition 257 0", [](TDisplayTPV &x) { x.CursorPosition(257, 0); }, bytes({0x1F, 0x24, 0x01, 0x00})},
        {"Blink", [](TDisplayTPV &x) { x.Blink("Hola"); }, bytes({0x1F, 0x45}) + "Hola"},
        {"Blink accented", [](TDisplayTPV &x) { x.Blink("Año"); }, bytes({0x1F, 0x45, 'A', 0xA4, 'o'})},
        {"Blink backslash", [](TDisplayTPV &x) { x.Blink("a\\12"); }, bytes({0x1F, 0x45}) + "a\\12"},
        {"DisplayTime 23 59", [](TDisplayTPV &x) { x.DisplayTime(23, 59); }, bytes({0x1F, 0x54, 0x17, 0x3B})},
        {"DisplayTime 0 0", [](TDisplayTPV &x) { x.DisplayTime(0, 0); }, bytes({0x1F, 0x54, 0x00, 0x00})},
        {"DisplayTime 24 0", [](TDisplayTPV &x) { x.DisplayTime(24, 0); }, ""},
        {"DisplayTime 12 60", [](TDisplayTPV &x) { x.DisplayTime(12, 60); }, ""},
        {"SetMode 1", [](TDisplayTPV &x) { x.SetMode('1'); }, bytes({0x04, 0x01, 0x4D, 0x31, 0x17})},
        {"SelectCharacterSet 0", [](TDisplayTPV &x) { x.SelectCharacterSet('\0'); }, bytes({0x04, 0x01, 0x49, 0x00, 0x0F})},
        {"TurnAnunciatorONOFF 1 5", [](TDisplayTPV &x) { x.TurnAnunciatorONOFF(1, 5); }, bytes({0x1F, 0x23, 0x01, 0x05})},
        {"TurnAnunciatorONOFF 2 0", [](TDisplayTPV &x) { x.TurnAnunciatorONOFF(2, 0); }, ""},
        {"TurnAnunciatorONOFF 0 20", [](TDisplayTPV &x) { x.TurnAnunciatorONOFF(0, 20); }, ""},
        {"Send raw", [](TDisplayTPV &x) { x.Send("\\1F"); }, "\\1F"},
        {"Print", [](TDisplayTPV &x) { x.Print("Café 3,50"); }, bytes({'C', 'a', 'f', 0x82, ' ', '3', ',', '5', '0'})},
    };
    for (const auto &c : cases) {
        c.run(*d);
        // A silent case uses up its whole wait, so it gets only 100 ms; the others may take up to
        // a second for their first byte. Reading after each command also empties the terminal, so
        // stray bytes cannot pass for the next command's.
        EXPECT_EQ(hex(pty.read(c.expected.empty() ? 100 : 1000)), hex(c.expected)) << c.name;
    }
    // This covers the four refused calls too: an argument out of range is dropped without a log
    // line.
    EXPECT_EQ(log(), "") << "nothing above is an error";
}

TEST_F(DisplayTPVTest, PrintConvertsToCodePage850AndLeavesTheTextAlone) {
    auto d = openDisplay();
    const std::string text = "Ñandú güisqui ÁÉÍÓÚ ¿€?";
    const std::string copy = text;
    d->Print(text);
    EXPECT_EQ(text, copy);
    const std::string sent = pty.read();
    // The 23 characters give 23 bytes, because each accented letter shrinks from two UTF-8 bytes
    // to one. The euro sign has no place in code page 850, so its three bytes become a single
    // question mark.
    EXPECT_EQ(hex(sent), hex(bytes({0xA5, 'a', 'n', 'd', 0xA3, ' ', 'g', 0x81, 'i', 's', 'q', 'u', 'i', ' ', 0xB5,
                                    0x90, 0xD6, 0xE0, 0xE9, ' ', 0xA8, '?', '?'})));
    // The way back restores everything but the euro sign, which was already lost when sending.
    EXPECT_EQ(reports::Cp850ToUtf8(sent), "Ñandú güisqui ÁÉÍÓÚ ¿??");
}

TEST(CodePage850, StrayLatin1BytesAreTakenAsCharacters) {
    // F1 opens a longer UTF-8 sequence, but "b" cannot continue it, so the byte is read as Latin-1
    // instead of being dropped. The literal is split because "b" is a hex digit and would join the
    // escape.
    EXPECT_EQ(hex(reports::Utf8ToCp850("a\xF1" "b")), hex(bytes({'a', 0xA4, 'b'})));  // ñ in Latin-1
    EXPECT_EQ(hex(reports::Utf8ToCp850("\xC3")), hex(bytes({0xC7})));                // cut sequence: Ã
}

TEST_F(DisplayTPVTest, SendBeforeInitPortLogsAndWritesNothing) {
    TDisplayTPV d;
    d.Port = pty.slave();
    EXPECT_FALSE(d.PortOpen());
    d.Clear();
    d.Print("Hola");
    EXPECT_EQ(pty.read(100), "");
    // A port never opened has no system error: its code is 0.
    const std::string entry = R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \| Error, el puerto no está abierto \| 0\r\n)";
    // regex_match has to cover the whole log, so {2} proves one line for Clear, one for Print and
    // nothing else.
    EXPECT_TRUE(std::regex_match(log(), std::regex("(" + entry + "){2}"))) << log();
}

TEST_F(DisplayTPVTest, MissingDeviceLogsAndLaterSendsSayThePortIsClosed) {
    // The old line lacks its line end on purpose: the display must close it with "\r\n" before
    // adding its own, or two entries would run together.
    writeFile(folders.common("display.log"), "earlier line without end");
    TDisplayTPV d;
    d.Port = folders.dir().path() + "/no-such-device";
    // The failed open logs its own line without a code. The error number, ENOENT here, is kept and
    // comes out with the next send.
    d.InitPort();
    EXPECT_FALSE(d.PortOpen());
    d.Clear();
    const std::string text = log();
    EXPECT_THAT(text, ::testing::StartsWith("earlier line without end\r\n")) << "the log only grows";
    EXPECT_THAT(text, ::testing::HasSubstr(" | Error abriendo puerto\r\n"));
    // The send's line carries the system's error that left the port closed.
    EXPECT_THAT(text, ::testing::EndsWith(" | Error, el puerto no está abierto | " + std::to_string(ENOENT) + "\r\n"));
}

TEST_F(DisplayTPVTest, ADeviceInUseIsRefused) {
    auto first = openDisplay();
    ASSERT_TRUE(first->PortOpen());
    TDisplayTPV second;
    second.Port = pty.slave();
    // The first display still holds the device, so this open has to fail even though both are in
    // the same process.
    second.InitPort();
    EXPECT_FALSE(second.PortOpen());
    EXPECT_THAT(log(), ::testing::HasSubstr(" | Error abriendo puerto\r\n"));
    first->Clear();
    EXPECT_EQ(hex(pty.read()), "0C") << "the first display keeps its port";
}

TEST_F(DisplayTPVTest, ADeviceThatIsNoSerialPortStaysOpenUnconfigured) {
    const std::string file = folders.dir().path() + "/plain-file";
    // The file has to exist beforehand: as the missing device test shows, InitPort creates
    // nothing.
    writeFile(file, "");
    TDisplayTPV d;
    d.Port = file;
    // Opening succeeds, but a plain file has no line settings to change. That is logged and the
    // port stays usable, so Clear still writes its byte.
    d.InitPort();
    EXPECT_TRUE(d.PortOpen());
    EXPECT_THAT(log(), ::testing::HasSubstr(" | Error configurando puerto\r\n"));
    d.Clear();
    EXPECT_EQ(hex(readFile(file)), "0C");
}

TEST_F(DisplayTPVTest, AFailedWriteLogsTheErrorCode) {
    TDisplayTPV d;
    // This Linux device opens normally and fails each write with ENOSPC, which separates a write
    // error from an open error.
    d.Port = "/dev/full";
    d.InitPort();
    ASSERT_TRUE(d.PortOpen());
    d.Clear();
    EXPECT_THAT(log(), ::testing::HasSubstr(" | Error enviando datos al puerto | " + std::to_string(ENOSPC) + "\r\n"));
}

TEST_F(DisplayTPVTest, ModeMaskCanBeReplaced) {
    auto d = openDisplay();
    // Both <MODE> marks are filled in, after the escapes have been translated. That order lets the
    // mode be a backslash: it goes out as 5C and does not start an escape.
    d->SetSetModeMask("\\1B<MODE>x<MODE>");
    d->SetMode('\\');
    EXPECT_EQ(hex(pty.read()), hex(bytes({0x1B, 0x5C, 'x', 0x5C})));
}

TEST_F(DisplayTPVTest, CommandsComeFromDecIni) {
    // A key with an empty value differs from a missing key: the first sends no command bytes, the
    // second falls back to its default. The file must be there before the display is opened.
    writeFile(folders.common("DEC.ini"), "[Commands]\r\nClear=\\1B\\5B\r\nCursorPosition=\r\nBlink=\r\n");
    auto d = openDisplay();
    d->Clear();
    EXPECT_EQ(hex(pty.read()), "1B 5B");
    d->CursorPosition(3, 1);
    EXPECT_EQ(hex(pty.read()), "03 01") << "an empty command sends only its arguments";
    d->Blink("");
    EXPECT_EQ(pty.read(100), "") << "an empty command sends nothing, which is no error";
    d->CursorHome();
    EXPECT_EQ(hex(pty.read()), "0B") << "missing keys keep their defaults";
    EXPECT_EQ(log(), "");
}

TEST(ESCCommands, DefaultsWithoutAFile) {
    ProgramFolders folders;
    TESCCommands c;
    framework::IniFile ini(folders.common("DEC.ini"));
    // The table works with the caller's object through a plain pointer, so the ini object must
    // live for as long as the table uses it.
    c.IniFile = &ini;
    c.ReadIniFile();
    // The fields hold the escape notation, not the bytes: this one is the three characters
    // backslash, 0 and 9.
    EXPECT_EQ(c.CursorRight, "\\09");
    EXPECT_EQ(c.CursorBottom, "\\1FB");
    EXPECT_EQ(c.SelectVerticalScrollMode, "\\1F\\02");
    EXPECT_EQ(c.SelectHorizontalScrollMode, "\\1F\\03");
    EXPECT_EQ(c.DisplayTimeContinuously, "\\1FU");
}

TEST(ESCCommands, WritesTheNineteenKeysInFileOrder) {
    ProgramFolders folders;
    TESCCommands c;
    framework::IniFile ini(folders.common("DEC.ini"));
    c.IniFile = &ini;
    // Also saves the file, since the next check reads it from disk. In the file the horizontal
    // scroll key (03) comes before the vertical one (02).
    c.WriteIniFile();
    EXPECT_EQ(readFile(folders.common("DEC.ini")),
              "[Commands]\r\n"
              "CursorRight=\\09\r\nCursorLeft=\\08\r\nCursorUp=\\1F\\0A\r\nCursorDown=\\0A\r\n"
              "CursorMostRight=\\1F\\0D\r\nCursorMostLeft=\\0D\r\nCursorHome=\\0B\r\nCursorBottom=\\1FB\r\n"
              "CursorPosition=\\1F\\24\r\nClear=\\0C\r\nClearCursorLine=\\18\r\nBlink=\\1FE\r\n"
              "Initialize=\\1B\\40\r\nSelectOverwriteMode=\\1F\\01\r\nSelectHorizontalScrollMode=\\1F\\03\r\n"
              "SelectVerticalScrollMode=\\1F\\02\r\nSelfTest=\\1F\\40\r\nDisplayTime=\\1FT\r\n"
              "DisplayTimeContinuously=\\1FU\r\n");

    // Read back into a fresh table after an edit by hand.
    framework::IniFile edited(folders.common("DEC.ini"));
    edited.writeString("Commands", "SelectVerticalScrollMode", "\\1F\\12");
    // Without saving, the object made next would read the old value from disk.
    edited.save();
    framework::IniFile again(folders.common("DEC.ini"));
    TESCCommands d;
    d.IniFile = &again;
    d.ReadIniFile();
    // Changing one scroll key and checking both shows that their values are not crossed when read.
    EXPECT_EQ(d.SelectVerticalScrollMode, "\\1F\\12");
    EXPECT_EQ(d.SelectHorizontalScrollMode, "\\1F\\03");
}

TEST(ESCCommands, WithoutAnIniFileNothingChanges) {
    TESCCommands c;
    // A value that is no default: had the read gone ahead, it would have been replaced.
    c.Clear = "x";
    c.ReadIniFile();
    c.WriteIniFile();
    EXPECT_EQ(c.Clear, "x");
}
