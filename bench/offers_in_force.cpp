// Repricing a ticket loads the offers in force of every line's article: one
// TArticulo::CargarOfertasVigentes per line. The catalogue holds 10 000
// articles and 250, 1 000 or 4 000 offers of the three kinds (about 32 scope
// rows each: tens of thousands of OFERTADETALLE rows); the article priced has
// three offers in force (by its code, its brand and its subfamily) of a few
// dozen scope entries each.
//
// Counters per call: passes_ms (the three indexed passes: the call less the
// offer reads) and reads_ms (reading the three offers in full: header, kind
// row, scope with names, hours). Goal: under 10 ms per call on two cores,
// flat as the offers grow.
#include "catalogue/Articulo.h"
#include "catalogue/Marca.h"
#include "catalogue/Oferta.h"
#include "catalogue/SubFamilia.h"
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Run(testsupport::TestDatabase &t, const std::string &sql) {
    db::Transaction tr(t.db());
    db::Statement s(tr);
    s.sql().setText(sql);
    s.execute();
    tr.commit();
}

// The catalogue: articles A00001… of brands M0…M49 and subfamilies S0…S99;
// offers 1-3 priced article T1 (brand MT, subfamily ST) all year; the others
// run 30 days from a day spread over the year, each on 30 articles, a brand
// and a subfamily.
std::unique_ptr<testsupport::TestDatabase> MakeCatalogue(int offers) {
    auto t = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Business);
    Run(*t, R"(EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= 100) DO BEGIN
    INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('S' || (:i - 1), 'Subfamilia ' || :i);
    IF (i <= 50) THEN INSERT INTO MARCA (MARCA_, MARCA) VALUES ('M' || (:i - 1), 'Marca ' || :i);
    i = i + 1;
  END
  INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('ST', 'Cervezas');
  INSERT INTO MARCA (MARCA_, MARCA) VALUES ('MT', 'Estrella');
  INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MARCA_, SUBFAMILIA_) VALUES ('T1', 'Caña', 'MT', 'ST');
  i = 1;
  WHILE (i <= 10000) DO BEGIN
    INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MARCA_, SUBFAMILIA_)
      VALUES ('A' || LPAD(:i, 5, '0'), 'Artículo ' || :i, 'M' || MOD(:i, 50), 'S' || MOD(:i, 100));
    i = i + 1;
  END
END)");
    Run(*t, R"(EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
DECLARE k INTEGER;
DECLARE tp INTEGER;
DECLARE w VARCHAR(3);
DECLARE ini DATE;
DECLARE fin DATE;
BEGIN
  WHILE (i <= )" + std::to_string(offers) +
                R"() DO BEGIN
    tp = MOD(i, 3) + 1;
    w = CASE tp WHEN 1 THEN 'DTO' WHEN 2 THEN 'XY' ELSE 'VOL' END;
    ini = DATE '2026-01-01' + MOD(i * 7, 330);
    fin = ini + 30;
    IF (i <= 3) THEN BEGIN ini = DATE '2026-01-01'; fin = DATE '2026-12-31'; END
    INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (:i, :tp);
    IF (tp = 1) THEN INSERT INTO OFERTA_DTO (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, DTO, TIPO_)
      VALUES (:i, :ini, '00:00:00', :fin, '23:59:59', 10, 1);
    IF (tp = 2) THEN INSERT INTO OFERTA_XY (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, X, Y, TIPO_)
      VALUES (:i, :ini, '00:00:00', :fin, '23:59:59', 3, 2, 2);
    IF (tp = 3) THEN INSERT INTO OFERTA_VOL (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, VOLVENTAMIN, DTO, TIPO_)
      VALUES (:i, :ini, '00:00:00', :fin, '23:59:59', 3, 5, 3);
    INSERT INTO OFERTAHORARIO (OFERTA_, DESDE, HASTA) VALUES (:i, '12:00:00', '16:00:00');
    k = 0;
    WHILE (k < 30) DO BEGIN
      INSERT INTO OFERTADETALLE (OFERTA_, TIPO, ARTICULO, TIPO_)
        VALUES (:i, :w, 'A' || LPAD(MOD(:i * 37 + :k * 101, 10000) + 1, 5, '0'), :tp);
      k = k + 1;
    END
    IF (i = 1) THEN INSERT INTO OFERTADETALLE (OFERTA_, TIPO, ARTICULO, TIPO_) VALUES (1, :w, 'T1', :tp);
    INSERT INTO OFERTADETALLE (OFERTA_, TIPO, MARCA_, TIPO_)
      VALUES (:i, :w, CASE WHEN :i = 2 THEN 'MT' ELSE 'M' || MOD(:i, 50) END, :tp);
    INSERT INTO OFERTADETALLE (OFERTA_, TIPO, SUBFAMILIA, TIPO_)
      VALUES (:i, :w, CASE WHEN :i = 3 THEN 'ST' ELSE 'S' || MOD(:i, 100) END, :tp);
    i = i + 1;
  END
END)");
    Run(*t, "SET STATISTICS INDEX IDX_OFERTADETALLE_ARTICULO");
    Run(*t, "SET STATISTICS INDEX IDX_OFERTADETALLE_MARCA");
    Run(*t, "SET STATISTICS INDEX IDX_OFERTADETALLE_SUBFAMILIA");
    return t;
}

std::map<int, std::unique_ptr<testsupport::TestDatabase>> &Catalogues() {
    static std::map<int, std::unique_ptr<testsupport::TestDatabase>> catalogues;
    return catalogues;
}

void BM_CargarOfertasVigentes(benchmark::State &state) {
    const int offers = static_cast<int>(state.range(0));
    auto &t = Catalogues()[offers];
    if (!t) t = MakeCatalogue(offers);

    ArticuloSuelto articulo = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    articulo->SetCodigo("T1");
    articulo->Marca->MARCA_ = "MT";
    articulo->GetSubFamilia().SUBFAMILIA_ = "ST";
    const db::DateTime momento = db::DateTime::fromParts(2026, 6, 15, 13, 0);

    db::Transaction tr(t->db());
    db::Query q(tr);
    db::Query lectura(tr);
    double total = 0, reads = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int rows = articulo->CargarOfertasVigentes(q, momento);
        const auto t1 = Clock::now();
        for (const auto &o : articulo->Ofertas) o->Consultar(lectura);
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        total += Ms(t1 - t0);
        reads += Ms(t2 - t1);
        if (rows != 3 || articulo->Ofertas.size() != 3) state.SkipWithError("expected three offers in force");
    }
    tr.commit();
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["passes_ms"] = benchmark::Counter(total - reads, avg);
    state.counters["reads_ms"] = benchmark::Counter(reads, avg);
    if (!articulo->Ofertas.empty())
        state.counters["scope_entries"] = static_cast<double>(articulo->Ofertas[0]->Articulos.size());
}

}  // namespace

BENCHMARK(BM_CargarOfertasVigentes)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    Catalogues().clear();
    benchmark::Shutdown();
    return 0;
}
