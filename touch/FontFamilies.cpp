#include "touch/FontFamilies.h"

#include <QCoreApplication>
#include <QFont>

namespace touch {

const std::vector<std::pair<QString, QString>> &FontFamilyMap()
{
    static const QString sans = QStringLiteral("DejaVu Sans");
    static const QString mono = QStringLiteral("DejaVu Sans Mono");
    static const QString serif = QStringLiteral("DejaVu Serif");
    // The program's own (forms, dialogs, the splash's product name), then the
    // usual Windows families a back office offers for kitchen and article fonts.
    static const std::vector<std::pair<QString, QString>> map{
        {QStringLiteral("Arial"), sans},
        {QStringLiteral("Tahoma"), sans},
        {QStringLiteral("Verdana"), sans},
        {QStringLiteral("Segoe UI"), sans},
        {QStringLiteral("MS Sans Serif"), sans},
        {QStringLiteral("FrnkGothITC HvIt BT"), sans},
        {QStringLiteral("Courier New"), mono},
        {QStringLiteral("Microsoft Sans Serif"), sans},
        {QStringLiteral("Calibri"), sans},
        {QStringLiteral("Trebuchet MS"), sans},
        {QStringLiteral("Consolas"), mono},
        {QStringLiteral("Lucida Console"), mono},
        {QStringLiteral("Times New Roman"), serif},
        {QStringLiteral("Georgia"), serif},
        {QStringLiteral("Cambria"), serif},
    };
    return map;
}

void InstallFontFamilyMap()
{
    // Qt keeps each substitute once.
    for (const auto &[windows, drawn] : FontFamilyMap()) QFont::insertSubstitution(windows, drawn);
}

}  // namespace touch

namespace {
void InstallAtStart() { touch::InstallFontFamilyMap(); }
}  // namespace
// At the making of the application object, before any window resolves a font.
Q_COREAPP_STARTUP_FUNCTION(InstallAtStart)

// Named by the touch kit's link options, so that every program linking the
// kit links this file (and its start-up function) from the static library.
extern "C" const int zel_touch_font_families = 0;
