#pragma once
// A yes/no column as the suite's programs store it, for a table of cases: this
// program writes 'S' and 'N', another writes them in lower case, a terminal
// that does not know the column leaves it NULL.
#include <vector>

namespace testsupport {

struct MarcaGuardada {
    const char *literal;  // to write in SQL
    const char *texto;    // as the column then reads back
    bool si;              // whether it says yes
};

inline const std::vector<MarcaGuardada> &MarcasGuardadas() {
    static const std::vector<MarcaGuardada> todas = {
        {"'S'", "S", true}, {"'s'", "s", true}, {"'N'", "N", false}, {"'n'", "n", false}, {"NULL", "", false}};
    return todas;
}

}  // namespace testsupport
