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
//   way at a time, for every kind's table of cases to apply to its fixture.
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

struct Rechazo {
    // What another terminal runs and holds uncommitted while the save runs:
    // an UPDATE of a row the save writes after others. Empty: nobody holds a
    // row (the save meets a key the fixture took).
    std::string retenida;
    // The save, as a user makes it: a fresh object read, changed, saved.
    LeerYGuardar guardar;
    // How the refusal names the record: "No se ha guardado <registro>: …".
    std::string registro;
    // Why, as the message says it (empty: not checked).
    std::string motivo = {};
};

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
// "CLIENTE_ = 3") as `como` says, in the transaction. The columns of the
// table's primary key, of its unique and foreign keys (but where NULL is
// written), and those named in `respetar`
// (upper case: a total the save computes again, a link the case needs), keep
// their values. Returns the columns it changed in at least one row: a case
// whose way changes nothing shows nothing.
std::vector<std::string> DejarComoOtros(db::Transaction &tr, const std::string &tabla, const std::string &condicion,
                                        Dejadas como, const std::vector<std::string> &respetar = {});

}  // namespace testsupport
