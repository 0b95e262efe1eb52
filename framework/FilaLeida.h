#pragma once
// A stored row as an object read it, so that writing the same row again
// leaves alone what the object did not change. An object maps a row's
// columns to its fields with defaults and rules (NULL reads as an empty
// text, a zero or the zero time; a flag "s" reads as a plain no and an
// ACTIVO of 5 as a plain yes; an unread column or an unknown country takes a
// default), and writing those fields back would store the default instead
// of what the row held: a NULL that other terminals read as "none" or "not
// in force" would become a value. So, right after the read, the object
// gives its write's parameters as they then stand (`Escritos`); a later
// write of the same row (its key parameters as they were) binds, for every
// parameter that still holds that value, what the row itself held. A value
// changed since the read is written as it is; another row is written as any
// save writes it.
//
// "Marcas" are columns a save sets for any change: they keep their stored
// value only when nothing else changed. SINCRONIZADO, which says whether the
// row was sent to the terminals that copy it, follows one rule for every
// record (`Reenvio`): a master saved unchanged keeps its stored mark, and a
// save that changes anything writes what the record binds; a document is
// rewritten whole by every save, so every update sends it again: its
// SINCRONIZADO is 'N', whatever the document binds and whether or not it
// was read (Devolver applies the rule; an insert writes what it binds).
//
//     void TMarca::SetDatos(const db::Query &ds) { …; Fila.Leer(ds, Parametros(), {"MARCA_"}); }
//     int TMarca::Actualizar(db::Statement &s) { return Fila.Actualizar(s, NombreRegistro(), sql, Parametros()); }
//
// A read that goes on after its row (a country, a split) keeps the row with
// Leer(ds) and gives its write's parameters with Escritos at its end.
#include "db/Query.h"
#include "framework/TObjetoGestion.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace framework {

// A parameter's column where its name is another: upper-case parameter to
// the data set's column (an alias of a joined read, or the name a joined
// read gives a repeated column: TIPO_1 for the second TIPO_).
using ColumnasDeParametros = std::map<std::string, std::string>;

// How a save treats the row's SINCRONIZADO column.
enum class Reenvio {
    AlCambiar,  // a master: kept while nothing else changed
    Siempre,    // a document: never given back, every update writes 'N'
};

class TFilaLeida {
public:
    explicit TFilaLeida(Reenvio reenvio = Reenvio::AlCambiar) : reenvio_(reenvio) {}

    // Keeps every column of the data set's current row (the first of each
    // name, as the object's reads take them) and forgets earlier Escritos.
    void Leer(const db::Query &ds);
    // What the object writes right after the read, by parameter; `clave`
    // names the parameters that say which row it is. Nothing before a Leer.
    void Escritos(const SqlParams &escritura, const std::vector<std::string> &clave,
                  const ColumnasDeParametros &columnas = {});
    // Both at once, for a read that ends with its row.
    void Leer(const db::Query &ds, const SqlParams &escritura, const std::vector<std::string> &clave,
              const ColumnasDeParametros &columnas = {});
    // The same from the row's values, by column (a row kept as it was read).
    void Leer(const SqlParams &fila, const SqlParams &escritura, const std::vector<std::string> &clave,
              const ColumnasDeParametros &columnas = {});
    void Olvidar();
    bool Leida() const { return !columnas_.empty(); }
    // Parameters the object works out again at every save from other rows
    // (a kit's own article's cost): Devolver never gives them back, so a
    // NULL the row held becomes the value worked out, and one that differs
    // from what the row holds is a change. Kept through reads.
    void Calculados(std::vector<std::string> parametros) { calculados_ = std::move(parametros); }

    // When `valores` write the row read (its key parameters as they were):
    // every parameter still as it was right after the read takes the row's
    // own value, and each of `marcas` (SINCRONIZADO among them, unless every
    // save sends the row again) too when nothing else changed. Otherwise, or
    // after nothing was read, nothing changes, but for the rule of a row
    // every save sends again: its SINCRONIZADO is 'N' in any case.
    void Devolver(SqlParams &valores, const std::vector<std::string> &marcas = {}) const;
    // The values to write: Devolver on a copy.
    SqlParams Escritura(SqlParams valores) const {
        Devolver(valores);
        return valores;
    }
    // The one UPDATE of the row read (`sql`), its values as Devolver leaves
    // them, run inside framework::GuardarEntero: a refusal throws a db::Error
    // naming `registro` in Spanish. The rows affected.
    int Actualizar(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                   SqlParams valores) const;

    // Whether the parameter holds what it held right after the read (false
    // when nothing was read).
    bool ComoSeLeyo(const std::string &parametro, const db::Value &valor) const;
    // The same for the parameter as `valores` bind it.
    bool ComoSeLeyo(const std::string &parametro, const SqlParams &valores) const;
    // Whether `valores` write the row read: its key parameters as they were.
    bool MismaFila(const SqlParams &valores) const;
    // Whether `valores` write the row read with every value as it was right
    // after the read: nothing of it changed since.
    bool SinCambios(const SqlParams &valores) const;
    // The column's stored value (NULL when the row did not have it).
    db::Value Almacenado(const std::string &columna) const;
    // The write that leaves the row read as it was: each parameter of the
    // read's write with what the row held (its key, and a parameter the row
    // had no column for, as bound right after the read). Empty before Escritos.
    SqlParams Intacta() const;

    // What another terminal's step may take of the row while this copy sits
    // in memory (a served or ordered quantity, a bought state, a stock or
    // collected flag): for each of `tomadas.columnas` whose parameter in
    // `valores` still holds what it held right after the read (or what the
    // row held then, as Devolver gives it back), the row's value as stored
    // now. The row is read from `tomadas.tabla` by the key
    // parameters `tomadas.clave` of `valores`, WITH LOCK, so that no other
    // terminal changes it before this transaction ends; another terminal's
    // change not committed yet is a lock conflict. Parameters are named as
    // their columns. Empty when nothing was read, `valores` write another
    // row, the object changed every one of them, or the row is gone.
    struct Tomadas {
        std::string tabla;
        std::vector<std::string> clave;
        std::vector<std::string> columnas;
    };
    SqlParams Almacenados(db::Transaction &tr, const Tomadas &tomadas, const SqlParams &valores) const;
    // A write of a row whose copy in memory may be stale keeps what another
    // terminal took since the read: `valores` (as Devolver left them) take
    // the stored values Almacenados finds. A value the object changed itself
    // is written as it is.
    void Conservar(db::Transaction &tr, const Tomadas &tomadas, SqlParams &valores) const;
    // Amounts other terminals' steps move by adding to what is stored (a
    // card's points, a balance, an advance's used amount): a write of the row
    // read binds each of `importes.columnas` as a change of the value stored
    // now, never as the value read. One the object did not change (its
    // parameter in `valores` as Almacenados takes it) is the stored value;
    // one it moved by d since the read is the stored value plus d (a NULL
    // stored counts as 0). The row is read WITH LOCK as Almacenados reads it,
    // so nothing moves it before this transaction ends. Returns what it bound,
    // by column (empty when nothing was read, `valores` write another row, or
    // the row is gone: `valores` stay as they are).
    SqlParams SumarCambios(db::Transaction &tr, const Tomadas &importes, SqlParams &valores) const;
    // Actualizar for a row holding such amounts: SumarCambios inside the
    // save; once the save is kept, the row counts as read with what it wrote
    // (Tomar), so saving the same copy again moves nothing twice.
    int Actualizar(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                   const SqlParams &valores, const Tomadas &importes);
    // The object stored a change of these amounts itself, by parameter, and
    // moved its fields by as much (an invoice's due dates added to a
    // supplier's debit): the row counts as read with them moved, so that a
    // later write does not add them again.
    void Sumado(const SqlParams &cambios);
    // The object took `almacenados` (what Almacenados gave) into its fields,
    // which its write now binds as `escritos`: the row counts as read with
    // them, so a write that changes nothing else leaves it as stored.
    void Tomar(const SqlParams &almacenados, const SqlParams &escritos);

    // One parameter as the read left it.
    struct Columna {
        std::optional<db::Value> guardado;  // what the row held, when it has the column
        db::Value comoLeido;                // what the write bound right after the read
        bool clave = false;
    };

private:
    // The row's `columnas` as stored now, read WITH LOCK by the key
    // parameters `clave` of `valores`; none when a key is missing or the row
    // is gone.
    static std::optional<SqlParams> LeerConBloqueo(db::Transaction &tr, const std::string &tabla,
                                                   const std::vector<std::string> &clave,
                                                   const std::vector<std::string> &columnas, const SqlParams &valores);
    // Whether the parameter bound as `valor` is as the read left it.
    bool SinMover(const Columna &col, const db::Value &valor) const;

    // What Devolver does with the parameter: give it back as any column, as
    // a mark, never, or never and compared with the row (Calculados).
    enum class Trato { Columna, Marca, Nunca, Calculado };
    Trato TratoDe(const std::string &parametro, const std::vector<std::string> &marcas) const;

    Reenvio reenvio_;
    std::vector<std::string> calculados_;
    std::map<std::string, db::Value> fila_;   // by upper-case column
    bool filaLeida_ = false;
    std::map<std::string, Columna> columnas_;  // by upper-case parameter name
};

// The rows of a satellite table an object read (its lines, its scope rows):
// each row written again takes back its own, by key. A table without a key
// may hold rows alike in every key column (an advance applied twice to one
// note): a list written whole gives the n-th of them the n-th read, each
// kept by its place in the read and written back as it was. Pass the whole
// list (Devolver, SinCambiosCadaUna, NoTomadas) wherever such twins can be;
// a row given alone takes the first of its key, whichever twin it is.
class TFilasLeidas {
public:
    explicit TFilasLeidas(Reenvio reenvio = Reenvio::AlCambiar) : reenvio_(reenvio) {}
    void Olvidar() { filas_.clear(); }
    // One more row: as TFilaLeida::Leer.
    void Leer(const db::Query &ds, const SqlParams &escritura, const std::vector<std::string> &clave,
              const ColumnasDeParametros &columnas = {});
    // The same from the row's values, by column (a row kept as it was read).
    void Leer(const SqlParams &fila, const SqlParams &escritura, const std::vector<std::string> &clave,
              const ColumnasDeParametros &columnas = {});
    bool empty() const { return filas_.empty(); }
    // Each list of values, in order, takes back the first row read with its
    // key that no earlier list took (TFilaLeida::Devolver); a list whose key
    // no row read has is written as it is.
    void Devolver(std::vector<SqlParams> &filas) const;
    // The same for one row written alone: the first row read with its key.
    void Devolver(SqlParams &fila) const;
    // For each list of values, whether the row Devolver pairs it with was
    // read with every value it holds (false when it pairs with none).
    std::vector<bool> SinCambiosCadaUna(const std::vector<SqlParams> &filas) const;
    // The same for one row written alone.
    bool SinCambios(const SqlParams &fila) const;
    // The rows read that none of `filas` takes (as Devolver pairs them),
    // each as it was (TFilaLeida::Intacta), in the order read.
    std::vector<SqlParams> NoTomadas(const std::vector<SqlParams> &filas) const;

private:
    // For each list of values, the row read it takes (none: filas_.size()).
    std::vector<std::size_t> Parejas(const std::vector<SqlParams> &filas) const;

    Reenvio reenvio_;
    std::vector<TFilaLeida> filas_;
};

}  // namespace framework
