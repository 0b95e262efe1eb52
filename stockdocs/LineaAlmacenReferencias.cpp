// The links between stock lines of documents made from one another, the
// small updates other lines and documents make to a stored line (served,
// ordered and purchased quantities, rebate) and the line's picture.
#include "stockdocs/LineaAlmacen.h"

#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/Presupuesto.h"
#include "stockdocs/PropuestaCompra.h"

#include <stdexcept>
#include <string>

namespace {

// The letter stored in ES and ES_REF: E for purchase lines, S for sales lines.
const char *Lado(const TLineaAlmacen &l) { return l.EsCompra() ? "E" : "S"; }

// One block of the links' read: the rows of `referencias` held by lines of
// `lineas` on side `es` that name a line of side `esRef`.
void BloqueReferencias(std::vector<std::string> &sql, const char *referencias, const char *lineas, const char *es,
                       const char *esRef) {
    // Both blocks select the same columns in the same order, as the UNION ALL that joins them
    // requires. The caller's ORDER BY also counts on NUM_LIN being the fifth. The join takes the
    // article and quantities from the line that holds the link.
    sql.push_back(std::string("SELECT R.ES, R.TIPO_, R.SERIE_, R.NUMERO_, R.NUM_LIN, L.ARTICULO_, L.CONCEPTO, "
                              "L.CANTIDAD, L.CANT_SERVIDA FROM ") +
                  referencias + " R");
    sql.push_back(std::string("JOIN ") + lineas +
                  " L ON L.TIPO_=R.TIPO_ AND L.SERIE_=R.SERIE_ AND L.NUMERO_=R.NUMERO_ AND L.NUM_LIN=R.NUM_LIN ");
    sql.push_back(std::string("WHERE ES='") + es + "' AND ES_REF='" + esRef + "'");
    sql.push_back("AND TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_ AND NUM_LIN_REF=:NUM_LIN");
}

// Adds the amount to one quantity column of the line's row; `ademas`, more
// assignments of the same update.
int Sumar(db::Statement &s, bool compra, SqlParams clave, const std::string &columna, double cantidad,
          const std::string &ademas = "") {
    // The parameter bears the column's name, so CANT_PEDIDA with 3 gives
    // CANT_PEDIDA=CANT_PEDIDA+:CANT_PEDIDA and a stored 4 becomes 7. The database does the sum, so
    // an amount another document has added is not overwritten by an older value in memory. A
    // negative amount takes away. The key is received by value, so the caller's copy does not
    // grow.
    clave.emplace_back(columna, cantidad);
    return framework::Ejecutar(s,
                               {compra ? "UPDATE LINEAENTRADA SET " : "UPDATE LINEASALIDA SET ",
                                columna + "=" + columna + "+:" + columna + ademas,
                                "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ ", "AND NUM_LIN=:NUM_LIN"},
                               clave);
}

// How a refused write names the line: "la línea 2 del albarán de venta 3/5".
std::string NombreLinea(const TLineaAlmacen &l) {
    // The document is dereferenced, so the line must have one. ActualizarReferencias makes sure of
    // it by building the key first, which throws otherwise.
    return "la línea " + std::to_string(l.NUM_LIN_ART) + " " + stockdocs::DelDocumento(*l.GetDocumento());
}

}  // namespace

// The order type, series, number, line is part of the contract, because InsertarReferencias picks
// the parts by index. The line number is NUM_LIN_ART, so whoever changes it also changes the row
// that later statements reach.
SqlParams TLineaAlmacen::ClaveLinea() const {
    const TDocumento *doc = GetDocumento();
    if (!doc) throw std::logic_error("La línea de almacén no pertenece a ningún documento");
    return {{"TIPO_", doc->GetTipo()}, {"SERIE_", doc->Serie->SERIE_}, {"NUMERO_", doc->GetNumero()},
            {"NUM_LIN", NUM_LIN_ART}};
}

// The line becomes the owner of the document, and the purchase pointer is cleared so that the two
// sides are not set together. This serves lines that stand alone, such as those CargarReferencias
// creates, which have no outside document to point to.
void TLineaAlmacen::PortarDocumento(std::unique_ptr<TSalidaAlmacen> documento) {
    DocumentoCompra = nullptr;
    // The plain pointer is taken before the move, which leaves the parameter empty.
    DocumentoVenta = documento.get();
    DocumentoPropio = std::move(documento);
}

// The mirror of the sales version: the purchase pointer is set and the sales one cleared.
void TLineaAlmacen::PortarDocumento(std::unique_ptr<TEntradaAlmacen> documento) {
    DocumentoVenta = nullptr;
    DocumentoCompra = documento.get();
    DocumentoPropio = std::move(documento);
}

// Finds the lines that name this one, on either side, and rebuilds Referencias with one entry for
// each row. Each entry carries a document with just its series and number, enough to build a key
// but not a full read. Returns the number of rows.
int TLineaAlmacen::CargarReferencias(db::Query &q) {
    // Dropped before the read, so that repeated calls do not pile up entries.
    LiberarReferencias();
    const SqlParams clave = ClaveLinea();
    const bool compra = EsCompra();
    std::vector<std::string> sql;
    if (compra) {
        BloqueReferencias(sql, "REFERENCIASENTRADA", "LINEAENTRADA", "E", "E");
        sql.push_back("UNION ALL");
        BloqueReferencias(sql, "REFERENCIASSALIDA", "LINEASALIDA", "S", "E");
    } else {
        BloqueReferencias(sql, "REFERENCIASSALIDA", "LINEASALIDA", "S", "S");
        sql.push_back("UNION ALL");
        BloqueReferencias(sql, "REFERENCIASENTRADA", "LINEAENTRADA", "E", "S");
    }
    // Sorted by position: the fifth selected column is NUM_LIN, and the order covers both halves
    // of the union.
    sql.push_back("ORDER BY 5");
    framework::SetSql(q, sql, clave);
    q.open();
    const int filas = q.recordCount();
    for (q.first(); !q.eof(); q.next()) {
        auto linea = std::make_unique<TLineaAlmacen>();
        // Overwritten on each turn, so it ends on the last row's line. It does not own the line;
        // the pointer stays good after the move below because only the ownership passes to
        // Referencias. With no rows this loop leaves it untouched.
        LineaEnlazada = linea.get();
        const int tipo = q.field("TIPO_").asInteger();
        const bool deCompra = q.field("ES").asString() == "E";
        switch (tipo) {
        case 8:
            if (compra)
                linea->PortarDocumento(std::make_unique<TPropuestaCompra>());
            else
                linea->PortarDocumento(std::make_unique<TPresupuesto>());
            break;
        case 9:
            // An order takes the side of the row read, not of this line, so a sales line can list
            // a purchase order that names it.
            if (deCompra)
                linea->PortarDocumento(std::make_unique<TPedidoCompra>());
            else
                linea->PortarDocumento(std::make_unique<TPedidoCliente>());
            break;
        case 10:
            if (compra)
                linea->PortarDocumento(std::make_unique<TAlbaranCompra>());
            else
                linea->PortarDocumento(std::make_unique<TAlbaranVenta>());
            break;
        default: break;  // a type no stock document has: an entry without values
        }
        // An entry whose type matched no case has no document to fill, but it is still added, so
        // the list is as long as the row count returned.
        if (TDocumento *doc = linea->GetDocumento()) {
            doc->Serie->SetSerie(q.field("SERIE_").asInteger());
            doc->SetNumero(q.field("NUMERO_").asInteger());
            linea->NUM_LIN_ART = q.field("NUM_LIN").asInteger();
            linea->Articulo.SetCodigo(q.field("ARTICULO_").asString());
            linea->CONCEPTO = q.field("CONCEPTO").asString();
            linea->CANTIDAD = q.field("CANTIDAD").asFloat();
            linea->CANT_SERVIDA = q.field("CANT_SERVIDA").asFloat();
        }
        Referencias.push_back(std::move(linea));
    }
    q.close();
    return filas;
}

// Writes one direction only: a holds the link and b is the line named. The table is that of a's
// side, and b's side goes into ES_REF. With either line missing nothing is written and the result
// is 0; a line without a document makes ClaveLinea throw.
int TLineaAlmacen::InsertarReferencias(db::Statement &s, TLineaAlmacen *a, TLineaAlmacen *b) {
    if (!a || !b) return 0;
    SqlParams params = a->ClaveLinea();
    const SqlParams ref = b->ClaveLinea();
    // The four parts are taken in the order ClaveLinea returns them and renamed for the _REF
    // columns. A change of order there would silently mix up type, series and number here.
    params.insert(params.end(), {{"TIPO_REF", ref[0].second},
                                 {"SERIE_REF", ref[1].second},
                                 {"NUMERO_REF", ref[2].second},
                                 {"NUM_LIN_REF", ref[3].second},
                                 {"ES", std::string(Lado(*a))},
                                 {"ES_REF", std::string(Lado(*b))}});
    return framework::Ejecutar(s,
                               {a->EsCompra() ? "INSERT INTO REFERENCIASENTRADA (" : "INSERT INTO REFERENCIASSALIDA (",
                                "TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ", "TIPO_, SERIE_, NUMERO_, NUM_LIN, ",
                                "ES, ES_REF", ")", "VALUES(", ":TIPO_REF, :SERIE_REF, :NUMERO_REF, :NUM_LIN_REF, ",
                                ":TIPO_, :SERIE_, :NUMERO_, :NUM_LIN, ", ":ES, :ES_REF", ")"},
                               params);
}

// Replaces the links this line holds by those in memory. Links that other lines hold to it are not
// touched. The result counts the inserted rows, not the deleted ones.
int TLineaAlmacen::ActualizarReferencias(db::Statement &s) {
    if (Referencias.empty()) return 0;  // the stored links stay
    const SqlParams clave = ClaveLinea();
    // The delete and the inserts run as one block under the line's name, as the old links must not
    // go without the new ones taking their place.
    const int filas = framework::GuardarEntero(s, NombreLinea(*this), [&] {
        framework::Ejecutar(s,
                            {EsCompra() ? "DELETE FROM REFERENCIASENTRADA " : "DELETE FROM REFERENCIASSALIDA ",
                             "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN=:NUM_LIN"},
                            clave);
        int insertadas = 0;
        for (const auto &ref : Referencias) insertadas += InsertarReferencias(s, this, ref.get());
        return insertadas;
    });
    // Left on the last link, the same as after CargarReferencias.
    LineaEnlazada = Referencias.back().get();
    return filas;
}

// ---- Quantities and rebate of the stored row ----------------------------------

int TLineaAlmacen::SumarCantServida(db::Statement &s, double cantidad) {
    // The stored state follows the stored quantity as DerivarServido has it
    // (the SET list reads the row as it was).
    return Sumar(s, EsCompra(), ClaveLinea(), "CANT_SERVIDA", cantidad,
                 ", SERVIDO=CASE WHEN CANT_SERVIDA+:CANT_SERVIDA=0 THEN 0 WHEN CANT_SERVIDA+:CANT_SERVIDA<CANTIDAD THEN 2 "
                 "WHEN CANT_SERVIDA+:CANT_SERVIDA=CANTIDAD THEN 1 ELSE SERVIDO END");
}

// Changes the stored quantity alone: neither PEDIDO in the row nor CANT_PEDIDA in memory follows.
int TLineaAlmacen::SumarCantPedida(db::Statement &s, double cantidad) {
    return Sumar(s, EsCompra(), ClaveLinea(), "CANT_PEDIDA", cantidad);
}

// Unlike the two sums above, this writes the quantity as a new value, so the caller passes the
// total and not an increment. COMPRADO is written as it stands in memory and must be set
// beforehand.
int TLineaAlmacen::ActualizarCantComprada(db::Statement &s, double cantidad) {
    if (!DocumentoVenta) return 0;  // purchase lines keep no purchased quantity
    CANT_COMPRADA = cantidad;
    SqlParams params = ClaveLinea();
    params.emplace_back("CANT_COMPRADA", CANT_COMPRADA);
    params.emplace_back("COMPRADO", COMPRADO);
    return framework::Ejecutar(s,
                               {"UPDATE LINEASALIDA SET ", "CANT_COMPRADA=:CANT_COMPRADA, COMPRADO=:COMPRADO",
                                "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ ", "AND NUM_LIN=:NUM_LIN"},
                               params);
}

int TLineaAlmacen::ActualizarRapel(db::Statement &s) {
    // A purchase line's key would name some other sales row.
    if (!DocumentoVenta) return 0;
    SqlParams params = ClaveLinea();
    params.emplace_back("RAPEL_GENERADO", RAPEL_GENERADO);
    // A code of 0 or below is stored as null, so the row names no rebate.
    params.emplace_back("RAPEL_CODIGO", RAPEL_CODIGO > 0 ? db::Value(RAPEL_CODIGO) : db::Value());
    return framework::Ejecutar(
        s,
        {"UPDATE LINEASALIDA SET RAPEL_GENERADO=:RAPEL_GENERADO, RAPEL_CODIGO=:RAPEL_CODIGO WHERE "
         "TIPO_=:TIPO_ AND NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND NUM_LIN=:NUM_LIN"},
        params);
}

// ---- Picture ------------------------------------------------------------------

int TLineaAlmacen::CargarImagen(db::Query &q) {
    framework::SetSql(q,
                      {EsCompra() ? "SELECT LSIMG FROM LINEAENTRADA L" : "SELECT LSIMG FROM LINEASALIDA L",
                       "WHERE L.NUMERO_=:NUMERO_ AND L.SERIE_=:SERIE_ ", "AND L.TIPO_=:TIPO_ AND L.NUM_LIN=:NUM_LIN"},
                      ClaveLinea());
    q.open();
    const int filas = q.recordCount();
    // With no stored row the picture in memory stays as it was.
    if (filas > 0) stockdocs::LeerImagen(q.field("LSIMG"), *Imagen);
    q.close();
    return filas;
}
