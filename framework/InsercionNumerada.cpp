#include "framework/InsercionNumerada.h"

#include "db/Error.h"

#include <algorithm>
#include <cctype>

namespace framework {

namespace {

std::string Mayusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return texto;
}

}  // namespace

bool ClaveRepetida(const std::exception &e, const std::string &tabla) {
    const auto *error = dynamic_cast<const db::Error *>(&e);
    if (!error || !error->hasCode(db::isc::unique_key_violation)) return false;
    // The engine names the table whose key was met: "… on table "VENCIMIENTO"".
    return Mayusculas(e.what()).find("ON TABLE \"" + Mayusculas(tabla) + "\"") != std::string::npos;
}

}  // namespace framework
