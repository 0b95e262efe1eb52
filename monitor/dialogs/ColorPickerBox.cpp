/*
 * Fills a combo box with colours whose item data is the stored colour value, and keeps the
 * selection when the list is rebuilt. The last entry holds a marker instead of a colour: choosing
 * it runs ChooseColor, and the answer, or the earlier colour when there is none, is selected
 * again. lastChosen_ carries the real colour while the marker is the current entry. The 16 custom
 * colours pass through the shared ini file, which is read at each Fill and written after the
 * colour dialog.
 */
#include "monitor/dialogs/ColorPickerBox.h"

#include "framework/IniFile.h"
#include "framework/VistaPaths.h"
#include "touch/VclColor.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

namespace {

// Negative, so it cannot equal a colour of the form 0x00BBGGRR.
constexpr int kMoreColours = -2;  // item data of "Más colores"
constexpr int kColourRole = Qt::UserRole;
constexpr const char *kSection = "CustomColors";

// The low byte is red: 0x000080 is red 128 (Granate), and 0x800000 is blue 128 (Azul marino).
struct Named {
    const char *name;
    TColor color;
};
// The standard colours of the platform's colour lists.
const Named kStandard[] = {
    {"Negro", 0x000000},  {"Granate", 0x000080}, {"Verde", 0x008000},    {"Oliva", 0x008080},
    {"Azul marino", 0x800000}, {"Púrpura", 0x800080}, {"Turquesa", 0x808000}, {"Gris", 0x808080},
    {"Plata", 0xC0C0C0},  {"Rojo", 0x0000FF},    {"Lima", 0x00FF00},     {"Amarillo", 0x00FFFF},
    {"Azul", 0xFF0000},   {"Fucsia", 0xFF00FF},  {"Aguamarina", 0xFFFF00}, {"Blanco", 0xFFFFFF},
};

QIcon Swatch(TColor color)
{
    QPixmap pm(24, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(100, 100, 100));
    if (color == clNone) {
        p.setBrush(Qt::white);
        p.drawRect(0, 0, 23, 15);
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(2, 14, 21, 2);
    } else {
        p.setBrush(touch::VclColor(color));
        p.drawRect(0, 0, 23, 15);
    }
    return QIcon(pm);
}

// Loads the shared custom colours into the dialog's 16 slots and stores them back before looking
// at the answer, so custom colours edited there are kept even when the dialog is cancelled.
std::optional<TColor> DialogChoose(QWidget *parent, TColor initial)
{
    std::vector<TColor> custom = TColorPickerBox::LoadCustomColors();
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, touch::VclColor(custom[i]));
    const QColor start = initial == clNone ? QColor(Qt::white) : touch::VclColor(initial);
    const QColor chosen = QColorDialog::getColor(start, parent, QStringLiteral("Más colores"));
    for (int i = 0; i < 16; ++i) custom[i] = touch::ToVclColor(QColorDialog::customColor(i));
    TColorPickerBox::SaveCustomColors(custom);
    if (!chosen.isValid()) return std::nullopt;
    return touch::ToVclColor(chosen);
}

}  // namespace

std::optional<TColor> (*TColorPickerBox::ChooseColor)(QWidget *, TColor) = DialogChoose;

TColorPickerBox::TColorPickerBox(QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(24, 16));
    // The drop-down of the touch screens: large enough to hit an entry.
    view()->setMinimumWidth(450);
    setMaxVisibleItems(12);
    Fill();
    connect(this, qOverload<int>(&QComboBox::activated), this, &TColorPickerBox::Activated);
}

void TColorPickerBox::AddColorItem(const QString &text, TColor color)
{
    addItem(Swatch(color), text, QVariant::fromValue<qint64>(color));
}

// Reads the selection before clear() loses it; the first call, on an empty list, starts from
// clNone. Selecting it again at the end also brings back a "Personalizado" entry that the rebuild
// dropped.
void TColorPickerBox::Fill()
{
    const TColor current = count() > 0 ? SelectedColor() : clNone;
    clear();
    AddColorItem(QStringLiteral("Ninguno"), clNone);
    if (default_) AddColorItem(QStringLiteral("Por defecto"), *default_);
    for (const Named &n : kStandard) AddColorItem(QString::fromUtf8(n.name), n.color);
    const std::vector<TColor> custom = LoadCustomColors();
    for (int i = 0; i < 16; ++i)
        AddColorItem(QStringLiteral("Personalizado %1").arg(QChar('A' + i)), custom[i]);
    addItem(QStringLiteral("Más colores"), QVariant::fromValue<qint64>(kMoreColours));
    SetSelectedColor(current);
}

void TColorPickerBox::SetDefaultColor(TColor color)
{
    default_ = color;
    Fill();
}

// The first match wins, so a default colour of white is found at "Por defecto" before "Blanco".
int TColorPickerBox::IndexOfColor(TColor color) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i, kColourRole).toLongLong() == color) return i;
    return -1;
}

TColor TColorPickerBox::SelectedColor() const
{
    const int i = currentIndex();
    if (i < 0) return clNone;
    const qint64 v = itemData(i, kColourRole).toLongLong();
    return v == kMoreColours ? lastChosen_ : static_cast<TColor>(v);
}

void TColorPickerBox::SetSelectedColor(TColor color)
{
    int i = IndexOfColor(color);
    if (i < 0) {
        // A colour of its own, kept as it is.
        insertItem(count() - 1, Swatch(color), QStringLiteral("Personalizado"), QVariant::fromValue<qint64>(color));
        // The new entry goes in before "Más colores", which stays last. With 34 entries it is
        // inserted at index 33; the count becomes 35 and 35 - 2 gives 33 again.
        i = count() - 2;
    }
    lastChosen_ = color;
    setCurrentIndex(i);
}

void TColorPickerBox::Activated(int index)
{
    if (itemData(index, kColourRole).toLongLong() != kMoreColours) {
        lastChosen_ = SelectedColor();
        return;
    }
    const std::optional<TColor> chosen = ChooseColor ? ChooseColor(this, lastChosen_) : std::nullopt;
    if (chosen) {
        Fill();  // the custom colours may have changed
        SetSelectedColor(*chosen);
    } else {
        // A cancelled choice puts the box back on the earlier colour, so it does not stay on "Más
        // colores".
        SetSelectedColor(lastChosen_);
    }
}

std::string TColorPickerBox::CustomColorsFile()
{
    return GetVistaPaths().CommonFile("Colores.ini");
}

std::vector<TColor> TColorPickerBox::LoadCustomColors()
{
    std::vector<TColor> colors(16, clWhite);
    const framework::IniFile ini(CustomColorsFile());
    for (int i = 0; i < 16; ++i) {
        const std::string key = std::string("Color") + static_cast<char>('A' + i);
        const std::string text = ini.readString(kSection, key, "FFFFFF");
        char *end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 16);
        // A value counts when the whole text is hexadecimal and within 24 bits: "0000FF" gives
        // red, while "12G" stops at the G and leaves the slot white.
        if (!text.empty() && end && *end == '\0' && v >= 0 && v <= 0xFFFFFF) colors[i] = static_cast<TColor>(v);
    }
    return colors;
}

void TColorPickerBox::SaveCustomColors(const std::vector<TColor> &colors)
{
    framework::IniFile file(CustomColorsFile());
    file.update([&](framework::IniFile &ini) {
        for (int i = 0; i < 16 && i < static_cast<int>(colors.size()); ++i) {
            char text[16];
            // Six digits, cut to 24 bits, which is the form LoadCustomColors accepts.
            std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colors[i]) & 0xFFFFFFu);
            ini.writeString(kSection, std::string("Color") + static_cast<char>('A' + i), text);
        }
    });
}
