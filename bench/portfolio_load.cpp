// A customer's portfolio is loaded for the screen: TCarteraCobros::
// LoadVencimientos reads the invoice due dates, the advances and the
// point-of-sale receivables, one pass each, building a movement, a due date
// with its customer and the document objects of every row.
//
// The world: the customer holds 10 000 movements over 3 000 due dates
// (2 000 of sales invoices, 500 advances of orders and delivery notes, 500
// point-of-sale receivables of tickets and invoices; a third of the due
// dates carry four movements, the rest three), and 49 other customers hold
// 9 000 movements over 3 000 due dates of the same kinds. The advances'
// first movements are not listed, so the customer's list holds 9 500 rows.
//
// Counters, in milliseconds per call, medians: load_ms (the whole call, which
// first frees the list the previous call built, as a reload does), and for
// each pass on an empty list its query alone, opened and walked
// (query_*_ms), and the whole pass (pass_*_ms); a pass's object building is
// its pass minus its query. Goal: load_ms under 250 on two cores.
#include "bench/BenchTable.h"
#include "parties/Cliente.h"
#include "testsupport/TestDatabase.h"
#include "treasury/Cartera.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMuestras = 15;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Mundo {
    testsupport::TestDatabase base;

    Mundo() {
        db::Transaction tr(base.db());
        db::Statement s(tr);
        // Due date id = customer block * 3000 + k (k 0..2999): k < 2000 a
        // sales invoice's (two instalments per invoice, one rectifying
        // invoice in ten), k < 2500 an advance (an order or a delivery note
        // by parity), else a point-of-sale receivable (a ticket or an
        // invoice by parity). Customer 1 has block 0; block b > 0 belongs to
        // customer 1 + b, and holds 3 movements per due date.
        s.sql().setText(R"(EXECUTE BLOCK AS
DECLARE b INTEGER = 0;
DECLARE k INTEGER;
DECLARE id INTEGER;
DECLARE cli INTEGER;
DECLARE n INTEGER;
DECLARE j INTEGER;
DECLARE fecha TIMESTAMP;
BEGIN
  INSERT INTO SERIE (SERIE_, RECTIFICATIVA) VALUES (1, 'N');
  INSERT INTO SERIE (SERIE_, RECTIFICATIVA) VALUES (2, 'S');
  INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (1, 'C', 'Factura', 'D');
  INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (2, 'C', 'Cobro', 'H');
  WHILE (b < 2) DO BEGIN
    cli = 1 + b;
    k = 0;
    WHILE (k < 3000) DO BEGIN
      id = b * 3000 + k + 1;
      IF (b > 0) THEN cli = 2 + MOD(k, 49);
      IF (NOT EXISTS (SELECT 1 FROM CLIENTE WHERE CLIENTE_ = :cli)) THEN
        INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (:cli, 'Cliente ' || :cli);
      fecha = DATEADD(MOD(k, 365) DAY TO TIMESTAMP '2025-01-01 09:00:00');
      IF (k < 2000) THEN BEGIN
        INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE, TIPOPAGO) VALUES (:id, 'C', :fecha, 100, 'TRF');
        IF (MOD(k, 2) = 0) THEN BEGIN
          IF (MOD(k, 20) = 10) THEN
            INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, FECHA_APERTURA, SERIEFRA_RECTIFICADA_, NUMFRA_RECTIFICADA_)
              VALUES (2, :id, :cli, :fecha, 1, :id - 10);
          ELSE
            INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, FECHA_APERTURA) VALUES (1, :id, :cli, :fecha);
        END
        INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO)
          VALUES (:id, :cli, IIF(MOD(:k, 20) IN (10, 11), 2, 1), :id - MOD(:k, 2), 1 + MOD(:k, 2), IIF(MOD(:k, 3) = 0, 'S', 'N'));
      END ELSE IF (k < 2500) THEN BEGIN
        INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE) VALUES (:id, 'A', :fecha, 50);
        INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA) VALUES (9 + MOD(:k, 2), 1, :id, :cli, :fecha);
        INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO)
          VALUES (:id, :cli, 1, :id, 9 + MOD(:k, 2), 1);
      END ELSE BEGIN
        INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE) VALUES (:id, 'T', :fecha, 20);
        IF (MOD(k, 2) = 0) THEN BEGIN
          INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, CLIENTE_, FECHA_APERTURA) VALUES (1, :id, 1, :cli, :fecha);
          INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, TICKET_, NUMERO, COBRADO)
            VALUES (:id, :cli, 1, 1, :id, 1, 'N');
        END ELSE BEGIN
          INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, FECHA_APERTURA, CAJA_) VALUES (1, :id, :cli, :fecha, 1);
          INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, FACTURA_, NUMERO, COBRADO)
            VALUES (:id, :cli, 1, 1, :id, 1, 'N');
        END
      END
      n = IIF(b = 0 AND MOD(k, 3) = 0, 4, 3);
      j = 1;
      WHILE (j <= n) DO BEGIN
        INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, FECHA, CONCEPTO, DEBE, HABER, USADO,
                                       CONTABILIZADO, SUBTIPO, VENDEDOR_)
          VALUES (:id, :j, 'C', IIF(:j = 1, 1, 2), DATEADD(:j DAY TO :fecha), 'Movimiento ' || :j,
                  IIF(:j = 1, 100, 0), IIF(:j = 1, 0, 25), 0, 'N', IIF(:k >= 2500, 'T', IIF(:k >= 2000, 'A', NULL)), 'V1');
        j = j + 1;
      END
      k = k + 1;
    END
    b = b + 1;
  END
END)");
        s.execute();
        s.close();
        tr.commit();
        for (const char *indice :
             {"IDX_VENCIMIENTOCOBRO_CLIENTE", "IDX_VTOANTICOBRO_CLIENTE", "IDX_VENCIMIENTOTPV_CLIENTE",
              "IDX_FACTURA_RECTIFICADA", "IDX_VENCIMIENTOCOBRO_FACTURA"})
            base.exec(std::string("SET STATISTICS INDEX ") + indice);
    }
};

Mundo &ElMundo() {
    static Mundo mundo;
    return mundo;
}

// The customer's portfolio with one pass: the others do nothing, so the
// query is left holding that pass's statement.
struct SoloFacturas : TCarteraCobros {
    int LoadAnticipos(db::Query &, bool) override { return 0; }
    int LoadVencimientosTPV(db::Query &) override { return 0; }
};

// The query the last pass left, opened again and walked.
double Consulta(db::Query &q) {
    auto t0 = Clock::now();
    q.open();
    for (q.first(); !q.eof(); q.next()) {
    }
    q.close();
    return Ms(Clock::now() - t0);
}

void BM_CarteraCliente(benchmark::State &state) {
    Mundo &m = ElMundo();
    db::Transaction tr(m.base.db());
    db::Query q(tr);
    TCliente cliente;
    cliente.SetCodigo(1);
    TCarteraCobros &cartera = *cliente.CarteraCobros;
    SoloFacturas facturas;
    facturas.Cliente = &cliente;
    for (auto _ : state) {
        std::vector<double> total, pasoFac, pasoAnt, pasoTpv, consFac, consAnt, consTpv;
        cartera.LoadVencimientos(q, false);  // warm
        for (int i = 0; i < kMuestras; ++i) {
            auto t0 = Clock::now();
            cartera.LoadVencimientos(q, false);
            total.push_back(Ms(Clock::now() - t0));

            facturas.ClearMovimientos();
            t0 = Clock::now();
            facturas.LoadVencimientos(q, false);
            pasoFac.push_back(Ms(Clock::now() - t0));
            consFac.push_back(Consulta(q));

            cartera.ClearMovimientos();
            t0 = Clock::now();
            cartera.LoadAnticipos(q, false);
            pasoAnt.push_back(Ms(Clock::now() - t0));
            consAnt.push_back(Consulta(q));

            cartera.ClearMovimientos();
            t0 = Clock::now();
            cartera.LoadVencimientosTPV(q);
            pasoTpv.push_back(Ms(Clock::now() - t0));
            consTpv.push_back(Consulta(q));
        }
        cartera.LoadVencimientos(q, false);
        state.counters["rows"] = static_cast<double>(cartera.Movimientos.size());
        state.counters["load_ms"] = benchtable::Percentile(total, 0.5);
        state.counters["pass_invoices_ms"] = benchtable::Percentile(pasoFac, 0.5);
        state.counters["query_invoices_ms"] = benchtable::Percentile(consFac, 0.5);
        state.counters["pass_advances_ms"] = benchtable::Percentile(pasoAnt, 0.5);
        state.counters["query_advances_ms"] = benchtable::Percentile(consAnt, 0.5);
        state.counters["pass_pos_ms"] = benchtable::Percentile(pasoTpv, 0.5);
        state.counters["query_pos_ms"] = benchtable::Percentile(consTpv, 0.5);
    }
    tr.rollback();
}

BENCHMARK(BM_CarteraCliente)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
