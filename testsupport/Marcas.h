#pragma once
// A yes/no column as the suite's programs store it, for a table of cases: this
// program writes 'S' and 'N', another writes them in lower case, a terminal
// that does not know the column leaves it NULL. Only the upper-case 'S' says
// yes.
#include <ostream>
#include <vector>

namespace testsupport {

struct MarcaGuardada {
    const char *literal;  // to write in SQL
    const char *texto;    // as the column then reads back
    bool si;              // whether it says yes
    const char *nombre;   // for a case's name
};

inline const std::vector<MarcaGuardada> &MarcasGuardadas() {
    static const std::vector<MarcaGuardada> todas = {
        {"'S'", "S", true, "S"},  {"'s'", "s", false, "s"},      {"'N'", "N", false, "N"},
        {"'n'", "n", false, "n"}, {"NULL", "", false, "NULL"}};
    return todas;
}

inline void PrintTo(const MarcaGuardada &m, std::ostream *os) { *os << m.nombre; }

}  // namespace testsupport
