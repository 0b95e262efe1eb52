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

void NulosDeRegistro::Leer(const std::set<std::string> &nulas, const db::Value &clave, const SqlParams &escritos,
                           const ColumnasDeParametros &columnas) {
    leidos_.clear();
    for (const auto &[nombre, valor] : escritos)
        if (nulas.count(ColumnaDe(nombre, columnas))) leidos_[UpperCase(nombre)] = valor;
    clave_ = clave.toString();
    leido_ = true;
}

void NulosDeRegistro::Olvidar() {
    leidos_.clear();
    clave_.clear();
    leido_ = false;
}

void NulosDeRegistro::Aplicar(SqlParams &valores, const db::Value &clave) const {
    if (!leido_ || leidos_.empty() || clave.toString() != clave_) return;
    for (auto &[nombre, valor] : valores) {
        const auto leido = leidos_.find(UpperCase(nombre));
        if (leido != leidos_.end() && leido->second == valor) valor = db::Value();
    }
}

}  // namespace framework
