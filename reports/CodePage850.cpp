/*
 * Converts text between UTF-8 and code page 850 through one table, kHigh, which holds the
 * characters of the upper 128 bytes. Towards 850 the table is searched for the character and the
 * index found gives the byte; on the way back the byte gives the index. Bytes below 0x80 mean the
 * same on both sides and bypass the table.
 */
#include "reports/CodePage850.h"

#include <array>
#include <cstdint>

namespace reports {
namespace {

// Unicode code points of the bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The position in kHigh gives the byte: U+00E9 stands at index 2 and becomes 0x82. A character
// outside the table, such as U+20AC, ends the search and becomes "?".
char toCp850(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

// Three bytes are enough here because the largest value in kHigh is U+25A0.
void appendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf8ToCp850(const std::string &utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto *s = reinterpret_cast<const std::uint8_t *>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const std::uint8_t b = s[i];
        int extra = 0;
        char32_t cp = b;
        // The lead byte fixes how many continuation bytes must follow and leaves its low bits in
        // cp. For C3 A9, extra is 1 and cp starts at 3; the loop turns it into (3 << 6) | 0x29 =
        // 0xE9.
        if (b >= 0xC2 && b <= 0xDF) { extra = 1; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { extra = 2; cp = b & 0x0F; }
        else if (b >= 0xF0 && b <= 0xF4) { extra = 3; cp = b & 0x07; }
        bool valid = b < 0x80 || extra > 0;
        if (extra > 0) {
            for (int k = 1; valid && k <= extra; ++k) {
                if (i + k >= n || (s[i + k] & 0xC0) != 0x80) valid = false;
                else cp = (cp << 6) | (s[i + k] & 0x3F);
            }
        }
        if (!valid) {  // a stray 8-bit byte: Latin-1
            // Uses b, not the half-built cp, and consumes one byte only, so decoding resumes at
            // the very next byte: E9 20 gives 0x82 and a space.
            out += toCp850(b);
            ++i;
            continue;
        }
        out += toCp850(cp);
        i += 1 + extra;
    }
    return out;
}

std::string Cp850ToUtf8(const std::string &cp850) {
    std::string out;
    out.reserve(cp850.size() * 2);
    for (char c : cp850) {
        const auto b = static_cast<std::uint8_t>(c);
        appendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(kHigh[b - 0x80]));
    }
    return out;
}

}  // namespace reports
