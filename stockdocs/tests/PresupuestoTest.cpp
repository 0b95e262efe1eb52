// The sales quote on the real engine: numbering from its series counter, its
// own columns with their NULL and ordered-state rules on insert and update, a
// missing warehouse, a failed base save writing nothing of the quote, and the
// reads.
#include "catalogue/Almacen.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "parties/PosibleCliente.h"
#include "stockdocs/Presupuesto.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Before each test, stores a series, a customer, a prospect, a warehouse, an article and two
// quotes. The tests then save TPresupuesto objects through s_ and compare the stored row, read
// with Columna and Contador, with what the save left in the object's members. Quotes are the
// SALIDAALMACEN rows with TIPO_ 8, all of them here in series 3.
class PresupuestoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGPRESUPUESTOVENTA) VALUES (3, 'Tienda', 5)");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (21, 'Bar Sol')");
        Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE) VALUES (4, 'Quizá')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART1', 'Camiseta')");
        // Numbers 5 and 6 are taken while the series counter still says 5, so the first free
        // number is 7. Counts over all quotes must allow for these two rows.
        for (int n : {5, 6})
            Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (8, 3, " +
                 std::to_string(n) + ", 21, 'A1')");
    }

    // A quote of series 3 for customer 21 (only the code: the counter is read
    // by the save) with one line per ordered state given.
    void Preparar(TPresupuesto &p, const std::vector<int> &pedidos = {}) {
        p.Serie->SetSerie(3);
        p.Cliente.SetCodigo(21);
        p.Almacen->SetCodigo("A1");
        for (int pedido : pedidos) {
            p.Lineas.push_back(std::make_unique<TLineaAlmacen>());
            // The line keeps the raw address of the quote, so p must not be moved or destroyed
            // while its lines are in use.
            p.Lineas.back()->DocumentoVenta = &p;
            p.Lineas.back()->Articulo.SetCodigo("ART1");
            p.Lineas.back()->SetPedido(pedido);
        }
    }

    // The column name is joined straight into the SQL, so it has to be a column literal. The value
    // is returned unconverted because the date tests must tell NULL from a stored date.
    db::Value Columna(const char *columna, int numero) {
        return Scalar(std::string("SELECT ") + columna + " FROM SALIDAALMACEN WHERE TIPO_ = 8 AND SERIE_ = 3 AND " +
                      "NUMEROSALIDA_ = " + std::to_string(numero));
    }
    int Contador() { return Scalar("SELECT SIGPRESUPUESTOVENTA FROM SERIE WHERE SERIE_ = 3").toInt(); }
};

TEST_F(PresupuestoTest, ANewQuoteIsNumberedFromItsCounterAndAPresetNumberKept) {
    TPresupuesto p;
    Preparar(p);
    ASSERT_EQ(p.Insertar(*s_), 1);
    // Counting starts at 5, passes over the stored 5 and 6 and takes 7; the counter then moves to
    // 8, one past the number used.
    EXPECT_EQ(p.GetNumero(), 7);
    EXPECT_EQ(Contador(), 8);
    EXPECT_EQ(Columna("CLIENTE_", 7).toInt(), 21);

    TPresupuesto fijo;
    Preparar(fijo);
    fijo.SetNumero(12);
    ASSERT_EQ(fijo.Insertar(*s_), 1);
    EXPECT_EQ(fijo.GetNumero(), 12);
    EXPECT_EQ(Contador(), 8);
    EXPECT_EQ(fijo.GetDescripcion(), "Presupuesto de Venta : 0003/0000012");
}

TEST_F(PresupuestoTest, DatesWithoutADayAreStoredAsNull) {
    struct Caso {
        double vigencia, entrega;
    };
    // Only the whole days decide: 0, 0.5 and -0.25 all have day 0 and are stored as NULL, while
    // the negative date -46200.5 has a day and is kept. The pairs mix both outcomes, so neither
    // column can follow the other's.
    const Caso casos[] = {{0, 46200.75}, {0.5, -0.25}, {46200, 0}, {-46200.5, 46201.125}};
    int numero = 20;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.vigencia) + " / " + std::to_string(c.entrega));
        TPresupuesto p;
        Preparar(p);
        p.SetNumero(++numero);
        p.FECHAVIGENCIA = db::DateTime(c.vigencia);
        p.FECHAENTREGA = db::DateTime(c.entrega);
        ASSERT_EQ(p.Insertar(*s_), 1);
        for (auto [columna, dias] : {std::pair{"FECHAVIGENCIA", c.vigencia}, std::pair{"FECHAENTREGA", c.entrega}}) {
            SCOPED_TRACE(columna);
            const db::Value v = Columna(columna, numero);
            // The cast cuts toward zero, so -0.25 gives day 0. Rounding down would give -1 and
            // wrongly expect a stored date.
            if (static_cast<long>(dias) == 0)
                EXPECT_TRUE(v.isNull());
            else
                EXPECT_NEAR(v.toDateTime().days(), dias, 1e-6);  // the time of day kept
        }
    }
}

TEST_F(PresupuestoTest, TheOrderedStateForcesTheQuoteStateOnlyInTheUpdate) {
    struct Caso {
        const char *nombre;
        std::vector<int> pedidos;
        int estadoPedido;
        int guardadoInsercion, guardadoActualizacion, miembroFinal;
    };
    // Every case sets state 3. With lines {1, 0} the ordered state is 2: the insert stores 3, the
    // update stores 1, yet the member stays 3. Only when all lines are ordered, {1, 1}, does the
    // update also turn the member into 1.
    const Caso casos[] = {{"sin líneas", {}, 0, 3, 3, 3},
                          {"nada pedido", {0, 0}, 0, 3, 3, 3},
                          {"en parte", {1, 0}, 2, 3, 1, 3},
                          {"todo", {1, 1}, 1, 3, 1, 1}};
    int numero = 30;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TPresupuesto p;
        Preparar(p, c.pedidos);
        p.SetNumero(++numero);
        p.SetEstado(3);
        ASSERT_EQ(p.Insertar(*s_), 1);
        EXPECT_EQ(p.GetEstadoPedido(), c.estadoPedido);
        EXPECT_EQ(Columna("PEDIDO", numero).toInt(), c.estadoPedido);
        EXPECT_EQ(Columna("ESTADOPRESUPUESTO", numero).toInt(), c.guardadoInsercion);
        EXPECT_EQ(p.ESTADOPRESUPUESTO, 3);

        // Nothing is changed between insert and update, so a different stored state can come only
        // from the update's own rule.
        ASSERT_EQ(p.Actualizar(*s_), 1);
        EXPECT_EQ(Columna("ESTADOPRESUPUESTO", numero).toInt(), c.guardadoActualizacion);
        EXPECT_EQ(p.ESTADOPRESUPUESTO, c.miembroFinal);
    }
}

TEST_F(PresupuestoTest, AMissingWarehouseRaisesAndWritesNothing) {
    TPresupuesto p;
    Preparar(p);
    p.Almacen->SetCodigo("ZZ");
    try {
        p.Insertar(*s_);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "¡El almacén indicado no existe!");
    }
    // The two rows are the ones SetUp stored. The counter also stays at 5, although this quote had
    // no number and would have needed one.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SALIDAALMACEN WHERE TIPO_ = 8").toInt(), 2);
    EXPECT_EQ(Contador(), 5);
    // This failure travels as an exception alone; a refused base save, in the next test, returns 0
    // and leaves a message instead.
    EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(PresupuestoTest, AFailedBaseSaveWritesNothingOfTheQuote) {
    // Insert: neither customer nor prospect.
    TPresupuesto nuevo;
    Preparar(nuevo);
    // Preparar set customer 21. Clearing it leaves the quote with no customer and no prospect,
    // which the base save refuses.
    nuevo.Cliente.SetCodigo(0);
    nuevo.SetNumero(40);
    nuevo.SetEstado(2);
    EXPECT_EQ(nuevo.Insertar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message, "Save - Presupuesto de Venta: \n\n¡Indique un cliente/posible cliente!");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SALIDAALMACEN WHERE TIPO_ = 8 AND NUMEROSALIDA_ = 40").toInt(), 0);

    // Update: a stored quote whose update is refused keeps its own columns.
    TPresupuesto p;
    Preparar(p);
    p.SetNumero(41);
    p.SetEstado(2);
    ASSERT_EQ(p.Insertar(*s_), 1);
    // State and date change only in the object. If the update wrote the quote's own columns in
    // spite of the refusal, the row would show 5 and a date instead of 2 and NULL.
    p.SetEstado(5);
    p.FECHAVIGENCIA = db::DateTime(46300);
    p.Cliente.SetCodigo(0);
    // The insert above may have left messages; after clearing, the count of one belongs to the
    // update.
    messages_.clear();
    EXPECT_EQ(p.Actualizar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message, "Update - Presupuesto: \n\n¡Indique un cliente/posible cliente!");
    EXPECT_EQ(Columna("ESTADOPRESUPUESTO", 41).toInt(), 2);
    EXPECT_TRUE(Columna("FECHAVIGENCIA", 41).isNull());
}

TEST_F(PresupuestoTest, AStoredQuoteReadsBackItsOwnColumns) {
    TPresupuesto p;
    Preparar(p, {1, 0});
    // The prospect takes the customer's place; a quote with either of them is accepted.
    p.Cliente.SetCodigo(0);
    p.PosibleCliente->SetCodigo(4);
    p.SetNumero(50);
    p.SetEstado(4);
    p.SetFinalizado(true);
    p.FECHAVIGENCIA = db::DateTime(46210.5);
    p.FECHAENTREGA = db::DateTime(46220);
    ASSERT_EQ(p.Insertar(*s_), 1);

    TPresupuesto leido;
    leido.Serie->SetSerie(3);
    leido.SetNumero(50);
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_NEAR(leido.FECHAVIGENCIA.days(), 46210.5, 1e-6);
    EXPECT_NEAR(leido.FECHAENTREGA.days(), 46220, 1e-6);
    EXPECT_EQ(leido.ESTADOPRESUPUESTO, 4);
    EXPECT_EQ(leido.PosibleCliente->POSIBLECLIENTE_, 4);
    EXPECT_EQ(leido.PosibleCliente->NOMBRE, "Quizá");  // the prospect read
    EXPECT_TRUE(leido.FINALIZADO);
    ASSERT_EQ(leido.Lineas.size(), 2u);
    EXPECT_EQ(leido.GetEstadoPedido(), 2);  // from the lines read

    TPresupuesto cabecera;
    cabecera.Serie->SetSerie(3);
    cabecera.SetNumero(50);
    // The header read fills the prospect's code but does not go on to fetch its name, unlike
    // Consultar above.
    ASSERT_EQ(cabecera.ConsultarCabecera(*q_), 1);
    EXPECT_EQ(cabecera.PosibleCliente->POSIBLECLIENTE_, 4);
    EXPECT_TRUE(cabecera.PosibleCliente->NOMBRE.empty());  // not read
    EXPECT_EQ(cabecera.ESTADOPRESUPUESTO, 4);
}

}  // namespace
