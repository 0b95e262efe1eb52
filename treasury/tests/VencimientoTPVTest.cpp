// Point-of-sale receivables: the side row written for the ticket or the
// invoice, the read through both halves of the view with the document it
// builds, copies that own their documents, instalment numbers of an
// invoice, the balance and the movements a rewrite removes.
#include "framework/Serie.h"
#include "invoices/FacturaTPV.h"
#include "parties/Cliente.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VencimientoTPV.h"
#include "treasury/tests/CarteraPrueba.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drives point-of-sale receivables through insert, read, copy, numbering, balance and delete, and
// compares the stored rows with the object in memory. The usual path is to fill a ticket or
// invoice with Documento, fill the receivable with Datos, tie the two and insert; the document has
// to be tied first, because the side row takes its keys and customer from it. A document the
// caller sets stays the caller's, while one built by a read or a copy belongs to the receivable,
// and several tests turn on that difference. Raw SQL changes rows behind the object, to show which
// values come from the database.
class VencimientoTPVTest : public MasterDbTest<> {
protected:
    // Movement numbers start at 1, so 0 can mean no filter on NUMERO. The column text goes into
    // the SELECT as it is, which lets a caller pass COUNT(*) too.
    db::Value Col(const std::string &tabla, int id, const std::string &columna, int numero = 0) {
        return Scalar("SELECT " + columna + " FROM " + tabla + " WHERE VENCIMIENTO_=" + std::to_string(id) +
                      (numero ? " AND NUMERO=" + std::to_string(numero) : std::string()));
    }
    int Filas(const std::string &tabla) { return Scalar("SELECT COUNT(*) FROM " + tabla).toInt(); }
    // Stores the row without going through the class, so the receivable's list in memory and its
    // collected flag know nothing of it. An empty subtype is stored as NULL, and std::to_string
    // keeps six decimals, enough for the thousandths the rounding test needs.
    void Movimiento(int id, int numero, double debe, double haber, const std::string &subtipo,
                    const std::string &tipo = "C") {
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER, SUBTIPO) VALUES (" +
             std::to_string(id) + ", " + std::to_string(numero) + ", '" + tipo + "', " + std::to_string(debe) +
             ", " + std::to_string(haber) + ", " + (subtipo.empty() ? "NULL" : "'" + subtipo + "'") + ")");
    }
    // A point-of-sale document of register `caja`, series `serie`, number
    // `numero` and customer `cliente`.
    template <class Doc>
    static void Documento(Doc &d, int caja, int serie, int numero, int cliente) {
        // The series goes both on the register and on the document, so a test gets the same side
        // row whichever of the two the class reads.
        d.Turno.Caja->SetCodigo(caja);
        d.Turno.Caja->Serie.SetSerie(serie);
        d.Serie->SetSerie(serie);
        d.SetNumero(numero);
        d.Cliente.SetCodigo(cliente);
    }
    // Leaves out the customer and the document; a test that needs another instalment number calls
    // SetNumero again afterwards.
    static void Datos(TVencimientoTPV &v, double importe) {
        v.SetFecha(db::DateTime::fromParts(2026, 5, 2));
        v.SetConcepto("Vto. Ticket");
        v.SetImporte(importe);
        v.SetNumero(1);
    }
};

TEST_F(VencimientoTPVTest, KindNameAndDefaults) {
    TVencimientoTPV v;
    EXPECT_EQ(v.GetTipo(), 'T');
    EXPECT_TRUE(v.EsCliente());
    EXPECT_EQ(v.NombreObjeto, "Vencimiento");
    EXPECT_EQ(v.TipoObjeto, "");
    EXPECT_EQ(v.COBRADO, 'N');
    // The customer object exists from construction, so callers can set its code without a check;
    // the documents stay null until one is set or read.
    ASSERT_NE(v.Cliente, nullptr);
    EXPECT_EQ(v.Cliente->CLIENTE_, 0);
    EXPECT_EQ(v.Ticket, nullptr);
    EXPECT_EQ(v.Factura, nullptr);
}

// Inserts one receivable per case and compares the side row column by column. A key of 0 is stored
// as NULL on its own, without touching the other keys.
TEST_F(VencimientoTPVTest, SideRowFollowsTheDocumentAndItsNullRules) {
    struct Caso {
        const char *nombre;
        bool conTicket, conFactura;
        int caja, serie, numero;
        // What the side row holds (-1: NULL).
        int cajaEscrita, serieEscrita, ticketEscrito, facturaEscrita;
    };
    // For example, register 0 with series 2 and ticket 311 gives NULL, 2 and 311. In the last case
    // both documents carry number 78, yet it lands in FACTURA_ alone and TICKET_ stays NULL.
    const std::vector<Caso> casos = {
        {"ticket", true, false, 4, 2, 310, 4, 2, 310, -1},
        {"register 0", true, false, 0, 2, 311, -1, 2, 311, -1},
        {"series 0", true, false, 4, 0, 312, 4, -1, 312, -1},
        {"ticket 0", true, false, 4, 2, 0, 4, 2, -1, -1},
        {"invoice", false, true, 4, 2, 77, 4, 2, -1, 77},
        {"both: the invoice wins", true, true, 4, 2, 78, 4, 2, -1, 78},
    };
    // No case uses -1 as a real key, so it can stand for NULL and be compared as a plain number.
    auto valor = [](const db::Value &v) { return v.isNull() ? -1 : v.toInt(); };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM VENCIMIENTO");
        TTicket ticket;
        TFacturaTPV factura;
        // The two documents have different customers, 21 and 22, so the CLIENTE_ column tells
        // which of them the row was taken from.
        Documento(ticket, c.caja, c.serie, c.numero, 21);
        Documento(factura, c.caja, c.serie, c.numero, 22);
        // Declared after the documents it points to, so it is destroyed before them.
        TVencimientoTPV v;
        Datos(v, 45.5);
        v.Cliente->SetCodigo(99);  // never written: the document's customer is
        v.SetCobrado('S');
        if (c.conTicket) v.SetTicket(&ticket);
        if (c.conFactura) v.SetFactura(&factura);
        EXPECT_EQ(v.Insertar(*s_), 1);
        const int id = v.VENCIMIENTO_;
        EXPECT_EQ(Col("VENCIMIENTO", id, "TIPO").toString(), "T");
        EXPECT_EQ(valor(Col("VENCIMIENTOTPV", id, "CAJA_")), c.cajaEscrita);
        EXPECT_EQ(valor(Col("VENCIMIENTOTPV", id, "SERIE_")), c.serieEscrita);
        EXPECT_EQ(valor(Col("VENCIMIENTOTPV", id, "TICKET_")), c.ticketEscrito);
        EXPECT_EQ(valor(Col("VENCIMIENTOTPV", id, "FACTURA_")), c.facturaEscrita);
        EXPECT_EQ(Col("VENCIMIENTOTPV", id, "CLIENTE_").toInt(), c.conFactura ? 22 : 21);
        EXPECT_EQ(Col("VENCIMIENTOTPV", id, "NUMERO").toInt(), 1);
        EXPECT_EQ(Col("VENCIMIENTOTPV", id, "COBRADO").toString(), "S");
        // Movement 1: the whole amount on the debit, a point-of-sale movement.
        EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "DEBE", 1).toDouble(), 45.5);
        EXPECT_EQ(Col("MOVIMIENTOCARTERA", id, "SUBTIPO", 1).toString(), "T");
        // An insert leaves the object neither new nor loaded; it is a read that raises Cargado.
        EXPECT_FALSE(v.Nuevo);
        EXPECT_FALSE(v.Cargado);
    }
}

// A customer on the receivable is not enough: without a ticket or invoice the insert throws. The
// test does no rollback before counting, so Insertar itself must leave no row in the three tables
// and no movement in memory.
TEST_F(VencimientoTPVTest, AReceivableWithoutDocumentWritesNothing) {
    TVencimientoTPV v;
    Datos(v, 10);
    v.Cliente->SetCodigo(5);
    EXPECT_THROW(v.Insertar(*s_), std::logic_error);
    EXPECT_EQ(Filas("VENCIMIENTO"), 0);
    EXPECT_EQ(Filas("MOVIMIENTOCARTERA"), 0);
    EXPECT_EQ(Filas("VENCIMIENTOTPV"), 0);
    EXPECT_TRUE(v.Movimientos.empty());
}

// Two receivables are stored, one per kind of document, and a single object then reads both in
// turn, which also shows what a later read clears from an earlier one.
TEST_F(VencimientoTPVTest, ReadBuildsTheTicketOrInvoiceItNames) {
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE) VALUES (21, 'Luis', '43000021')");
    Exec("INSERT INTO TICKET (TICKET_, SERIE_, CAJA_, FECHACIERRE) VALUES (310, 2, 4, '2026-05-02 22:10')");
    Exec("INSERT INTO FACTURA (FACTURA_, SERIE_, CAJA_, FECHACIERRE) VALUES (77, 2, 4, '2026-05-03 09:00')");
    TTicket ticket;
    TFacturaTPV factura;
    Documento(ticket, 4, 2, 310, 21);
    Documento(factura, 4, 2, 77, 21);
    TVencimientoTPV deTicket, deFactura;
    Datos(deTicket, 30);
    deTicket.SetTicket(&ticket);
    deTicket.Insertar(*s_);
    Datos(deFactura, 12.25);
    deFactura.SetNumero(2);
    deFactura.SetFactura(&factura);
    deFactura.Insertar(*s_);
    // These values differ from what was inserted, so the checks below separate the columns the
    // read loads (CID and COBRADO) from those it leaves alone (TIPOPAGO and REMESADO).
    Exec("UPDATE VENCIMIENTO SET TIPOPAGO='RE', REMESADO='S', CID='T-9' WHERE VENCIMIENTO_=" +
         std::to_string(deTicket.VENCIMIENTO_));
    Exec("UPDATE VENCIMIENTOTPV SET COBRADO='S' WHERE VENCIMIENTO_=" + std::to_string(deTicket.VENCIMIENTO_));

    TVencimientoTPV v;
    v.SetCodigo(deTicket.VENCIMIENTO_);
    v.SetTipoPago("EF");  // the reduced load leaves it
    EXPECT_EQ(v.Consultar(*q_), 2);  // one row from each half of the read
    // The read closes the query it was given, so the caller can use it again at once.
    EXPECT_FALSE(q_->active());
    EXPECT_TRUE(v.Cargado);
    EXPECT_FALSE(v.Nuevo);
    EXPECT_EQ(v.FECHA, db::DateTime::fromParts(2026, 5, 2));
    EXPECT_EQ(v.CONCEPTO, "Vto. Ticket");
    EXPECT_EQ(v.IMPORTE, 30.0);
    EXPECT_EQ(v.NUMERO, 1);
    EXPECT_EQ(v.CID, "T-9");
    EXPECT_EQ(v.TIPOPAGO, "EF");
    EXPECT_FALSE(v.REMESADO);
    EXPECT_EQ(v.COBRADO, 'S');
    EXPECT_EQ(v.Cliente->CLIENTE_, 21);
    EXPECT_EQ(v.Cliente->NOMBRE, "Luis");
    EXPECT_EQ(v.Cliente->CTACONTABLE, "43000021");
    EXPECT_EQ(v.Factura, nullptr);
    ASSERT_NE(v.Ticket, nullptr);
    // The read makes a ticket of its own rather than finding the caller's, and the ownership flag
    // records that the receivable must free it.
    EXPECT_NE(v.Ticket, &ticket);
    EXPECT_TRUE(v.PropietarioTicket);
    EXPECT_EQ(v.Ticket->GetNumero(), 310);
    EXPECT_EQ(v.Ticket->GetSerie(), 2);
    EXPECT_EQ(v.Ticket->Serie->SERIE_, 2);
    EXPECT_EQ(v.Ticket->Turno.Caja->CAJA_, 4);
    // The ticket row closes at 22:10, but only the date arrives.
    EXPECT_EQ(v.Ticket->FECHACIERRE, db::DateTime::fromParts(2026, 5, 2));
    // Name and account reach both the receivable's own customer and the one inside the ticket.
    EXPECT_EQ(v.Ticket->Cliente.CLIENTE_, 21);
    EXPECT_EQ(v.Ticket->Cliente.NOMBRE, "Luis");
    EXPECT_EQ(v.Ticket->Cliente.CTACONTABLE, "43000021");

    // The invoice's receivable: the invoice with its closing date; the
    // ticket of the earlier read goes.
    v.SetCodigo(deFactura.VENCIMIENTO_);
    // Reading into the same object replaces the document: the ticket pointer and its ownership
    // flag are cleared together, since a flag left up would claim a ticket that is gone.
    EXPECT_GT(v.Consultar(*q_), 0);
    EXPECT_EQ(v.Ticket, nullptr);
    EXPECT_FALSE(v.PropietarioTicket);
    ASSERT_NE(v.Factura, nullptr);
    EXPECT_TRUE(v.PropietarioFactura);
    EXPECT_EQ(v.Factura->GetNumero(), 77);
    EXPECT_EQ(v.Factura->FECHACIERRE, db::DateTime::fromParts(2026, 5, 3));
    EXPECT_EQ(v.Factura->Turno.Caja->CAJA_, 4);
    EXPECT_EQ(v.Factura->Turno.Caja->Serie.SERIE_, 2);
    EXPECT_EQ(v.NUMERO, 2);
    EXPECT_EQ(v.IMPORTE, 12.25);
    EXPECT_EQ(v.COBRADO, 'N');

    // Nothing found: unchanged.
    v.SetCodigo(999);
    v.SetConcepto("mio");
    // The invoice of the earlier read stays as well, although the id is now 999, so a caller has
    // to look at the returned 0 before using the object.
    EXPECT_EQ(v.Consultar(*q_), 0);
    EXPECT_EQ(v.CONCEPTO, "mio");
    EXPECT_NE(v.Factura, nullptr);
}

// The source is destroyed before the copy is examined, so a document shared between the two would
// show up as a dangling pointer.
TEST_F(VencimientoTPVTest, ACopyOwnsItsDocumentsAndOutlivesItsSource) {
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE) VALUES (21, 'Luis', '43000021')");
    TTicket ticket;
    Documento(ticket, 4, 2, 310, 21);
    ticket.Cliente.SetNombre("Luis");
    TVencimientoTPV guardado;
    Datos(guardado, 30);
    guardado.SetTicket(&ticket);
    guardado.Insertar(*s_);

    TVencimientoTPV copia;
    {
        auto origen = std::make_unique<TVencimientoTPV>();
        origen->SetCodigo(guardado.VENCIMIENTO_);
        ASSERT_GT(origen->Consultar(*q_), 0);
        // The reduced read does not fill all of these, so they are set by hand to values other
        // than the defaults; otherwise a field Assign skipped would look copied.
        origen->SetTipoPago("RE");
        origen->SetEstado('P');
        origen->SetReferencia("ref");
        origen->SetRemesado(true);
        origen->SetContabilizado(true);
        origen->SetDevuelto(true);
        origen->SetCobrado('S');
        origen->CID = "C-1";
        origen->Vendedor.SetVendedor("V1");
        copia.Assign(*origen);
        ASSERT_NE(copia.Ticket, nullptr);
        EXPECT_NE(copia.Ticket, origen->Ticket);
    }
    EXPECT_EQ(copia.VENCIMIENTO_, guardado.VENCIMIENTO_);
    EXPECT_EQ(copia.FECHA, db::DateTime::fromParts(2026, 5, 2));
    EXPECT_EQ(copia.NUMERO, 1);
    EXPECT_EQ(copia.CONCEPTO, "Vto. Ticket");
    EXPECT_EQ(copia.IMPORTE, 30.0);
    EXPECT_EQ(copia.TIPOPAGO, "RE");
    EXPECT_EQ(copia.ESTADO, 'P');
    EXPECT_EQ(copia.REFERENCIA, "ref");
    EXPECT_TRUE(copia.REMESADO);
    EXPECT_TRUE(copia.CONTABILIZADO);
    EXPECT_TRUE(copia.DEVUELTO);
    // Not copied.
    EXPECT_EQ(copia.COBRADO, 'N');
    EXPECT_EQ(copia.CID, "");
    EXPECT_EQ(copia.Vendedor.VENDEDOR_, "");
    EXPECT_TRUE(copia.Movimientos.empty());
    // The source is gone; the copy's ticket is its own.
    EXPECT_TRUE(copia.PropietarioTicket);
    // From here the ticket is read after its source was freed, which works only because Assign
    // made a new ticket with its register, series and customer.
    EXPECT_EQ(copia.Ticket->GetNumero(), 310);
    EXPECT_EQ(copia.Ticket->GetSerie(), 2);
    EXPECT_EQ(copia.Ticket->Turno.Caja->CAJA_, 4);
    EXPECT_EQ(copia.Ticket->Cliente.CLIENTE_, 21);
    EXPECT_EQ(copia.Ticket->Cliente.NOMBRE, "Luis");
    EXPECT_EQ(copia.Cliente->CLIENTE_, 21);
    EXPECT_EQ(copia.Factura, nullptr);

    // A copy of a receivable whose document is the caller's own still gets
    // a copy; deleting the copy leaves the caller's document alone.
    TFacturaTPV factura;
    Documento(factura, 6, 3, 80, 21);
    {
        TVencimientoTPV deFactura;
        deFactura.SetFactura(&factura);
        auto otra = std::make_unique<TVencimientoTPV>();
        // Ownership does not follow the source's flag: deFactura merely points at the caller's
        // invoice, yet the copy gets an invoice of its own and the duty to free it.
        otra->Assign(deFactura);
        ASSERT_NE(otra->Factura, nullptr);
        EXPECT_NE(otra->Factura, &factura);
        EXPECT_TRUE(otra->PropietarioFactura);
        EXPECT_EQ(otra->Factura->GetNumero(), 80);
        EXPECT_EQ(otra->Factura->Turno.Caja->CAJA_, 6);
        EXPECT_EQ(otra->Factura->Turno.Caja->Serie.SERIE_, 3);
        // The copy now names the source's documents only: its ticket goes.
        otra->SetTicket(&ticket);
        // The ticket dropped here belongs to the caller, so Assign must let go of the pointer
        // without deleting the object; the last check of the test still reads it.
        otra->Assign(deFactura);
        EXPECT_EQ(otra->Ticket, nullptr);
    }
    // Both receivables are gone by now, and the local invoice and ticket must be intact.
    EXPECT_EQ(factura.GetNumero(), 80);
    EXPECT_EQ(ticket.GetNumero(), 310);
}

// An invoice is its series and number: its instalments count together
// whatever register each was stored under; another series' invoice of the
// same number counts apart.
TEST_F(VencimientoTPVTest, InstalmentNumbersCountWithinTheInvoiceWhateverItsRegister) {
    TFacturaTPV factura;
    Documento(factura, 4, 2, 77, 21);
    TFacturaTPV otraCaja;
    Documento(otraCaja, 5, 2, 77, 21);
    TFacturaTPV otraSerie;
    Documento(otraSerie, 4, 3, 77, 21);
    // Register 4 stores instalments 1, 2 and 4 and register 5 stores 3, so the numbers 1 to 4 are
    // taken only when both registers are counted together. The next is then 5 from either
    // register, while the invoice of series 3 starts at 1.
    for (int numero : {1, 2, 4}) {
        TVencimientoTPV v;
        Datos(v, 10);
        v.SetNumero(static_cast<std::uint16_t>(numero));
        v.SetFactura(&factura);
        v.Insertar(*s_);
    }
    TVencimientoTPV v3;
    Datos(v3, 10);
    v3.SetNumero(3);
    v3.SetFactura(&otraCaja);
    v3.Insertar(*s_);

    TVencimientoTPV nuevo;
    nuevo.SetFactura(&factura);
    EXPECT_EQ(nuevo.GetSiguienteNumero(*q_), 5);
    nuevo.SetFactura(&otraCaja);
    EXPECT_EQ(nuevo.GetSiguienteNumero(*q_), 5);
    nuevo.SetFactura(&otraSerie);
    EXPECT_EQ(nuevo.GetSiguienteNumero(*q_), 1);
    nuevo.SetFactura(nullptr);
    // Without an invoice there is nothing to count within, so the call throws instead of giving 1.
    EXPECT_THROW(nuevo.GetSiguienteNumero(*q_), std::logic_error);
}

TEST_F(VencimientoTPVTest, BalanceAndTheMovementsARewriteRemoves) {
    TTicket ticket;
    Documento(ticket, 4, 2, 310, 21);
    TVencimientoTPV v;
    Datos(v, 50);
    v.SetTicket(&ticket);
    v.Insertar(*s_);
    const int id = v.VENCIMIENTO_;
    // The credits add up to 35.008, which rounds to 35.01 and leaves 14.99. Rounded one by one
    // they would give 20.00 + 10.00 + 5.00 and leave 15.00, so the thousandths tell the two ways
    // apart.
    Movimiento(id, 2, 0, 20.004, "T");
    Movimiento(id, 3, 0, 10.004, "F");
    Movimiento(id, 4, 0, 5, "A");
    // Each sum is rounded to cents, not each movement: 50 - 35.01.
    EXPECT_NEAR(v.GetSaldo(*q_), 14.99, 1e-9);

    // Of the four movements only number 2 goes. Movement 1 has subtype T as well but is the
    // receivable's own debit and stays, and so do the ones of subtype F and A.
    EXPECT_EQ(v.EliminarMovimientos(*s_), 1);
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO) FROM (SELECT NUMERO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" +
                     std::to_string(id) + " ORDER BY NUMERO)")
                  .toString(),
              "1,3,4");
    // What is left is a debit of 50 and credits of 15.004, rounded to 15.00.
    EXPECT_NEAR(v.GetSaldo(*q_), 35.0, 1e-9);

    // A due date without movements owes nothing.
    TVencimientoTPV vacio;
    vacio.SetCodigo(999);
    EXPECT_EQ(vacio.GetSaldo(*q_), 0.0);
}

TEST_F(VencimientoTPVTest, AReferenceThatSettlesTheReceivableMarksItCollected) {
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, PARTIDA) VALUES (3, 'C', 'H')");
    TTicket ticket;
    Documento(ticket, 4, 2, 310, 21);
    TVencimientoTPV v;
    Datos(v, 40);
    v.SetTicket(&ticket);
    v.Insertar(*s_);

    // The advance only serves as the origin of the reference: entrega is never stored, and gives
    // its due date, number and concept to the movement added to v.
    prueba::VtoDeTipo anticipo('A');
    anticipo.SetCodigo(50);
    anticipo.SetImporte(40);
    anticipo.Insertar(*s_);
    TMvtoCarteraCobro entrega;
    entrega.SetVencimiento(&anticipo);
    entrega.NUMERO = 2;
    entrega.Concepto->SetConcepto(3);

    // A credit of 40 against the debit of 40 settles the receivable, so the flag changes in the
    // object and in the side row within the same call.
    v.AddMovimientoRef(*q_, entrega, 40);
    EXPECT_EQ(v.COBRADO, 'S');
    EXPECT_EQ(Col("VENCIMIENTOTPV", v.VENCIMIENTO_, "COBRADO").toString(), "S");
    EXPECT_TRUE(v.Cargado);

    // Collected and tied to a ticket, it is still deleted, side row included.
    EXPECT_EQ(v.Eliminar(*s_), 1);
    EXPECT_EQ(Col("VENCIMIENTOTPV", v.VENCIMIENTO_, "COUNT(*)").toInt(), 0);
}

}  // namespace
