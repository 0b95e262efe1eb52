#pragma once
// Text for devices that speak the DOS Latin-1 code page (850): pole displays
// and similar OEM devices.
#include <string>

namespace reports {

// UTF-8 text to code page 850 bytes. ASCII passes unchanged; a character the
// code page lacks becomes "?"; a byte that is not valid UTF-8 is taken as a
// Latin-1 character (text from older 8-bit sources).
std::string Utf8ToCp850(const std::string &utf8);

// Code page 850 bytes back to UTF-8.
std::string Cp850ToUtf8(const std::string &cp850);

}  // namespace reports
