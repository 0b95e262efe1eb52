/*
 * Collects the names of a row's NULL columns and finds the column behind a parameter, both in
 * upper case so that the two can be compared directly.
 */
#include "framework/NulosLeidos.h"

#include "framework/StrUtils.h"

namespace framework {

std::set<std::string> ColumnasNulas(const db::Query &ds) {
    std::set<std::string> nulas;
    for (const std::string &nombre : ds.fieldNames())
        if (ds.field(nombre).isNull()) nulas.insert(UpperCase(nombre));
    return nulas;
}

std::string ColumnaDe(const std::string &parametro, const ColumnasDeParametros &columnas) {
    const std::string nombre = UpperCase(parametro);
    const auto otra = columnas.find(nombre);
    return otra == columnas.end() ? nombre : otra->second;
}

}  // namespace framework
