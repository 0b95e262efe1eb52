/*
 * Builds one party's list of portfolio movements from joined SQL rows, in up to three passes over
 * a single query object that each pass closes and refills. A pass composes its statement, binds
 * the party if there is one, and turns rows into a movement, a due date and, where the row names
 * one, a document. Raw pointers link these pieces, while the list and a parallel vector own them,
 * so both vectors must keep the same indexes. LoadVencimientos empties the list and then runs the
 * other loads, which append to it.
 */
#include "treasury/Cartera.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "invoices/FacturaSalidaRectificativa.h"
#include "invoices/FacturaTPV.h"
#include "parties/Cliente.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"
#include "treasury/Campos.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VencimientoPago.h"
#include "treasury/VencimientoTPV.h"
#include "treasury/VtoAnticipoCobro.h"
#include "treasury/VtoAnticipoPago.h"

#include <string>

namespace {

// The loads' statements: their lines, with the owner's and the only-open
// lines added under their conditions, then the closing ORDER BY.
void Preparar(db::Query &q, const std::vector<std::string> &lineas) {
    // Closed first because a load that ended in an error never reached Cerrar and left the query
    // open, and because the chained loads reuse the same object with another text.
    q.close();
    q.sql().clear();
    for (const auto &l : lineas) q.sql().add(l);
}

// A plain, case-sensitive substring search over the lines added so far; it tells a load whether
// its next condition must open the WHERE or continue it.
bool Contiene(const db::SqlLines &sql, const std::string &texto) {
    for (const auto &l : sql.lines())
        if (l.find(texto) != std::string::npos) return true;
    return false;
}

// Binds the party when there is one, prepares and opens.
void Abrir(db::Query &q, const TCliente *cliente) {
    // The marker :CLIENTE_ is in the text only when the load added its owner's line, so this test
    // and the one in the load must stay the same. The overload for suppliers differs in binding a
    // text code instead of a number.
    if (cliente) q.param("CLIENTE_").setInteger(cliente->CLIENTE_);
    if (!q.prepared()) q.prepare();
    q.open();
}
void Abrir(db::Query &q, const TProveedor *proveedor) {
    if (proveedor) q.param("PROVEEDOR_").setString(proveedor->PROVEEDOR_);
    if (!q.prepared()) q.prepare();
    q.open();
}

bool EsS(const db::Query &q, const char *columna) { return MarcaSi(q.field(columna).asString()); }

// The instalment number of the due date: the second NUMERO of the row (the
// side table's); the movement takes the first (its own).
std::uint16_t Plazo(const db::Query &q) { return static_cast<std::uint16_t>(q.field("NUMERO1").asInteger()); }

// The fields every due date takes from its row.
void DatosVencimiento(TVencimiento &v, const db::Query &q) {
    v.SetCodigo(q.field("VENCIMIENTO_").asInteger());
    // Relies on each SELECT listing M.NUMERO before V.NUMERO. Swapping them would give the due
    // date the movement's number and the movement the instalment's.
    v.SetNumero(Plazo(q));
    v.SetImporte(q.field("IMPORTE").asFloat());
    v.SetContabilizado(EsS(q, "VTOCONTABILIZADO"));
}

// What an invoice's due date adds: payment type, remitted and returned.
void DatosVencimientoFactura(TVencimiento &v, const db::Query &q) {
    // Only the two invoice queries select these three columns, so the advance and point-of-sale
    // loads call DatosVencimiento alone.
    v.SetTipoPago(q.field("TIPOPAGO").asString());
    v.SetRemesado(EsS(q, "REMESADO"));
    v.SetDevuelto(EsS(q, "DEVUELTO"));
}

// The end of every load: the record count, skipped rows included, and the
// query closed.
int Cerrar(db::Query &q) {
    // Taken while the query is still open. The count comes from the query and not from the list,
    // which may have grown by fewer rows.
    const int count = q.recordCount();
    q.close();
    return count;
}

// A sales invoice with its number, series and customer.
template <class T>
std::unique_ptr<T> FacturaVenta(int numero, int serie, int cliente) {
    // No date is set: this builds the other invoice of a corrective pair, for which the query
    // brings only number and series.
    auto f = std::make_unique<T>();
    f->SetNumero(numero);
    f->Serie->SetSerie(serie);
    f->Cliente.SetCodigo(cliente);
    return f;
}

// A point-of-sale document: number, its shift's register and series, the
// customer and the shift's opening date.
template <class T>
std::unique_ptr<T> DocumentoTPV(int numero, const db::Query &q, const char *fecha) {
    auto d = std::make_unique<T>();
    d->SetNumero(numero);
    // The register and its series hang from the shift, so the document's own series is not touched
    // here. The date column is a parameter because the row carries one opening date for the
    // invoice and another for the ticket.
    d->Turno.Caja->SetCodigo(q.field("CAJA_").asInteger());
    d->Turno.Caja->Serie.SetSerie(q.field("SERIE_").asInteger());
    d->Cliente.SetCodigo(q.field("CLIENTE_").asInteger());
    d->Turno.SetFechaApertura(q.field(fecha).asDateTime());
    return d;
}

}  // namespace

// ---- The list ----------------------------------------------------------

TCartera::TCartera() = default;

// The derived destructors have already emptied the list by the time this one runs for them; the
// second call finds nothing and does no harm.
TCartera::~TCartera() { ClearMovimientos(); }

// Leaves the owner pointer of the derived portfolios as it is, so a load after Init still reads
// the same party.
void TCartera::Init() {
    ClearMovimientos();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
}

int TCartera::ClearMovimientos() {
    const int n = static_cast<int>(Movimientos.size());
    for (std::size_t i = 0; i < Movimientos.size(); ++i) {
        // Assigning an empty Fila moves member by member in declaration order, which frees the due
        // date before the document it points to. Letting the vector destroy the Fila would run in
        // reverse order and free the document first. The bound check covers entries put in the
        // public list without AddFila.
        if (i < filas_.size()) filas_[i] = Fila();  // the due date, then its documents
        Movimientos[i].reset();
    }
    Movimientos.clear();
    filas_.clear();
    return n;
}

// The only place where both vectors grow, one entry each, which keeps index i of one matching
// index i of the other. The addresses taken earlier with get() stay valid, since moving a
// unique_ptr does not move its object.
void TCartera::AddFila(std::unique_ptr<TMovimientoCartera> movimiento, std::unique_ptr<TVencimiento> vencimiento,
                       std::shared_ptr<void> documento) {
    filas_.push_back(Fila{std::move(vencimiento), std::move(documento)});
    Movimientos.push_back(std::move(movimiento));
}

// ---- Customer side -----------------------------------------------------

TCarteraCobros::~TCarteraCobros() { ClearMovimientos(); }

// The result counts the invoice query alone: with 5 invoice rows, 2 advances and 3 point-of-sale
// rows it returns 5 while the list holds 10. The only-open flag filters just the invoice rows.
int TCarteraCobros::LoadVencimientos(db::Query &q, bool soloPendientes) {
    ClearMovimientos();
    Preparar(q,
             {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, M.CONCEPTO, DEBE, HABER, M.CONTABILIZADO, "
              "M.CONTRAPARTIDA, V.CLIENTE_, V.SERIE_, V.FACTURA_, V.NUMERO, VTO.IMPORTE, ",
              "V.COBRADO, V.REMESA_, C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, F.SERIEFRA_RECTIFICADA_, "
              "F.NUMFRA_RECTIFICADA_, F2.SERIE_ AS SERIEFRA_RECTIFICATIVA, ",
              "F2.FACTURA_ AS NUMFRA_RECTIFICATIVA, S.RECTIFICATIVA AS SERIE_RECTIFICATIVA, M.SUBTIPO, CAST (NULL AS "
              "INTEGER) AS CAJA_,CAST (NULL AS INTEGER) AS TICKET_, M.USADO, M.VTO_REF, M.NUM_REF, ",
              "M.VENDEDOR_, VTO.TIPOPAGO, VTO.REMESADO, VTO.DEVUELTO, F.FECHA_APERTURA",
              "FROM (MOVIMIENTOCARTERA M JOIN VENCIMIENTOCOBRO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ JOIN VENCIMIENTO VTO "
              "ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) ",
              "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_",
              "LEFT OUTER JOIN SERIE S ON S.SERIE_=V.SERIE_ ",
              "LEFT OUTER JOIN FACTURA F ON V.SERIE_=F.SERIE_ AND V.FACTURA_=F.FACTURA_ ",
              "LEFT OUTER JOIN FACTURA F2 ON F.SERIE_=F2.SERIEFRA_RECTIFICADA_ AND F.FACTURA_=F2.NUMFRA_RECTIFICADA_ "});
    // The text up to here has no WHERE, so this line opens it. The pending condition below then
    // continues with AND, or opens the WHERE itself when there is no customer.
    if (Cliente) q.sql().add("WHERE V.CLIENTE_=:CLIENTE_");
    // Pending: not collected, as the due date reads its mark (NULL, never collected, too).
    if (soloPendientes)
        q.sql().add(std::string(Contiene(q.sql(), "WHERE") ? "AND NOT " : "WHERE NOT ") + SqlMarcaSi("V.COBRADO"));
    // Keeps the movements of one due date together, in the order of their numbers.
    q.sql().add("ORDER BY M.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC");
    Abrir(q, Cliente);

    for (q.first(); !q.eof(); q.next()) {
        auto m = std::make_unique<TMvtoCarteraCobro>();
        auto v = std::make_unique<TVencimientoCobro>();
        // The movement holds a plain pointer; ownership of the due date passes to the row in
        // AddFila.
        m->SetVencimiento(v.get());
        // Taken from the row and not from the owner, because a portfolio without an owner gets
        // rows of many customers.
        const int cliente = q.field("CLIENTE_").asInteger();
        std::shared_ptr<void> documento;
        // A due date without an invoice number is still listed, with no document behind it.
        if (!q.field("FACTURA_").isNull()) {
            std::unique_ptr<TFacturaSalidaAlmacen> f;
            // The mark of the invoice's series picks the class. Say invoice 12 of series 1 is
            // corrected by invoice 3 of series 9, a corrective series. The row of invoice 3 builds
            // a corrective invoice whose Rectificada is 12 of series 1; the row of invoice 12
            // builds a plain one whose Rectificativa is 3 of series 9. Each row makes its own
            // copies of both.
            if (EsS(q, "SERIE_RECTIFICATIVA")) {
                auto r = std::make_unique<TFacturaSalidaRectificativa>();
                r->Rectificada = FacturaVenta<TFacturaSalidaAlmacen>(q.field("NUMFRA_RECTIFICADA_").asInteger(),
                                                                     q.field("SERIEFRA_RECTIFICADA_").asInteger(), cliente);
                f = std::move(r);
            } else {
                f = std::make_unique<TFacturaSalidaAlmacen>();
                if (!q.field("NUMFRA_RECTIFICATIVA").isNull())
                    f->Rectificativa = FacturaVenta<TFacturaSalidaRectificativa>(
                        q.field("NUMFRA_RECTIFICATIVA").asInteger(), q.field("SERIEFRA_RECTIFICATIVA").asInteger(),
                        cliente);
            }
            // Common to both branches: these are the keys of the invoice the due date belongs to,
            // not those of its counterpart.
            f->SetNumero(q.field("FACTURA_").asInteger());
            f->Serie->SetSerie(q.field("SERIE_").asInteger());
            f->Cliente.SetCodigo(cliente);
            f->SetFecha(q.field("FECHA_APERTURA").asDateTime());
            // Must come before the move below, which leaves f empty. The shared_ptr<void>
            // remembers how to delete the object it was made from, so one member can hold any kind
            // of document.
            v->SetFactura(f.get());
            documento = std::move(f);
        }
        v->Cliente->SetCodigo(cliente);
        // Passed as the raw character, NUL for a NULL or empty column, while the other marks of
        // the row are turned into booleans.
        v->SetCobrado(cartera::FirstChar(q.field("COBRADO")));
        DatosVencimiento(*v, q);
        DatosVencimientoFactura(*v, q);
        m->SetDatos(q);
        AddFila(std::move(m), std::move(v), std::move(documento));
    }
    // The count has to be saved here, because the two loads that follow replace the query's text
    // and rows.
    const int count = Cerrar(q);
    LoadAnticipos(q, false);
    LoadVencimientosTPV(q);
    return count;
}

// Appends without clearing, so calling it again after LoadVencimientos would list the advances
// twice.
int TCarteraCobros::LoadAnticipos(db::Query &q, bool soloPendientes) {
    Preparar(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, ",
                 "M.CONCEPTO, M.DEBE, M.HABER, M.CONTABILIZADO, M.CONTRAPARTIDA,SUBTIPO,USADO,VTO_REF,NUM_REF, ",
                 "V.CLIENTE_, CAST(V.CLIENTE_ AS VARCHAR(10)) AS TERCERO, CAST(CL.NOMBRE AS VARCHAR(80)) AS NOMTERCERO, ",
                 "CL.CTACONANTICIPOS AS CTACON, V.SERIE_, v.numerosalida_, v.tipo_ as tipodoc, V.NUMERO, VTO.IMPORTE,",
                 "C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, M.SUBTIPO, M.USADO, M.VTO_REF,M.NUM_REF, "
                 "M.VENDEDOR_, ",
                 "S.FECHA AS FECHA_DOC",
                 "FROM ((MOVIMIENTOCARTERA M JOIN VTOANTICOBRO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ ",
                 "JOIN VENCIMIENTO VTO ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) ",
                 "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_) ",
                 "LEFT OUTER JOIN CLIENTE CL ON CL.CLIENTE_=V.CLIENTE_",
                 "LEFT OUTER JOIN SALIDAALMACEN S ON S.TIPO_=V.TIPO_ AND S.SERIE_=V.SERIE_ AND "
                 "S.NUMEROSALIDA_=V.NUMEROSALIDA_",
                 "WHERE M.NUMERO>1"});
    // The base text already ends in a WHERE that leaves out each due date's movement number 1, so
    // both optional conditions simply continue it.
    if (Cliente) q.sql().add(" and V.CLIENTE_=:CLIENTE_");
    // An advance is open while less has been used than was credited, signs aside: 40 used of 100
    // stays, 100 of 100 goes, and -30 of -100 stays. A NULL in USADO makes the comparison unknown
    // and drops the row.
    if (soloPendientes) q.sql().add("AND abs(USADO)<abs(M.HABER)");
    q.sql().add("ORDER BY M.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC");
    Abrir(q, Cliente);

    for (q.first(); !q.eof(); q.next()) {
        auto m = std::make_unique<TMvtoCarteraCobro>();
        auto v = std::make_unique<TVtoAnticipoCobro>();
        m->SetVencimiento(v.get());
        // The query casts the customer's code to text under this name, and it is read back as a
        // number.
        const int tercero = q.field("TERCERO").asInteger();
        std::shared_ptr<void> documento;
        const int tipoDoc = q.field("TIPODOC").asInteger();
        // Only document types 9 and 10 get an object; a row with another type, or without a
        // number, still enters the list with its due date alone.
        if (!q.field("NUMEROSALIDA_").isNull() && (tipoDoc == 9 || tipoDoc == 10)) {
            auto d = std::make_unique<TSalidaAlmacen>();
            d->SetTipo(tipoDoc);
            d->SetNumero(q.field("NUMEROSALIDA_").asInteger());
            d->Serie->SetSerie(q.field("SERIE_").asInteger());
            d->Cliente.SetCodigo(tercero);
            d->SetFecha(q.field("FECHA_DOC").asDateTime());
            v->SetDocumento(d.get());
            documento = std::move(d);
        }
        v->Cliente->SetCodigo(tercero);
        DatosVencimiento(*v, q);
        m->SetDatos(q);
        AddFila(std::move(m), std::move(v), std::move(documento));
    }
    return Cerrar(q);
}

// Takes no only-open flag: collected receivables are listed too, each with its mark.
int TCarteraCobros::LoadVencimientosTPV(db::Query &q) {
    // The NULL casts keep the column names of the invoice query for values that a point-of-sale
    // row does not have; the loop below does not read them itself.
    Preparar(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, M.CONCEPTO, DEBE, HABER, "
                 "M.CONTABILIZADO, M.CONTRAPARTIDA, V.CLIENTE_, V.SERIE_, V.FACTURA_, V.NUMERO, VTO.IMPORTE, V.COBRADO, ",
                 "CAST(NULL AS INTEGER) AS REMESA_, C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, ",
                 "CAST(NULL AS INTEGER) AS SERIEFRA_RECTIFICADA_, CAST(NULL AS INTEGER) AS NUMFRA_RECTIFICADA_, ",
                 "CAST(NULL AS INTEGER) AS SERIEFRA_RECTIFICATIVA, CAST(NULL AS INTEGER) AS NUMFRA_RECTIFICATIVA, "
                 "CAST(NULL AS CHAR) AS SERIE_RECTIFICATIVA, ",
                 "M.SUBTIPO,V.CAJA_,V.TICKET_, M.USADO, M.VTO_REF,M.NUM_REF, M.VENDEDOR_, F.FECHA_APERTURA AS "
                 "FECHA_FACTURA, T.FECHA_APERTURA AS FECHA_TICKET",
                 "FROM (MOVIMIENTOCARTERA M JOIN VENCIMIENTOTPV V ON M.VENCIMIENTO_=V.VENCIMIENTO_ JOIN VENCIMIENTO VTO "
                 "ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) ",
                 "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_",
                 "LEFT OUTER JOIN SERIE S ON S.SERIE_=V.SERIE_ LEFT OUTER JOIN FACTURA F ON V.CAJA_=F.CAJA_ AND "
                 "V.SERIE_=F.SERIE_ AND V.FACTURA_=F.FACTURA_ ",
                 "LEFT OUTER JOIN TICKET T ON T.CAJA_=V.CAJA_ AND T.SERIE_=V.SERIE_ AND T.TICKET_=V.TICKET_ "});
    if (Cliente) q.sql().add("WHERE V.CLIENTE_=:CLIENTE_");
    q.sql().add("ORDER BY V.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC");
    Abrir(q, Cliente);

    for (q.first(); !q.eof(); q.next()) {
        auto m = std::make_unique<TMvtoCarteraCobro>();
        auto v = std::make_unique<TVencimientoTPV>();
        m->SetVencimiento(v.get());
        std::shared_ptr<void> documento;
        // The invoice is tested first, so a row carrying both an invoice and a ticket number is
        // attached to the invoice. With neither, the due date has no document.
        if (!q.field("FACTURA_").isNull()) {
            auto f = DocumentoTPV<TFacturaTPV>(q.field("FACTURA_").asInteger(), q, "FECHA_FACTURA");
            v->SetFactura(f.get());
            documento = std::move(f);
        } else if (!q.field("TICKET_").isNull()) {
            auto t = DocumentoTPV<TTicket>(q.field("TICKET_").asInteger(), q, "FECHA_TICKET");
            v->SetTicket(t.get());
            documento = std::move(t);
        }
        v->Cliente->SetCodigo(q.field("CLIENTE_").asInteger());
        v->SetCobrado(cartera::FirstChar(q.field("COBRADO")));
        DatosVencimiento(*v, q);
        m->SetDatos(q);
        AddFila(std::move(m), std::move(v), std::move(documento));
    }
    return Cerrar(q);
}

// ---- Supplier side -----------------------------------------------------

TCarteraPagos::~TCarteraPagos() { ClearMovimientos(); }

// The unnamed flag is ignored, so paid due dates come as well. As on the customer side, the result
// leaves out the advances added at the end.
int TCarteraPagos::LoadVencimientos(db::Query &q, bool) {
    ClearMovimientos();
    Preparar(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, M.CONCEPTO, DEBE, HABER, "
                 "M.CONTABILIZADO, M.CONTRAPARTIDA, V.PROVEEDOR_, V.SERIE_, V.FACTURA_, V.NUMERO, VTO.IMPORTE, ",
                 "V.PAGADO, V.REMESA_, C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, M.SUBTIPO, M.USADO, M.VTO_REF, "
                 "M.NUM_REF, M.VENDEDOR_, VTO.TIPOPAGO, VTO.REMESADO, VTO.DEVUELTO, F.FECHA AS FECHA_DOC",
                 "FROM (MOVIMIENTOCARTERA M JOIN VENCIMIENTOPAGO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ JOIN VENCIMIENTO VTO "
                 "ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) ",
                 "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_",
                 "LEFT OUTER JOIN FACTURACOMPRA F ON F.SERIEFAC_=V.SERIE_ AND F.FACTURA_=V.FACTURA_"});
    if (Proveedor) q.sql().add("WHERE V.PROVEEDOR_=:PROVEEDOR_");
    q.sql().add("ORDER BY M.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC");
    Abrir(q, Proveedor);

    for (q.first(); !q.eof(); q.next()) {
        auto m = std::make_unique<TMvtoCarteraPago>();
        auto v = std::make_unique<TVencimientoPago>();
        m->SetVencimiento(v.get());
        // Supplier codes are text, unlike the customers' numeric ones, and must not pass through
        // an integer.
        const std::string proveedor = q.field("PROVEEDOR_").asString();
        std::shared_ptr<void> documento;
        if (!q.field("FACTURA_").isNull()) {
            auto f = std::make_unique<TFacturaEntradaAlmacen>();
            f->SetNumero(q.field("FACTURA_").asInteger());
            f->Serie->SetSerie(q.field("SERIE_").asInteger());
            f->Proveedor->SetCodigo(proveedor);
            f->SetFecha(q.field("FECHA_DOC").asDateTime());
            v->SetFactura(f.get());
            documento = std::move(f);
        }
        v->Proveedor->SetCodigo(proveedor);
        v->SetPagado(cartera::FirstChar(q.field("PAGADO")));
        DatosVencimiento(*v, q);
        DatosVencimientoFactura(*v, q);
        m->SetDatos(q);
        AddFila(std::move(m), std::move(v), std::move(documento));
    }
    const int count = Cerrar(q);
    // Runs after Cerrar because it refills the same query; its own count is dropped.
    LoadAnticipos(q, false);
    return count;
}

int TCarteraPagos::LoadAnticipos(db::Query &q, bool) {
    // The supplier and the goods-in document are inner joins, so an advance lacking either gives
    // no row, whereas the customer's query keeps it through outer joins.
    Preparar(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, ",
                 "M.CONCEPTO, M.DEBE, M.HABER, M.CONTABILIZADO, M.CONTRAPARTIDA, SUBTIPO,USADO,VTO_REF,NUM_REF, ",
                 "CAST(V.PROVEEDOR_ AS VARCHAR(10)) AS TERCERO, CAST(PR.NOMBRE AS VARCHAR(80)) AS NOMTERCERO, ",
                 "PR.CTACONANTICIPOS AS CTACON, V.SERIE_, v.numeroentrada_, v.tipo_ as tipodoc, V.NUMERO, VTO.IMPORTE,",
                 "C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, M.SUBTIPO, M.USADO, M.VTO_REF, M.NUM_REF, "
                 "M.VENDEDOR_, e.fecha as fecha_doc ",
                 "FROM ((MOVIMIENTOCARTERA M JOIN VTOANTIPAGO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ ",
                 "JOIN VENCIMIENTO VTO ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) LEFT OUTER JOIN CONCEPTOCARTERA C ",
                 "ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_) JOIN PROVEEDOR PR ON PR.PROVEEDOR_=V.PROVEEDOR_ join "
                 "entradaalmacen e on e.tipo_=v.tipo_ and e.serie_=v.serie_ and e.numeroentrada_=v.numeroentrada_",
                 "WHERE M.NUMERO>1"});
    if (Proveedor) q.sql().add(" and V.PROVEEDOR_=:PROVEEDOR_");
    // Newest movements first across all due dates, so here the movements of one due date may lie
    // apart, unlike in the other loads.
    q.sql().add("ORDER BY M.FECHA DESC, M.VENCIMIENTO_ ASC, M.NUMERO ASC");
    Abrir(q, Proveedor);

    for (q.first(); !q.eof(); q.next()) {
        // TIPO_ is the movement's type; the document's comes as TIPODOC. Of 4 rows with one of
        // another type, 3 are added and 4 returned.
        if (cartera::FirstChar(q.field("TIPO_")) != 'P') continue;  // counted, not built
        auto m = std::make_unique<TMvtoCarteraPago>();
        auto v = std::make_unique<TVtoAnticipoPago>();
        m->SetVencimiento(v.get());
        const std::string tercero = q.field("TERCERO").asString();
        std::shared_ptr<void> documento;
        const int tipoDoc = q.field("TIPODOC").asInteger();
        if (!q.field("NUMEROENTRADA_").isNull() && (tipoDoc == 9 || tipoDoc == 10)) {
            auto d = std::make_unique<TEntradaAlmacen>();  // its type stays a new goods-in document's
            d->SetNumero(q.field("NUMEROENTRADA_").asInteger());
            d->Serie->SetSerie(q.field("SERIE_").asInteger());
            d->Proveedor->SetCodigo(tercero);
            d->SetFecha(q.field("FECHA_DOC").asDateTime());
            v->SetDocumento(d.get());
            documento = std::move(d);
        }
        v->Proveedor->SetCodigo(tercero);
        // The name is set only here, since the supplier's invoice query does not select it.
        v->Proveedor->SetNombre(q.field("NOMTERCERO").asString());
        DatosVencimiento(*v, q);
        m->SetDatos(q);
        AddFila(std::move(m), std::move(v), std::move(documento));
    }
    return Cerrar(q);
}
