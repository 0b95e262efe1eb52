// Closing a 200-line ticket: the repricing with the offers in force (each
// line's offers read from the catalogue) followed by the save of the ticket
// with its lines, payments and receivable, in one transaction. Goal: under
// 250 ms median on a 2-core machine (embedded engine).
//
// The catalogue holds 40 articles in 4 brands and 4 subfamilies, a discount
// offer on 5 articles, a three-for-two on a subfamily and a volume offer on
// a brand; the ticket sells each article 5 times, every fourth line with an
// extra. Each pass starts from the same unpriced lines and rolls back.
//
// recalcular: TTicket::RecalcularLineas(true, false, true); cerrar: that,
// then TDocumento::Guardar. Counter filas: the LINEAVENTA rows written.
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Marca.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Iva.h"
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

constexpr int kLineas = 200;
constexpr int kArticulos = 40;

const db::DateTime kApertura = db::DateTime::fromParts(2026, 3, 10, 12, 0, 0);

std::string Codigo(int i) { return "A" + std::to_string(i); }
std::string Marca(int i) { return "M" + std::to_string(i % 4); }
std::string SubFamilia(int i) { return "S" + std::to_string(i % 4); }

template <class T>
std::unique_ptr<T> Oferta(int codigo) {
    auto o = std::make_unique<T>();
    o->SetCodigo(codigo);
    o->FECHAINI = db::DateTime::fromParts(2026, 3, 1);
    o->FECHAFIN = db::DateTime::fromParts(2026, 3, 31);
    o->HORAFIN = db::DateTime(db::DateTime::fromParts(2026, 1, 1, 23, 59).timeOfDay());
    o->ACUMULA_POR_ART = false;
    return o;
}

testsupport::TestDatabase &Mundo() {
    static std::unique_ptr<testsupport::TestDatabase> db;
    if (!db) {
        db = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Business);
        db->exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (7, 'Cliente')");
        for (int i = 0; i < kArticulos; ++i)
            db->exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MARCA_, SUBFAMILIA_) VALUES ('" + Codigo(i) + "', '" +
                     Codigo(i) + "', '" + Marca(i) + "', '" + SubFamilia(i) + "')");
        db::Transaction tr(db->db());
        db::Statement s(tr);
        auto dto = Oferta<TOfertaDto>(1);
        dto->DTO = 10;
        for (int i = 0; i < 5; ++i) dto->AddArticulo(Codigo(4 * i + 1));  // subfamily S1, brand M1
        dto->Insertar(s);
        auto xy = Oferta<TOfertaXY>(2);
        xy->X = 3;
        xy->Y = 2;
        xy->AddSubFamilia("S2");
        xy->Insertar(s);
        auto vol = Oferta<TOfertaVol>(3);
        vol->VOLVENTAMIN = 10;
        vol->PRECIO = 1.5;
        vol->AddMarca("M3");
        vol->Insertar(s);
        tr.commit();
    }
    return *db;
}

// The ticket's unpriced lines, as a terminal holds them before closing.
void Lineas(TTicket &t) {
    t.Lineas->clear();
    for (int i = 0; i < kLineas; ++i) {
        const int a = i % kArticulos;
        auto l = std::make_unique<TLineaVenta>();
        l->Documento = &t;
        l->Articulo.SetCodigo(Codigo(a));
        l->Articulo.SetNombre(Codigo(a));
        l->Articulo.Marca->MARCA_ = Marca(a);
        l->Articulo.GetSubFamilia().SUBFAMILIA_ = SubFamilia(a);
        l->Articulo.GetIva().SetIva(10);
        l->SetConcepto(Codigo(a));
        l->SetCantidad(1 + i % 3);
        l->SetPrecio(2 + a % 5);
        l->SetHora(kApertura);
        if (i % 4 == 0) {
            TExtraArticulo &e = l->Articulo.AddExtraArticulo();
            e.Articulo->SetCodigo("A0");
            e.Articulo->SetNombre("Extra");
        }
        t.Lineas->push_back(std::move(l));
    }
}

void Ticket(TTicket &t) {
    t.SetNumero(1);
    t.SetSerie(1);
    t.Turno.Caja->CAJA_ = 1;
    t.Turno.SetTurno(1);
    t.Turno.SetFechaApertura(kApertura);
    t.Turno.HoraApertura = kApertura;
    t.Cliente.SetCodigo(7);
    t.FechaApertura = kApertura;
    t.SetFechaCierre(kApertura.addSeconds(3600));
}

void BM_Recalcular(benchmark::State &state) {
    testsupport::TestDatabase &db = Mundo();
    TTicket t;
    Ticket(t);
    db::Transaction tr(db.db());
    db::Query q(tr);
    for (auto _ : state) {
        Lineas(t);
        t.SetNuevo(true);
        const auto t0 = Clock::now();
        t.RecalcularLineas(true, false, true, q);
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    tr.rollback();
    state.counters["lineas"] = static_cast<double>(t.Lineas->size());
    state.counters["total"] = t.Total;
}

void BM_Cerrar(benchmark::State &state) {
    testsupport::TestDatabase &db = Mundo();
    TTicket t;
    Ticket(t);
    for (auto _ : state) {
        Lineas(t);
        t.SetNuevo(true);
        db::Transaction tr(db.db());
        db::Query q(tr);
        db::Statement s(tr);
        const auto t0 = Clock::now();
        t.RecalcularLineas(true, false, true, q);
        t.CONTADO = t.Total;
        t.Guardar(s);
        const auto t1 = Clock::now();
        tr.rollback();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["filas"] = t.NumLinea;
}

}  // namespace

BENCHMARK(BM_Recalcular)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Cerrar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
