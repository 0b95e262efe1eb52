// Saving a sales delivery note recomputes a rebate agreement for each of its
// lines: TRapel::CalcularImporteGenerado sums the customer's units, litres,
// net and gross amounts of the agreement's article over its delivery notes,
// tickets and invoices of the period, then stores the agreement.
//
// The world: 20 000 documents of 10 lines (200 000 lines), a third each
// delivery notes, tickets and invoices, dated over 2024 for 100 customers.
// The agreement's article is on one line of every other document (10 000
// lines); the agreement's customer holds 1 000 of those documents.
//
// Counters, in milliseconds per call, medians: recompute_ms (the whole call:
// the sums and the agreement's update with its tiers) and sums_ms (the sums'
// query alone, prepared, as the call runs it). Goal: recompute_ms under 50
// on two cores. The statement's outer joins fix the join order (lines first),
// so its speed comes from the lines' article index and the headers' keys.
#include "bench/BenchTable.h"
#include "parties/Cliente.h"
#include "parties/Rapel.h"
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDocumentos = 20000;
constexpr int kLineasPorDocumento = 10;
constexpr int kMuestras = 31;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Mundo {
    testsupport::TestDatabase base;

    Mundo() {
        db::Transaction tr(base.db());
        db::Statement s(tr);
        // Generated inside the engine: document k is a delivery note, ticket
        // or invoice by k mod 3, of customer 1 when k mod 20 is 0 (else one
        // of 2..100), and carries the article ART on its first line when k
        // is even.
        s.sql().setText(R"(EXECUTE BLOCK AS
DECLARE k INTEGER = 0;
DECLARE j INTEGER;
DECLARE cli INTEGER;
DECLARE clase INTEGER;
DECLARE fecha TIMESTAMP;
DECLARE art VARCHAR(20);
DECLARE fam VARCHAR(10);
DECLARE sub VARCHAR(10);
BEGIN
  INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (1, 'Cliente del rapel');
  INSERT INTO ARTICULO (ARTICULO_, NOMBRE, LITROS) VALUES ('ART', 'Articulo del rapel', 0.33);
  j = 0;
  WHILE (j < 500) DO BEGIN
    INSERT INTO ARTICULO (ARTICULO_, NOMBRE, LITROS) VALUES ('X' || :j, 'Otro', 1);
    j = j + 1;
  END
  j = 2;
  WHILE (j <= 100) DO BEGIN
    INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (:j, 'Otro');
    j = j + 1;
  END
  WHILE (k < 20000) DO BEGIN
    cli = IIF(MOD(k, 20) = 0, 1, 2 + MOD(k, 99));
    clase = MOD(k, 3);
    fecha = DATEADD(MOD(k, 366) DAY TO TIMESTAMP '2024-01-01 08:00:00');
    fecha = DATEADD(MOD(k, 14) HOUR TO fecha);
    IF (clase = 0) THEN
      INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA, STOCK)
        VALUES (10, 1, :k, :cli, :fecha, 'S');
    ELSE IF (clase = 1) THEN
      INSERT INTO TICKET (TICKET_, SERIE_, CAJA_, CLIENTE_, FECHA_APERTURA) VALUES (:k, 1, 1, :cli, :fecha);
    ELSE
      INSERT INTO FACTURA (FACTURA_, SERIE_, CLIENTE_, FECHA_APERTURA) VALUES (:k, 1, :cli, :fecha);
    j = 0;
    WHILE (j < 10) DO BEGIN
      art = IIF(j = 0 AND MOD(k, 2) = 0, 'ART', 'X' || MOD(k * 7 + j, 500));
      fam = 'F' || MOD(k + j, 20);
      sub = 'S' || MOD(k + j, 60);
      IF (clase = 0) THEN
        INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, CANTIDAD, BASE, IMPORTEIVA)
          VALUES (10, 1, :k, :j, :art, :fam, :sub, 2, 10, 2.1);
      ELSE IF (clase = 1) THEN
        INSERT INTO LINEAVENTA (TICKET_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, CANTIDAD, BASE, CUANTIAIVA)
          VALUES (:k, 1, 1, :j, :art, :fam, :sub, 1, 5, 1.05);
      ELSE
        INSERT INTO LINEAFACTURA (FACTURA_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, CANTIDAD, BASE, CUANTIAIVA)
          VALUES (:k, 1, 1, :j, :art, :fam, :sub, 3, 15, 3.15);
      j = j + 1;
    END
    k = k + 1;
  END
END)");
        s.execute();
        s.close();
        tr.commit();
        // Fresh index statistics, as a database in use has them.
        for (const char *indice :
             {"IDX_LINEASALIDA_ARTICULO", "IDX_LINEAVENTA_ARTICULO", "IDX_LINEAFACTURA_ARTICULO",
              "IDX_LINEASALIDA_DOC", "IDX_LINEAFACTURA_DOC"})
            base.exec(std::string("SET STATISTICS INDEX ") + indice);
    }
};

Mundo &ElMundo() {
    static Mundo mundo;
    return mundo;
}

void Preparar(TRapel &r) {
    r.Init();
    r.SetCodigo(1);
    r.CLIENTE_ = std::make_unique<TCliente>();
    r.CLIENTE_->SetCodigo(1);
    r.FECHAINI = db::DateTime::fromParts(2024, 1, 1);
    r.FECHAFIN = db::DateTime::fromParts(2024, 12, 31);
    r.ARTICULO_ = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    r.ARTICULO_->SetCodigo("ART");
    r.TIPO_RAPEL = 1;
    r.ClearTramos();
    for (int i = 0; i < 3; ++i) {
        auto t = std::make_unique<TRapelTramo>();
        t->SetUdsInicial(i * 1000);
        t->SetUdsFinal(i == 2 ? 0 : (i + 1) * 1000);
        t->SetCuantia(0.05 * (i + 1));
        r.Tramos.push_back(std::move(t));
    }
}

void BM_RecalcularRapel(benchmark::State &state) {
    Mundo &m = ElMundo();
    db::Transaction tr(m.base.db());
    db::Query q(tr);
    TRapel rapel;
    Preparar(rapel);
    {
        db::Statement s(tr);
        rapel.Insertar(s);
    }
    for (auto _ : state) {
        std::vector<double> total, sumas;
        for (int i = 0; i < kMuestras; ++i) {
            auto t0 = Clock::now();
            rapel.CalcularImporteGenerado(q);
            total.push_back(Ms(Clock::now() - t0));
        }
        // The sums' text, prepared, run alone.
        rapel.CalcularImporteGenerado(q);
        for (int i = 0; i < kMuestras; ++i) {
            auto t0 = Clock::now();
            q.open();
            q.first();
            q.close();
            sumas.push_back(Ms(Clock::now() - t0));
        }
        state.counters["recompute_ms"] = benchtable::Percentile(total, 0.5);
        state.counters["sums_ms"] = benchtable::Percentile(sumas, 0.5);
        state.counters["units"] = rapel.CANTIDAD_VENDIDA;
    }
    tr.rollback();
}

BENCHMARK(BM_RecalcularRapel)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
