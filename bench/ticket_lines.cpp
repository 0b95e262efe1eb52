// Writing and reading back the lines of a 200-line closed ticket: every
// tenth line a menu of two courses whose dishes carry one extra each, every
// fifth line an article with a stored two-value breakdown, every line an
// extra of its own. Goal: write under 50 ms and read under 200 ms median on
// a 2-core machine (embedded engine).
//
// write: TLineaVenta::Insertar of every line into LINEAVENTA (the
// transaction rolled back after each pass); read: TTicket::ConsultarLineas
// of the stored ticket. Counter filas: the rows written or read per pass.
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/Propiedad.h"
#include "db/Query.h"
#include "testsupport/TestDatabase.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// With the choices made in Lineas, 200 lines come to 20 menus, 20 articles with a breakdown and
// 160 plain articles.
constexpr int kLineas = 200;

// Builds the database on the first call and returns that same one afterwards, so both benchmarks
// and their repetitions share its catalogue and whatever they commit.
testsupport::TestDatabase &Mundo() {
    static std::unique_ptr<testsupport::TestDatabase> db;
    if (!db) {
        db = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Business);
        // The codes that Lineas and Extra put on the lines must be in this list.
        for (const char *a : {"MEN", "P1", "P2", "X1", "CAM", "A"})
            db->exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('") + a + "', '" + a +
                     "', 1)");
        db->exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
        db->exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')");
        db->exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('TALLA', 'M')");
        db->exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('COLOR', 'R')");
        db->exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('CAM', 'TALLA')");
        db->exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('CAM', 'COLOR')");
        db->exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, FACTOR) VALUES ('CAM', 1, 1)");
        // These inserts name no columns, so their values follow the table's column order. They
        // give breakdown 1 of CAM the same two values that Lineas selects.
        db->exec("INSERT INTO DESG_PROP_VAL VALUES ('TALLA', 'M', 1, 'CAM')");
        db->exec("INSERT INTO DESG_PROP_VAL VALUES ('COLOR', 'R', 1, 'CAM')");
    }
    return *db;
}

void Extra(TArticulo &a) {
    TExtraArticulo &e = a.AddExtraArticulo();
    e.Articulo->SetCodigo("X1");
    e.Articulo->SetNombre("Extra");
}

// The ticket's lines, numbered and owned by `t`.
void Lineas(TTicket &t, int numero) {
    // Lines are appended without clearing earlier ones, so each ticket passes through here once.
    // The lines keep a plain pointer to `t`, which must therefore stay in place while they are in
    // use.
    t.SetNumero(numero);
    t.SetSerie(1);
    t.Turno.Caja->CAJA_ = 1;
    t.SetNuevo(false);
    for (int i = 0; i < kLineas; ++i) {
        auto l = std::make_unique<TLineaVenta>();
        l->Documento = &t;
        l->SetNumLinArt(i);
        l->SetCantidad(1);
        l->SetPrecio(3);
        if (i % 10 == 0) {
            l->Articulo.SetCodigo("MEN");
            l->Menu = std::make_unique<TMenuTPV>();
            l->EsMenu = true;
            for (const char *nombre : {"PRIMEROS", "SEGUNDOS"}) {
                auto g = std::make_unique<TGrupo>();
                g->SetNombre(nombre);
                g->Menu = l->Menu.get();
                auto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                // The group joins the menu only after its dish is chosen, so the count is still 0
                // for PRIMEROS, which gets P1, and 1 for SEGUNDOS, which gets P2.
                plato->SetCodigo(g->Menu->GetNumGrupos() == 0 ? "P1" : "P2");
                Extra(*plato);
                g->Articulos.push_back(std::move(plato));
                l->Menu->Grupos.push_back(std::move(g));
            }
        } else if (i % 5 == 0) {
            l->Articulo.SetCodigo("CAM");
            auto d = std::make_unique<TDesglose>();
            d->DESGLOSE_ = 1;
            d->Seleccionado = true;
            d->SetNuevo(false);
            // Points into the line's own article. The line lives on the heap, so the address still
            // holds after its unique_ptr moves into the ticket.
            d->Articulo = &l->Articulo;
            for (const auto &[p, v] : {std::pair{"TALLA", "M"}, std::pair{"COLOR", "R"}}) {
                auto valor = std::make_unique<TValorPropiedad>();
                valor->SetValor(v);
                auto propiedad = std::make_unique<TPropiedad>();
                propiedad->SetCodigo(p);
                d->AddValor(std::move(valor), std::move(propiedad));
            }
            l->Articulo.Desgloses->Add(std::move(d));
        } else {
            l->Articulo.SetCodigo("A");
        }
        Extra(l->Articulo);
        t.Lineas->push_back(std::move(l));
    }
}

void Escribir(TTicket &t, db::Statement &s) {
    // Starting from zero on each pass makes filas the rows of one pass, not a running sum.
    t.NumLinea = 0;
    for (auto &l : *t.Lineas) l->Insertar(s, "LINEAVENTA");
}

void BM_EscribirLineas(benchmark::State &state) {
    testsupport::TestDatabase &db = Mundo();
    TTicket t;
    // The lines are built once, outside the timing, and the same objects are inserted on each
    // pass.
    Lineas(t, 1);
    for (auto _ : state) {
        db::Transaction tr(db.db());
        db::Statement s(tr);
        const auto t0 = Clock::now();
        Escribir(t, s);
        const auto t1 = Clock::now();
        // Undoes the pass after the clock has stopped, so the next one can insert the same
        // ticket's lines again.
        tr.rollback();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["filas"] = t.NumLinea;
}

void BM_LeerLineas(benchmark::State &state) {
    testsupport::TestDatabase &db = Mundo();
    static bool escrito = false;  // once for every repetition
    if (!escrito) {
        // The function runs again for each repetition while the database persists; without this
        // flag ticket 2 would be written again. Number 2 also keeps it apart from the write
        // benchmark's ticket 1.
        escrito = true;
        TTicket t;
        Lineas(t, 2);
        db::Transaction tr(db.db());
        db::Statement s(tr);
        Escribir(t, s);
        tr.commit();
    }
    // Opened after the writing transaction has committed, and shared by the passes along with its
    // query.
    db::Transaction tr(db.db());
    db::Query q(tr);
    int filas = 0;
    std::size_t lineas = 0;
    for (auto _ : state) {
        // A new ticket per pass starts with no lines from the previous read; building and
        // destroying it stay outside the timing.
        TTicket t;
        t.SetNumero(2);
        t.SetSerie(1);
        const auto t0 = Clock::now();
        filas = t.ConsultarLineas(q);
        const auto t1 = Clock::now();
        lineas = t.Lineas->size();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    tr.commit();
    // Checks the last pass only, since `lineas` is overwritten each time.
    if (lineas != kLineas) state.SkipWithError("the ticket did not read back its 200 lines");
    state.counters["filas"] = filas;
}

}  // namespace

// Manual time takes only what SetIterationTime reports. Five repetitions of five passes give 25
// timed writes, and the median reported is taken over the five repetition averages.
BENCHMARK(BM_EscribirLineas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LeerLineas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
