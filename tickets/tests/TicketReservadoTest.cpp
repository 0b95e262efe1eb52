// Reserved tickets against the engine: the free number, reading the header
// and the lines, rewriting (with the place's NULL rule, the lines' numbering
// and a number gone meanwhile), deleting with or without a header.
#include "catalogue/OfertaDto.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "tickets/tests/TicketAbiertoPrueba.h"
#include "treasury/Caja.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Fixture for reserved tickets: SetUp stores the rows that the tickets refer to and gives t_ its
// key, Cabecera inserts a header by plain SQL, and the tests then call the engine. Data is mostly
// written through t_ and read back through a fresh TTicket or by SQL, so a value left in the
// writing object cannot pass for one that was stored.
class TicketReservadoTest : public TicketAbiertoTest {
public:
    void SetUp() override {
        TicketAbiertoTest::SetUp();
        // Name and NIF differ from what Cabecera stores ('Mesa de Ana', no NIF), so a read shows
        // which of the two rows it used.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (15, 'Ana Ruiz', '12345678Z')");
        for (const char *a : {"A", "B"})
            Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('") + a + "', 'Ficha " + a +
                 "', 1)");
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (1, 1)");
        // Number 3 and register 2 match the defaults of Cabecera. Series 4 is in no header column,
        // but the property values of a line are keyed by it.
        t_.SetNumero(3);
        t_.Turno.Caja->SetCodigo(2);
        t_.SetSerie(4);
    }
    // The header row the point-of-sale side inserts.
    void Cabecera(int numero = 3) {
        // The amounts agree with each other: 20.1 + 2.01 + 0.5 gives the total 22.61, and so do
        // the payments 10 + 5 + 6 + 1.61. Keep VARSIMO at a value such as 12.5 that a float holds
        // exactly, because it is compared with plain equality.
        Exec(
            "INSERT INTO TICKET_RESERVADO (TICKET_, TURNO, VENDEDOR_, NOMVENDEDOR, CAJA_, ALMACEN_, FECHA_APERTURA, "
            "CLIENTE_, LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, FECHAAPERTURA, FECHACIERRE, NUMLINEAS, NOMCLI, "
            "PORDTO, IMPORTEDTO, PORCOMI_VENDEDOR, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTETOTAL, CONTADO, CUENTA, "
            "TARJETA, VALE, VARSIMO, HABITACION_VARSIMO, BASE1, BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, IMPORTEIVA2, "
            "IMPORTEIVA3, RECARGO1, RECARGO2, RECARGO3, REFERENCIA, ID_TERMINAL) VALUES (" +
            std::to_string(numero) +
            ", 9, 'V01', 'Luis', 2, 'A01', '2026-03-01 08:00:00', 15, 'M07', 'MESA', 4, '2026-03-01 13:05:00', "
            "'2026-03-01 14:10:00', 2, 'Mesa de Ana', 10, 2.5, 3, 20.1, 2.01, 0.5, 22.61, 10, 5, 6, 1.61, 12.5, "
            "'204', 11, 7, 2.1, 0.3, 1.1, 0.7, 0.21, 0.11, 0.07, 0.02, 'REF-9', 'TPV-1')");
    }

    TTicket t_;
};

TEST_F(TicketReservadoTest, TheFirstFreeNumberFromOne) {
    const struct {
        std::vector<int> guardados;
        int libre;
    } casos[] = {{{1, 2, 4}, 3}, {{1, 2, 3}, 4}, {{}, 1}, {{0, 1}, 1}, {{2, 3}, 1}};
    for (const auto &c : casos) {
        // The cases share one table, so each must start without the numbers of the one before.
        Exec("DELETE FROM TICKET_RESERVADO");
        std::string nombre;
        for (int n : c.guardados) {
            Exec("INSERT INTO TICKET_RESERVADO (TICKET_) VALUES (" + std::to_string(n) + ")");
            nombre += std::to_string(n) + " ";
        }
        SCOPED_TRACE(nombre);
        TTicket t;
        // The call both returns the number and puts it in the ticket, hence the two checks. With
        // 1, 2 and 4 stored it gives 3; with 2 and 3 it gives 1, so a gap before the lowest number
        // counts too.
        EXPECT_EQ(t.GetListaReservados(*q_).toInt(), c.libre);
        EXPECT_EQ(t.GetNumero(), c.libre);
    }
}

TEST_F(TicketReservadoTest, ReadsTheHeaderAndTheLines) {
    Cabecera();
    // Linea appends to t_ and returns the new line, so the offer can be attached in place. Its
    // code 1 is the OFERTA row from SetUp.
    Linea(t_, "A", 3).Oferta = std::make_unique<TOfertaDto>();
    t_.Lineas->back()->Oferta->SetCodigo(1);
    t_.Lineas->back()->SetCuantiaDto(0.5);
    Linea(t_, "B");
    ASSERT_EQ(t_.InsertarLineasReservado(*s_), 2);

    TTicket l;
    l.SetNumero(3);
    // The result counts the header, not the lines: it is 1 although two lines are loaded with it.
    ASSERT_EQ(l.ConsultarReservado(*q_), 1);
    EXPECT_EQ(l.Turno.TURNO, 9);
    EXPECT_EQ(l.Vendedor.VENDEDOR_, "V01");
    EXPECT_EQ(l.Vendedor.NOMBRE, "Luis");
    EXPECT_EQ(l.Turno.Caja->CAJA_, 2);
    EXPECT_EQ(l.Turno.Caja->Almacen.GetCodigo(), "A01");
    EXPECT_EQ(l.Turno.FECHA_APERTURA, db::DateTime::fromParts(2026, 3, 1, 8, 0, 0));
    EXPECT_EQ(l.Localizador.LOCALIZADOR_, "M07");
    EXPECT_EQ(l.Localizador.TIPO, "MESA");
    EXPECT_EQ(l.Localizador.NCOMENSALES, 4);
    EXPECT_EQ(l.FechaApertura, db::DateTime::fromParts(2026, 3, 1, 13, 5, 0));
    EXPECT_EQ(l.FECHACIERRE, db::DateTime::fromParts(2026, 3, 1, 14, 10, 0));
    EXPECT_DOUBLE_EQ(l.Total, 22.61);
    EXPECT_DOUBLE_EQ(l.VALE, 1.61);
    EXPECT_EQ(l.ImporteVarsimo, 12.5f);
    EXPECT_DOUBLE_EQ(l.RECARGO3, 0.02);
    EXPECT_EQ(l.Referencia, "REF-9");
    EXPECT_EQ(l.IdTerminal, "TPV-1");
    // The customer: its code and the stored name, nothing of its record.
    EXPECT_EQ(l.Cliente.CLIENTE_, 15);
    EXPECT_EQ(l.Cliente.NOMBRE, "Mesa de Ana");
    // The CLIENTE row 15 does have a NIF, so an empty one here shows that the reserved read does
    // not load the customer record.
    EXPECT_EQ(l.Cliente.NIF, "");

    ASSERT_EQ(l.Lineas->size(), 2u);
    const TLineaVenta &a = *(*l.Lineas)[0];
    EXPECT_EQ(a.Articulo.ARTICULO_, "A");
    EXPECT_EQ(a.CANTIDAD, 3);
    EXPECT_EQ(a.CUANTIADTO, 0.5);
    EXPECT_EQ(a.NUM_LIN_ART, 0);
    // Each line read must point back to the ticket that loaded it, not to the one that wrote it.
    EXPECT_EQ(a.Documento, &l);
    // The offer the line was sold with, so that saving it again keeps it.
    ASSERT_TRUE(dynamic_cast<const TOfertaDto *>(a.Oferta.get()));
    EXPECT_EQ(a.Oferta->OFERTA_, 1);
    // A line sold without an offer reads back with a null pointer, not with an empty offer, so
    // users of Oferta must check it.
    EXPECT_FALSE((*l.Lineas)[1]->Oferta);
    EXPECT_EQ(a.IMPORTETOTAL, 0) << "not derived";
    EXPECT_EQ(a.RAPEL_GENERADO, 0);
    EXPECT_EQ((*l.Lineas)[1]->Articulo.ARTICULO_, "B");
}

TEST_F(TicketReservadoTest, ANumberNotStoredLeavesTheTicketAsItWas) {
    Cabecera(4);
    TTicket l;
    l.SetNumero(3);
    l.SetReferencia("antes");
    Linea(l, "A");
    // Only number 4 is stored. The result 0 is how the caller learns that 3 is missing, and
    // neither the fields nor the lines already in the ticket may be cleared on the way.
    EXPECT_EQ(l.ConsultarReservado(*q_), 0);
    EXPECT_EQ(l.Referencia, "antes");
    EXPECT_EQ(l.Lineas->size(), 1u);
}

TEST_F(TicketReservadoTest, ARewriteStoresTheHeaderAndReplacesTheLines) {
    Cabecera();
    Linea(t_, "A");
    Linea(t_, "B");
    // Starts the line counter at a known value: A and B take 0 and 1, and the counter is left at
    // 2, which the last part of this test relies on.
    t_.NumLinea = 0;
    ASSERT_EQ(t_.ActualizarReservado(*s_), 1);
    EXPECT_EQ(Columna("SELECT ARTICULO_ FROM LINEAVENTA_RESERVADO ORDER BY NUM_LIN"),
              (std::vector<std::string>{"A", "B"}));

    // The place emptied, one line left: the lines written before start again
    // where their rows started.
    t_.Localizador.SetCodigo("");
    t_.Localizador.SetTipo("MESA");
    t_.Localizador.SetNComensales(2);
    t_.Vendedor.SetVendedor("V02");
    t_.Cliente.SetCodigo(15);
    t_.Cliente.SetNombre("Ana");
    t_.SetReferencia("REF-10");
    t_.Total = 7.5;
    t_.SetImporteVarsimo(1.25f);
    t_.Lineas->erase(t_.Lineas->begin());
    // A null entry in the list must be passed over: it produces no row and does not stop the
    // rewrite.
    t_.Lineas->insert(t_.Lineas->begin(), nullptr);
    ASSERT_EQ(t_.ActualizarReservado(*s_), 1);
    EXPECT_EQ(Columna("SELECT ARTICULO_ || '/' || NUM_LIN || '/' || NUM_LIN_ART FROM LINEAVENTA_RESERVADO"),
              (std::vector<std::string>{"B/1/1"}));
    // An empty place code stores NULL in all three place columns, even though the type 'MESA' and
    // 2 diners are set. COALESCE makes this visible, since joining a NULL into the string would
    // turn the whole result into NULL; -1 tells a NULL from a stored 0.
    EXPECT_EQ(Columna("SELECT COALESCE(LOCALIZADOR, 'NULL') || COALESCE(TIPOLOCALIZADOR, 'NULL') || "
                      "COALESCE(NCOMENSALES, -1) || '/' || VENDEDOR_ || '/' || NOMCLI || '/' || REFERENCIA || '/' || "
                      "NUMLINEAS || '/' || CAJA_ FROM TICKET_RESERVADO"),
              (std::vector<std::string>{"NULLNULL-1/V02/Ana/REF-10/2/2"}));
    EXPECT_DOUBLE_EQ(Scalar("SELECT IMPORTETOTAL FROM TICKET_RESERVADO").toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(Scalar("SELECT VARSIMO FROM TICKET_RESERVADO").toDouble(), 1.25);

    // Lines never stored run on from the counter.
    t_.Lineas->clear();
    Linea(t_, "A");
    ASSERT_EQ(t_.ActualizarReservado(*s_), 1);
    // The row of B is gone and the new line gets 2, the value the counter had reached, rather than
    // reusing 0.
    EXPECT_EQ(Columna("SELECT ARTICULO_ || '/' || NUM_LIN || '/' || NUM_LIN_ART FROM LINEAVENTA_RESERVADO"),
              (std::vector<std::string>{"A/2/0"}));
}

TEST_F(TicketReservadoTest, ARewriteOfAMissingNumberWritesNothing) {
    Cabecera(4);
    Linea(t_, "A");
    // The lines may only be written once the header update has found its row. Otherwise the line
    // of t_ would be stored under number 3 with no header to belong to.
    EXPECT_EQ(t_.ActualizarReservado(*s_), 0);
    EXPECT_EQ(Contar("LINEAVENTA_RESERVADO"), 0);
    EXPECT_EQ(Contar("TICKET_RESERVADO"), 1);
}

TEST_F(TicketReservadoTest, DeletingTakesTheLinesWithOrWithoutAHeader) {
    for (const bool conCabecera : {true, false}) {
        SCOPED_TRACE(conCabecera ? "with a header" : "without a header");
        if (conCabecera) Cabecera();
        // Ticket 4 is the neighbour that must survive in both rounds, with its header and its
        // line.
        Cabecera(4);
        t_.Lineas->clear();
        Linea(t_, "A");
        t_.NumLinea = 0;
        t_.InsertarLineasReservado(*s_);
        Exec(
            "INSERT INTO VAL_PROP_LINEAVENTA_RESERVADO (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_) "
            "VALUES (2, 4, 3, 0, 'TALLA')");
        Exec("INSERT INTO LINEAVENTA_RESERVADO (TICKET_, NUM_LIN, ARTICULO_) VALUES (4, 0, 'B')");
        // The result tells whether a header was deleted. A result of 0 does not mean that nothing
        // was done: the lines and their values go in both rounds.
        EXPECT_EQ(t_.EliminarReservado(*s_), conCabecera ? 1 : 0);
        EXPECT_EQ(Columna("SELECT TICKET_ FROM LINEAVENTA_RESERVADO"), (std::vector<std::string>{"4"}));
        EXPECT_EQ(Contar("VAL_PROP_LINEAVENTA_RESERVADO"), 0) << "the values go with their lines";
        EXPECT_EQ(Columna("SELECT TICKET_ FROM TICKET_RESERVADO"), (std::vector<std::string>{"4"}));
        // Clears ticket 4 as well; left in place, it would appear twice in the second round.
        Exec("DELETE FROM LINEAVENTA_RESERVADO");
        Exec("DELETE FROM TICKET_RESERVADO");
    }
}

// Closed, a reserved ticket takes the place of its reservation: read as one
// and closed under a ticket number of its own, its reserved rows go with the
// close and another reservation's stay. One whose reservation the point of
// sale deleted first closes without taking any.
TEST_F(TicketReservadoTest, ClosingTakesThePlaceOfTheReservationItHolds) {
    Cabecera(3);
    Cabecera(5);
    Linea(t_, "A");
    ASSERT_EQ(t_.ActualizarReservado(*s_), 1);
    // Gives the ticket its final key and marks it as new, so that Guardar inserts a TICKET row
    // instead of updating one. Afterwards TicketReservado must be 0, as the ticket no longer holds
    // a reservation.
    const auto cerrar = [&](TTicket &t, int numero) {
        t.SetNumero(numero);
        t.SetSerie(4);
        t.Turno.Caja->SetCodigo(2);
        t.SetNuevo(true);
        t.Guardar(*s_);
        EXPECT_EQ(Contar("TICKET", "TICKET_ = " + std::to_string(numero)), 1);
        EXPECT_EQ(t.TicketReservado, 0);
    };

    TTicket leido;
    leido.SetNumero(3);
    // The read is what ties the ticket to reservation 3. The number changes to 41 before the
    // close, so the reservation has to be remembered apart from it, in TicketReservado.
    ASSERT_EQ(leido.ConsultarReservado(*q_), 1);
    cerrar(leido, 41);
    EXPECT_EQ(Columna("SELECT TICKET_ FROM TICKET_RESERVADO"), (std::vector<std::string>{"5"}));
    EXPECT_EQ(Contar("LINEAVENTA_RESERVADO"), 0);

    TTicket soltado;
    soltado.SetNumero(5);
    ASSERT_EQ(soltado.ConsultarReservado(*q_), 1);
    ASSERT_EQ(soltado.EliminarReservado(*s_), 1);
    // Reservation 5 is already gone, so the close finds nothing to remove and must still store
    // ticket 42.
    cerrar(soltado, 42);
    EXPECT_EQ(Contar("TICKET_RESERVADO"), 0);
}

TEST_F(TicketReservadoTest, AFailingReadReachesTheCaller) {
    Cabecera();
    Linea(t_, "A");
    Linea(t_, "B");
    t_.InsertarLineasReservado(*s_);
    // This value makes the loading of the lines throw. ConsultarReservado must let the exception
    // out and not return a count for a ticket that is only partly loaded.
    Exec("UPDATE LINEAVENTA_RESERVADO SET NUM_LIN_ANULADA=1 WHERE ARTICULO_='A'");
    TTicket l;
    l.SetNumero(3);
    EXPECT_THROW(l.ConsultarReservado(*q_), std::out_of_range);

    // The exception may have left the query open, so it is closed before its SQL is replaced.
    q_->close();
    q_->sql().clear();
    // The text 'x' stands where the shift number is expected, and the other header columns are
    // absent. Here SetDatosReservado itself must throw, without the query step around it.
    q_->sql().add("SELECT TICKET_, 'x' AS TURNO FROM TICKET_RESERVADO");
    q_->open();
    TTicket h;
    EXPECT_ANY_THROW(h.SetDatosReservado(*q_));
    q_->close();
}

}  // namespace
