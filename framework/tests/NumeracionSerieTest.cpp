// Numbering of new documents from the series counters, on the goods-out
// table: where the search starts, the walk over the stored numbers and the
// counter written back.
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "testsupport/MasterDbTest.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class NumeracionSerieTest : public MasterDbTest<> {
protected:
    // Stores one goods-out row for each number, which makes those numbers taken for that type and
    // series.
    void Salidas(int tipo, int serie, const std::vector<int> &numeros) {
        for (int n : numeros)
            Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (" + std::to_string(tipo) + ", " +
                 std::to_string(serie) + ", " + std::to_string(n) + ")");
    }
    // The series row and the object that read it.
    void Serie(TSerie &s, int serie, const std::string &contadores) {
        // The row is inserted with its key alone and only the counters named are then set.
        // Consultar loads them into s, because the numbering reads its start from the object.
        Exec("INSERT INTO SERIE (SERIE_) VALUES (" + std::to_string(serie) + ")");
        if (!contadores.empty()) Exec("UPDATE SERIE SET " + contadores + " WHERE SERIE_ = " + std::to_string(serie));
        s.SetSerie(serie);
        ASSERT_EQ(s.Consultar(*q_), 1);
    }
};

// The search starts at the larger of 5 and 1, finds 5 and 6 taken and stops at 7. The gap at 3 and
// 4 lies below the start and is not used, and the 7s of another type and another series do not
// count.
TEST_F(NumeracionSerieTest, DeliveryNoteTakesTheFirstGapFromTheCounter) {
    TSerie s;
    Serie(s, 1, "SIGALBARANVENTA = 5, INIALBARANVENTA = 1");
    Salidas(10, 1, {1, 2, 5, 6, 8});
    Salidas(9, 1, {7});   // another type
    Salidas(10, 2, {7});  // another series
    EXPECT_EQ(framework::PrimerNumeroLibre(*q_, s, TLibroDocumentos::SalidaAlmacen, 10), 7);
    EXPECT_FALSE(q_->active());

    // Getting 7 again shows that PrimerNumeroLibre only looks. NumerarDocumento also moves the
    // counter, in the object and in the row; it becomes 8 although 8 is taken, since the next
    // search walks past stored numbers anyway.
    EXPECT_EQ(framework::NumerarDocumento(*q_, *s_, s, TLibroDocumentos::SalidaAlmacen, 10), 7);
    EXPECT_EQ(s.SIGALBARANVENTA, 8);
    EXPECT_EQ(Scalar("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 1").toInt(), 8);
}

// The start value of each type, and the counter it leaves: moved to the
// number + 1 for the kinds with a counter update, untouched for the others.
TEST_F(NumeracionSerieTest, StartAndCounterByType) {
    struct Caso {
        int tipo;
        const char *contadores;
        int esperado;
        const char *contador;
        int contadorDespues;
    };
    // Type 10 starts at the larger of its counter and its initial number, so 2 with 9 and 9 with 2
    // both give 9. Types 20 to 22 read their counter without moving it, and type 15 ignores the
    // delivery note counter and starts at 1.
    const Caso casos[] = {
        {8, "SIGPRESUPUESTOVENTA = 4", 4, "SIGPRESUPUESTOVENTA", 5},
        {9, "SIGPEDIDOVENTA = 6", 6, "SIGPEDIDOVENTA", 7},
        {10, "SIGALBARANVENTA = 2, INIALBARANVENTA = 9", 9, "SIGALBARANVENTA", 10},
        {10, "SIGALBARANVENTA = 9, INIALBARANVENTA = 2", 9, "SIGALBARANVENTA", 10},
        {20, "SIGPARTETRANSFERENCIA = 12", 12, "SIGPARTETRANSFERENCIA", 12},
        {21, "SIGPARTEINVENTARIO = 13", 13, "SIGPARTEINVENTARIO", 13},
        {22, "SIGPARTEFABRICACION = 14", 14, "SIGPARTEFABRICACION", 14},
        {15, "SIGALBARANVENTA = 30", 1, "SIGALBARANVENTA", 30},
    };
    for (const auto &c : casos) {
        // Every case inserts series 1 again, so the previous row has to go first. No goods-out
        // rows are stored here, which makes the number returned the start value itself.
        Exec("DELETE FROM SERIE");
        TSerie s;
        Serie(s, 1, c.contadores);
        int numero = framework::NumerarDocumento(*q_, *s_, s, TLibroDocumentos::SalidaAlmacen, c.tipo);
        EXPECT_EQ(numero, c.esperado) << c.tipo << " " << c.contadores;
        EXPECT_EQ(Scalar(std::string("SELECT ") + c.contador + " FROM SERIE").toInt(), c.contadorDespues)
            << c.tipo << " " << c.contadores;
    }
}

TEST_F(NumeracionSerieTest, EmptyTableGivesTheStartValue) {
    TSerie s;
    Serie(s, 3, "SIGPEDIDOVENTA = 40");
    EXPECT_EQ(framework::NumerarDocumento(*q_, *s_, s, TLibroDocumentos::SalidaAlmacen, 9), 40);
    EXPECT_EQ(s.SIGPEDIDOVENTA, 41);
}

// Without its series row the counter cannot move, and the old counter - 1
// would be a number already given (4 here) or 0: the numbering refuses,
// naming the series, and writes nothing.
TEST_F(NumeracionSerieTest, MissingSeriesRowIsRefused) {
    // Series 1 exists, so the refusal must come from the missing row of series 9 and not from an
    // empty table.
    TSerie otra;
    Serie(otra, 1, "SIGALBARANVENTA = 5");
    struct Caso {
        TLibroDocumentos libro;
        int tipo, contador;
    };
    const Caso casos[] = {{TLibroDocumentos::SalidaAlmacen, 10, 5}, {TLibroDocumentos::SalidaAlmacen, 9, 1},
                          {TLibroDocumentos::FacturaVenta, 0, 5}, {TLibroDocumentos::EntradaAlmacen, 8, 5}};
    Salidas(10, 9, {4, 5, 6});
    for (const auto &c : casos) {
        TSerie s;
        s.SetSerie(9);
        // The four counters get the same value, so whichever one the case's book and type use is
        // set, and a change to any of them shows in the check below.
        s.SIGALBARANVENTA = s.SIGUIENTEFACTURA = s.SIGPRESUPUESTOCOMPRA = s.SIGPEDIDOVENTA = c.contador;
        try {
            framework::NumerarDocumento(*q_, *s_, s, c.libro, c.tipo);
            ADD_FAILURE() << "numbered in a series without its row, type " << c.tipo;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "La serie 9 no existe: no se puede numerar el documento");
        }
        // The refusal must leave the object as it was: a counter moved in memory alone would no
        // longer match any stored row.
        for (int contador : {s.SIGALBARANVENTA, s.SIGUIENTEFACTURA, s.SIGPRESUPUESTOCOMPRA, s.SIGPEDIDOVENTA})
            EXPECT_EQ(contador, c.contador) << "the series object keeps its counters";
        EXPECT_FALSE(q_->active());
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SERIE").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 1").toInt(), 5);
}

// Each book looks in its own table with its own counters. Sales invoices start at 5 and skip 5 and
// 6, giving 7; purchase invoices start at 5, the initial number being above the counter of 3, and
// skip to 8; goods-in starts at 2 and gives 4.
TEST_F(NumeracionSerieTest, InvoicesAndGoodsIn) {
    TSerie s;
    Serie(s, 1, "SIGUIENTEFACTURA = 5, INIFACTURAVENTA = 1, SIGFACTURACOMPRA = 3, INIFACTURACOMPRA = 5, "
                "SIGALBARANCOMPRA = 2");
    for (int n : {5, 6, 8}) Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (1, " + std::to_string(n) + ")");
    for (int n : {5, 6, 7})
        Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (1, " + std::to_string(n) + ")");
    for (int n : {2, 3})
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (10, 1, " + std::to_string(n) + ")");

    EXPECT_EQ(framework::NumerarDocumento(*q_, *s_, s, TLibroDocumentos::FacturaVenta, 11), 7);
    EXPECT_EQ(s.SIGUIENTEFACTURA, 8);
    EXPECT_EQ(framework::NumerarDocumento(*q_, *s_, s, TLibroDocumentos::FacturaCompra, 11), 8);
    EXPECT_EQ(s.SIGFACTURACOMPRA, 9);
    EXPECT_EQ(framework::NumerarDocumento(*q_, *s_, s, TLibroDocumentos::EntradaAlmacen, 10), 4);
    EXPECT_EQ(s.SIGALBARANCOMPRA, 5);
    // Reading the three counters together from the row shows that each numbering kept what the
    // earlier ones had written.
    EXPECT_EQ(Scalar("SELECT SIGUIENTEFACTURA || '/' || SIGFACTURACOMPRA || '/' || SIGALBARANCOMPRA FROM SERIE")
                  .toString(),
              "8/9/5");
}

}  // namespace
