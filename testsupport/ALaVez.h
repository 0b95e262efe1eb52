#pragma once
// Terminals doing the same thing at the same moment, as registers and a back
// office do: each on a thread of its own, with its own connection to the
// database and its own transaction. Every terminal reads what it needs, they
// wait for one another, then save: all at once, or one after another (a
// terminal that read before the others' saves and saves after them). A terminal's save is kept when it returns without a
// refusal and commits; a db::Error it throws, or a box it shows (the saves
// that report their own refusal), is its refusal, and its transaction is
// rolled back.
//
// A table of gates (a note's stock, a quote's lines, an order line, a note to
// invoice, a parked ticket, a due date) is driven by TomadaUnaVez and
// CadaUnaLaSuya:
//
//     const testsupport::Toma kStockAplicado{
//         "AlbaranVentaAplicaStock", Libros, Nota,
//         [](db::Transaction &tr, int, int n) { … read note n …; return [=, &tr] { … ActualizarStock … }; },
//         [](int, int n) { return "el albarán de venta 3/" + std::to_string(n); },
//         [](int n) { return "otro terminal ya ha aplicado el stock del albarán de venta 3/" + … + "."; },
//         StockMovidoUnaVez};
//     ZEL_TOMAS_A_LA_VEZ(TomadoALaVez, std::vector{kStockAplicado, …}, 4, 2);
#include "db/Database.h"
#include "db/Transaction.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace testsupport {

// What one terminal's turn came to.
struct Turno {
    bool guardado = false;
    std::string rechazo;  // the refusal as the user read it; empty when kept
};

// One terminal's part of a round: given its number (from 0) and its own
// transaction, it reads what it needs and returns its save, which runs when
// every terminal has read. A read that fails throws.
using Terminal = std::function<std::function<void()>(int terminal, db::Transaction &tr)>;

class Terminales {
public:
    // `cuantas` connections of their own to `base`, kept for every round.
    Terminales(TestDatabase &base, int cuantas);
    ~Terminales();
    Terminales(const Terminales &) = delete;
    Terminales &operator=(const Terminales &) = delete;

    int Cuantas() const { return static_cast<int>(conexiones_.size()); }
    // One round, a turn per terminal in its order. With `despues`, each
    // terminal but the first saves once the one before it has ended its
    // turn; otherwise all save at once, each after a pause of up to 2 ms
    // drawn from `ronda`.
    std::vector<Turno> Ronda(const Terminal &terminal, bool despues, int ronda);

private:
    std::vector<std::unique_ptr<db::Database>> conexiones_;
};

// A source several terminals may take, and how a terminal takes it.
struct Toma {
    std::string nombre;
    // The books every source stands on (series, parties, articles),
    // committed once in a new database.
    std::function<void(TestDatabase &base)> libros;
    // Commits a new source numbered `n` (a different one for every round
    // and, in CadaUnaLaSuya, every terminal).
    std::function<void(TestDatabase &base, int n)> preparar;
    // Terminal `t` reads source `n` in `tr` as the user's screen holds it;
    // the save it returns takes it, as the user's save does.
    std::function<std::function<void()>(db::Transaction &tr, int t, int n)> tomar;
    // How terminal `t`'s refusal names what it saved ("el albarán de venta
    // 3/41": "No se ha guardado el albarán de venta 3/41: …").
    std::function<std::string(int t, int n)> registro;
    // Why, once another terminal took source `n` and committed ("otro
    // terminal ya ha aplicado el stock del albarán de venta 3/41.").
    std::function<std::string(int n)> motivo;
    // Whether source `n` was taken exactly once (the goods moved once, one
    // order stored…): a failure says what was found.
    std::function<::testing::AssertionResult(TestDatabase &base, int n)> unaVez;
};

inline void PrintTo(const Toma &t, std::ostream *os) { *os << t.nombre; }

// `rondas` rounds of `terminales` terminals taking the same source, half of
// them at once and half one after another: in each, exactly one keeps its
// save and every other is refused whole, in Spanish, naming what it saved
// (after a box's caption, for the saves that show their refusal): with the
// gate's reason when it saved after the others ended, with that or "otro
// terminal está cambiando ahora estos datos" when they met; and the source
// is taken once.
::testing::AssertionResult TomadaUnaVez(const Toma &toma, int terminales, int rondas);

// `rondas` rounds of `terminales` terminals each taking a source of its own,
// at once: none is refused, and each source is taken once.
::testing::AssertionResult CadaUnaLaSuya(const Toma &toma, int terminales, int rondas);

// An amount several terminals move at once (an advance's used amount, a
// card's points, a balance): each terminal reads the same record and saves
// its own change of it, or a copy it did not change.
struct Importe {
    std::string nombre;
    std::function<void(TestDatabase &base)> libros;
    // Commits what round `n` works on (an invoice whose due dates used the
    // advance…); the amount itself is left as the round before left it.
    std::function<void(TestDatabase &base, int n)> preparar;
    // Terminal `t` reads in `tr` as its screen holds it; the save it returns
    // moves the amount (or saves the copy it read).
    std::function<std::function<void()>(db::Transaction &tr, int t, int n)> mover;
    // How terminal `t`'s refusal names what it saved.
    std::function<std::string(int t, int n)> registro;
    // A counter's write waits for another terminal's change and is never
    // refused; a save of a record may be refused, at once only, because
    // another terminal is changing the same row.
    bool nuncaRechazado = false;
    // Whether the stored amount is right after round `n`, given which
    // terminals kept their save (in terminal order).
    std::function<::testing::AssertionResult(TestDatabase &base, int n, const std::vector<bool> &guardados)> cuadra;
};

inline void PrintTo(const Importe &i, std::ostream *os) { *os << i.nombre; }

// `rondas` rounds of `terminales` terminals moving the same amount, half of
// them at once and half one after another (each terminal read before the
// others saved): after every round the stored amount is right, no terminal
// is refused one after another, and at once only a record's save is refused,
// in Spanish, naming it, for another terminal changing the same data.
::testing::AssertionResult ImporteCuadra(const Importe &importe, int terminales, int rondas);

// A table's case name: the Importe's name and the terminals.
std::string NombreDeImporte(const ::testing::TestParamInfo<std::tuple<Importe, int>> &info);

// A table's case name: the Toma's name and the terminals ("AlbaranVentaAplicaStock_2Terminales").
std::string NombreDeToma(const ::testing::TestParamInfo<std::tuple<Toma, int>> &info);

}  // namespace testsupport

// A folder's table of gates: for each Toma of `tomas` (a std::vector), with
// two and three terminals, TomadaUnaVez over `rondas` rounds and
// CadaUnaLaSuya over `propias` rounds, as the two tests of suite `Suite`.
#define ZEL_TOMAS_A_LA_VEZ(Suite, tomas, rondas, propias)                                                             \
    class Suite : public ::testing::TestWithParam<std::tuple<testsupport::Toma, int>> {};                            \
    TEST_P(Suite, OneTerminalTakesItAndTheOthersAreRefusedWhole) {                                                    \
        EXPECT_TRUE(testsupport::TomadaUnaVez(std::get<0>(GetParam()), std::get<1>(GetParam()), (rondas)));           \
    }                                                                                                                 \
    TEST_P(Suite, TerminalsTakingTheirOwnAreNeverRefused) {                                                           \
        EXPECT_TRUE(testsupport::CadaUnaLaSuya(std::get<0>(GetParam()), std::get<1>(GetParam()), (propias)));         \
    }                                                                                                                 \
    INSTANTIATE_TEST_SUITE_P(Tomas, Suite, ::testing::Combine(::testing::ValuesIn(tomas), ::testing::Values(2, 3)), \
                             testsupport::NombreDeToma)
