#pragma once
// The program asks for fonts by their Windows family names ("Arial", "Tahoma",
// … in its forms; whatever the suite's back office stored in a kitchen
// definition or an article). Left to fontconfig, such a name becomes whatever
// the machine has that resembles it: ghostscript's Nimbus Sans for "Arial" on
// any machine with printing support (a pixel taller: a button's caption no
// longer fits), Liberation Sans where an office suite is installed, DejaVu
// Sans elsewhere. So that a board looks the same on every kitchen machine,
// these families are drawn with the fonts the package depends on
// (fonts-dejavu-core: DejaVu Sans, DejaVu Sans Mono, DejaVu Serif).
//
// The map is installed as Qt font substitutions when the application object
// is made, before any font is resolved, in every program that links the
// touch kit (the kitchen program, its tests, the benchmarks). A family that a
// machine really has under the Windows name (a Windows font package) is
// drawn with that font.
#include <QString>

#include <utility>
#include <vector>

namespace touch {

// Windows family (matched without regard to case) and the family drawn instead.
const std::vector<std::pair<QString, QString>> &FontFamilyMap();
// Installs the map as Qt font substitutions; a second call changes nothing.
void InstallFontFamilyMap();

}  // namespace touch
