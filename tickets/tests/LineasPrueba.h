#pragma once
// What the tests of tickets and point-of-sale invoices build: sale lines,
// menus, dishes, extras and breakdowns, the catalogue rows the line readings
// look up, entries of the payment split and customer rebate agreements.
#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/Propiedad.h"
#include "documents/DocumentoVenta.h"
#include "tickets/LineaVenta.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/FormaPago.h"

#include <cstdint>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace prueba {

using ListaLineas = std::vector<std::unique_ptr<TLineaVenta>>;

// A plain line of `doc` at the next position of `lineas`.
inline TLineaVenta &Linea(ListaLineas &lineas, TDocumentoVenta &doc, const std::string &articulo,
                          double cantidad = 1) {
    auto l = std::make_unique<TLineaVenta>();
    l->Documento = &doc;
    l->Articulo.SetCodigo(articulo);
    l->Articulo.SetNombre("Artículo " + articulo);
    l->SetConcepto("Concepto " + articulo);
    l->SetCantidad(cantidad);
    l->SetPrecio(2.5);
    l->SetNumLinArt(static_cast<int>(lineas.size()));
    lineas.push_back(std::move(l));
    return *lineas.back();
}

// Makes the line a menu line whose menu has the line's article code.
inline TMenuTPV &Menu(TLineaVenta &l) {
    l.Menu = std::make_unique<TMenuTPV>();
    l.EsMenu = true;
    l.Menu->SetCodigo(l.Articulo.ARTICULO_);
    return *l.Menu;
}

inline TGrupo &Grupo(TMenuTPV &menu, const std::string &nombre) {
    auto grupo = std::make_unique<TGrupo>();
    grupo->SetNombre(nombre);
    grupo->SetOrdGrupo(menu.GetNumGrupos());
    grupo->Menu = &menu;
    menu.Grupos.push_back(std::move(grupo));
    return *menu.Grupos.back();
}

inline void ExtraDe(TArticulo &a, const std::string &codigo) {
    TExtraArticulo &extra = a.AddExtraArticulo();
    extra.Articulo->SetCodigo(codigo);
    extra.Articulo->SetNombre("Extra " + codigo);
}

// A dish of a course (factor 2, price increment 1.5), with extras of these
// article codes.
inline TArticulo &Plato(TGrupo &grupo, const std::string &codigo, const std::vector<std::string> &extras = {}) {
    auto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    plato->SetCodigo(codigo);
    plato->SetNombre("Plato " + codigo);
    plato->SetFactor(2);
    plato->INCPRECIO = 1.5;
    plato->Grupo = &grupo;
    for (const auto &e : extras) ExtraDe(*plato, e);
    grupo.Articulos.push_back(std::move(plato));
    return *grupo.Articulos.back();
}

// A breakdown of the CAM article with these values, selected on the line.
inline void Desglose(TLineaVenta &l, int codigo, const std::string &talla, const std::string &color) {
    auto d = std::make_unique<TDesglose>();
    d->DESGLOSE_ = codigo;
    d->Articulo = &l.Articulo;
    d->Seleccionado = true;
    d->SetNuevo(false);
    for (const auto &[propiedad, valor] : {std::pair{"TALLA", talla}, std::pair{"COLOR", color}}) {
        auto v = std::make_unique<TValorPropiedad>();
        v->SetValor(valor);
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo(propiedad);
        d->AddValor(std::move(v), std::move(p));
    }
    l.Articulo.Desgloses->Add(std::move(d));
}

// The kit and breakdown lines of a round trip, through `linea` (article,
// quantity): the combined article CB, the pack PK with X-for-Y offer 2, the
// voucher BN with volume offer 3, then two CAM lines, one with the stored
// breakdown 4 (written with blanks) and one with a new breakdown (L, V).
template <class NuevaLinea>
void KitsYDesgloses(NuevaLinea linea) {
    TLineaVenta &cb = linea("CB", 1);
    cb.Kit = std::make_unique<TCombinado>();
    cb.Kit->SetCodigo("CB");
    TLineaVenta &pk = linea("PK", 1);
    pk.Oferta = std::make_unique<TOfertaXY>();
    pk.Oferta->SetCodigo(2);
    TLineaVenta &bn = linea("BN", 1);
    bn.Oferta = std::make_unique<TOfertaVol>();
    bn.Oferta->SetCodigo(3);
    Desglose(linea("CAM", 1), 4, "M  ", " R");
    Desglose(linea("CAM", 1), 0, "L", "V");
}

// Makes `l` cancel `anulada`, with offer 4, whose kind is unknown.
inline void Anula(TLineaVenta &l, TLineaVenta &anulada) {
    l.SetLinAnulada(true);
    l.LineaAnulada = &anulada;
    l.Oferta = std::make_unique<TOfertaDto>();
    l.Oferta->SetCodigo(4);
}

// What the lines name: articles (A's own cost price and subfamily differ
// from what its lines store), the combined article CB, pack PK and voucher
// BN, offers 1 to 3 of kinds 1 to 3 and offer 4 of kind 9, and the article
// CAM with properties TALLA and COLOR and its stored breakdown 4 (M, R).
inline void CatalogoLineas(const std::function<void(const std::string &)> &exec) {
    for (const char *a : {"MEN", "P1", "P2", "X1", "X2", "X9", "A", "CB", "PK", "BN", "CAM"})
        exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('") + a + "', 'Ficha " + a +
             "', 1)");
    exec("UPDATE ARTICULO SET PRECIOCOSTE=9, SUBFAMILIA_='ZZ' WHERE ARTICULO_='A'");
    exec("INSERT INTO COMBINADO (COMBINADO_, ARTICULO_, NOMBRE) VALUES ('CB', 'CB', 'Combinado')");
    exec("INSERT INTO PACK (PACK_, NOMBRE) VALUES ('PK', 'Pack')");
    exec("INSERT INTO BONO (BONO_, NOMBRE, DIASCADUCIDAD) VALUES ('BN', 'Bono', 10)");
    exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (1, 1)");
    exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (2, 2)");
    exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (3, 3)");
    exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (4, 9)");
    exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
    exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')");
    exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('CAM', 'TALLA')");
    exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('CAM', 'COLOR')");
    for (const char *v : {"('TALLA', 'M')", "('TALLA', 'L')", "('COLOR', 'R')", "('COLOR', 'V')"})
        exec(std::string("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ") + v);
    exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, FACTOR) VALUES ('CAM', 4, 2.5)");
    exec("INSERT INTO DESG_PROP_VAL VALUES ('TALLA', 'M', 4, 'CAM')");
    exec("INSERT INTO DESG_PROP_VAL VALUES ('COLOR', 'R', 4, 'CAM')");
}

// An entry of the payment split: the method as the sale saw it, and the amount.
inline void Pago(TDocumentoVenta &doc, int codigo, const std::string &descripcion, const std::string &cuenta,
                 double importe) {
    auto entrada = std::make_unique<TImporteFP>();
    entrada->FormaPago = std::make_unique<TFormaPago>();
    entrada->FormaPago->SetCodigo(static_cast<std::int16_t>(codigo));
    entrada->FormaPago->DESCRIPCION = descripcion;
    entrada->FormaPago->CTACONTABLE = cuenta;
    entrada->Importe = importe;
    doc.ImportesFP->Total += importe;
    doc.ImportesFP->Importes.push_back(std::move(entrada));
}

// A per-unit agreement of `cliente` on `columna` = `valor` paying `cuantia` a
// unit, in force from `desde` to `hasta`.
inline void Rapel(const std::function<void(const std::string &)> &exec, int codigo, int cliente,
                  const std::string &columna, const std::string &valor, double cuantia, const std::string &desde,
                  const std::string &hasta) {
    exec("INSERT INTO RAPEL (RAPEL_, CLIENTE_, " + columna + ", FECHAINI, FECHAFIN, TIPO_RAPEL, IMPORTE_GENERADO) "
         "VALUES (" + std::to_string(codigo) + ", " + std::to_string(cliente) + ", '" + valor + "', '" + desde +
         "', '" + hasta + "', 1, 0)");
    exec("INSERT INTO RAPEL_TRAMO (RAPEL_, TRAMO_, UDS_INICIAL, UDS_FINAL, CUANTIA) VALUES (" +
         std::to_string(codigo) + ", 1, 0, 0, " + std::to_string(cuantia) + ")");
}

// The sales the rebate tests refresh: customer 7's ticket 41 (series 3,
// register 2) opened on 10 May 2026, whose lines sell 4 CERV (family BEB), 6
// AGUA (subfamily MIN) and 2 PAN (nothing of the agreements covers it).
struct LineaRapel {
    int numLin;
    const char *articulo, *familia, *subfamilia;
    double cantidad;
};
inline const std::vector<LineaRapel> &LineasRapel() {
    static const std::vector<LineaRapel> lineas = {
        {0, "CERV", "BEB", "CER", 4}, {1, "AGUA", "", "MIN", 6}, {2, "PAN", "PAN", "PAN", 2}};
    return lineas;
}
// Customers 7 and 8, the family BEB with its subfamily MIN, the articles and
// the header of ticket 41.
inline void CatalogoRapeles(const std::function<void(const std::string &)> &exec) {
    exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (7, 'Bar Central')");
    exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (8, 'Otro')");
    exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('BEB', 'Bebidas')");
    exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('MIN', 'BEB', 'Minerales')");
    for (const LineaRapel &l : LineasRapel())
        exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('") + l.articulo + "', '" + l.articulo +
             "')");
    exec("INSERT INTO TICKET (TICKET_, SERIE_, CAJA_, CLIENTE_, FECHA_APERTURA) "
         "VALUES (41, 3, 2, 7, '2026-05-10 12:00:00')");
}
// The line's LINEAVENTA row of ticket 41, marked with an older rebate (99).
inline void FilaRapel(const std::function<void(const std::string &)> &exec, const LineaRapel &l) {
    exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, CANTIDAD, BASE, "
         "RAPEL_GENERADO, RAPEL_CODIGO) VALUES (41, 3, 2, " + std::to_string(l.numLin) + ", '" + l.articulo +
         "', NULLIF('" + l.familia + "', ''), '" + l.subfamilia + "', " + std::to_string(l.cantidad) + ", 10, 99, 99)");
}

// What a save may change of a ticket or a point-of-sale invoice in memory,
// as text: its number, line counter and flags, its customer's balance, and
// each line's row number and place, the customer voucher its voucher line
// issued and its set menu's dishes' kitchen numbers.
inline std::string MemoriaDeVenta(const TDocumentoVenta &d) {
    std::ostringstream m;
    m << d.GetNumero() << " líneas " << d.NumLinea << " nuevo " << d.GetNuevo() << " modificado " << d.Modificado
      << " cobrado " << d.Cobrado << " stock " << d.StockActualizado << " cliente debe " << d.Cliente.DEBE
      << " haber " << d.Cliente.HABER << " saldo " << d.Cliente.SALDO;
    if (!d.Lineas) return m.str();
    for (const auto &l : *d.Lineas) {
        if (!l) continue;
        m << "; línea " << l->NUM_LIN << " en " << l->NUM_LIN_ART;
        if (const auto *bono = dynamic_cast<const TBono *>(l->Kit.get()))
            m << " bono " << bono->IDCLIBONO_ << " " << bono->DocField << " " << bono->SERIE_ << "/" << bono->NDOC
              << " " << bono->DELEGACION << " «" << bono->OBSERVACIONES << "» caduca " << bono->FECHACADUCIDAD.days();
        if (l->Menu)
            for (const auto &grupo : l->Menu->Grupos)
                for (const auto &plato : grupo->Articulos) m << " plato " << plato->NUM_LIN_COMANDA;
    }
    return m.str();
}

}  // namespace prueba
