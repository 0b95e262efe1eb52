/*
 * Translates stored colours to QColor and back, looking system colours up in the current
 * application palette, so one that makes the round trip comes back as fixed RGB.
 */
#include "touch/VclColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace touch {

namespace {

QColor systemColor(std::uint32_t index) {
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0x05: return pal.color(QPalette::Base);
    case 0x08: return pal.color(QPalette::WindowText);
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x0F: return pal.color(QPalette::Button);
    case 0x10: return pal.color(QPalette::Dark);
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
    case 0x12: return pal.color(QPalette::ButtonText);
    case 0x14: return pal.color(QPalette::Light);
    case 0x15: return pal.color(QPalette::Shadow);
    case 0x16: return pal.color(QPalette::Midlight);
    case 0x17: return pal.color(QPalette::ToolTipText);
    case 0x18: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
    }
}

}  // namespace

QColor VclColor(TColor value) {
    if (value == clNone || value == clDefault)
        return QColor();
    // The low byte picks the palette role: clHighlight, 0xFF00000D, gives 0x0D and so Highlight.
    // An index not listed in systemColor falls back to Window.
    if (IsSystemColor(value))
        return systemColor(static_cast<std::uint32_t>(value) & 0xFF);
    return QColor(RedOf(value), GreenOf(value), BlueOf(value));
}

std::optional<QColor> VclColorOpt(TColor value) {
    // Only clNone gives nothing; clDefault still gives a value, holding an invalid QColor.
    if (value == clNone)
        return std::nullopt;
    return VclColor(value);
}

TColor ToVclColor(const QColor &color) {
    if (!color.isValid())
        return clNone;
    // A colour held in another model, such as HSV, is converted first; its alpha is dropped.
    const QColor c = color.toRgb();
    return RGBColor(c.red(), c.green(), c.blue());
}

}  // namespace touch
