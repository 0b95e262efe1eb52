#pragma once
// The stock walk of a ticket or a point-of-sale invoice against the engine:
// stock rows in warehouse A01 (and one in B02), the lines of every kind the
// walk knows (boxes, units by factor, returns, breakdowns with fixed and
// variable values and of factor 0, extras, a combined kit, a pack, menus of
// 2 and of -1 with a dish extra and a combined dish), and what each takes
// out.
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "db/Query.h"
#include "framework/Magnitud.h"
#include "tickets/LineaVenta.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace prueba {

// The stock rows the walk moves: 100 of each article in A01 (CAJ also in
// B02), 100 of breakdowns CAM/1 and TEL/2, and the combined dish P3 made of
// two C3.
inline void FilasStock(const std::function<void(const std::string &)> &exec) {
    for (const char *a : {"CAJ", "UNI", "CAM", "TEL", "EXT", "KIT", "PAK", "C1", "C2", "MEN", "P1", "P2", "P3", "C3",
                          "EXT2"})
        exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + a + "', 'A01', 100)");
    exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('CAJ', 'B02', 100)");  // another warehouse
    exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', 'CAM', 1, 100)");
    exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', 'TEL', 2, 100)");
    exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('C3', 'Componente')");
    exec("INSERT INTO COMBINADO (COMBINADO_, NOMBRE) VALUES ('P3', 'Plato combinado')");
    exec("INSERT INTO ARTCOMBINADO (COMBINADO_, ARTICULO_, FACTOR) VALUES ('P3', 'C3', 2)");
}

// Stock in A01 by article ("CAM" the article's, "CAM/1" its breakdown's).
inline std::map<std::string, double> Stocks(db::Transaction &tr) {
    std::map<std::string, double> m;
    db::Query q(tr);
    q.sql().add("SELECT ARTICULO_, STOCK FROM ARTALMACEN WHERE ALMACEN_ = 'A01'");
    q.open();
    for (q.first(); !q.eof(); q.next()) m[q.field(0).asString()] = q.field(1).asFloat();
    q.close();
    q.sql().clear();
    q.sql().add("SELECT ARTICULO_, DESGLOSE_, STOCK FROM DESG_ALMACEN");
    q.open();
    for (q.first(); !q.eof(); q.next()) m[q.field(0).asString() + "/" + q.field(1).asString()] = q.field(2).asFloat();
    q.close();
    return m;
}

// A selected breakdown of the line's article with one value of a property
// with fixed or variable values, its stock rows loaded.
inline void DesgloseStock(TLineaVenta &l, int codigo, double factor, bool variable, db::Query &q) {
    auto d = std::make_unique<TDesglose>();
    d->SetCodigo(codigo);
    d->SetFactor(factor);
    auto v = std::make_unique<TValorPropiedad>();
    v->SetValor("S");
    auto p = std::make_unique<TPropiedad>();
    p->SetCodigo("TALLA");
    p->SetValoresVariables(variable);
    d->AddValor(std::move(v), std::move(p));
    d->Seleccionado = true;
    l.Articulo.Desgloses->Add(std::move(d)).CargarStock(q);
}

inline ArticuloSuelto ArticuloStock(const std::string &codigo, double factor = 1) {
    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    a->SetCodigo(codigo);
    a->SetFactor(factor);
    return a;
}

inline void ExtraStock(TArticulo &a, const std::string &codigo, double factor) {
    TExtraArticulo &e = a.AddExtraArticulo();
    e.Articulo->SetCodigo(codigo);
    e.FACTOREXTRA = factor;
}

// A menu of one course: P1 (two per menu, with an extra EXT2), P2 (menu
// quantity 3) and P3, a combined dish of two C3.
inline void MenuStock(TLineaVenta &l) {
    l.Menu = std::make_unique<TMenuTPV>();
    l.EsMenu = true;
    auto grupo = std::make_unique<TGrupo>();
    grupo->Menu = l.Menu.get();
    ArticuloSuelto p1 = ArticuloStock("P1", 2);
    ExtraStock(*p1, "EXT2", 1);
    ArticuloSuelto p2 = ArticuloStock("P2");
    p2->CantidadComponente = 3;
    grupo->Articulos.push_back(std::move(p1));
    grupo->Articulos.push_back(std::move(p2));
    grupo->Articulos.push_back(ArticuloStock("P3"));
    l.Menu->Grupos.push_back(std::move(grupo));
}

// Appends a line of (article, quantity) to the document under test.
using NuevaLineaStock = std::function<TLineaVenta &(const std::string &, double)>;

struct CasoStock {
    const char *nombre;
    std::function<void(const NuevaLineaStock &, db::Query &)> linea;
    std::map<std::string, double> salidas;  // stock taken out, by article
};

inline std::vector<CasoStock> CasosStock() {
    return {
        {"boxes",
         [](const NuevaLineaStock &linea, db::Query &) {
             TLineaVenta &l = linea("CAJ", 3);
             l.Articulo.GetMagnitud().SetPorCajas(true);
             l.Articulo.SetFactor(6);
         },
         {{"CAJ", 3}}},
        {"units by factor", [](const NuevaLineaStock &linea, db::Query &) { linea("UNI", 3).Articulo.SetFactor(6); },
         {{"UNI", 18}}},
        {"a return of boxes",
         [](const NuevaLineaStock &linea, db::Query &) {
             TLineaVenta &l = linea("CAJ", -2);
             l.Articulo.GetMagnitud().SetPorCajas(true);
             l.Articulo.SetFactor(6);
         },
         {{"CAJ", -2}}},
        {"a return of units", [](const NuevaLineaStock &linea, db::Query &) { linea("UNI", -2).Articulo.SetFactor(6); },
         {{"UNI", -12}}},
        {"fixed breakdown",
         [](const NuevaLineaStock &linea, db::Query &q) {
             TLineaVenta &l = linea("CAM", 3);
             l.Articulo.SetFactor(5);
             DesgloseStock(l, 1, 2, false, q);
         },
         {{"CAM", 6}, {"CAM/1", 6}}},
        {"variable breakdown",
         [](const NuevaLineaStock &linea, db::Query &q) { DesgloseStock(linea("TEL", 3), 2, 2, true, q); },
         {{"TEL", 6}}},  // through its formula (none: 1) only
        {"breakdown of factor 0",
         [](const NuevaLineaStock &linea, db::Query &q) {
             TLineaVenta &l = linea("CAM", 3);
             l.Articulo.SetFactor(4);
             DesgloseStock(l, 1, 0, false, q);
         },
         {{"CAM/1", 12}}},
        {"extras",
         [](const NuevaLineaStock &linea, db::Query &) { ExtraStock(linea("UNI", 4).Articulo, "EXT", 0.5); },
         {{"UNI", 4}, {"EXT", 2}}},
        {"combined kit",
         [](const NuevaLineaStock &linea, db::Query &) {
             TLineaVenta &l = linea("KIT", 2);
             auto kit = std::make_unique<TCombinado>();
             kit->Componentes->push_back(ArticuloStock("C1", 2));
             kit->Componentes->push_back(ArticuloStock("C2", 0.5));
             l.Kit = std::move(kit);
             l.EsKit = true;
         },
         {{"KIT", 2}, {"C1", 4}, {"C2", 1}}},
        {"pack",
         [](const NuevaLineaStock &linea, db::Query &) {
             TLineaVenta &l = linea("PAK", 2);
             auto pack = std::make_unique<TPack>();
             pack->Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
             pack->Componentes->push_back(ArticuloStock("C1", 3));
             l.Kit = std::move(pack);
             l.EsKit = true;
         },
         {{"PAK", 2}, {"C1", 6}}},
        {"menu of 2", [](const NuevaLineaStock &linea, db::Query &) { MenuStock(linea("MEN", 2)); },
         {{"MEN", 2}, {"P1", 2}, {"EXT2", 1}, {"P2", 3}, {"P3", 1}, {"C3", 2}}},
        {"menu of -1", [](const NuevaLineaStock &linea, db::Query &) { MenuStock(linea("MEN", -1)); },
         {{"MEN", -1}, {"P1", -2}, {"EXT2", -1}, {"P2", -3}, {"P3", -1}, {"C3", -2}}},
    };
}

}  // namespace prueba
