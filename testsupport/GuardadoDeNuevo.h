#pragma once
// The one way the tests show that a record keeps what it read and that a
// refused save leaves nothing of itself:
//
// - GuardadoDeNuevo: a fresh object reads the record and saves it unchanged,
//   twice; every row of every table must be as it was.
// - RechazoSinRastro: another terminal holds a later row of the save (or has
//   taken its key); the save is refused, in Spanish, naming the record; every
//   row is as it was in the caller's transaction and after the caller commits.
// - DejarComoOtros: rows as other programs of the suite leave them (lower-case
//   flags, codes that name no row, trailing blanks, dates with times,
//   SINCRONIZADO 'S', every optional column NULL, the columns' extremes), one
//   way at a time, for every kind's table of cases to apply to its fixture;
//   no way cuts a row from its owner or changes which row it is.
//   A kind lists the ways that change something of its rows; each case
//   requires that its way did (a way that changes nothing would repeat the
//   plain round trip), and the kind's other ways must change nothing.
//
//     TEST_P(ClienteGuardadoDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
//         testsupport::DejarComoOtros(*tr_, "CLIENTE", "CLIENTE_ = 3", GetParam());
//         EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, [](db::Query &q, db::Statement &s) {
//             TCliente c;
//             c.SetKeyValue(3);
//             ASSERT_EQ(c.Consultar(q), 1);
//             c.Actualizar(s);
//         }));
//     }
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/TObjetoGestion.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace testsupport {

// One pass: a fresh object (made inside) reads the record with the query and
// saves it with the statement, both on the caller's transaction. A read that
// finds nothing fails the pass (ASSERT inside it).
using LeerYGuardar = std::function<void(db::Query &, db::Statement &)>;

// The pass of a master: the object `nuevo` makes (holding only its key) reads
// its record and updates it, its update answering `filas` (its one row; the
// lines written, for a record that is its lines).
LeerYGuardar Maestro(std::function<std::unique_ptr<TObjetoGestion>()> nuevo, int filas = 1);

// Two passes in the transaction; after each, every row of every table (but
// the tables in `excluir`, upper case: a log the save is meant to write) must
// be as before the first. The failure lists the rows that went and came, and
// every message box a pass showed (an unchanged save has nothing to say).
::testing::AssertionResult GuardadoDeNuevo(db::Transaction &tr, const LeerYGuardar &pasada,
                                           const std::vector<std::string> &excluir = {});

// How a refusal reaches the caller: either way, or one of them.
enum class Aviso { LanzadoOEnCaja, Lanzado, EnCaja };

// What the user does to a document while another terminal holds a row the
// save writes (or stores a document under the number the new one takes).
enum class Accion { Actualizar, Eliminar, Insertar };

struct Rechazo {
    // What another terminal runs and holds uncommitted while the save runs:
    // an UPDATE of a row the save writes after others. Empty: nobody holds a
    // row (the save meets a key the fixture took).
    std::string retenida;
    // The save, as a user makes it: a fresh object read, changed, saved.
    LeerYGuardar guardar;
    // How the refusal names the record: "No se ha guardado <registro>: …"
    // ("No se ha eliminado <registro>: …" for a delete).
    std::string registro;
    // Why, as the message says it (empty: not checked).
    std::string motivo = {};
    // Thrown to the caller, shown in one box (the save returning), or either.
    Aviso aviso = Aviso::LanzadoOEnCaja;
    // What the refused write was: a delete says so.
    Accion accion = Accion::Actualizar;
    // The engine refused it, and the refusal keeps its codes; false for a
    // refusal of ours with no engine error behind it (what the save was to
    // take, another terminal took first).
    bool delMotor = true;
};

// A fresh object of `T` holding only its key: `clave` is the key's value
// (what SetKeyValue takes) or a function that gives the object its key.
template <class T, class Clave>
std::function<std::unique_ptr<TObjetoGestion>()> Con(Clave clave) {
    return [clave] {
        auto objeto = std::make_unique<T>();
        if constexpr (std::is_invocable_v<const Clave &, T &>)
            clave(*objeto);
        else
            objeto->SetKeyValue(db::Value(clave));
        return std::unique_ptr<TObjetoGestion>(std::move(objeto));
    };
}

// The fixture's rows must be committed (the other terminal sees only those).
// In a transaction of its own on `base`: the caller first writes a row of
// its own (table ZZ_PROPIA, made here once); the save must be refused,
// thrown as a db::Error with the engine's codes or shown in one box and
// returned; its text must name the record in Spanish, say `motivo`, and
// carry none of the engine's English; every row must be as before in the
// caller's transaction; the caller commits, the other terminal lets go, and
// the database must hold the caller's row and nothing of the save. The
// caller's row is removed at the end, so the fixture serves the next case as
// it was.
::testing::AssertionResult RechazoSinRastro(TestDatabase &base, const Rechazo &rechazo);

// A save the user makes again once it was refused: the object the caller
// holds (read and changed by `leer`) is saved while another terminal holds a
// later row of the save (`retenida`, an UPDATE or INSERT it keeps open), and
// again, by the same object, once that terminal lets go. What the user
// changed must then be stored: `guardado`, a SELECT of one value, reads
// `esperado`.
struct Reintento {
    std::string retenida;
    std::function<void(db::Query &)> leer;
    std::function<void(db::Statement &)> guardar;
    std::string guardado;
    std::string esperado;
};

// The first save must be refused (thrown as a db::Error, or shown in a box)
// and is rolled back; the second, in a transaction of its own, must not be;
// committed, `guardado` must read `esperado`. The rows stay: a database of its
// own per case.
::testing::AssertionResult GuardadoTrasRechazo(TestDatabase &base, const Reintento &reintento);

// A save expected to be refused, with a look at the object's memory: what
// `memoria` tells of it (its flags, keys, numbers, marks and links, as text)
// must be, once the refusal is thrown, what it told before the save, so that
// the user can save it again. The refusal passes on, for RechazoSinRastro.
void MemoriaDevuelta(const std::function<std::string()> &memoria, const std::function<void()> &guardar);

std::string Nombre(Accion accion);

// A kind of document and what the user does to it, for a table of refused saves.
template <class Clase>
struct Rechazado {
    Clase clase;
    Accion accion;
};

template <class Clase>
void PrintTo(const Rechazado<Clase> &r, std::ostream *os) {
    *os << ::testing::PrintToString(r.clase) << "_" << testsupport::Nombre(r.accion);
}

// Every kind with each thing the user does, in order.
template <class Clase>
std::vector<Rechazado<Clase>> Rechazados(const std::vector<Clase> &clases) {
    std::vector<Rechazado<Clase>> casos;
    for (const Clase &c : clases)
        for (Accion a : {Accion::Actualizar, Accion::Eliminar, Accion::Insertar}) casos.push_back({c, a});
    return casos;
}

// How other programs of the suite leave rows this library reads and saves.
enum class Dejadas {
    Nulos,           // every optional column NULL: a terminal that writes only what it knows
    Minusculas,      // flags written 's' and 'n'
    Blancos,         // texts with a trailing blank
    FechasConHora,   // dates with a time of day
    Sincronizadas,   // SINCRONIZADO 'S': the row was already sent
    CodigosSinFila,  // codes (columns named "…_") that name no row
    Extremos,        // numbers at their column's largest value, texts at their full length
};

std::string Nombre(Dejadas como);
inline std::ostream &operator<<(std::ostream &os, Dejadas como) { return os << Nombre(como); }
// Every way, in order, for a table of cases.
const std::vector<Dejadas> &TodasLasDejadas();

// Rewrites the rows of `tabla` that `condicion` selects (an SQL condition,
// "CLIENTE_ = 3") as `como` says, in the transaction. It never rewrites a
// column that says which row it is or whose: the table's primary and unique
// keys and unique indexes, the columns of its declared foreign keys, and
// every column the condition names, which should therefore name the row's
// whole link to its owner ("VENCIMIENTO_ = 7 AND TIPO_ = 10 AND SERIE_ = 3
// AND NUMEROSALIDA_ = 103" for an advance of a document). A table without
// a declared key also keeps the columns that place the row under its owner
// (an index that begins with those links, but for its codes: a line's
// number, a course's order), and its codes ("…_") are never written NULL,
// though they may name no row. The columns named in `respetar` (upper case:
// a total the save computes again, a value the save writes elsewhere from)
// keep their values too. Returns the columns it changed in at least one
// row: a case whose way changes nothing shows nothing.
std::vector<std::string> DejarComoOtros(db::Transaction &tr, const std::string &tabla, const std::string &condicion,
                                        Dejadas como, const std::vector<std::string> &respetar = {});

// A table a record owns: its rows of the record (an SQL condition) and the
// columns every way leaves alone (upper case), each for its reason.
struct Tabla {
    std::string nombre;
    std::string condicion;
    std::vector<std::string> respetar = {};
};

// Leaves the record's tables as `como` says. Succeeds naming the columns
// the way changed ("TABLA.COLUMNA"); fails when it changed none, as the
// round trip that follows would be the plain one again and could not fail
// where that one passes.
::testing::AssertionResult DejarComoOtros(db::Transaction &tr, const std::vector<Tabla> &tablas, Dejadas como);

// The ways not in `aplican`, in order: those a kind's table leaves out.
std::vector<Dejadas> LasDemas(const std::vector<Dejadas> &aplican);

// The ways a kind leaves out change nothing of its tables (`tablas(como)`:
// the tables as that way keeps them); fails naming each way that changed
// something and what, a way its list should name.
::testing::AssertionResult LasDemasNoCambian(db::Transaction &tr,
                                             const std::function<std::vector<Tabla>(Dejadas)> &tablas,
                                             const std::vector<Dejadas> &aplican);
::testing::AssertionResult LasDemasNoCambian(db::Transaction &tr, const std::vector<Tabla> &tablas,
                                             const std::vector<Dejadas> &aplican);

// A table of cases with the ways each applies (`dejadas(caso)`): a
// (case, way) pair per way a case lists.
template <class Casos, class DejadasDe>
auto ConSusDejadas(const Casos &casos, DejadasDe dejadas) {
    using Caso = std::decay_t<decltype(*std::begin(casos))>;
    std::vector<std::tuple<Caso, Dejadas>> pares;
    for (const Caso &caso : casos)
        for (Dejadas como : dejadas(caso)) pares.emplace_back(caso, como);
    return pares;
}

// The cases of a table that list their tables (`caso.tablas`): those tried
// as other programs leave their rows.
template <class Casos>
auto ConTablas(const Casos &casos) {
    using Caso = std::decay_t<decltype(*std::begin(casos))>;
    std::vector<Caso> con;
    for (const Caso &caso : casos)
        if (!caso.tablas.empty()) con.push_back(caso);
    return con;
}

namespace detalle {
template <class Caso>
std::string TextoDeCaso(const Caso &caso) {
    return ::testing::PrintToString(caso);
}
template <class Caso>
std::string TextoDeCaso(const std::tuple<Caso, Dejadas> &par) {
    return detalle::TextoDeCaso(std::get<0>(par)) + "_" + testsupport::Nombre(std::get<1>(par));
}
}  // namespace detalle

// The name of a case of a table as its PrintTo shows it; of a (case, way)
// pair, the case's and the way's joined by "_".
struct NombreDeCaso {
    template <class Info>
    std::string operator()(const Info &info) const {
        return detalle::TextoDeCaso(info.param);
    }
};

}  // namespace testsupport
