/*
 * Drives a customer display on a serial port, sending it text in code page 850 and control
 * sequences taken from DEC.ini or built here. InitPort has to open the device before anything can
 * be sent; from then on every output made here ends in Send, which writes the bytes out. Failures
 * are not returned to the caller: they are kept in lastError_ and written to a log, and only a log
 * that cannot be written raises an exception.
 */
#include "reports/DisplayTPV.h"

#include "framework/IniFile.h"
#include "framework/VistaPaths.h"
#include "reports/CodePage850.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The low four bits are the value: "7" is 0x37 and gives 7. The neighbours "*" to "/" and ":" to
// "?" give 10 to 15 in the same way. Other characters give -1, which ends the number in HexToInt.
int hexDigit(unsigned char c) {
    if (c >= '*' && c <= '?') return c & 0x0F;  // "0" to "9" and the characters around them
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// The length 10 counts three leading bytes, the six of "<MODE>" and the closing one. commands_
// borrows the ini object that iniFile_ owns and needs it before ReadIniFile. The port stays closed
// until InitPort.
TDisplayTPV::TDisplayTPV()
    : ModeMask(std::string("\x04\x01M<MODE>\x17", 10)),
      iniFile_(std::make_unique<framework::IniFile>(IniFileName())),
      commands_(std::make_unique<TESCCommands>()) {
    commands_->IniFile = iniFile_.get();
    commands_->ReadIniFile();
}

TDisplayTPV::~TDisplayTPV() { ClosePort(); }

std::string TDisplayTPV::LogFileName() const { return GetVistaPaths().CommonFile("display.log"); }
std::string TDisplayTPV::IniFileName() const { return GetVistaPaths().CommonFile("DEC.ini"); }

// Setting the handle to -1 makes a second call harmless, as happens when InitPort or the
// destructor follows an explicit close. It writes no log, so the destructor cannot throw from it.
void TDisplayTPV::ClosePort() {
    if (portHandle_ >= 0) {
        ::close(portHandle_);
        portHandle_ = -1;
    }
}

// May be called again to reopen, since it first drops the old handle. If opening or locking fails
// the handle stays -1, and later sends log the error number kept here.
void TDisplayTPV::InitPort() {
    ClosePort();
    // Non-blocking only for the open itself, so a line without carrier cannot hang it.
    int fd = ::open(Port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved before Log runs, because its own file calls can change errno.
        lastError_ = errno;
        Log("Error abriendo puerto");
        return;
    }
    // Exclusive use: refused when another program holds the device.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lastError_ = errno;
        ::close(fd);
        Log("Error abriendo puerto");
        return;
    }
    // The flock above stops only programs that also lock; this makes the system refuse further
    // opens of the terminal by ordinary users.
    if (::isatty(fd)) ::ioctl(fd, TIOCEXCL);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Stored before the port is configured, so from here on the destructor closes it even if Log
    // throws.
    portHandle_ = fd;

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        lastError_ = errno;
        Log("Error configurando puerto");
        return;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    // Eight data bits, no parity, one stop bit, no hardware flow control. CSIZE covers several
    // bits and must be cleared before CS8 is set.
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
}

// write may take only part of the data, so the loop continues from done and repeats a call
// interrupted by a signal. After any other error the bytes already written stay sent and the rest
// is dropped.
void TDisplayTPV::Send(const std::string &bytes) {
    if (portHandle_ < 0) {
        Log("Error, el puerto no está abierto | " + std::to_string(lastError_));
        return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(portHandle_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            Log("Error enviando datos al puerto | " + std::to_string(lastError_));
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// The text bypasses ConstructCommand, so a backslash in it is printed and does not start an
// escape.
void TDisplayTPV::Print(const std::string &text) { Send(reports::Utf8ToCp850(text)); }

// Reads at most four digits, so the result cannot exceed 65535, and stops at the first other
// character: "1F" gives 31, "1G" gives 1 and an empty text 0.
int TDisplayTPV::HexToInt(const std::string &text) {
    int value = 0;
    for (std::size_t i = 0; i < text.size() && i < 4; ++i) {
        int d = hexDigit(static_cast<unsigned char>(text[i]));
        if (d < 0) break;
        value = value * 16 + d;
    }
    return value;
}

// Turns each backslash and the two characters after it into one byte: "\1F\23" becomes 1F 23. A
// backslash at the very end yields a zero byte.
std::string TDisplayTPV::ASCIITOHEX(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        if (text[i] == '\\') {
            std::string digits = text.substr(i + 1, 2);
            out += static_cast<char>(HexToInt(digits));
            i += 1 + digits.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// These sequences come from commands_, filled from DEC.ini in the constructor, so adapting them to
// another display is done in that file.
void TDisplayTPV::CursorRight() { SendCommand(commands_->CursorRight); }
void TDisplayTPV::CursorLeft() { SendCommand(commands_->CursorLeft); }
void TDisplayTPV::CursorUp() { SendCommand(commands_->CursorUp); }
void TDisplayTPV::CursorDown() { SendCommand(commands_->CursorDown); }
void TDisplayTPV::CursorMostRight() { SendCommand(commands_->CursorMostRight); }
void TDisplayTPV::CursorMostLeft() { SendCommand(commands_->CursorMostLeft); }
void TDisplayTPV::CursorHome() { SendCommand(commands_->CursorHome); }
void TDisplayTPV::CursorBottom() { SendCommand(commands_->CursorBottom); }
void TDisplayTPV::Clear() { SendCommand(commands_->Clear); }
void TDisplayTPV::ClearCursorLine() { SendCommand(commands_->ClearCursorLine); }
void TDisplayTPV::Initialize() { SendCommand(commands_->Initialize); }
void TDisplayTPV::SelectOverwriteMode() { SendCommand(commands_->SelectOverwriteMode); }
void TDisplayTPV::SelectVerticalScrollMode() { SendCommand(commands_->SelectVerticalScrollMode); }
void TDisplayTPV::SelectHorizontalScrollMode() { SendCommand(commands_->SelectHorizontalScrollMode); }
void TDisplayTPV::SelfTest() { SendCommand(commands_->SelfTest); }
void TDisplayTPV::DisplayTimeContinuously() { SendCommand(commands_->DisplayTimeContinuously); }

// Argument bytes follow the translated command as they are: a value of 5C
// ("\") is a position or a character, never the start of an escape.
void TDisplayTPV::CursorPosition(unsigned column, unsigned row) {
    std::string bytes = ConstructCommand(commands_->CursorPosition);
    // Only the low byte is sent, without a range check: 300 goes out as 44. The column comes first
    // here, whereas TurnAnunciatorONOFF sends the row first.
    bytes += static_cast<char>(column & 0xFF);
    bytes += static_cast<char>(row & 0xFF);
    Send(bytes);
}

void TDisplayTPV::Blink(const std::string &text) {
    Send(ConstructCommand(commands_->Blink) + reports::Utf8ToCp850(text));
}

void TDisplayTPV::DisplayTime(unsigned short hour, unsigned short minute) {
    // An impossible time sends nothing. The values go out as binary, so 15 is the byte 0F and not
    // two digits.
    if (hour > 23 || minute > 59) return;
    std::string bytes = ConstructCommand(commands_->DisplayTime);
    bytes += static_cast<char>(hour);
    bytes += static_cast<char>(minute);
    Send(bytes);
}

// Translates the mask piece by piece and puts the raw mode byte in place of each "<MODE>". In the
// default mask the placeholder is found at 3, so the next piece starts at 9. A mask without a
// placeholder is sent without the mode.
void TDisplayTPV::SetMode(char mode) {
    static const std::string kPlaceholder = "<MODE>";
    std::string bytes;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = ModeMask.find(kPlaceholder, from);
        bytes += ConstructCommand(ModeMask.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        bytes += mode;
        from = at + kPlaceholder.size();
    }
    Send(bytes);
}

void TDisplayTPV::SetSetModeMask(const std::string &mask) { ModeMask = mask; }

void TDisplayTPV::SelectCharacterSet(char set) {
    std::string bytes = ConstructCommand("\\04");
    bytes += '\x01';
    bytes += 'I';
    bytes += set;
    bytes += '\x0F';
    Send(bytes);
}

void TDisplayTPV::TurnAnunciatorONOFF(unsigned row, unsigned column) {
    // Rows and columns count from zero, so the largest valid row is RowCount - 1; anything beyond
    // sends nothing.
    if (row >= RowCount || column >= ColCount) return;
    std::string bytes = ConstructCommand("\\1F\\23");
    bytes += static_cast<char>(row);
    bytes += static_cast<char>(column);
    Send(bytes);
}

void TDisplayTPV::Log(const std::string &message) {
    const std::string path = LogFileName();
    std::error_code ec;
    // A failure here is not reported at once; it shows up when the file cannot be written below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);

    // The log only grows; a last line without its line end gets one first.
    bool needsBreak = false;
    {
        // Opened at the end so that tellg gives the size; a missing or empty file needs no break.
        // The block closes the reader before the file is opened for appending.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (in && in.tellg() > 0) {
            in.seekg(-1, std::ios::end);
            char last = 0;
            in.get(last);
            needsBreak = last != '\n';
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (needsBreak) out << "\r\n";
    out << now() << " | " << message << "\r\n";
    out.flush();
    // Callers such as Send and InitPort let this pass, so they can throw although their own errors
    // are only logged.
    if (!out) throw std::runtime_error("No se puede escribir el registro del visor " + path);
}
