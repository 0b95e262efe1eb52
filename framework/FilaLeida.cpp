/*
 * Compares what an object is about to write with a snapshot taken at its read, and swaps unchanged
 * values for what the row held. Leer fills `fila_`, the row by column; Escritos then builds
 * `columnas_`, which pairs each parameter's stored value with the one the object bound, and
 * MismaFila decides from that map whether a write concerns the same row. Devolver works from
 * memory alone, while Almacenados and SumarCambios read the row again under lock, so they belong
 * in the transaction that writes. Tomar and Sumado move the snapshot on when the stored row moves.
 */
#include "framework/FilaLeida.h"

#include "framework/GuardadoEntero.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace framework {

namespace {

// `mayusculas` must come in upper case; only the names in the list are converted.
bool Nombrado(const std::vector<std::string> &nombres, const std::string &mayusculas) {
    return std::any_of(nombres.begin(), nombres.end(),
                       [&](const std::string &n) { return UpperCase(n) == mayusculas; });
}

// The rule of a row every save sends again: an update writes 'N' to its
// SINCRONIZADO, whatever the record binds.
void Reenviar(Reenvio reenvio, SqlParams &valores) {
    if (reenvio != Reenvio::Siempre) return;
    for (auto &[nombre, valor] : valores)
        if (UpperCase(nombre) == "SINCRONIZADO") valor = "N";
}

}  // namespace

void TFilaLeida::Leer(const db::Query &ds) {
    fila_.clear();
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const db::Field f = ds.field(i);
        // emplace ignores a name already present, where operator[] would let a later repeated
        // column overwrite the first.
        fila_.emplace(UpperCase(f.name()), f.value());
    }
    // The old pairs describe the previous row. Until Escritos runs again, MismaFila answers false
    // and no stored value is given back.
    columnas_.clear();
    filaLeida_ = true;
}

void TFilaLeida::Escritos(const SqlParams &escritura, const std::vector<std::string> &clave,
                          const ColumnasDeParametros &columnas) {
    if (!filaLeida_) return;
    columnas_.clear();
    for (const auto &[nombre, escrito] : escritura) {
        const std::string parametro = UpperCase(nombre);
        const auto otra = columnas.find(parametro);
        // The keys of `columnas` must already be in upper case; its values may come in any case.
        // With an entry from X_ to TIPO_1, parameter x_ takes the stored value of TIPO_1; without
        // one it takes that of X_.
        const auto guardado = fila_.find(otra == columnas.end() ? parametro : UpperCase(otra->second));
        // `guardado` stays empty when the row has no such column, which is not the same as a
        // column holding NULL: the NULL is given back later, while a missing column leaves the
        // bound value alone.
        Columna c{std::nullopt, escrito, Nombrado(clave, parametro)};
        if (guardado != fila_.end()) c.guardado = guardado->second;
        columnas_[parametro] = std::move(c);
    }
}

void TFilaLeida::Leer(const db::Query &ds, const SqlParams &escritura, const std::vector<std::string> &clave,
                      const ColumnasDeParametros &columnas) {
    Leer(ds);
    Escritos(escritura, clave, columnas);
}

void TFilaLeida::Leer(const SqlParams &fila, const SqlParams &escritura, const std::vector<std::string> &clave,
                      const ColumnasDeParametros &columnas) {
    fila_.clear();
    for (const auto &[nombre, valor] : fila) fila_.emplace(UpperCase(nombre), valor);
    columnas_.clear();
    filaLeida_ = true;
    Escritos(escritura, clave, columnas);
}

void TFilaLeida::Olvidar() {
    fila_.clear();
    columnas_.clear();
    filaLeida_ = false;
}

// Compares each key parameter with what the object bound after the read, not with the stored
// value, since the object may have turned a NULL into a default. A key absent from `valores` means
// another row.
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

// A parameter that Escritos did not record counts as a change, because ComoSeLeyo finds no entry
// for it.
bool TFilaLeida::SinCambios(const SqlParams &valores) const {
    if (!MismaFila(valores)) return false;
    return std::all_of(valores.begin(), valores.end(),
                       [&](const auto &v) { return ComoSeLeyo(v.first, v.second); });
}

TFilaLeida::Trato TFilaLeida::TratoDe(const std::string &parametro, const std::vector<std::string> &marcas) const {
    // The order of the tests matters: SINCRONIZADO is settled first, whatever `marcas` or
    // Calculados say of it, and a calculated parameter also listed in `marcas` stays calculated.
    // `parametro` must be in upper case.
    if (parametro == "SINCRONIZADO") return reenvio_ == Reenvio::Siempre ? Trato::Nunca : Trato::Marca;
    if (Nombrado(calculados_, parametro)) return Trato::Calculado;
    return Nombrado(marcas, parametro) ? Trato::Marca : Trato::Columna;
}

// Works in two passes, because a mark can go back only once every other value has been checked.
// Say a master's row held NULL in a text and 'S' in SINCRONIZADO, and the object bound an empty
// text and 'N' after the read. If it binds them again, the first pass puts NULL and the second
// 'S'. If another column changed, the text still goes back to NULL but the mark stays 'N'.
void TFilaLeida::Devolver(SqlParams &valores, const std::vector<std::string> &marcas) const {
    // Comes before the row check, so that the rule also holds when nothing was read or another row
    // is written.
    Reenviar(reenvio_, valores);
    if (!MismaFila(valores)) return;
    bool todoComoSeLeyo = true;
    for (auto &[nombre, valor] : valores) {
        const std::string parametro = UpperCase(nombre);
        const Trato trato = TratoDe(parametro, marcas);
        const auto c = columnas_.find(parametro);
        if (trato == Trato::Calculado) {
            // Compared with the stored value, not with the one bound after the read: a stored 5
            // worked out as 7 is a change, even if the object already bound 7 at the read.
            if (c == columnas_.end() || !c->second.guardado || !(valor == *c->second.guardado)) todoComoSeLeyo = false;
            continue;
        }
        if (trato != Trato::Columna) continue;
        if (c == columnas_.end() || !(valor == c->second.comoLeido)) {
            todoComoSeLeyo = false;
            continue;
        }
        // The key stays the write's: it says which row, whatever the read found.
        if (!c->second.clave && c->second.guardado) valor = *c->second.guardado;
    }
    if (!todoComoSeLeyo) return;
    for (auto &[nombre, valor] : valores) {
        const std::string parametro = UpperCase(nombre);
        if (TratoDe(parametro, marcas) != Trato::Marca) continue;
        const auto c = columnas_.find(parametro);
        if (c != columnas_.end() && c->second.guardado) valor = *c->second.guardado;
    }
}

int TFilaLeida::Actualizar(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                           SqlParams valores) const {
    // `valores` is a copy, so the caller's list keeps the object's own values.
    Devolver(valores);
    return EjecutarEntero(s, registro, sql, valores);
}

bool TFilaLeida::ComoSeLeyo(const std::string &parametro, const db::Value &valor) const {
    const auto c = columnas_.find(UpperCase(parametro));
    return c != columnas_.end() && valor == c->second.comoLeido;
}

bool TFilaLeida::ComoSeLeyo(const std::string &parametro, const SqlParams &valores) const {
    const std::string nombre = UpperCase(parametro);
    for (const auto &[n, valor] : valores)
        if (UpperCase(n) == nombre) return ComoSeLeyo(nombre, valor);
    return false;
}

db::Value TFilaLeida::Almacenado(const std::string &columna) const {
    const auto it = fila_.find(UpperCase(columna));
    return it == fila_.end() ? db::Value() : it->second;
}

SqlParams TFilaLeida::Intacta() const {
    SqlParams valores;
    for (const auto &[parametro, c] : columnas_)
        valores.emplace_back(parametro, !c.clave && c.guardado ? *c.guardado : c.comoLeido);
    return valores;
}

namespace {

// The parameter's value among `valores`, by name without regard to case.
const db::Value *Valor(const SqlParams &valores, const std::string &nombre) {
    const std::string buscado = UpperCase(nombre);
    for (const auto &[n, valor] : valores)
        if (UpperCase(n) == buscado) return &valor;
    return nullptr;
}

}  // namespace

// Names are joined into the SQL text and only key values travel as parameters, so `tabla`, `clave`
// and `columnas` must be plain identifiers. Columns A_ and B_ with key K_ give SELECT A_, B_ FROM
// tabla WHERE K_=:K_ WITH LOCK. The result keeps the names as given in `columnas`, which callers
// pass in upper case.
std::optional<SqlParams> TFilaLeida::LeerConBloqueo(db::Transaction &tr, const std::string &tabla,
                                                    const std::vector<std::string> &clave,
                                                    const std::vector<std::string> &columnas, const SqlParams &valores) {
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < columnas.size(); ++i) select += (i ? ", " : "") + columnas[i];
    std::string donde = "WHERE ";
    SqlParams claves;
    for (const std::string &k : clave) {
        const db::Value *v = Valor(valores, k);
        if (!v) return std::nullopt;  // no key, no row to read
        donde += std::string(claves.empty() ? "" : " AND ") + k + "=:" + k;
        claves.emplace_back(k, *v);
    }
    db::Query q(tr);
    SetSql(q, {select + " FROM " + tabla, donde + " WITH LOCK"}, claves);
    q.open();
    std::optional<SqlParams> almacenados;
    if (!q.eof()) {
        almacenados.emplace();
        for (const std::string &c : columnas) almacenados->emplace_back(c, q.field(c).value());
    }
    q.close();
    return almacenados;
}

bool TFilaLeida::SinMover(const Columna &col, const db::Value &valor) const {
    // As read: bound as right after the read, or as Devolver gave it back.
    return valor == col.comoLeido || (col.guardado && valor == *col.guardado);
}

SqlParams TFilaLeida::Almacenados(db::Transaction &tr, const Tomadas &tomadas, const SqlParams &valores) const {
    if (!MismaFila(valores)) return {};
    std::vector<std::string> columnas;
    for (const std::string &c : tomadas.columnas) {
        const std::string parametro = UpperCase(c);
        const auto leida = columnas_.find(parametro);
        const db::Value *valor = Valor(valores, parametro);
        if (leida == columnas_.end() || !valor) continue;
        if (SinMover(leida->second, *valor)) columnas.push_back(parametro);
    }
    // Stops before a SELECT without columns is built, and so takes no lock.
    if (columnas.empty()) return {};
    return LeerConBloqueo(tr, tomadas.tabla, tomadas.clave, columnas, valores).value_or(SqlParams{});
}

namespace {

double Numero(const db::Value &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// `base` moved by `cambio`, of the type the object binds (`como`).
db::Value Mas(const db::Value &base, double cambio, const db::Value &como) {
    // The result takes the type of `como` because a NULL base has no numeric type to follow. For
    // the integer types the sum is rounded, not cut: 10 moved by 2.6 gives 13.
    const double suma = Numero(base) + cambio;
    switch (como.type()) {
    case db::Value::Type::Int:
        return db::Value(static_cast<int>(std::llround(suma)));
    case db::Value::Type::Int64:
        return db::Value(static_cast<std::int64_t>(std::llround(suma)));
    default:
        return db::Value(suma);
    }
}

// Unlike Valor, expects `nombre` already in upper case. The pointer leads into `valores` and holds
// only while that list does not grow.
db::Value *ValorParaCambiar(SqlParams &valores, const std::string &nombre) {
    for (auto &[n, valor] : valores)
        if (UpperCase(n) == nombre) return &valor;
    return nullptr;
}

}  // namespace

// Turns each amount into a change of what is stored now. Read as 100, bound as 130 and stored
// meanwhile as 90, it is written as 90 + (130 - 100) = 120; still bound as 100, it is written as
// 90.
SqlParams TFilaLeida::SumarCambios(db::Transaction &tr, const Tomadas &importes, SqlParams &valores) const {
    if (!MismaFila(valores)) return {};
    std::vector<std::string> columnas;
    for (const std::string &c : importes.columnas) {
        const std::string parametro = UpperCase(c);
        // Keeps only columns with both a recorded parameter and a bound value; the `at` and the
        // pointer used without a check below rely on it.
        if (columnas_.count(parametro) && Valor(valores, parametro)) columnas.push_back(parametro);
    }
    if (columnas.empty()) return {};
    const std::optional<SqlParams> almacenados = LeerConBloqueo(tr, importes.tabla, importes.clave, columnas, valores);
    if (!almacenados) return {};
    SqlParams escritos;
    for (const auto &[columna, almacenado] : *almacenados) {
        const Columna &col = columnas_.at(columna);
        db::Value *valor = ValorParaCambiar(valores, columna);
        // The change is measured from the value bound after the read, the same scale as the
        // object's field, so a stored NULL that the object read as 0 adds nothing false to it.
        if (!SinMover(col, *valor)) *valor = Mas(almacenado, Numero(*valor) - Numero(col.comoLeido), col.comoLeido);
        else *valor = almacenado;
        escritos.emplace_back(columna, *valor);
    }
    return escritos;
}

int TFilaLeida::Actualizar(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                           const SqlParams &valores, const Tomadas &importes) {
    SqlParams escritos;
    // Each run of the lambda starts from a fresh copy of `valores`, so amounts are not added onto
    // an earlier sum. Devolver must go before SumarCambios: run after it, it would replace a sum
    // that happens to equal the value read with the old stored one.
    const int filas = GuardarEntero(s, registro, [&] {
        SqlParams fila = valores;
        Devolver(fila);
        escritos = SumarCambios(s.transaction(), importes, fila);
        return Ejecutar(s, sql, fila);
    });
    // Reached only when the save did not throw. It passes the object's own `valores`, not what was
    // written: after 130 was saved as 120, the pair is 120 stored and 130 bound, so binding 130
    // again is a change of 0.
    Tomar(escritos, valores);
    return filas;
}

void TFilaLeida::Sumado(const SqlParams &cambios) {
    for (const auto &[parametro, cambio] : cambios) {
        const auto c = columnas_.find(UpperCase(parametro));
        if (c == columnas_.end()) continue;
        Columna &col = c->second;
        // Both halves of the pair move together. With 50 in each and a change of 20 both become
        // 70, which the object's field now holds too, so the next SumarCambios finds no
        // difference.
        col.comoLeido = Mas(col.comoLeido, Numero(cambio), col.comoLeido);
        if (col.guardado) {
            col.guardado = Mas(*col.guardado, Numero(cambio), col.comoLeido);
            fila_[c->first] = *col.guardado;
        }
    }
}

void TFilaLeida::Conservar(db::Transaction &tr, const Tomadas &tomadas, SqlParams &valores) const {
    // Almacenados runs once, before the loop, so overwriting `valores` here does not affect which
    // columns it found unchanged.
    for (const auto &[columna, almacenado] : Almacenados(tr, tomadas, valores))
        for (auto &[nombre, valor] : valores)
            if (UpperCase(nombre) == columna) valor = almacenado;
}

void TFilaLeida::Tomar(const SqlParams &almacenados, const SqlParams &escritos) {
    for (const auto &[columna, almacenado] : almacenados) {
        const std::string parametro = UpperCase(columna);
        fila_[parametro] = almacenado;
        const auto c = columnas_.find(parametro);
        if (c == columnas_.end()) continue;
        c->second.guardado = almacenado;
        // Without this, a field that took the new stored value would differ from the one bound at
        // the read and pass for the object's own change.
        if (const db::Value *escrito = Valor(escritos, parametro)) c->second.comoLeido = *escrito;
    }
}

void TFilasLeidas::Leer(const db::Query &ds, const SqlParams &escritura, const std::vector<std::string> &clave,
                        const ColumnasDeParametros &columnas) {
    filas_.emplace_back(reenvio_).Leer(ds, escritura, clave, columnas);
}

void TFilasLeidas::Leer(const SqlParams &fila, const SqlParams &escritura, const std::vector<std::string> &clave,
                        const ColumnasDeParametros &columnas) {
    filas_.emplace_back(reenvio_).Leer(fila, escritura, clave, columnas);
}

// Pairs greedily, in list order. With rows read under keys A, A, B and lists B, A, A, A, the
// result is 2, 0, 1, 3, where 3, the number of rows read, means no pair. Callers must test for
// that value before indexing `filas_`.
std::vector<std::size_t> TFilasLeidas::Parejas(const std::vector<SqlParams> &filas) const {
    std::vector<std::size_t> parejas(filas.size(), filas_.size());
    std::vector<bool> tomada(filas_.size(), false);
    // The n-th list of a key takes the n-th row read with it: rows alike in
    // every key column (a table without a key holds such twins) each come
    // back to the list at their own place in the read.
    for (std::size_t f = 0; f < filas.size(); ++f)
        for (std::size_t i = 0; i < filas_.size(); ++i) {
            if (tomada[i] || !filas_[i].MismaFila(filas[f])) continue;
            parejas[f] = i;
            tomada[i] = true;
            break;
        }
    return parejas;
}

void TFilasLeidas::Devolver(std::vector<SqlParams> &filas) const {
    const std::vector<std::size_t> parejas = Parejas(filas);
    for (std::size_t f = 0; f < filas.size(); ++f) {
        if (parejas[f] < filas_.size()) filas_[parejas[f]].Devolver(filas[f]);
        else Reenviar(reenvio_, filas[f]);
    }
}

std::vector<SqlParams> TFilasLeidas::NoTomadas(const std::vector<SqlParams> &filas) const {
    const std::vector<std::size_t> parejas = Parejas(filas);
    std::vector<SqlParams> restantes;
    for (std::size_t i = 0; i < filas_.size(); ++i)
        if (std::find(parejas.begin(), parejas.end(), i) == parejas.end()) restantes.push_back(filas_[i].Intacta());
    return restantes;
}

std::vector<bool> TFilasLeidas::SinCambiosCadaUna(const std::vector<SqlParams> &filas) const {
    const std::vector<std::size_t> parejas = Parejas(filas);
    std::vector<bool> sinCambios(filas.size(), false);
    for (std::size_t f = 0; f < filas.size(); ++f)
        sinCambios[f] = parejas[f] < filas_.size() && filas_[parejas[f]].SinCambios(filas[f]);
    return sinCambios;
}

bool TFilasLeidas::SinCambios(const SqlParams &fila) const {
    // One list gives exactly one entry, so `front` is there even when no row was read.
    const std::size_t i = Parejas({fila}).front();
    return i < filas_.size() && filas_[i].SinCambios(fila);
}

void TFilasLeidas::Devolver(SqlParams &fila) const {
    std::vector<SqlParams> filas{std::move(fila)};
    Devolver(filas);
    fila = std::move(filas.front());
}

}  // namespace framework
