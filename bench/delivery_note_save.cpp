// A stored sales delivery note of 100 and of 1000 lines, a third of them with
// a breakdown of two property values: read it (TAlbaranVenta::Consultar),
// recompute and save it again (TDocumento::Guardar: the totals, then the
// update path with its lines), and take its stock out (ActualizarStock).
// Each sample runs in its own transaction, rolled back at the end.
//
// Prints one table row per step and size (scripts/bench's format): the
// median and p95 in milliseconds, then the statements each step prepared and
// ran (from db::contadoresSentencias). Goal: 1000 lines read in under 0.5 s
// and saved in under 1.5 s median on a 2-core machine, embedded engine.
#include "bench/BenchPaso.h"
#include "bench/BenchTable.h"
#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "framework/Serie.h"
#include "stockdocs/AlbaranVenta.h"
#include "testsupport/TestDatabase.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchtable::Medir;
using benchtable::Paso;

constexpr int kMuestras = 7;

struct Mundo {
    testsupport::TestDatabase base{testsupport::Schema::Business};

    Mundo() {
        for (const char *sql : {
                 "INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (1, 'Serie')",
                 "INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (1, 'Cliente')",
                 "INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')",
                 "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('A', 'Plano', 1)",
                 "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('CAM', 'Camiseta', 1)",
                 "INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A', 'A1', 100000)",
                 "INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('CAM', 'A1', 100000)",
                 "INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')",
                 "INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')",
                 "INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('TALLA', 'M')",
                 "INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('COLOR', 'R')",
                 "INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('CAM', 'TALLA')",
                 "INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('CAM', 'COLOR')",
                 "INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, FACTOR) VALUES ('CAM', 1, 1)",
                 "INSERT INTO DESG_PROP_VAL VALUES ('TALLA', 'M', 1, 'CAM')",
                 "INSERT INTO DESG_PROP_VAL VALUES ('COLOR', 'R', 1, 'CAM')",
                 "INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A1', 'CAM', 1, 100000)"})
            base.exec(sql);
    }

    // Note number n of `lineas` lines, stored and committed: every third
    // line the article with its breakdown's two values, the rest a plain one.
    void Nota(int n, int lineas) {
        db::Transaction tr(base.db());
        db::Statement s(tr);
        db::Query q(tr);
        TAlbaranVenta nota;
        nota.Serie->SetSerie(1);
        nota.SetNumero(n);
        nota.Cliente.SetCodigo(1);
        nota.Almacen->SetCodigo("A1");
        for (int i = 0; i < lineas; ++i) {
            nota.Lineas.push_back(std::make_unique<TLineaAlmacen>());
            TLineaAlmacen &l = *nota.Lineas.back();
            l.DocumentoVenta = &nota;
            l.SetCantidad(1 + i % 4);
            l.SetPrecio(2.5);
            l.Articulo.SetCodigo(i % 3 == 0 ? "CAM" : "A");
            l.Articulo.Consultar(q);
            if (i % 3 == 0) {
                l.Articulo.Desgloses->Cargar(q, true);
                if (l.Articulo.Desgloses->GetCount() > 0) l.Articulo.Desgloses->GetItem(0)->Seleccionado = true;
            }
        }
        nota.CalcularTotales(q);
        if (nota.Insertar(s) != 1) std::fprintf(stderr, "note %d was not stored\n", n);
        tr.commit();
    }
};

void Medir(Mundo &m, int numero, int lineas) {
    Paso leer, guardar, stock;
    for (int i = 0; i < kMuestras; ++i) {
        db::Transaction tr(m.base.db());
        db::Query q(tr);
        db::Statement s(tr);
        TAlbaranVenta nota;
        nota.Serie->SetSerie(1);
        nota.SetNumero(numero);
        Medir(leer, [&] { nota.Consultar(q); });
        if (static_cast<int>(nota.Lineas.size()) != lineas)
            std::fprintf(stderr, "read %zu lines of %d\n", nota.Lineas.size(), lineas);
        Medir(guardar, [&] { nota.Guardar(s); });
        Medir(stock, [&] { nota.ActualizarStock(s); });
        tr.rollback();
    }
    const char *goal[] = {"< 500 ms (1000 lines)", "< 1500 ms (1000 lines)", ""};
    const std::pair<const char *, Paso *> pasos[] = {{"read", &leer}, {"save", &guardar}, {"stock", &stock}};
    int k = 0;
    for (const auto &[nombre, p] : pasos) {
        benchtable::Figure f;
        f.measure = std::string("delivery note ") + nombre;
        f.lines = lineas;
        f.samples = p->ms;
        f.unit = "ms";
        f.goal = lineas == 1000 ? goal[k] : "";
        benchtable::Print(f);
        std::printf("#\t%s %d lines: %llu statements prepared, %llu run\n", nombre, lineas,
                    static_cast<unsigned long long>(p->sentencias.preparadas),
                    static_cast<unsigned long long>(p->sentencias.ejecutadas));
        ++k;
    }
}

}  // namespace

int main() {
    Mundo m;
    m.Nota(1, 100);
    m.Nota(2, 1000);
    Medir(m, 1, 100);
    Medir(m, 2, 1000);
    return 0;
}
