// The customer order on the real engine: its own header columns written by
// the insert and the update (served and purchased states from the lines, the
// order state, the delivery dates), the advance check, failures that leave
// nothing saved, reading it back, and its delete.
#include "catalogue/Almacen.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "parties/PosibleCliente.h"
#include "parties/Vendedor.h"
#include "stockdocs/PedidoCliente.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/VtoAnticipoCobro.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PedidoClienteTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGPEDIDOVENTA) VALUES (3, 'Tienda', 1)");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (21, 'Bar Sol', 'B999')");
        Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE) VALUES (4, 'Quizá')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART1', 'Mesa')");
        Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES "
             "(5, 'C', 'Anticipo', 'H', '43800000')");
    }

    // An order of customer 21 from warehouse A1 in series 3, unnumbered.
    std::unique_ptr<TPedidoCliente> Pedido() {
        auto p = std::make_unique<TPedidoCliente>();
        p->Serie->SetSerie(3);
        p->Cliente.SetCodigo(21);
        p->Cliente.SetNombre("Bar Sol");
        p->Almacen->SetCodigo("A1");
        p->OnCambio = [this](void *) { ++avisos_; };
        return p;
    }

    // A line of 10 units with `servida` of them served (its state as the
    // line update derives it) and the purchased state given.
    static void Linea(TPedidoCliente &p, double servida, int comprado) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoVenta = &p;
        l->Articulo.SetCodigo("ART1");
        l->SetCantidad(10);
        l->SetCantServida(servida);
        l->SetServido(servida == 0 ? 0 : servida < 10 ? 2 : 1);
        l->SetComprado(comprado);
        p.Lineas.push_back(std::move(l));
    }

    static void Anticipo(TPedidoCliente &p, double importe, const std::string &tipoPago = "EF") {
        auto a = std::make_unique<TVtoAnticipoCobro>();
        a->SetFecha(db::DateTime::fromParts(2026, 6, 1));
        a->SetImporte(importe);
        a->SetTipoPago(tipoPago);
        a->SetConCartera(5);
        a->Vendedor.SetVendedor("V1");
        a->SetNumero(static_cast<std::uint16_t>(p.Anticipos.size() + 1));
        p.Anticipos.push_back(std::move(a));
    }

    std::string Donde(const TPedidoCliente &p) const {
        return "TIPO_ = 9 AND SERIE_ = 3 AND NUMEROSALIDA_ = " + std::to_string(p.GetNumero());
    }
    db::Value Columna(const TPedidoCliente &p, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM SALIDAALMACEN WHERE " + Donde(p));
    }
    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }

    int avisos_ = 0;
};

// Served and purchased states from the lines, by the lines each case holds.
struct CasoLineas {
    const char *nombre;
    std::vector<std::pair<double, int>> lineas;  // served units of 10, purchased state
    int servido, comprado;
};
const CasoLineas kCasosLineas[] = {
    {"sin líneas", {}, 0, 2},
    {"nada servido ni comprado", {{0, 0}, {0, 0}}, 0, 0},
    {"todo servido y comprado", {{10, 2}, {10, 2}}, 1, 2},
    {"servido y comprado en parte", {{4, 1}, {0, 0}}, 2, 1},
    {"una servida y otra no", {{10, 2}, {0, 0}}, 2, 0},
};

TEST_F(PedidoClienteTest, TheInsertStoresTheStatesFromTheLinesAndTheOrderStateAsGiven) {
    const db::DateTime real = db::DateTime::fromParts(2026, 7, 2, 9, 30);
    for (const CasoLineas &c : kCasosLineas) {
        SCOPED_TRACE(c.nombre);
        auto p = Pedido();
        for (const auto &[servida, comprado] : c.lineas) Linea(*p, servida, comprado);
        p->SetEstado(3);
        p->SetComprado(7);  // never taken from the caller
        p->SetEstadoServido(5);
        p->FECHAREALENTREGA = real;
        p->SetFinalizado(true);
        p->PosibleCliente->SetCodigo(4);
        avisos_ = 0;
        messages_.clear();
        ASSERT_EQ(p->Insertar(*s_), 1);
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(avisos_, 2);  // the note's insert, then the order's own
        EXPECT_FALSE(p->GetNuevo());
        EXPECT_EQ(p->GetEstadoServido(), c.servido);
        EXPECT_EQ(p->COMPRADO, c.comprado);
        EXPECT_EQ(p->ESTADOPEDIDO, 3);
        EXPECT_EQ(Columna(*p, "SERVIDO").toInt(), c.servido);
        EXPECT_EQ(Columna(*p, "COMPRADO").toInt(), c.comprado);
        EXPECT_EQ(Columna(*p, "ESTADOPEDIDO").toInt(), 3);
        EXPECT_EQ(Columna(*p, "FINALIZADO").toString(), "S");
        EXPECT_EQ(Columna(*p, "POSIBLECLIENTE_").toInt(), 4);
        const db::Value fecha = Columna(*p, "FECHAREALENTREGA");
        if (c.servido == 0)
            EXPECT_TRUE(fecha.isNull());
        else
            EXPECT_EQ(fecha.toDateTime(), real);
    }

    // Served without an actual delivery date: no date rather than day 0.
    auto p = Pedido();
    Linea(*p, 10, 2);
    ASSERT_EQ(p->Insertar(*s_), 1);
    EXPECT_TRUE(Columna(*p, "FECHAREALENTREGA").isNull());
}

TEST_F(PedidoClienteTest, TheUpdateStoresAServedOrderAsUnderWayAndItsActualDeliveryDate) {
    const db::DateTime antes = db::DateTime::fromParts(2026, 5, 5);
    const db::DateTime real = db::DateTime::fromParts(2026, 7, 2, 9, 30);
    for (const CasoLineas &c : kCasosLineas) {
        SCOPED_TRACE(c.nombre);
        auto p = Pedido();
        for (const auto &[servida, comprado] : c.lineas) Linea(*p, servida, comprado);
        ASSERT_EQ(p->Insertar(*s_), 1);
        Exec("UPDATE SALIDAALMACEN SET FECHAREALENTREGA = '2026-05-05' WHERE " + Donde(*p));
        p->SetEstado(3);
        p->SetComprado(7);
        p->SetEstadoServido(5);
        p->FECHAREALENTREGA = real;
        p->SetFinalizado(true);
        p->PosibleCliente->SetCodigo(4);
        messages_.clear();
        ASSERT_EQ(p->Actualizar(*s_), 1);
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(p->GetEstadoServido(), c.servido);
        EXPECT_EQ(p->COMPRADO, c.comprado);
        // Stored as under way while served; the member follows only when all is.
        EXPECT_EQ(Columna(*p, "ESTADOPEDIDO").toInt(), c.servido == 0 ? 3 : 1);
        EXPECT_EQ(p->ESTADOPEDIDO, c.servido == 1 ? 1 : 3);
        EXPECT_EQ(Columna(*p, "SERVIDO").toInt(), c.servido);
        EXPECT_EQ(Columna(*p, "COMPRADO").toInt(), c.comprado);
        EXPECT_EQ(Columna(*p, "FINALIZADO").toString(), "S");
        EXPECT_EQ(Columna(*p, "POSIBLECLIENTE_").toInt(), 4);
        // Unserved, the stored actual date is left as it was.
        EXPECT_EQ(Columna(*p, "FECHAREALENTREGA").toDateTime(), c.servido == 0 ? antes : real);
        EXPECT_EQ(p->FECHAREALENTREGA, real);
    }
}

TEST_F(PedidoClienteTest, ARefusedBaseUpdateWritesNoneOfTheOrdersColumns) {
    auto p = Pedido();
    Linea(*p, 10, 2);
    p->SetEstado(2);
    const db::DateTime prevista = db::DateTime::fromParts(2026, 8, 1);
    p->SetFechaPrevEntrega(prevista);
    ASSERT_EQ(p->Insertar(*s_), 1);
    const db::DateTime otra = db::DateTime::fromParts(2026, 9, 1);
    p->SetFechaPrevEntrega(otra);
    p->SetEstado(0);
    p->PosibleCliente->SetCodigo(4);
    p->SetFinalizado(true);
    p->Almacen->SetCodigo("ZZ");
    messages_.clear();
    EXPECT_EQ(p->Actualizar(*s_), 0);
    // The note's update shows its own box; the order adds none.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message, "Update - Pedido de Venta: \n\n¡El almacén indicado no existe!");
    EXPECT_EQ(Columna(*p, "ESTADOPEDIDO").toInt(), 2);
    EXPECT_EQ(Columna(*p, "FECHAPREVENTREGA").toDateTime(), prevista);
    EXPECT_TRUE(Columna(*p, "POSIBLECLIENTE_").isNull() || Columna(*p, "POSIBLECLIENTE_").toInt() == 0);
    EXPECT_EQ(Columna(*p, "FINALIZADO").toString(), "N");
    EXPECT_EQ(Columna(*p, "ALMACEN_").toString(), "A1");
    EXPECT_EQ(p->FECHAPREVENTREGA, otra);
    EXPECT_EQ(p->ESTADOPEDIDO, 0);
}

TEST_F(PedidoClienteTest, APlannedDateWithoutAWholeDayIsStoredAsNull) {
    const db::DateTime conHora = db::DateTime::fromParts(2026, 7, 1, 13, 45, 10);
    const struct {
        double dias;
        bool nula;
    } casos[] = {{0, true}, {0.5, true}, {-0.99, true}, {0.999, true}, {1.0, false}, {-1.5, false},
                 {conHora.days(), false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.dias);
        auto p = Pedido();
        p->SetFechaPrevEntrega(db::DateTime(c.dias));
        ASSERT_EQ(p->Insertar(*s_), 1);
        const db::Value v = Columna(*p, "FECHAPREVENTREGA");
        EXPECT_EQ(v.isNull(), c.nula);
        if (!c.nula) {
            EXPECT_EQ(v.toDateTime(), db::DateTime(c.dias));
        }
        // The update form: a date replaced by this one.
        p->SetFechaPrevEntrega(db::DateTime(2.0));
        ASSERT_EQ(p->Actualizar(*s_), 1);
        EXPECT_EQ(Columna(*p, "FECHAPREVENTREGA").toDateTime(), db::DateTime(2.0));
        p->SetFechaPrevEntrega(db::DateTime(c.dias));
        ASSERT_EQ(p->Actualizar(*s_), 1);
        EXPECT_EQ(Columna(*p, "FECHAPREVENTREGA").isNull(), c.nula);
        // Read back: NULL is no date.
        TPedidoCliente leido;
        leido.Serie->SetSerie(3);
        leido.SetNumero(p->GetNumero());
        ASSERT_EQ(leido.Consultar(*q_), 1);
        EXPECT_EQ(leido.FECHAPREVENTREGA, c.nula ? db::DateTime() : db::DateTime(c.dias));
    }
}

TEST_F(PedidoClienteTest, TheAdvanceMayNotExceedTheTotalOnceBothAreRoundedToTheCent) {
    const struct {
        double anticipo, total;
        bool admitido;
    } casos[] = {{100.004, 100.00, true}, {100.01, 100.00, false}, {100.005, 100.00, false},
                 {100.00, 100.004, true}, {0, 0, true},             {-5, 0, true},
                 {50, -10, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.anticipo) + " / " + std::to_string(c.total));
        auto p = Pedido();
        p->SetAnticipoTotal(c.anticipo);
        p->SetTotal(c.total);
        const int antes = Contar("SALIDAALMACEN", "TIPO_ = 9");
        const int contador = Scalar("SELECT SIGPEDIDOVENTA FROM SERIE WHERE SERIE_ = 3").toInt();
        messages_.clear();
        avisos_ = 0;
        const int r = p->Insertar(*s_);
        if (c.admitido) {
            EXPECT_EQ(r, 1);
            EXPECT_TRUE(messages_.empty());
            continue;
        }
        EXPECT_EQ(r, 0);
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_EQ(messages_.last().message, "El anticipo no puede superar el total del documento");
        EXPECT_EQ(messages_.last().caption, framework::applicationTitle());
        EXPECT_EQ(messages_.last().flags, mb::IconInformation | mb::Ok);
        EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_ = 9"), antes);
        EXPECT_EQ(Scalar("SELECT SIGPEDIDOVENTA FROM SERIE WHERE SERIE_ = 3").toInt(), contador);
        EXPECT_EQ(avisos_, 0);
        EXPECT_TRUE(p->GetNuevo());
    }

    // The update refuses before anything is written.
    auto p = Pedido();
    p->SetEstado(2);
    ASSERT_EQ(p->Insertar(*s_), 1);
    p->SetEstado(4);
    p->SetAnticipoTotal(30);
    p->SetTotal(29.99);
    messages_.clear();
    EXPECT_EQ(p->Actualizar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message, "El anticipo no puede superar el total del documento");
    EXPECT_EQ(Columna(*p, "ESTADOPEDIDO").toInt(), 2);
    EXPECT_EQ(Columna(*p, "ANTICIPOTOTAL").toDouble(), 0.0);
}

TEST_F(PedidoClienteTest, ARefusedBaseInsertWritesNothingOfTheOrder) {
    auto p = Pedido();
    p->Cliente.SetCodigo(0);  // neither customer nor prospect
    p->SetEstado(3);
    Anticipo(*p, 10);
    EXPECT_EQ(p->Insertar(*s_), 0);
    // The note's insert shows its own box; the order adds none.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message, "Save - Pedido de Venta: \n\n¡Indique un cliente/posible cliente!");
    EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_ = 9"), 0);
    EXPECT_EQ(Contar("VTOANTICOBRO", "TIPO_ = 9"), 0);
    EXPECT_TRUE(p->GetNuevo());
}

// A failure after the header row (an advance that does not fit its
// column): the whole save is undone and shown once, and the order
// stays new.
TEST_F(PedidoClienteTest, AFailureAfterTheHeaderLeavesNothingOfTheOrderAndIsShownOnce) {
    auto p = Pedido();
    Anticipo(*p, 10, "PAGO-DEMASIADO-LARGO");  // too long for its column
    p->SetTotal(50);
    p->SetAnticipoTotal(10);
    const int contador = Scalar("SELECT SIGPEDIDOVENTA FROM SERIE WHERE SERIE_ = 3").toInt();
    avisos_ = 0;
    EXPECT_EQ(p->Insertar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    // The advance's own save is refused; the user saved the order, which
    // the refusal names, with the advance's reason, once.
    const std::string &mensaje = messages_.last().message;
    EXPECT_EQ(mensaje.rfind("Save - Pedido de Venta: \n\nNo se ha guardado el nuevo pedido de venta de la serie 3: "
                            "la base de datos lo ha rechazado.",
                            0),
              0u)
        << mensaje;
    EXPECT_EQ(mensaje.find("No se ha guardado", mensaje.find("No se ha guardado") + 1), std::string::npos) << mensaje;
    EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_ = 9"), 0);
    EXPECT_EQ(Contar("LINEASALIDA", "TIPO_ = 9"), 0);
    EXPECT_EQ(Scalar("SELECT SIGPEDIDOVENTA FROM SERIE WHERE SERIE_ = 3").toInt(), contador);
    EXPECT_TRUE(p->GetNuevo());
    EXPECT_EQ(p->GetNumero(), 0);
    EXPECT_EQ(avisos_, 1);  // the note's insert only
}

TEST_F(PedidoClienteTest, TheAdvancesAreWrittenWithTheOrderAndWrittenAgainByTheUpdate) {
    auto p = Pedido();
    Anticipo(*p, 10);
    Anticipo(*p, 15);
    p->SetTotal(50);
    p->SetAnticipoTotal(25);
    ASSERT_EQ(p->Insertar(*s_), 1);
    const std::string suyos = "TIPO_ = 9 AND SERIE_ = 3 AND NUMEROSALIDA_ = " + std::to_string(p->GetNumero());
    EXPECT_EQ(Contar("VTOANTICOBRO", suyos), 2);
    ASSERT_EQ(p->Actualizar(*s_), 1);
    EXPECT_EQ(Contar("VTOANTICOBRO", suyos), 2);
    EXPECT_EQ(Contar("VENCIMIENTO", "1=1"), 2);

    TPedidoCliente leido;
    leido.Serie->SetSerie(3);
    leido.SetNumero(p->GetNumero());
    ASSERT_EQ(leido.Consultar(*q_), 1);
    ASSERT_EQ(leido.Anticipos.size(), 2u);
    EXPECT_DOUBLE_EQ(leido.Anticipos[0]->IMPORTE, 10);
    EXPECT_DOUBLE_EQ(leido.Anticipos[1]->IMPORTE, 15);
    EXPECT_DOUBLE_EQ(leido.ANTICIPOTOTAL, 25);

    // A failure after the note's update: 0 and one box, the rows as they were.
    Anticipo(*p, 5, "PAGO-DEMASIADO-LARGO");
    p->SetAnticipoTotal(30);
    messages_.clear();
    EXPECT_EQ(p->Actualizar(*s_), 0);
    EXPECT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(Contar("VTOANTICOBRO", suyos), 2);
    EXPECT_DOUBLE_EQ(Scalar("SELECT ANTICIPOTOTAL FROM SALIDAALMACEN WHERE " + suyos).toDouble(), 25);
}

TEST_F(PedidoClienteTest, ReadingTakesTheOrdersColumnsAndRecomputesThePurchasedState) {
    auto p = Pedido();
    Linea(*p, 10, 2);
    Linea(*p, 4, 2);
    p->SetEstado(2);
    p->SetFinalizado(true);
    p->PosibleCliente->SetCodigo(4);
    const db::DateTime prevista = db::DateTime::fromParts(2026, 8, 1, 12, 0);
    const db::DateTime real = db::DateTime::fromParts(2026, 7, 30);
    p->SetFechaPrevEntrega(prevista);
    p->FECHAREALENTREGA = real;
    ASSERT_EQ(p->Insertar(*s_), 1);
    // Stored states that the lines no longer give.
    Exec("UPDATE SALIDAALMACEN SET COMPRADO = 0, SERVIDO = 0 WHERE " + Donde(*p));

    TPedidoCliente leido;
    leido.Serie->SetSerie(3);
    leido.SetNumero(p->GetNumero());
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.GetTipo(), 9);
    EXPECT_EQ(leido.FECHAPREVENTREGA, prevista);
    EXPECT_EQ(leido.FECHAREALENTREGA, real);
    EXPECT_EQ(leido.ESTADOPEDIDO, 2);
    EXPECT_TRUE(leido.FINALIZADO);
    EXPECT_EQ(leido.PosibleCliente->POSIBLECLIENTE_, 4);
    EXPECT_EQ(leido.PosibleCliente->NOMBRE, "Quizá");
    ASSERT_EQ(leido.Lineas.size(), 2u);
    EXPECT_EQ(leido.GetEstadoServido(), 2);  // from the lines
    EXPECT_EQ(leido.COMPRADO, 2);            // from the lines
    EXPECT_FALSE(leido.GetNuevo());

    // The header alone: the stored states, the prospect's code only, no dates.
    TPedidoCliente cabecera;
    cabecera.Serie->SetSerie(3);
    cabecera.SetNumero(p->GetNumero());
    ASSERT_EQ(cabecera.ConsultarCabecera(*q_), 1);
    EXPECT_EQ(cabecera.COMPRADO, 0);
    EXPECT_EQ(cabecera.ESTADOPEDIDO, 2);
    EXPECT_EQ(cabecera.PosibleCliente->POSIBLECLIENTE_, 4);
    EXPECT_EQ(cabecera.PosibleCliente->NOMBRE, "");
    EXPECT_EQ(cabecera.FECHAPREVENTREGA, db::DateTime());
    EXPECT_FALSE(q_->active());

    // The lines alone: the rows the query held, and the query closed.
    EXPECT_EQ(cabecera.ConsultarLineas(*q_), 2);
    EXPECT_EQ(cabecera.COMPRADO, 2);
    EXPECT_FALSE(q_->active());
}

TEST_F(PedidoClienteTest, TheDeleteTakesBothReferenceTablesLinesAndAdvancesButNotTheQuote) {
    auto p = Pedido();
    Linea(*p, 0, 0);
    Linea(*p, 0, 0);
    p->SetTotal(50);
    p->SetAnticipoTotal(10);
    Anticipo(*p, 10);
    ASSERT_EQ(p->Insertar(*s_), 1);
    const std::string n = std::to_string(p->GetNumero());
    // The quote it came from, with its ordered quantity.
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_) VALUES (8, 3, 7, 21)");
    Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_PEDIDA, PEDIDO) "
         "VALUES (8, 3, 7, 0, 'ART1', 10, 10, 1)");
    const auto ref = [&](const char *tabla, const std::string &desde, const std::string &hacia, const char *es,
                         const char *esRef) {
        Exec(std::string("INSERT INTO ") + tabla +
             " (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES, ES_REF) VALUES (" +
             desde + ", 0, " + hacia + ", 0, '" + es + "', '" + esRef + "')");
    };
    const std::string pedido = "9, 3, " + n;
    ref("REFERENCIASSALIDA", pedido, "8, 3, 7", "S", "S");        // the order's line from the quote's
    ref("REFERENCIASSALIDA", "8, 3, 7", pedido, "S", "S");        // and back
    ref("REFERENCIASSALIDA", "10, 3, 40", pedido, "S", "S");      // a delivery note served it
    ref("REFERENCIASENTRADA", "9, 5, 2", pedido, "E", "S");       // a purchase order bought it
    ref("REFERENCIASENTRADA", pedido, "10, 5, 3", "S", "E");      // held on the sales side
    ref("REFERENCIASENTRADA", pedido, "10, 5, 3", "E", "E");      // a purchase order of the same key: stays
    ref("REFERENCIASENTRADA", "9, 5, 2", pedido, "E", "E");       // naming that purchase order: stays
    ref("REFERENCIASSALIDA", "10, 3, 40", "8, 3, 7", "S", "S");   // not the order's: stays
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('S', " + pedido + ", 9)");

    EXPECT_EQ(p->Eliminar(*s_), 1);
    EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_ = 9"), 0);
    EXPECT_EQ(Contar("LINEASALIDA", "TIPO_ = 9"), 0);
    EXPECT_EQ(Contar("INTST_DECLARACION", "TIPO_ = 9"), 0);
    EXPECT_EQ(Contar("VTOANTICOBRO", "TIPO_ = 9"), 0);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "1=1"), 1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "TIPO_ = 10 AND TIPO_REF = 8"), 1);
    EXPECT_EQ(Contar("REFERENCIASENTRADA", "1=1"), 2);
    EXPECT_EQ(Contar("REFERENCIASENTRADA", "ES = 'E' AND ES_REF = 'E'"), 2);
    EXPECT_EQ(Scalar("SELECT CANT_PEDIDA FROM LINEASALIDA WHERE TIPO_ = 8").toDouble(), 10.0);
    EXPECT_FALSE(p->GetNuevo());

    // The references alone: the purchase-side rows deleted.
    ref("REFERENCIASENTRADA", "9, 5, 2", pedido, "E", "S");
    ref("REFERENCIASENTRADA", "9, 6, 2", pedido, "E", "S");
    EXPECT_EQ(p->EliminarReferencias(*s_), 2);
}

}  // namespace
