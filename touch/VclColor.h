#pragma once
// Colours as the suite stores them (framework/Color.h: 0x00BBGGRR, clNone for
// "no colour set", system colours with the high byte 0xFF) turned into QColor.
#include "framework/Color.h"

#include <QColor>

#include <optional>

namespace touch {

// Named colours of the platform that the screens use.
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clMedGray = 0xA4A0A0;  // (160, 160, 164)
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clMaroonDark = 176;  // (176, 0, 0): the exit buttons' face
constexpr TColor clHighlight = static_cast<TColor>(0xFF00000Du);
constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010u);
constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014u);
constexpr TColor clBtnText = static_cast<TColor>(0xFF000012u);

// The program's theme colour 0x5F9E08: rgb(8, 158, 95). Title bars,
// footers, status bar, touch buttons without a colour of their own.
constexpr TColor kThemeColor = 0x5F9E08;

// The stored value as a QColor. System colours come from the application
// palette; clNone and clDefault give an invalid QColor.
QColor VclColor(TColor value);
// Same, but "no colour set" (clNone) gives nothing.
std::optional<QColor> VclColorOpt(TColor value);
// A QColor as a stored value; an invalid colour gives clNone.
TColor ToVclColor(const QColor &color);

inline QColor ThemeColor() { return VclColor(kThemeColor); }

}  // namespace touch
