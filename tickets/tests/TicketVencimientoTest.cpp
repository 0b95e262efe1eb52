// The receivable of a ticket sold on account: built from the ticket, stored
// with its first movement and side row and charged to the customer, read
// back (the lowest instalment when there are two), deleted with the
// customer's balance corrected; the balance changed by the amounts alone, so
// that what another terminal committed meanwhile stays, and nothing written
// to the customer for a cash ticket.
#include "db/Database.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"
#include "treasury/VencimientoTPV.h"

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace {

struct Saldo {
    double debe, haber, saldo;
    bool operator==(const Saldo &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Saldo &s) {
    return os << "DEBE " << s.debe << ", HABER " << s.haber << ", SALDO " << s.saldo;
}

class TicketVencimientoTest : public MasterDbTest<> {
protected:
    // Ticket 345 of register 1, series 2, closed at kCierre, for `cliente`
    // as read from CLIENTE in the test's transaction.
    void Ticket(TTicket &t, int cliente, int numero = 345) {
        t.Turno.Caja->SetCodigo(1);
        t.SetSerie(2);
        t.SetNumero(numero);
        t.SetFechaCierre(kCierre);
        t.Cliente.SetCodigo(cliente);
        ASSERT_EQ(t.Cliente.Consultar(*q_), 1);
    }
    void Cliente(int codigo, double debe, double haber) {
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (" + std::to_string(codigo) +
             ", 'Cliente', " + std::to_string(debe) + ", " + std::to_string(haber) + ", " +
             std::to_string(debe - haber) + ")");
    }
    Saldo Guardado(int cliente) {
        const std::string donde = " FROM CLIENTE WHERE CLIENTE_ = " + std::to_string(cliente);
        return {Scalar("SELECT DEBE" + donde).toDouble(), Scalar("SELECT HABER" + donde).toDouble(),
                Scalar("SELECT SALDO" + donde).toDouble()};
    }
    static Saldo EnMemoria(const TCliente &c) { return {c.DEBE, c.HABER, c.SALDO}; }
    int Filas(const std::string &tabla, const std::string &donde = "1 = 1") {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }
    const db::DateTime kCierre = db::DateTime::fromParts(2026, 4, 30, 21, 0, 0);
};

TEST_F(TicketVencimientoTest, ABuiltReceivableCarriesTheAmountClosingInstalmentAndConcept) {
    Cliente(15, 100, 40);
    TTicket t;
    Ticket(t, 15);
    t.CrearVencimiento(25);
    ASSERT_TRUE(t.Vencimiento);
    const TVencimientoTPV &v = *t.Vencimiento;
    EXPECT_DOUBLE_EQ(v.IMPORTE, 25);
    EXPECT_EQ(v.FECHA, kCierre);
    EXPECT_EQ(v.NUMERO, 1);
    EXPECT_EQ(v.CONCEPTO, "Vto. Ticket: 001/0002/0000345");
    EXPECT_EQ(v.COBRADO, 'N');
    EXPECT_EQ(v.Ticket, &t) << "the receivable names this ticket";
    EXPECT_EQ(v.Cliente->CLIENTE_, 15);
    EXPECT_NE(v.Cliente.get(), &t.Cliente) << "a copy of the customer";
    EXPECT_EQ(Filas("VENCIMIENTO"), 0) << "nothing is written";

    // Wider numbers are not cut.
    t.Turno.Caja->SetCodigo(1234);
    t.SetSerie(56789);
    t.SetNumero(12345678);
    t.CrearVencimiento(1);
    EXPECT_EQ(t.Vencimiento->CONCEPTO, "Vto. Ticket: 1234/56789/12345678");
}

TEST_F(TicketVencimientoTest, StoredReadBackAndDeletedWithTheCustomersBalance) {
    Cliente(15, 100, 40);
    TTicket t;
    Ticket(t, 15);
    t.CrearVencimiento(25);
    EXPECT_EQ(t.InsertarVencimiento(*s_), 1);
    const int id = t.Vencimiento->VENCIMIENTO_;
    const std::string deId = "VENCIMIENTO_ = " + std::to_string(id);
    EXPECT_EQ(Filas("VENCIMIENTO", deId + " AND TIPO = 'T' AND IMPORTE = 25"), 1);
    EXPECT_EQ(Filas("MOVIMIENTOCARTERA", deId + " AND NUMERO = 1 AND DEBE = 25 AND HABER = 0"), 1);
    EXPECT_EQ(Filas("VENCIMIENTOTPV", deId + " AND CLIENTE_ = 15 AND CAJA_ = 1 AND SERIE_ = 2 AND TICKET_ = 345"),
              1);
    EXPECT_EQ(Guardado(15), (Saldo{125, 40, 85}));
    EXPECT_EQ(EnMemoria(t.Cliente), (Saldo{125, 40, 85})) << "the customer in memory follows";

    TTicket leido;
    leido.Turno.Caja->SetCodigo(1);
    leido.SetSerie(2);
    leido.SetNumero(345);
    ASSERT_EQ(leido.ConsultarVencimiento(*q_), 1);
    ASSERT_TRUE(leido.Vencimiento);
    EXPECT_EQ(leido.Vencimiento->VENCIMIENTO_, id);
    EXPECT_DOUBLE_EQ(leido.Vencimiento->IMPORTE, 25);
    EXPECT_EQ(leido.Vencimiento->FECHA, kCierre.date());
    EXPECT_EQ(leido.Vencimiento->CONCEPTO, "Vto. Ticket: 001/0002/0000345");
    EXPECT_EQ(leido.Vencimiento->Cliente->CLIENTE_, 15);
    EXPECT_EQ(leido.Vencimiento->Ticket, &leido);

    // A payment of 10 recorded against it meanwhile; the ticket being deleted
    // holds another customer: the receivable's own is corrected.
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER, SUBTIPO) VALUES (" +
         std::to_string(id) + ", 2, 'C', 0, 10, 'T')");
    Exec("UPDATE CLIENTE SET HABER = 50, SALDO = 75 WHERE CLIENTE_ = 15");
    Cliente(16, 7, 3);
    leido.Cliente.SetCodigo(16);
    ASSERT_EQ(leido.Cliente.Consultar(*q_), 1);
    leido.EliminarVencimiento(*s_);
    EXPECT_EQ(Filas("VENCIMIENTO"), 0);
    EXPECT_EQ(Filas("VENCIMIENTOTPV"), 0);
    EXPECT_EQ(Filas("MOVIMIENTOCARTERA"), 0);
    EXPECT_EQ(Guardado(15), (Saldo{100, 40, 60}));
    EXPECT_EQ(Guardado(16), (Saldo{7, 3, 4})) << "the ticket's own customer is not the receivable's";
    EXPECT_EQ(EnMemoria(leido.Cliente), (Saldo{7, 3, 4}));
    EXPECT_TRUE(leido.Vencimiento) << "the receivable in memory stays";

    // Read again: nothing stored, the receivable held is kept; a ticket
    // without one gets none.
    EXPECT_EQ(leido.ConsultarVencimiento(*q_), 0);
    EXPECT_EQ(leido.Vencimiento->VENCIMIENTO_, id);
    TTicket otro;
    otro.Turno.Caja->SetCodigo(1);
    otro.SetSerie(2);
    otro.SetNumero(345);
    EXPECT_EQ(otro.ConsultarVencimiento(*q_), 0);
    EXPECT_FALSE(otro.Vencimiento);
}

TEST_F(TicketVencimientoTest, TheTicketsOwnCustomerInMemoryFollowsTheDelete) {
    Cliente(15, 100, 40);
    TTicket t;
    Ticket(t, 15);
    t.CrearVencimiento(25);
    t.InsertarVencimiento(*s_);
    t.EliminarVencimiento(*s_);
    EXPECT_EQ(Guardado(15), (Saldo{100, 40, 60}));
    EXPECT_EQ(EnMemoria(t.Cliente), (Saldo{100, 40, 60}));
}

TEST_F(TicketVencimientoTest, TheReceivableOfTheLowestInstalmentIsRead) {
    Cliente(15, 0, 0);
    for (const auto &[id, numero, importe] : {std::tuple{7, 2, 30.0}, std::tuple{8, 1, 20.0}}) {
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + std::to_string(id) +
             ", 'T', '2026-04-30', 'v" + std::to_string(numero) + "', " + std::to_string(importe) + ")");
        Exec("INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, CAJA_, SERIE_, TICKET_, NUMERO) VALUES (" +
             std::to_string(id) + ", 15, 1, 2, 345, " + std::to_string(numero) + ")");
    }
    // A receivable stored under another register is still this ticket's:
    // the ticket's key is its series and number.
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (9, 'T', 99)");
    Exec("INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CAJA_, SERIE_, TICKET_, NUMERO) VALUES (9, 3, 2, 345, 3)");
    // Another series' ticket of the same number is not.
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (10, 'T', 98)");
    Exec("INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CAJA_, SERIE_, TICKET_, NUMERO) VALUES (10, 1, 4, 345, 0)");
    TTicket t;
    t.Turno.Caja->SetCodigo(1);
    t.SetSerie(2);
    t.SetNumero(345);
    EXPECT_EQ(t.ConsultarVencimiento(*q_), 3);
    ASSERT_TRUE(t.Vencimiento);
    EXPECT_EQ(t.Vencimiento->VENCIMIENTO_, 8);
    EXPECT_EQ(t.Vencimiento->NUMERO, 1);
    EXPECT_DOUBLE_EQ(t.Vencimiento->IMPORTE, 20);
}

TEST_F(TicketVencimientoTest, WithoutAReceivableNothingIsStoredOrDeleted) {
    Cliente(15, 100, 40);
    TTicket t;
    Ticket(t, 15);
    EXPECT_EQ(t.InsertarVencimiento(*s_), 0);
    t.EliminarVencimiento(*s_);
    EXPECT_EQ(Guardado(15), (Saldo{100, 40, 60}));
    EXPECT_EQ(EnMemoria(t.Cliente), (Saldo{100, 40, 60}));
}

// The customer's balance as other terminals see it: rows committed outside
// the test's transaction, removed again at the end.
class TicketSaldoClienteTest : public TicketVencimientoTest {
protected:
    void SetUp() override {
        TicketVencimientoTest::SetUp();
        Confirmado("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (900, 'Mostrador', 100, 40, "
                   "60)");
    }
    void TearDown() override {
        q_.reset();
        s_.reset();
        if (tr_->inTransaction()) tr_->rollback();
        Confirmado("DELETE FROM CLIENTE WHERE CLIENTE_ = 900");
        TicketVencimientoTest::TearDown();
    }
    // One statement in a transaction of its own, committed.
    void Confirmado(const std::string &sql) {
        db::Transaction otra(db_->db());
        db::Statement st(otra);
        st.sql().add(sql);
        st.execute();
        st.close();
        otra.commit();
    }
};

TEST_F(TicketSaldoClienteTest, AChargeCommittedElsewhereAfterTheCustomerWasReadSurvives) {
    TTicket t;
    Ticket(t, 900);  // read with DEBE 100
    Confirmado("UPDATE CLIENTE SET DEBE = DEBE + 30, SALDO = SALDO + 30 WHERE CLIENTE_ = 900");

    t.CrearVencimiento(25);
    t.InsertarVencimiento(*s_);
    EXPECT_EQ(Guardado(900), (Saldo{155, 40, 115})) << "100 read, 30 committed meanwhile, 25 of this ticket";
    t.EliminarVencimiento(*s_);
    EXPECT_EQ(Guardado(900), (Saldo{130, 40, 90}));
}

TEST_F(TicketSaldoClienteTest, ACashTicketWritesNothingToTheCustomer) {
    TTicket t;
    Ticket(t, 900);
    t.Cliente.DEBE = 1;  // a stale balance in memory is never written back
    // Another terminal holds the customer's row: any write to it would fail.
    db::Transaction otra(db_->db());
    db::Statement bloqueo(otra);
    bloqueo.sql().add("UPDATE CLIENTE SET NOMBRE = 'Mostrador' WHERE CLIENTE_ = 900");
    bloqueo.execute();
    bloqueo.close();

    EXPECT_NO_THROW({
        EXPECT_EQ(t.InsertarVencimiento(*s_), 0);
        t.EliminarVencimiento(*s_);
    });
    otra.rollback();
    EXPECT_EQ(Guardado(900), (Saldo{100, 40, 60}));
}

}  // namespace
