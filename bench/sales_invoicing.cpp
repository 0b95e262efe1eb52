// Invoicing a period: 100 stored sales delivery notes of 20 lines each are
// read and added to one sales invoice (TAlbaranVenta::Consultar, then
// TFacturaSalidaAlmacen::AgregarAlbaran), the invoice computes its totals,
// is inserted with two due dates (linking every note and moving the
// customer's balance) and is read back whole (TFacturaSalidaAlmacen::
// Consultar: header, notes with their lines, due dates). Each sample runs in
// its own transaction, rolled back at the end.
//
// Prints one table row per step and one for the whole cycle (scripts/bench's
// format): the median and p95 in milliseconds, then the statements each step
// prepared and ran (from db::contadoresSentencias); first as a caller and
// the invoice read their notes, keeping the statements for the read only
// (db::KeptStatementsScope), then with the connection keeping freed
// statements throughout (db/StatementPool.h). Goal: the whole cycle under 2 s median on
// a 2-core machine, embedded engine.
#include "bench/BenchPaso.h"
#include "bench/BenchTable.h"
#include "catalogue/Almacen.h"
#include "db/StatementPool.h"
#include "framework/Serie.h"
#include "invoices/FacturaComun.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "stockdocs/AlbaranVenta.h"
#include "testsupport/TestDatabase.h"
#include "treasury/VencimientoCobro.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchtable::Medir;

constexpr int kMuestras = 7;
constexpr int kNotas = 100;
constexpr int kLineas = 20;

struct Mundo {
    testsupport::TestDatabase base{testsupport::Schema::Business};

    Mundo() {
        for (const char *sql : {"INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (1, 'Albaranes')",
                                "INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (2, 'Facturas')",
                                "INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (1, 'Cliente')",
                                "INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')",
                                "INSERT INTO IVA (IVA_, IVA, REC) VALUES (1, 21, 5.2)",
                                "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR, IVA_) VALUES ('A', 'Harina', 1, 1)",
                                "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR, IVA_) VALUES ('B', 'Aceite', 1, 1)"})
            base.exec(sql);
        db::Transaction tr(base.db());
        db::Statement s(tr);
        db::Query q(tr);
        for (int n = 1; n <= kNotas; ++n) {
            TAlbaranVenta nota;
            nota.Serie->SetSerie(1);
            nota.SetNumero(n);
            nota.Cliente.SetCodigo(1);
            nota.Cliente.Consultar(q);
            nota.Almacen->SetCodigo("A1");
            for (int i = 0; i < kLineas; ++i) {
                nota.Lineas.push_back(std::make_unique<TLineaAlmacen>());
                TLineaAlmacen &l = *nota.Lineas.back();
                l.DocumentoVenta = &nota;
                l.SetCantidad(1 + i % 4);
                l.SetPrecio(2.35 + i);
                l.Articulo.SetCodigo(i % 2 == 0 ? "A" : "B");
                l.Articulo.Consultar(q);
            }
            nota.CalcularTotales(q);
            if (nota.Insertar(s) != 1) std::fprintf(stderr, "note %d was not stored\n", n);
        }
        tr.commit();
    }
};

struct Paso : benchtable::Paso {
    explicit Paso(const char *n) : nombre(n) {}
    const char *nombre;
};

// The cycle's samples, then a row per step.
void Facturar(Mundo &m, const std::string &modo) {
    Paso agregar("add notes"), totales("totals"), insertar("insert"), leer("read back"), ciclo("whole cycle");
    for (int i = 0; i < kMuestras; ++i) {
        db::Transaction tr(m.base.db());
        db::Query q(tr);
        db::Statement s(tr);
        TSerie serie;
        serie.SetSerie(2);
        TFacturaSalidaAlmacen factura;
        // The notes read from the database; the invoice keeps copies of them.
        std::vector<std::unique_ptr<TAlbaranVenta>> notas;
        Medir(ciclo, [&] {
            Medir(agregar, [&] {
                // A caller reading a period's notes keeps their statements
                // for the read, as the invoice does when it reads its notes.
                db::KeptStatementsScope preparadas(q.database(), facturas::kSentenciasLecturaAlbaran);
                for (int n = 1; n <= kNotas; ++n) {
                    notas.push_back(std::make_unique<TAlbaranVenta>());
                    TAlbaranVenta &nota = *notas.back();
                    nota.Serie->SetSerie(1);
                    nota.SetNumero(n);
                    nota.Consultar(q);
                    if (!factura.AgregarAlbaran(&nota, &q, &serie)) std::fprintf(stderr, "note %d refused\n", n);
                }
            });
            Medir(totales, [&] { factura.CalcularTotales(q); });
            Medir(insertar, [&] {
                factura.SetNumero(1);
                for (std::uint16_t v = 1; v <= 2; ++v) {
                    auto vto = std::make_unique<TVencimientoCobro>();
                    vto->SetNumero(v);
                    vto->SetFecha(db::DateTime::fromParts(2026, 5, v));
                    vto->SetConcepto("Vencimiento");
                    vto->SetImporte(factura.Total / 2);
                    factura.Vencimientos.push_back(std::move(vto));
                }
                if (factura.Insertar(s) != 1) std::fprintf(stderr, "the invoice was not stored\n");
            });
            Medir(leer, [&] {
                TFacturaSalidaAlmacen leida;
                leida.Serie->SetSerie(2);
                leida.SetNumero(1);
                leida.Consultar(q);
                if (leida.Albaranes.size() != kNotas || leida.Vencimientos.size() != 2)
                    std::fprintf(stderr, "read %zu notes and %zu due dates\n", leida.Albaranes.size(),
                                 leida.Vencimientos.size());
            });
        });
        tr.rollback();
    }
    for (const Paso *p : {&agregar, &totales, &insertar, &leer, &ciclo}) {
        benchtable::Figure f;
        f.measure = "sales invoice of 100 notes" + modo + ": " + p->nombre;
        f.lines = kNotas * kLineas;
        f.samples = p->ms;
        f.unit = "ms";
        f.goal = p == &ciclo ? "< 2000 ms" : "";
        benchtable::Print(f);
        std::printf("#\t%s: %llu statements prepared, %llu run\n", p->nombre,
                    static_cast<unsigned long long>(p->sentencias.preparadas),
                    static_cast<unsigned long long>(p->sentencias.ejecutadas));
    }
}

}  // namespace

int main() {
    Mundo m;
    Facturar(m, "");
    // The same with the connection keeping the statements of the notes'
    // short-lived auxiliary queries.
    db::keepFreedStatements(m.base.db(), 64);
    Facturar(m, " (freed statements kept)");
    return 0;
}
