// Writing a new goods-out document on the real engine: the checks and their
// boxes by type, numbering, the header row with its NULL rules, the advance
// check, a failure after the header row, and the header totals.
#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "catalogue/TipoVenta.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "parties/Contacto.h"
#include "parties/DireccionEnvio.h"
#include "parties/FormaEnvio.h"
#include "parties/PosibleCliente.h"
#include "parties/Subcuenta.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/Presupuesto.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Fixture for first saves. Documents are built in memory, made valid by Preparar, altered in one
// respect and inserted; the outcome is read from the return value, the boxes, the new flag,
// avisos_ and the table.
class AlbaranVentaInsertarTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The note counter points at 5, a number that is already taken below, so numbering has to
        // step over it.
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANVENTA, SIGPEDIDOVENTA) VALUES (3, 'Tienda', 5, 1)");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (21, 'Bar Sol', 'B999')");
        Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE) VALUES (4, 'Quizá')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        // Note 5 is taken: a new note takes 6.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (10, 3, 5, 21, 'A1')");
    }

    // Fills the least a document needs to pass the checks: an existing series, customer and
    // warehouse. Call it before any change a case makes, or it would overwrite that change. The
    // notice is attached here, before the insert, so the insert's own notice is counted.
    template <class D>
    void Preparar(D &d) {
        d.Serie->SetSerie(3);
        d.Cliente.SetCodigo(21);
        d.Cliente.SetNombre("Bar Sol");
        d.Almacen->SetCodigo("A1");
        d.OnCambio = [this](void *) { ++avisos_; };
    }

    // Counts by type within series 3; for notes it already gives 1 before a test inserts anything.
    int Filas(int tipo) {
        return Scalar("SELECT COUNT(*) FROM SALIDAALMACEN WHERE SERIE_ = 3 AND TIPO_ = " + std::to_string(tipo))
            .toInt();
    }

    int avisos_ = 0;
};

// Each case starts from a valid document and changes one thing, so the box that appears can only
// come from that change. Refusals must leave the row count and the new flag as they were.
TEST_F(AlbaranVentaInsertarTest, EachCheckRefusesWithItsBoxByType) {
    struct Caso {
        const char *nombre;
        int tipo;
        std::function<void(TAlbaranVenta &)> cambio;
        std::string mensaje;  // empty: written
    };
    // Customer 0 is refused on a note unless SinValidaciones is set. On an order it means that
    // nobody was given, which is accepted if a possible customer is; a code that is given but
    // unknown, such as 99, has its own message.
    const Caso casos[] = {
        {"serie", 10, [](TAlbaranVenta &d) { d.Serie->SetSerie(8); },
         "Save - Albarán de Venta: \n\n¡La serie indicada no existe!"},
        {"forma de pago", 10, [](TAlbaranVenta &d) { d.FormaPago->SetCodigo(7); },
         "Save - Albarán de Venta: \n\n¡La forma de pago indicada no existe!"},
        {"cliente 0 en albarán", 10, [](TAlbaranVenta &d) { d.Cliente.SetCodigo(0); },
         "Save - Albarán de Venta: \n\n¡El cliente indicado no existe!"},
        {"sin validaciones", 10, [](TAlbaranVenta &d) { d.Cliente.SetCodigo(0); d.SinValidaciones = true; }, ""},
        {"almacén", 10, [](TAlbaranVenta &d) { d.Almacen->SetCodigo("ZZ"); },
         "Save - Albarán de Venta: \n\n¡El almacén indicado no existe!"},
        {"pedido sin nadie", 9, [](TAlbaranVenta &d) { d.Cliente.SetCodigo(0); },
         "Save - Pedido de Venta: \n\n¡Indique un cliente/posible cliente!"},
        {"pedido con cliente inexistente", 9, [](TAlbaranVenta &d) { d.Cliente.SetCodigo(99); },
         "Save - Pedido de Venta: \n\n¡El cliente indicado no existe!"},
        {"pedido con posible", 9,
         [](TAlbaranVenta &d) {
             d.Cliente.SetCodigo(0);
             // The downcast holds because a case of type 9 is built as TPedidoCliente below.
             // Possible customer 4 exists, so the order is written without a customer.
             static_cast<TPedidoCliente &>(d).PosibleCliente->SetCodigo(4);
         },
         ""},
        {"presupuesto con posible inexistente", 8,
         [](TAlbaranVenta &d) {
             d.Cliente.SetCodigo(0);
             // Only possible customer 4 is stored, so 6 fails the lookup and not the test for an
             // empty code.
             static_cast<TPresupuesto &>(d).PosibleCliente->SetCodigo(6);
         },
         "Save - Presupuesto de Venta: \n\n¡El posible cliente indicado no existe!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        std::unique_ptr<TAlbaranVenta> d;
        // The class decides the type that is stored; tipo is only used to choose the class and to
        // count rows.
        if (c.tipo == 9)
            d = std::make_unique<TPedidoCliente>();
        else if (c.tipo == 8)
            d = std::make_unique<TPresupuesto>();
        else
            d = std::make_unique<TAlbaranVenta>();
        Preparar(*d);
        c.cambio(*d);
        messages_.clear();
        avisos_ = 0;
        // Counted per case, since accepted cases leave their rows behind for the ones that follow.
        const int antes = Filas(c.tipo);
        // The delivery note's insert itself: an order's own insert adds its steps.
        const int r = d->TAlbaranVenta::Insertar(*s_);
        // One notice is due whether the insert succeeds or is refused.
        EXPECT_EQ(avisos_, 1);
        if (c.mensaje.empty()) {
            EXPECT_EQ(r, 1);
            EXPECT_TRUE(messages_.messages().empty());
            EXPECT_EQ(Filas(c.tipo), antes + 1);
            EXPECT_FALSE(d->GetNuevo());
        } else {
            EXPECT_EQ(r, 0);
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_EQ(messages_.last().message, c.mensaje);
            EXPECT_EQ(Filas(c.tipo), antes);
            // Still new after a refusal, so the next save is again an insert.
            EXPECT_TRUE(d->GetNuevo());
        }
    }
}

// Covers three ways to a number: taken from the counter, preset by the caller, and left at 0 for a
// quote written by the note's insert.
TEST_F(AlbaranVentaInsertarTest, NumberingAndTheHeaderRowWithItsNullRules) {
    TAlbaranVenta n;
    Preparar(n);
    n.SetReferencia("R-1");
    n.SetPortes(4.5);
    n.TRANSPORTISTA = "Trans";
    n.Repartidor->SetVendedor("");
    // Blanks alone count as no sale type and become NULL, whereas the terminal below keeps its
    // surrounding blanks.
    n.TipoVenta->TIPOVENTA_ = "  ";
    n.SetIdTerminal(" T1 ");
    n.SetTarjetaFidelizacion("F-7");
    n.SetPuntosFidelizacion(12);
    n.DireccionEnvio->SetObra("Obra 5");
    n.Lineas.push_back(std::make_unique<TLineaAlmacen>());
    n.Lineas.back()->DocumentoVenta = &n;
    n.Lineas.back()->Articulo.SetCodigo("ART1");
    ASSERT_EQ(n.Insertar(*s_), 1);
    // The counter says 5, 5 is taken, so the note gets 6 and the counter is left at the next one,
    // 7.
    EXPECT_EQ(n.GetNumero(), 6);
    EXPECT_EQ(Scalar("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 3").toInt(), 7);
    q_->sql().setText("SELECT * FROM SALIDAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = 6");
    q_->open();
    ASSERT_FALSE(q_->eof());
    EXPECT_EQ(q_->field("NOMCLI").asString(), "Bar Sol");
    EXPECT_EQ(q_->field("NUMLINEAS").asInteger(), 1);
    EXPECT_EQ(q_->field("REFERENCIA").asString(), "R-1");
    EXPECT_DOUBLE_EQ(q_->field("PORTES").asFloat(), 4.5);
    EXPECT_EQ(q_->field("TRANSPORTISTA").asString(), "Trans");
    EXPECT_EQ(q_->field("ENVIO_OBRA").asString(), "Obra 5");
    // Columns whose value is empty or was not set are stored as NULL. OBSERVACIONES, checked
    // further down, is the contrast: it is stored as an empty string.
    for (const char *nulo : {"FORMAPAGO_", "FORMAENVIO_", "REPARTIDOR", "NOMREPARTIDOR", "CONDUCTOR", "MATRICULA",
                             "SUBCUENTA", "NUMEROCONT_", "AUTORIZADO_", "TIPOVENTA_", "DESCTIPOVENTA",
                             "CCARTANTICIPO", "SA_FIRMA", "SA_FECHAFIRMA"}) {
        SCOPED_TRACE(nulo);
        EXPECT_TRUE(q_->field(nulo).isNull());
    }
    EXPECT_EQ(q_->field("ID_TERMINAL").asString(), " T1 ");
    EXPECT_EQ(q_->field("TFIDE_NUMERO_").asString(), "F-7");
    EXPECT_EQ(q_->field("TFIDE_MOV_PUNTOS").asInteger(), 12);
    EXPECT_EQ(q_->field("OBSERVACIONES").asString(), "");
    EXPECT_EQ(q_->field("COBRADO").asString(), "N");
    EXPECT_EQ(q_->field("FACTURADO").asString(), "N");
    EXPECT_EQ(q_->field("SERVIDO").asInteger(), 0);
    q_->close();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEASALIDA WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMERO_ = 6").toInt(), 1);

    // A preset number is kept and no counter moves; the note's insert writes
    // a quote unnumbered (the quote numbers itself before).
    TAlbaranVenta fijo;
    Preparar(fijo);
    // Any number other than 0 counts as preset, so the counter stays at 7.
    fijo.SetNumero(40);
    ASSERT_EQ(fijo.Insertar(*s_), 1);
    EXPECT_EQ(fijo.GetNumero(), 40);
    EXPECT_EQ(Scalar("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 3").toInt(), 7);
    TPresupuesto p;
    Preparar(p);
    ASSERT_EQ(p.TAlbaranVenta::Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT NUMEROSALIDA_ FROM SALIDAALMACEN WHERE TIPO_ = 8").toInt(), 0);
}

// The total is set by hand and Insertar is called directly, because Guardar would first work out
// the totals and replace it.
TEST_F(AlbaranVentaInsertarTest, TheAdvanceMayNotExceedTheTotal) {
    struct Caso {
        double anticipo, total;
        bool admitido, cobrado;
    };
    // The amounts compare by size and to the cent: 100.004 counts as 100.00, so -100 covers it and
    // the note is paid, while 100.01 exceeds 100.00 and is refused. 50 against -100 fits but does
    // not cover it. With no advance nothing is marked as paid, not even a total of 0.
    const Caso casos[] = {{100.00, 100.00, true, true}, {100.01, 100.00, false, false},
                          {-100.0, 100.004, true, true}, {50, -100, true, false},
                          {0, 100, true, false},         {0, 0, true, false}};
    int numero = 100;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.anticipo) + " / " + std::to_string(c.total));
        TAlbaranVenta n;
        Preparar(n);
        n.SetNumero(++numero);
        // Starts unpaid, so a true afterwards was set by the insert's advance check.
        n.SetCobrado(false);
        n.SetAnticipoTotal(c.anticipo);
        n.SetTotal(c.total);
        messages_.clear();
        EXPECT_EQ(n.Insertar(*s_), c.admitido ? 1 : 0);
        EXPECT_EQ(n.GetCobrado(), c.cobrado);
        const std::string donde = "TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = " + std::to_string(numero);
        if (c.admitido) {
            EXPECT_TRUE(messages_.messages().empty());
            EXPECT_EQ(Scalar("SELECT COBRADO FROM SALIDAALMACEN WHERE " + donde).toString(), c.cobrado ? "S" : "N");
        } else {
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_EQ(messages_.last().message, "El anticipo no puede superar el total del documento");
            EXPECT_EQ(messages_.last().flags & mb::IconMask, mb::IconInformation);
            EXPECT_EQ(messages_.last().caption, framework::applicationTitle());
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SALIDAALMACEN WHERE " + donde).toInt(), 0);
        }
    }
}

TEST_F(AlbaranVentaInsertarTest, ALineThatCannotBeWrittenFailsTheWholeNote) {
    // The fixture's rows are committed first, so that the rollback below undoes the failed note
    // and nothing else.
    tr_->commit();
    tr_->start();
    TAlbaranVenta n;
    Preparar(n);
    n.SetNumero(50);
    n.Lineas.push_back(std::make_unique<TLineaAlmacen>());
    n.Lineas.back()->DocumentoVenta = &n;
    n.Lineas.back()->Articulo.SetCodigo(std::string(40, 'X'));  // longer than the column
    // Saved as a caller saves it: the totals, then the insert, whose 0 the
    // save passes on so the caller rolls back.
    EXPECT_EQ(n.Guardar(*s_), 0);
    EXPECT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(avisos_, 2);  // once after the totals, once after the insert
    EXPECT_TRUE(n.GetNuevo());
    // The insert reports 0 but does not undo the header it has written; this is the caller's part,
    // and the count after it shows that header gone.
    tr_->rollback();
    tr_->start();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SALIDAALMACEN WHERE TIPO_ = 10 AND NUMEROSALIDA_ = 50").toInt(), 0);
    // Having been committed, the fixture's rows would outlast this test, so they are removed by
    // hand. Documents go first, as they refer to the customer and warehouse deleted after them.
    Exec("DELETE FROM SALIDAALMACEN");
    Exec("DELETE FROM ALMACEN");
    Exec("DELETE FROM FORMAPAGO");
    Exec("DELETE FROM POSIBLECLIENTE");
    Exec("DELETE FROM CLIENTE");
    Exec("DELETE FROM SERIE");
    tr_->commit();
}

// Without lines the carriage of 10 is the whole base. Tax is 10 × 21% = 2.1 and surcharge 10 ×
// 5.2% = 0.52, so the totals are 12.1 plain, 12.62 with surcharge and 10 when exempt.
TEST_F(AlbaranVentaInsertarTest, TotalsWithoutLinesCarriageByExemptionAndSurcharge) {
    struct Caso {
        const char *nombre;
        bool exento, recargoCliente, recargoSerie;
        double ivaPortes, recPortes;
    };
    // The surcharge applies if either the customer or the series asks for it. The exempt case has
    // both flags on and still gets 0, so exemption comes first.
    const Caso casos[] = {{"normal", false, false, false, 2.1, 0},
                          {"exento", true, true, true, 0, 0},
                          {"recargo del cliente", false, true, false, 2.1, 0.52},
                          {"recargo de la serie", false, false, true, 2.1, 0.52}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TAlbaranVenta n;
        n.SetPortes(10);
        n.SetNumBultos(3);
        n.IvaPortes->SetIva(21);
        n.IvaPortes->SetRecargo(5.2);
        n.Cliente.EXENTOIVA = c.exento;
        n.Cliente.CONRECARGO = c.recargoCliente;
        n.Serie->CONRECARGO = c.recargoSerie;
        int antes = 0;
        // The hook must run exactly once per calculation.
        n.OnAntesCalcular = [&](void *) { ++antes; };
        n.CalcularTotales(*q_);
        EXPECT_EQ(antes, 1);
        EXPECT_DOUBLE_EQ(n.TOTALBASE, 10);
        EXPECT_DOUBLE_EQ(n.SUBTOTAL, 0);
        // With no lines the margin is reported as 100, and the package count keeps the 3 set by
        // hand.
        EXPECT_DOUBLE_EQ(n.PorcentajeMargen, 100);
        EXPECT_EQ(n.NUMBULTOS, 3);
        // Tax amounts are products of doubles, so they are compared within a tolerance.
        EXPECT_NEAR(n.IVAPORTES, c.ivaPortes, 1e-9);
        EXPECT_NEAR(n.RECPORTES, c.recPortes, 1e-9);
        EXPECT_NEAR(n.Total, 10 + c.ivaPortes + c.recPortes, 1e-9);
    }
}

// An order takes the first free order number from the order counter, which
// then stands one past it; the delivery notes' counter stays.
TEST_F(AlbaranVentaInsertarTest, ANewOrderIsNumberedFromTheOrderCounter) {
    Exec("UPDATE SERIE SET SIGPEDIDOVENTA = 7 WHERE SERIE_ = 3");
    // Order 7 is taken, so the counter's 7 is skipped and 8 is given, leaving the counter at 9.
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (9, 3, 7, 21, 'A1')");
    // A note with number 8 does not block order 8, because numbers are looked up within their own
    // type.
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (10, 3, 8, 21, 'A1')");
    TPedidoCliente p;
    Preparar(p);
    // Called without qualification, so the order's own insert runs here, not just the note's part
    // of it.
    ASSERT_EQ(p.Insertar(*s_), 1);
    EXPECT_EQ(p.GetNumero(), 8);
    EXPECT_EQ(Scalar("SELECT SIGPEDIDOVENTA FROM SERIE WHERE SERIE_ = 3").toInt(), 9);
    EXPECT_EQ(Scalar("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 3").toInt(), 5);
    EXPECT_EQ(Filas(9), 2);
}

}  // namespace
