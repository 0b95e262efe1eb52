#include "touch/FontFamilies.h"

#include "testsupport/QtTestApp.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

QFont Font(const QString &family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// On a machine with ghostscript's fonts (fonts-urw-base35: scripts/setup
// installs them, so every run proves it) fontconfig draws "Arial" with Nimbus
// Sans and "Courier New" with Nimbus Mono. The program's families are still
// drawn with the package's fonts, with the same measures, in the sizes and
// weights the forms use, and in the case a back office may store them.
TEST(FontFamilies, TheWindowsFamiliesAreDrawnWithThePackagesFontsBesideGhostscripts)
{
    testsupport::qtApp();
    bool ghostscript = false;
    for (const QString &f : QFontDatabase::families()) ghostscript = ghostscript || f.startsWith("Nimbus Sans");
    ASSERT_TRUE(ghostscript) << "ghostscript's fonts are not installed (fonts-urw-base35: run scripts/setup)";

    const QString text = QString::fromUtf8("Mesa 12 · 3 x Ñoquis GRATINADOS");
    for (const auto &[windows, drawn] : touch::FontFamilyMap()) {
        EXPECT_TRUE(QFontInfo(QFont(drawn)).exactMatch()) << drawn.toStdString() << " is not installed";
        for (const QString &asked : {windows, windows.toUpper()}) {
            for (int pixels : {9, 11, 16, 19}) {
                for (bool bold : {false, true}) {
                    const QFont f = Font(asked, pixels, bold), own = Font(drawn, pixels, bold);
                    SCOPED_TRACE(asked.toStdString() + " " + std::to_string(pixels) + " px" + (bold ? " bold" : ""));
                    EXPECT_EQ(QFontInfo(f).family().toStdString(), drawn.toStdString());
                    EXPECT_EQ(QFontMetrics(f).height(), QFontMetrics(own).height());
                    EXPECT_EQ(QFontMetrics(f).horizontalAdvance(text), QFontMetrics(own).horizontalAdvance(text));
                }
            }
        }
    }
}

// The map is installed when the application object is made; installing it
// again adds no second substitute.
TEST(FontFamilies, InstallingTheMapAgainChangesNothing)
{
    testsupport::qtApp();
    std::vector<QStringList> before;
    for (const auto &[windows, drawn] : touch::FontFamilyMap()) {
        before.push_back(QFont::substitutes(windows));
        EXPECT_EQ(before.back().count(drawn.toLower()), 1) << windows.toStdString();
    }
    touch::InstallFontFamilyMap();
    std::size_t i = 0;
    for (const auto &[windows, drawn] : touch::FontFamilyMap())
        EXPECT_EQ(QFont::substitutes(windows), before[i++]) << windows.toStdString();
}

}  // namespace
