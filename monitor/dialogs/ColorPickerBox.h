#pragma once
// A drop-down colour picker for the settings dialog: an entry for no colour
// ("Ninguno"), optionally a default colour ("Por defecto"), the standard
// colours, the machine's 16 custom colours and "Más colores" (the colour
// dialog). Values are stored colour values (0x00BBGGRR, clNone for none).
//
// The custom colours ColorA … ColorP are shared by every user of the machine:
// they live in "Colores.ini" in the program's all-users folder.
#include "framework/Color.h"

#include <QComboBox>

#include <optional>
#include <string>
#include <vector>

class TColorPickerBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorPickerBox(QWidget *parent = nullptr);

    // An entry "Por defecto" with this colour.
    void SetDefaultColor(TColor color);

    TColor SelectedColor() const;
    // Selects the entry of the colour, adding a "Personalizado" entry for a
    // colour the list does not hold.
    void SetSelectedColor(TColor color);

    // The shared custom colours (16 entries, white when never set).
    static std::string CustomColorsFile();
    static std::vector<TColor> LoadCustomColors();
    static void SaveCustomColors(const std::vector<TColor> &colors);

    // Picks a colour for "Más colores"; the default opens the colour dialog
    // with the shared custom colours and stores them back.
    static std::optional<TColor> (*ChooseColor)(QWidget *parent, TColor initial);

private:
    void Fill();
    void Activated(int index);
    int IndexOfColor(TColor color) const;
    void AddColorItem(const QString &text, TColor color);
    std::optional<TColor> default_;
    TColor lastChosen_ = 0x1FFFFFFF;
};
