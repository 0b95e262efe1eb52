#pragma once
// A font as the business objects hold it: a plain value that the touch kit
// turns into a QFont. Size in points.
#include "framework/Color.h"

#include <cstdint>
#include <string>

// Style numbers as stored (FONT_STYLE): the bit of each in TFont::Style.
enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

struct TFont {
    std::string Name = "Tahoma";  // the platform's default font
    int Size = 8;
    TColor Color = clWindowText;
    std::uint8_t Style = 0;  // bit n set: style n

    bool Has(TFontStyle s) const { return (Style >> s) & 1u; }
    void Include(TFontStyle s) { Style = static_cast<std::uint8_t>(Style | (1u << s)); }
    void Exclude(TFontStyle s) { Style = static_cast<std::uint8_t>(Style & ~(1u << s)); }
    bool operator==(const TFont &) const = default;
};
