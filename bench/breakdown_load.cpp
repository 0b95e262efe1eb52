// What every sale or stock line of an article with variants costs: reading
// the article with TArticulo::Consultar, its breakdowns included (the grouped
// load, the combinations not stored yet and the bar codes). The article has
// three properties of 10, 10 and 5 values: 500 stored breakdowns with stock
// in four warehouses and one bar code each ("BIG"), and the same article with
// every other combination missing ("HALF", 250 stored, 250 generated).
//
// Counters per read: query_ms (the breakdowns' query alone), barcodes_ms (the
// bar codes' query alone), build_ms (everything else of the read: the article
// row, its properties and values, the objects, generation, sort, bar codes)
// and generate_ms (the combination generator alone, for comparison).
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "db/Query.h"
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The breakdowns of one article: every combination, or every other (odd codes) when `mitad`.
void Desgloses(testsupport::TestDatabase &db, const std::string &articulo, bool mitad) {
    db.exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('" + articulo + "', 'Camiseta')");
    for (const char *p : {"P1", "P2", "P3"})
        db.exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('" + articulo + "', '" + p + "')");
    db.exec("EXECUTE BLOCK AS\n"
            "DECLARE I INTEGER = 0; DECLARE J INTEGER; DECLARE K INTEGER; DECLARE D INTEGER = 0;\n"
            "DECLARE A VARCHAR(14) = '" + articulo + "'; DECLARE MITAD INTEGER = " + (mitad ? "1" : "0") + ";\n"
            "BEGIN\n"
            "  WHILE (I < 10) DO BEGIN\n"
            "    J = 0;\n"
            "    WHILE (J < 10) DO BEGIN\n"
            "      K = 0;\n"
            "      WHILE (K < 5) DO BEGIN\n"
            "        D = D + 1;\n"
            "        IF (MITAD = 0 OR MOD(D, 2) = 1) THEN BEGIN\n"
            "          INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, TARIFA1, TARIFA1S) VALUES (:A, :D, :D, :D * 1.21);\n"
            "          INSERT INTO DESG_PROP_VAL VALUES ('P1', 'A' || :I, :D, :A);\n"
            "          INSERT INTO DESG_PROP_VAL VALUES ('P2', 'B' || :J, :D, :A);\n"
            "          INSERT INTO DESG_PROP_VAL VALUES ('P3', 'C' || :K, :D, :A);\n"
            "          INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', :A, :D, 10);\n"
            "          INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A02', :A, :D, 20);\n"
            "          INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A03', :A, :D, 30);\n"
            "          INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A04', :A, :D, 40);\n"
            "          INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) "
            "VALUES (:A || '-' || :D, 'EAN13', :A, :D);\n"
            "        END\n"
            "        K = K + 1;\n"
            "      END\n"
            "      J = J + 1;\n"
            "    END\n"
            "    I = I + 1;\n"
            "  END\n"
            "END");
}

testsupport::TestDatabase &Mundo() {
    static std::unique_ptr<testsupport::TestDatabase> db;
    if (!db) {
        db = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Business);
        const struct {
            const char *propiedad, *prefijo;
            int valores;
        } propiedades[] = {{"P1", "A", 10}, {"P2", "B", 10}, {"P3", "C", 5}};
        for (const auto &p : propiedades) {
            db->exec(std::string("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('") + p.propiedad + "', '" +
                     p.propiedad + "')");
            for (int i = 0; i < p.valores; ++i)
                db->exec(std::string("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('") +
                         p.propiedad + "', '" + p.prefijo + std::to_string(i) + "', 'Valor " + std::to_string(i) +
                         "', " + std::to_string(i + 1) + ")");
        }
        Desgloses(*db, "BIG", false);
        Desgloses(*db, "HALF", true);
    }
    return *db;
}

void BM_ConsultarConDesgloses(benchmark::State &state, const char *articulo) {
    testsupport::TestDatabase &db = Mundo();
    double query = 0, barcodes = 0, build = 0, generate = 0;
    int desgloses = 0;
    for (auto _ : state) {
        db::Transaction tr(db.db());
        db::Query q(tr);
        ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        a->SetCodigo(articulo);
        const auto t0 = Clock::now();
        a->Consultar(q);
        const auto t1 = Clock::now();
        desgloses = a->Desgloses->GetCount();

        // The two queries alone, as the load leaves them set on the query.
        TConjuntoDesgloses aparte;
        aparte.Articulo = a.get();
        aparte.Cargar(q, true);
        const auto t2 = Clock::now();
        q.open();
        const auto t3 = Clock::now();
        q.close();
        aparte.CargarCodigosBarras(q);
        const auto t4 = Clock::now();
        q.open();
        const auto t5 = Clock::now();
        q.close();
        aparte.GenerarCombinaciones();
        const auto t6 = Clock::now();
        tr.rollback();

        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        query += Ms(t3 - t2);
        barcodes += Ms(t5 - t4);
        build += Ms(t1 - t0) - Ms(t3 - t2) - Ms(t5 - t4);
        generate += Ms(t6 - t5);
    }
    if (desgloses != 500) state.SkipWithError("the article did not load its 500 breakdowns");
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["query_ms"] = benchmark::Counter(query, avg);
    state.counters["barcodes_ms"] = benchmark::Counter(barcodes, avg);
    state.counters["build_ms"] = benchmark::Counter(build, avg);
    state.counters["generate_ms"] = benchmark::Counter(generate, avg);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ConsultarConDesgloses, stored_500, "BIG")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ConsultarConDesgloses, half_missing, "HALF")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
