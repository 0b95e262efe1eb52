#pragma once
// Colours as the suite stores them: 0x00BBGGRR (red in the low byte), with the
// special values of the original platform (clNone: no colour set; system colours
// with the high byte 0xFF, resolved by the touch kit).
#include <cstdint>

using TColor = std::int32_t;

constexpr TColor clNone = 0x1FFFFFFF;      // no colour set: the default stays
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);  // system colour: text of windows
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);      // system colour: window background
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);     // system colour: button face

constexpr TColor RGBColor(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr int RedOf(TColor c) { return c & 0xFF; }
constexpr int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr bool IsSystemColor(TColor c) { return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u; }
