/*
 * Keeps two pictures of a record: the row as stored (Leer) and the values the record would write
 * just after reading it (Escritos). At save time a value equal to the second picture is replaced
 * by the one in the first. Leer has to come before Escritos, and until both have run ComoSeLeyo
 * changes nothing. Names are compared in upper case throughout.
 */
#include "framework/FilaGuardada.h"

#include "framework/GuardadoEntero.h"
#include "framework/StrUtils.h"

namespace framework {

void FilaGuardada::Leer(const db::Query &ds) {
    fila_.clear();
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const db::Field f = ds.field(i);
        // emplace does not overwrite, so the first of two columns with the same name wins.
        fila_.emplace(UpperCase(f.name()), f.value());
    }
    escritos_.clear();
    hayEscritos_ = false;
    leida_ = true;
}

void FilaGuardada::Escritos(const SqlParams &valores) {
    if (!leida_) return;
    escritos_.clear();
    for (const auto &[nombre, valor] : valores) escritos_[UpperCase(nombre)] = valor;
    hayEscritos_ = true;
}

void FilaGuardada::Olvidar() {
    leida_ = hayEscritos_ = false;
    fila_.clear();
    escritos_.clear();
}

bool FilaGuardada::SinCambios(const SqlParams &valores, const std::string &parametro) const {
    if (!hayEscritos_) return false;
    const std::string nombre = UpperCase(parametro);
    const auto escrito = escritos_.find(nombre);
    if (escrito == escritos_.end()) return false;
    for (const auto &[n, valor] : valores)
        if (UpperCase(n) == nombre) return valor == escrito->second;
    return false;
}

db::Value FilaGuardada::Almacenado(const std::string &columna) const {
    const auto it = fila_.find(UpperCase(columna));
    return it == fila_.end() ? db::Value() : it->second;
}

// For example, a NULL description read as an empty text is bound as NULL again while it is still
// empty; once it becomes 'X', 'X' is written and the marks keep the values the caller gave them.
void FilaGuardada::ComoSeLeyo(SqlParams &valores, const std::vector<std::string> &clave,
                              const std::vector<std::string> &marcas,
                              const std::map<std::string, std::string> &columnas) const {
    if (!hayEscritos_) return;
    // One key value that differs, or that Escritos never saw, is enough to leave the whole list
    // alone.
    for (const std::string &k : clave)
        if (!SinCambios(valores, k)) return;
    const auto columnaDe = [&](const std::string &parametro) {
        const std::string nombre = UpperCase(parametro);
        const auto otra = columnas.find(nombre);
        return otra == columnas.end() ? nombre : UpperCase(otra->second);
    };
    const auto esMarca = [&](const std::string &parametro) {
        for (const std::string &m : marcas)
            if (UpperCase(m) == UpperCase(parametro)) return true;
        return false;
    };
    bool todoComoSeLeyo = true;
    for (auto &[nombre, valor] : valores) {
        if (esMarca(nombre)) continue;
        if (!SinCambios(valores, nombre)) {
            todoComoSeLeyo = false;
            continue;
        }
        const auto guardado = fila_.find(columnaDe(nombre));
        if (guardado != fila_.end()) valor = guardado->second;
    }
    // Marks need a second pass because whether anything changed is known only after every other
    // value has been compared.
    if (!todoComoSeLeyo) return;
    for (auto &[nombre, valor] : valores) {
        if (!esMarca(nombre)) continue;
        const auto guardado = fila_.find(columnaDe(nombre));
        if (guardado != fila_.end()) valor = guardado->second;
    }
}

int FilaGuardada::Actualizar(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                             SqlParams valores, const std::vector<std::string> &clave,
                             const std::map<std::string, std::string> &columnas) const {
    // Works on the by-value copy, so the caller's list is untouched. No marks are passed: each
    // column here is compared on its own.
    ComoSeLeyo(valores, clave, {}, columnas);
    return GuardarEntero(s, registro, [&] {
        SetSql(s, sql, valores);
        s.execute();
        const int filas = static_cast<int>(s.rowsAffected());
        s.close();
        return filas;
    });
}

}  // namespace framework
