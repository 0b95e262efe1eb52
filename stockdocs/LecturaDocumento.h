#pragma once
// What the goods-out and the goods-in documents read alike: the header
// columns by kind, the box of a failed header read, and the rows of a
// document's line query (each line with its article when the catalogue
// holds it, the article's VAT types and unit, its property values and their
// breakdown, ordered by line number and property) walked once, a line from
// the first row of each line number.
#include "catalogue/Iva.h"
#include "db/DateTime.h"
#include "db/Query.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAlmacen;
class TArticulo;
class TConjuntoPropiedades;
class TDesglose;
class TDocumento;
class TLineaAlmacen;
class TOferta;
struct TPicture;

namespace stockdocs {

// A column of the current row: a flag (MarcaSi: an upper-case "S"), a
// number, a text, a date (an empty one for NULL).
inline bool Marca(const db::Query &ds, const char *campo) { return MarcaSi(ds.field(campo).asString()); }
inline double Real(const db::Query &ds, const char *campo) { return ds.field(campo).asFloat(); }
inline int Entero(const db::Query &ds, const char *campo) { return ds.field(campo).asInteger(); }
inline std::string Texto(const db::Query &ds, const char *campo) { return ds.field(campo).asString(); }
inline db::DateTime FechaDe(const db::Query &ds, const char *campo) {
    return ds.field(campo).isNull() ? db::DateTime() : ds.field(campo).asDateTime();
}

// The header columns both sides hold under the same names, in their order:
// the tax bases and totals, the invoiced flag, date, discount, financial
// surcharge, VAT amounts, total, package and line counts, discount
// percentage, carriage VAT type (read with `aux` when its code is above 0;
// without `aux` only its code is set), carriage amounts, surcharges,
// reference, subtotal and the stock-applied flag. The side reads its key,
// its party's name, its paid flag and its invoice key around them.
template <class Documento>
void LeerImportesCabecera(Documento &d, const db::Query &ds, db::Query *aux) {
    d.BASE1 = Real(ds, "BASE1");
    d.BASE2 = Real(ds, "BASE2");
    d.BASE3 = Real(ds, "BASE3");
    d.BASEEXENTA = Real(ds, "BASEEXENTA");
    d.TOTALIVA = Real(ds, "TOTALIVA");
    d.TOTALRECARGO = Real(ds, "TOTALRECARGO");
    d.TOTALBASE = Real(ds, "TOTALBASE");
    d.Facturado = Marca(ds, "FACTURADO");
    d.Fecha = FechaDe(ds, "FECHA");
    d.IMPORTEDTO = Real(ds, "IMPORTEDTO");
    d.PorRecFinanciero = Real(ds, "PORRECFINANCIERO");
    d.ImporteRecFinanciero = Real(ds, "IMPORTERECFINANCIERO");
    d.IVA1 = Real(ds, "IVA1");
    d.IVA2 = Real(ds, "IVA2");
    d.IVA3 = Real(ds, "IVA3");
    d.Total = Real(ds, "TOTAL");
    d.NUMBULTOS = Entero(ds, "NUMBULTOS");
    d.NUMLINEAS = Entero(ds, "NUMLINEAS");
    d.PORDTO = Real(ds, "PORDTO");
    d.IvaPortes->SetCodigo(Entero(ds, "CODIVAPORTES"));
    if (aux && d.IvaPortes->IVA_ > 0) d.IvaPortes->Consultar(*aux);
    d.PORTES = Real(ds, "PORTES");
    d.IVAPORTES = Real(ds, "IVAPORTES");
    d.RECPORTES = Real(ds, "RECPORTES");
    d.RECARGO1 = Real(ds, "RECARGO1");
    d.RECARGO2 = Real(ds, "RECARGO2");
    d.RECARGO3 = Real(ds, "RECARGO3");
    d.REFERENCIA = Texto(ds, "REFERENCIA");
    d.SUBTOTAL = Real(ds, "SUBTOTAL");
    d.StockActualizado = Marca(ds, "STOCK");
}

// What both sides' header writes bind under the same names, the twin of
// LeerImportesCabecera: date, line count, discount, financial surcharge,
// tax breakdown and totals, carriage, withholding (its percentage always 0),
// fees, advances, the stock-applied and finished flags, reference, packages,
// carriage VAT type, payment method (NULL for none) and remarks. The side
// adds its key, its party, its paid flag and its own columns.
template <class Documento>
SqlParams EscrituraImportesCabecera(const Documento &d) {
    const auto marca = [](bool b) { return b ? "S" : "N"; };
    const int formaPago = d.FormaPago->GetCodigo();
    return {{"FECHA", d.Fecha},
            {"NUMLINEAS", static_cast<int>(d.Lineas.size())},
            {"PORDTO", d.PORDTO},
            {"IMPORTEDTO", d.IMPORTEDTO},
            {"PORRECFINANCIERO", d.PorRecFinanciero},
            {"IMPORTERECFINANCIERO", d.ImporteRecFinanciero},
            {"BASE1", d.BASE1},
            {"BASE2", d.BASE2},
            {"BASE3", d.BASE3},
            {"BASEEXENTA", d.BASEEXENTA},
            {"IVA1", d.IVA1},
            {"IVA2", d.IVA2},
            {"IVA3", d.IVA3},
            {"RECARGO1", d.RECARGO1},
            {"RECARGO2", d.RECARGO2},
            {"RECARGO3", d.RECARGO3},
            {"TOTALBASE", d.TOTALBASE},
            {"TOTALIVA", d.TOTALIVA},
            {"TOTALRECARGO", d.TOTALRECARGO},
            {"TOTAL", d.Total},
            {"SUBTOTAL", d.SUBTOTAL},
            {"PORTES", d.PORTES},
            {"IVAPORTES", d.IVAPORTES},
            {"RECPORTES", d.RECPORTES},
            {"PORRETENCION", 0.0},
            {"IMPRETENCION", d.IMPRETENCION},
            {"TOTALTASAS", d.TOTALTASAS},
            {"TOTALIVA_TASAS", d.TOTALIVA_TASAS},
            {"TOTALRECARGO_TASAS", d.TOTALRECARGO_TASAS},
            {"ANTICIPO", d.ANTICIPO},
            {"ANTICIPOTOTAL", d.ANTICIPOTOTAL},
            {"STOCK", marca(d.StockActualizado)},
            {"FINALIZADO", marca(d.FINALIZADO)},
            {"REFERENCIA", d.REFERENCIA},
            {"NUMBULTOS", d.NUMBULTOS},
            {"CODIVAPORTES", d.IvaPortes->IVA_},
            {"FORMAPAGO_", formaPago != 0 ? db::Value(formaPago) : db::Value()},
            {"OBSERVACIONES", d.OBSERVACIONES}};
}

// The plain message box of a failed read or update of a document: the
// prefix, then the error's message; an error whose box was already shown is
// not shown again.
void MostrarError(const char *prefijo, const std::exception &e);

// What a side gives the walk.
struct TLecturaLineas {
    // A goods-in document: LINEAENTRADA and VAL_PROP_LIN_ENT, and a rebuilt
    // breakdown's factors from FACTOR_DESG_V (sale) and the line's FACTORC;
    // else LINEASALIDA, VAL_PROP_LIN_SAL, the line's FACTORV and
    // FACTOR_DESG_C.
    bool compra = false;
    // Appends a new line to the document, linked to it, and returns it.
    std::function<TLineaAlmacen &()> nueva;
    std::string vendedor;               // the document's seller code, given to every line
    const TAlmacen *almacen = nullptr;  // the document's warehouse, copied into every line
    // The side's own columns of a line's first row (quantity by document
    // type, VAT types, factor, ...): read after the shared ones and before
    // the line's property rows are walked; `aux` is for master reads.
    std::function<void(TLineaAlmacen &linea, const db::Query &q, db::Query &aux)> propias;
};

// Appends a line for each line number of the open query, from its first row:
// text, fee, the article from the row, then the line's own unit, family and
// supplier codes, seller, warehouse, discounts, withholding, price, amounts,
// time, served state, pack, boxes, packages, operation type, extension text
// and LeerColumnasLinea's columns, then the side's own columns. A line of no
// catalogue article (a text line, or one whose article was removed) keeps
// its code and every column of its own. A line whose row names a breakdown
// or a property, and whose values make a breakdown (ValoresHacenDesglose),
// gets the breakdown its property rows make: the article's stored one with
// the same values (blanks around them ignored; one with fewer values never
// matches) is selected, else the rebuilt one is added to the article's,
// selected, with its stock when the article moves stock. Property rows that
// make no breakdown are kept as they were (LeerValoresSinDesglose) and make
// no further line either. The query is left past its last row; masters are
// read on a second query of its transaction. Errors reach the caller.
void LeerLineasDocumento(db::Query &q, const TLecturaLineas &lectura);

// The picture stored in a line's LSIMG column: a NULL column leaves `imagen`
// as it was; bytes of no graphic this program recognises, or of a damaged
// one, are kept as they are, so that the line writes back what was stored.
void LeerImagen(const db::Field &campo, TPicture &imagen);

// The columns of a line's own row that the document walk and the line's own
// read take alike, once the article has read its own: the box factor of the
// line's side into the article (FACTORV, FACTORC), the purchased state, the
// bar code (a NULL one leaves the line's), the picture and, on a sales line,
// labour with its seller (NULL: no labour and no seller). The line's
// document must be set: it gives the side.
void LeerColumnasLinea(TLineaAlmacen &l, const db::Query &q);

// Whether a line's stored property values make it a breakdown: when its
// article has properties (loaded), or when the catalogue no longer holds the
// article, whose line keeps the values it was stored with.
bool ValoresHacenDesglose(TArticulo &articulo, db::Query &aux);

// The property values of the line whose first row the query stands on,
// appended to `desglose` (named from the article's properties `conocidas`)
// and remembered by the line as stored (TLineaAlmacen::RecordarValor); the
// query is left on the line's last row, so that the next row read is the
// next line's first.
void LeerValoresLinea(db::Query &q, TDesglose &desglose, TConjuntoPropiedades &conocidas, TLineaAlmacen &linea);

// The property rows of the line whose first row the query stands on, when
// they make no breakdown: kept in the line's ValoresSinDesglose as stored,
// with its article code, and remembered by the line as stored; the query is
// left on the line's last row.
void LeerValoresSinDesglose(db::Query &q, TLineaAlmacen &linea);

// Runs the line query of the document (type, series and number): the
// side's `seleccion` as its first text line, then its lines, each joined
// with its article when the catalogue holds it (an outer join: every line is
// read, and a line with an article gets the rows an inner join would give),
// the article's four VAT types and unit, the property values and their
// breakdown, the side's `uniones`, the key and the order by line number and
// property; then the walk. The rows read; the query stays open.
int ConsultarLineasDocumento(db::Query &q, const TDocumento &doc, const std::string &seleccion,
                             const std::vector<std::string> &uniones, const TLecturaLineas &lectura);

// TEXTO_AMP one entry a line: lines end with CR LF (as the suite's terminals
// write them) or LF; a last line break makes no empty entry.
std::vector<std::string> LineasTexto(const std::string &texto);

// The offer object of a kind: 1 discount, 2 X for Y, 3 volume; none for
// another kind.
std::unique_ptr<TOferta> OfertaDeTipo(int tipo);

}  // namespace stockdocs
