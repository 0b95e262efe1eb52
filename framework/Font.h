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

// The one style number a font is stored with (FONTSTYLE): the last of bold,
// italic, underline and strike-out that it holds; -1 when it holds none.
constexpr int StoredFontStyle(const TFont &font) {
    for (int s = fsStrikeOut; s >= fsBold; --s)
        if (font.Has(static_cast<TFontStyle>(s))) return s;
    return -1;
}

// The style set of a stored style number: that one style for 0 to 3, none otherwise.
constexpr std::uint8_t FontStyleFromStored(int stored) {
    return stored < fsBold || stored > fsStrikeOut ? 0 : static_cast<std::uint8_t>(1u << stored);
}
