#include "framework/FilaLeida.h"

#include "framework/StrUtils.h"

#include <algorithm>
#include <optional>

namespace framework {

namespace {

// Keeps, for each parameter of `escritura` whose column `valor` finds, the
// row's value and the parameter's.
template <class Valor>
void Recordar(std::map<std::string, TFilaLeida::Columna> &columnas_, const SqlParams &escritura,
              const std::vector<std::string> &clave, const ColumnasDeParametros &columnas, Valor &&valor) {
    columnas_.clear();
    for (const auto &[nombre, escrito] : escritura) {
        const std::string parametro = UpperCase(nombre);
        const auto otra = columnas.find(parametro);
        const std::optional<db::Value> guardado = valor(otra == columnas.end() ? parametro : otra->second);
        if (!guardado) continue;
        TFilaLeida::Columna c{*guardado, escrito, false};
        c.clave = std::any_of(clave.begin(), clave.end(),
                              [&](const std::string &k) { return UpperCase(k) == parametro; });
        columnas_[parametro] = std::move(c);
    }
}

}  // namespace

void TFilaLeida::Leer(const db::Query &ds, const SqlParams &escritura, const std::vector<std::string> &clave,
                      const ColumnasDeParametros &columnas) {
    Recordar(columnas_, escritura, clave, columnas, [&](const std::string &columna) -> std::optional<db::Value> {
        const int i = ds.fieldIndex(columna);
        if (i < 0) return std::nullopt;
        return ds.field(i).value();
    });
}

void TFilaLeida::Leer(const SqlParams &fila, const SqlParams &escritura, const std::vector<std::string> &clave,
                      const ColumnasDeParametros &columnas) {
    Recordar(columnas_, escritura, clave, columnas, [&](const std::string &columna) -> std::optional<db::Value> {
        const std::string buscada = UpperCase(columna);
        for (const auto &[nombre, valor] : fila)
            if (UpperCase(nombre) == buscada) return valor;
        return std::nullopt;
    });
}

bool TFilaLeida::MismaFila(const SqlParams &valores) const {
    if (columnas_.empty()) return false;
    for (const auto &[nombre, c] : columnas_) {
        if (!c.clave) continue;
        const auto valor = std::find_if(valores.begin(), valores.end(),
                                        [&](const auto &p) { return UpperCase(p.first) == nombre; });
        if (valor == valores.end() || !(valor->second == c.comoLeido)) return false;
    }
    return true;
}

void TFilaLeida::Devolver(SqlParams &valores) const {
    if (!MismaFila(valores)) return;
    for (auto &[nombre, valor] : valores) {
        const auto c = columnas_.find(UpperCase(nombre));
        // The key stays the write's: it says which row, whatever the read found.
        if (c != columnas_.end() && !c->second.clave && valor == c->second.comoLeido) valor = c->second.guardado;
    }
}

bool TFilaLeida::ComoSeLeyo(const std::string &parametro, const db::Value &valor) const {
    const auto c = columnas_.find(UpperCase(parametro));
    return c != columnas_.end() && valor == c->second.comoLeido;
}

void TFilasLeidas::Leer(const db::Query &ds, const SqlParams &escritura, const std::vector<std::string> &clave,
                        const ColumnasDeParametros &columnas) {
    filas_.emplace_back().Leer(ds, escritura, clave, columnas);
}

void TFilasLeidas::Devolver(std::vector<SqlParams> &filas) const {
    std::vector<bool> tomada(filas_.size(), false);
    for (SqlParams &valores : filas)
        for (std::size_t i = 0; i < filas_.size(); ++i) {
            if (tomada[i] || !filas_[i].MismaFila(valores)) continue;
            filas_[i].Devolver(valores);
            tomada[i] = true;
            break;
        }
}

void TFilasLeidas::Devolver(SqlParams &fila) const {
    std::vector<SqlParams> filas{std::move(fila)};
    Devolver(filas);
    fila = std::move(filas.front());
}

}  // namespace framework
