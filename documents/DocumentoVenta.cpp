/*
 * Copies the totals and the tax breakdown of a sales row into the document, and turns its lines
 * into the entries the loyalty points count. The line list and the payment split may both be
 * absent, so each is tested before use.
 */
#include "documents/DocumentoVenta.h"

#include "tickets/LineaVenta.h"
#include "treasury/ConjuntoImportesFP.h"

TDocumentoVenta::TDocumentoVenta() {
    SetEsDocumentoVentaCompra(true);
    NombreClase = "TDocumentoVenta";
}

TDocumentoVenta::~TDocumentoVenta() = default;

int TDocumentoVenta::InitCompleto() { return 0; }

// Without a payment split the value is dropped, not kept for a split created later.
void TDocumentoVenta::InitImportesFP(double value) {
    if (ImportesFP) ImportesFP->SetTotal(value);
}

void TDocumentoVenta::LeerTotales(const db::Query &ds) {
    auto f = [&ds](const char *name) { return ds.field(name).asFloat(); };
    IMPORTEDTO = f("IMPORTEDTO");
    PORCOMI_VENDEDOR = f("PORCOMI_VENDEDOR");
    BASE = f("BASE");
    CUANTIAIVA = f("CUANTIAIVA");
    CUANTIARECARGO = f("CUANTIARECARGO");
    // The one column here whose field has another name: Total lives in TDocumento.
    Total = f("IMPORTETOTAL");
    CONTADO = f("CONTADO");
    CUENTA = f("CUENTA");
    TARJETA = f("TARJETA");
    VALE = f("VALE");
}

void TDocumentoVenta::LeerDesgloseImpuestos(const db::Query &ds) {
    auto f = [&ds](const char *name) { return ds.field(name).asFloat(); };
    BASE1 = f("BASE1");
    BASE2 = f("BASE2");
    BASE3 = f("BASE3");
    BASEEXENTA = f("BASEEXENTA");
    IMPORTEIVA1 = f("IMPORTEIVA1");
    IMPORTEIVA2 = f("IMPORTEIVA2");
    IMPORTEIVA3 = f("IMPORTEIVA3");
    RECARGO1 = f("RECARGO1");
    RECARGO2 = f("RECARGO2");
    RECARGO3 = f("RECARGO3");
}

// Appends to lineas without clearing it. A line with IMPORTETOTAL 10, CUANTIAIVA 2.1 and RECARGO
// 0.52 gives 10 when netos is set and 12.62 otherwise. The result is true even when there are no
// lines.
bool TDocumentoVenta::LineasPuntosVenta(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento) const {
    if (Lineas)
        for (const auto &l : *Lineas)
            if (l)
                lineas.push_back(
                    LineaPuntos(l->Articulo, netos ? l->IMPORTETOTAL : l->IMPORTETOTAL + l->CUANTIAIVA + l->RECARGO));
    momento = Turno.FECHA_APERTURA;
    return true;
}
