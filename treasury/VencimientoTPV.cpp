/*
 * Handles the instalments of point-of-sale documents, which can belong to an invoice or to a
 * ticket. Documento picks the one an insert stores, the invoice first. A read queries both
 * document tables, then builds and owns the documents its row names, while SetTicket and
 * SetFactura can attach ones the caller keeps. The row read is also remembered in Fila, so that a
 * later save can give back the columns this class does not load.
 */
#include "treasury/VencimientoTPV.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaTPV.h"
#include "parties/Cliente.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"
#include "treasury/Campos.h"
#include "treasury/MovimientoCartera.h"

#include <climits>
#include <stdexcept>
#include <string>

namespace {

// The columns both halves of the read select; the seller and the kind
// letter only so that a save gives back what the row holds.
const char *const kColumnas =
    "SELECT VENCIMIENTO_, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, VTO.TIPOPAGO, "
    "VTO.REMESA_, VTO.CAJA_, VTO.SERIE_, VTO.FACTURA_, VTO.TICKET_, CAST(F.FECHACIERRE AS DATE) AS FECHAFACTURA, "
    "VTO.NUMERO, VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, "
    "VTO.REFERENCIA, VTO.DEVUELTO, VTO.CID, VTO.VENDEDOR_, VTO.TIPO";

// A point-of-sale document's register and series: the series is the register's.
void SetCajaYSerie(TDocumentoVenta &doc, int caja, int serie) {
    // The series is held in two places; Insertar and GetSiguienteNumero use the register's, so
    // setting only doc.Serie would not reach them.
    doc.Turno.Caja->SetCodigo(caja);
    doc.Turno.Caja->Serie.SetSerie(serie);
    doc.Serie->SetSerie(serie);
}

// What a copy of a point-of-sale document carries: number, customer,
// register and series.
void CopiarDocumento(TDocumentoVenta &copia, const TDocumentoVenta &origen) {
    copia.SetNumero(origen.GetNumero());
    copia.Cliente.Assign(origen.Cliente);
    SetCajaYSerie(copia, origen.Turno.Caja->CAJA_, origen.Turno.Caja->Serie.SERIE_);
}

}  // namespace

TVencimientoTPV::TVencimientoTPV() : Cliente(std::make_unique<TCliente>()) {}

TVencimientoTPV::~TVencimientoTPV() {
    Cliente.reset();
    facturaPropia_.reset();
    ticketPropio_.reset();
}

void TVencimientoTPV::SetTicket(TTicket *ticket) {
    if (ticket != ticketPropio_.get()) ticketPropio_.reset();
    Ticket = ticket;
    PropietarioTicket = ticket && ticket == ticketPropio_.get();
}

void TVencimientoTPV::SetFactura(TFacturaTPV *factura) {
    if (factura != facturaPropia_.get()) facturaPropia_.reset();
    Factura = factura;
    PropietarioFactura = factura && factura == facturaPropia_.get();
}

TDocumentoVenta *TVencimientoTPV::Documento() const {
    // With both attached the invoice wins, the same choice Insertar makes for its column; null
    // means there is neither.
    if (Factura) return Factura;
    return Ticket;
}

void TVencimientoTPV::SetDatos(const db::Query &ds) {
    // Reads fewer columns than the base class and does not call it; members such as ESTADO keep
    // the values they had. COBRADO is not read here either: Consultar adds it.
    VENCIMIENTO_ = ds.field("VENCIMIENTO_").asInteger();
    FECHA = ds.field("FECHA").asDateTime();
    NUMERO = static_cast<std::uint16_t>(ds.field("NUMERO").asInteger());
    CONCEPTO = ds.field("CONCEPTO").asString();
    IMPORTE = ds.field("IMPORTE").asFloat();
    if (ds.hasField("CID")) CID = ds.field("CID").asString();
    // What this read leaves (the state, the booked and returned flags, the
    // payment kind, the reference, the seller) a save writes back as stored.
    Fila.Leer(ds, Parametros(), {"VENCIMIENTO_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TVencimientoTPV::Insertar(db::Statement &s) {
    TDocumentoVenta *doc = Documento();
    // No side row can name no document: refuse before the due date is written.
    if (!doc) throw std::logic_error("El vencimiento de TPV no tiene ticket ni factura");
    const bool factura = Factura != nullptr;
    // One of two fixed names, used alike as column, placeholder and parameter key, so the three
    // cannot drift apart. The other document column is left out of the insert.
    const std::string columna = factura ? "FACTURA_" : "TICKET_";
    return InsertarConLado(
        s,
        {"INSERT INTO VENCIMIENTOTPV (CLIENTE_, SERIE_, CAJA_, " + columna +
         ", NUMERO,VENCIMIENTO_,COBRADO) VALUES (:CLIENTE_,:SERIE_,:CAJA_,:" + columna +
         ",:NUMERO,:VENCIMIENTO_,:COBRADO)"},
        [&]() -> SqlParams {
            // Customer, register and series come from the document, not from this object's
            // Cliente. The list is built once the id is settled, since VENCIMIENTO_ can change
            // before the side row is written.
            return {{"CLIENTE_", doc->Cliente.CLIENTE_},
                   {"SERIE_", cartera::PositiveOrNull(doc->Turno.Caja->Serie.SERIE_)},
                   {"CAJA_", cartera::PositiveOrNull(doc->Turno.Caja->CAJA_)},
                   {columna, cartera::PositiveOrNull(doc->GetNumero())},
                   {"NUMERO", static_cast<int>(NUMERO)},
                   {"VENCIMIENTO_", VENCIMIENTO_},
                   {"COBRADO", cartera::OneChar(COBRADO)}};
        });
}

int TVencimientoTPV::Consultar(db::Query &q) {
    // One half joins invoices, the other tickets, and the outer joins keep the due date in both.
    // One due date therefore gives two rows or more, and the count returned is of rows: test it
    // against 0, not 1.
    framework::SetSql(q,
                      {kColumnas,
                       "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURA F ON VTO.CAJA_=F.CAJA_ AND "
                       "VTO.SERIE_=F.SERIE_ AND VTO.FACTURA_=F.FACTURA_",
                       "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_", "UNION ALL ", kColumnas,
                       "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN TICKET F ON VTO.CAJA_=F.CAJA_ AND "
                       "VTO.SERIE_=F.SERIE_ AND VTO.TICKET_=F.TICKET_",
                       "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_"},
                      {{"VENCIMIENTO_", VENCIMIENTO_}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        // The halves differ only in the closing date, which the half of the
        // document's own table has: take it from whichever row carries it.
        db::DateTime cierre;
        // For a ticket's due date the invoice half finds no match and has a null date, so the date
        // is in the ticket half. UNION ALL guarantees no order, hence the search through the rows.
        for (q.first(); !q.eof(); q.next()) {
            if (q.field("FECHAFACTURA").isNull()) continue;
            cierre = q.field("FECHAFACTURA").asDateTime();
            break;
        }
        // The search may have left the cursor past the last row; the reads below need it on one.
        q.first();
        SetDatos(q);
        COBRADO = cartera::FirstChar(q.field("COBRO_PAGO"));
        const int cliente = StrToIntDef(Trim(q.field("TERCERO_").asString()), 0);
        const std::string nombre = q.field("NOMTERCERO").asString();
        const std::string cuenta = q.field("CTACONTABLE").asString();
        const int caja = q.field("CAJA_").asInteger();
        const int serie = q.field("SERIE_").asInteger();
        // Fills either kind of document from the current row; numero names the column that holds
        // its number, FACTURA_ or TICKET_.
        auto cargar = [&](TDocumentoVenta &doc, const char *numero) {
            doc.SetFechaCierre(cierre);
            doc.SetNumero(q.field(numero).asInteger());
            SetCajaYSerie(doc, caja, serie);
            doc.Cliente.SetCodigo(cliente);
            doc.Cliente.SetNombre(nombre);
            doc.Cliente.SetCtaContable(cuenta);
        };
        // A document of an earlier read that this row does not name goes.
        if (!q.field("FACTURA_").isNull()) {
            auto f = std::make_unique<TFacturaTPV>();
            cargar(*f, "FACTURA_");
            facturaPropia_ = std::move(f);
            Factura = facturaPropia_.get();
            PropietarioFactura = true;
        } else if (PropietarioFactura) {
            SetFactura(nullptr);
        }
        // Not an else of the invoice test: a row that names both gets both objects.
        if (!q.field("TICKET_").isNull()) {
            auto t = std::make_unique<TTicket>();
            cargar(*t, "TICKET_");
            ticketPropio_ = std::move(t);
            Ticket = ticketPropio_.get();
            PropietarioTicket = true;
        } else if (PropietarioTicket) {
            SetTicket(nullptr);
        }
        Cliente->SetCodigo(cliente);
        Cliente->SetNombre(nombre);
        Cliente->SetCtaContable(cuenta);
        // Has to follow the field reads: it records the present parameter values as what the read
        // made, and a member set later would count as changed.
        Leido();
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

int TVencimientoTPV::GetSiguienteNumero(db::Query &q) {
    // A ticket is not enough here, though Insertar accepts one, because the numbers are searched
    // per invoice.
    if (!Factura) throw std::logic_error("El vencimiento de TPV no tiene factura");
    // By the invoice's key: an instalment stored under another register is
    // still one of its own.
    framework::SetSql(q,
                      {"SELECT numero FROM vencimientotpv WHERE serie_=:serie_ AND factura_=:factura_ ORDER BY numero "
                       "ASC;"},
                      {{"serie_", Factura->Turno.Caja->Serie.SERIE_}, {"factura_", Factura->GetNumero()}});
    q.open();
    int n = cartera::PrimerLibre(q, INT_MAX);
    q.close();
    return n;
}

std::unique_ptr<TMovimientoCartera> TVencimientoTPV::CrearMovimiento() { return MovimientoInicial(); }

double TVencimientoTPV::GetSaldo(db::Query &q) {
    // Positive while the customer still owes: 50.00 in debit and 20.00 in credit leave 30.00.
    return SumasRedondeadas(q, "SELECT SUM(DEBE) as suma_debe, SUM(HABER) AS suma_haber", true);
}

int TVencimientoTPV::EliminarMovimientos(db::Statement &s) {
    // Movements carry the letter of the side, 'C', and not this kind's own 'T'. The subtype
    // narrows the delete further.
    return framework::Ejecutar(
        s, {"DELETE FROM MOVIMIENTOCARTERA WHERE TIPO_='C' AND VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO>1 AND SUBTIPO='T'"},
        {{"VENCIMIENTO_", VENCIMIENTO_}});
}

TVencimientoTPV &TVencimientoTPV::Assign(const TVencimientoTPV &origen) {
    // Copying onto itself would swap a borrowed document for an owned copy.
    if (&origen == this) return *this;
    VENCIMIENTO_ = origen.VENCIMIENTO_;
    FECHA = origen.FECHA;
    NUMERO = origen.NUMERO;
    CONCEPTO = origen.CONCEPTO;
    IMPORTE = origen.IMPORTE;
    TIPOPAGO = origen.TIPOPAGO;
    ESTADO = origen.ESTADO;
    REMESADO = origen.REMESADO;
    CONTABILIZADO = origen.CONTABILIZADO;
    REFERENCIA = origen.REFERENCIA;
    // A copy names the source's documents only: one this object held before goes.
    if (origen.Factura) {
        // The copy gets documents of its own, even where the source only borrows them, so neither
        // object depends on how long the other's live. The movements are not copied.
        auto f = std::make_unique<TFacturaTPV>();
        CopiarDocumento(*f, *origen.Factura);
        facturaPropia_ = std::move(f);
        Factura = facturaPropia_.get();
        PropietarioFactura = true;
    } else {
        // Unlike Consultar, this also lets go of a borrowed invoice.
        SetFactura(nullptr);
    }
    if (origen.Ticket) {
        auto t = std::make_unique<TTicket>();
        CopiarDocumento(*t, *origen.Ticket);
        ticketPropio_ = std::move(t);
        Ticket = ticketPropio_.get();
        PropietarioTicket = true;
    } else {
        SetTicket(nullptr);
    }
    Cliente->Assign(*origen.Cliente);
    DEVUELTO = origen.DEVUELTO;
    Fila = origen.Fila;  // the same row: a save gives back what neither changed
    return *this;
}

int TVencimientoTPV::ActualizarCobrado(db::Statement &s) {
    return EscribirSaldado(s, "UPDATE VENCIMIENTOTPV SET COBRADO=:COBRADO WHERE VENCIMIENTO_=:VENCIMIENTO_", "COBRADO",
                           COBRADO);
}

void TVencimientoTPV::Recordar(framework::TRecuerdo &r) {
    TVencimiento::Recordar(r);
    r.Copia(COBRADO);
}

void TVencimientoTPV::MarcarSaldado(db::Statement &s) {
    // Must come before the update, which stores the member's value.
    COBRADO = 'S';
    ActualizarCobrado(s);
}
