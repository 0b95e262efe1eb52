// Sending a 40-line order of a parked ticket to two kitchen monitors, commit
// included: a quarter of the lines set menus of three dishes (two courses),
// a third of the lines with two extras (an article and a comment), the
// others plain dishes; every article routed through ARTMONITOR, the drinks
// to the bar, the dishes to the kitchen, one main course to both. Goal:
// median under 40 ms on a 2-core machine (embedded engine).
//
// Each pass sends the ticket under a new parked number (a first sending:
// header, dish rows and extras inserted) and commits. Counter filas: the
// kitchen rows one sending writes.
#include "catalogue/ExtraArticulo.h"
#include "catalogue/MenuTPV.h"
#include "testsupport/TestDatabase.h"
#include "tickets/KitchenOrderWriter.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLineas = 40;

testsupport::TestDatabase &Mundo() {
    static std::unique_ptr<testsupport::TestDatabase> db;
    if (!db) {
        db = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Business);
        for (const char *fila : {"('A', 'COC')", "('B', 'BAR')", "('X1', 'COC')", "('P1', 'COC')",
                                 "('P2', 'COC')", "('P2', 'BAR')", "('P3', 'COC')"})
            db->exec(std::string("INSERT INTO ARTMONITOR (ARTICULO_, CODMON_) VALUES ") + fila);
    }
    return *db;
}

void Extras(TArticulo &a) {
    TExtraArticulo &e = a.AddExtraArticulo();
    e.Articulo->SetCodigo("X1");
    e.Articulo->SetNombre("Patatas");
    a.AddExtraComentario().Comentario->Texto = "Sin sal";
}

void Lineas(TTicket &t) {
    t.SetSerieAparcado(1);
    t.SetCajaAparcado(1);
    for (int i = 0; i < kLineas; ++i) {
        auto l = std::make_unique<TLineaVenta>();
        l->Documento = &t;
        l->SetCantidad(1);
        l->SetConcepto("Línea " + std::to_string(i));
        if (i % 4 == 0) {
            l->Articulo.SetCodigo("MEN");
            l->Menu = std::make_unique<TMenuTPV>();
            l->EsMenu = true;
            const std::vector<std::vector<const char *>> cursos = {{"P1", "P2"}, {"P3"}};
            for (const auto &platos : cursos) {
                auto g = std::make_unique<TGrupo>();
                g->SetNombre(l->Menu->GetNumGrupos() == 0 ? "PRIMEROS" : "SEGUNDOS");
                for (const char *codigo : platos) {
                    auto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                    plato->SetCodigo(codigo);
                    plato->SetNombre(codigo);
                    if (i % 3 == 0) Extras(*plato);
                    g->Articulos.push_back(std::move(plato));
                }
                l->Menu->Grupos.push_back(std::move(g));
            }
        } else {
            l->Articulo.SetCodigo(i % 5 == 0 ? "B" : "A");
            if (i % 3 == 0) Extras(l->Articulo);
        }
        t.Lineas->push_back(std::move(l));
    }
}

void BM_EnviarComanda(benchmark::State &state) {
    testsupport::TestDatabase &db = Mundo();
    TTicket t;
    Lineas(t);
    std::vector<int> todas;
    for (int i = 0; i < kLineas; ++i) todas.push_back(i);
    int aparcado = 0;
    for (auto _ : state) {
        t.SetTicketAparcado(++aparcado);
        db::Transaction tr(db.db());
        const auto t0 = Clock::now();
        KitchenOrderWriter writer(tr);
        writer.Enviar(t, todas, {"COC", "BAR"});
        tr.commit();
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const int filas =
        db.scalar("SELECT COUNT(*) FROM LINEACOMANDA WHERE IDCOMANDA = " + std::to_string(aparcado)).toInt();
    if (filas == 0) state.SkipWithError("the sending wrote no kitchen rows");
    state.counters["filas"] = filas;
}

}  // namespace

BENCHMARK(BM_EnviarComanda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
