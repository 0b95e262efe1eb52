// A delivery note's goods taken out of their warehouses and put back on the
// real engine: each kind of line, the flag's guard, a note that is not stored,
// and the stored flags.
#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Pack.h"
#include "framework/Serie.h"
#include "stockdocs/AlbaranVenta.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/tests/StockPrueba.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// Seeds two warehouses with 100 units in each stock row and gives the tests one note, nota_, plus
// a counter of its change notices. A test adds lines through Linea(), applies or undoes the stock,
// then compares Stocks() and Flag() with what it expects. GoogleTest builds a fresh fixture for
// each test, so neither the note nor the counter carries over.
class AlbaranVentaStockTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tienda')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (21, 'Bar Sol')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A01', 'Central')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('B02', 'Norte')");
        for (const char *a : {"UNI", "NOS", "CAM", "TEL", "PK", "C1", "C2"})
            Exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + a + "', 'A01', 100)");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('UNI', 'B02', 100)");
        Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', 'CAM', 1, 100)");
        // This row is there to show that it stays at 100: the variable-values case expects TEL
        // itself to drop and breakdown 2 to keep its stock.
        Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', 'TEL', 2, 100)");
        // Series 3 and number 200 have to agree with the key written into the query of Flag().
        nota_.Serie->SetSerie(3);
        nota_.SetNumero(200);
        nota_.Cliente.SetCodigo(21);
        nota_.Almacen->SetCodigo("A01");
        nota_.SetFecha(db::DateTime::fromParts(2026, 5, 10));
        // Counting the notices tells a repeated call that does nothing from one that changed the
        // note again.
        nota_.OnCambio = [this](void *) { ++avisos_; };
    }

    // Stock by warehouse and article ("A01 CAM"), breakdowns as "A01 CAM/1".
    std::map<std::string, double> Stocks() {
        // Both tables go into one map, so comparing whole maps also catches a movement in a
        // warehouse or breakdown that the case did not name.
        std::map<std::string, double> m;
        db::Query q(*tr_);
        q.sql().add("SELECT ALMACEN_, ARTICULO_, STOCK FROM ARTALMACEN");
        q.open();
        for (; !q.eof(); q.next()) m[q.field(0).asString() + " " + q.field(1).asString()] = q.field(2).asFloat();
        q.close();
        // The same query object runs both selects, so the first text has to go before the second
        // is added.
        q.sql().clear();
        q.sql().add("SELECT ALMACEN_, ARTICULO_, DESGLOSE_, STOCK FROM DESG_ALMACEN");
        q.open();
        for (; !q.eof(); q.next())
            m[q.field(0).asString() + " " + q.field(1).asString() + "/" + q.field(2).asString()] =
                q.field(3).asFloat();
        q.close();
        return m;
    }

    // The line is owned by nota_.Lineas through a unique_ptr, so the returned reference survives
    // growth of the vector but not the Lineas.clear() that starts each case.
    TLineaAlmacen &Linea(const std::string &articulo, double cantidad, double factor = 1) {
        nota_.Lineas.push_back(std::make_unique<TLineaAlmacen>());
        TLineaAlmacen &l = *nota_.Lineas.back();
        l.DocumentoVenta = &nota_;
        l.Articulo.SetCodigo(articulo);
        l.Articulo.SetFactor(factor);
        l.CANTIDAD = cantidad;
        return l;
    }

    // Reads the column from the stored row, so a test can check it apart from the flag the object
    // holds in memory.
    std::string Flag(const char *columna) {
        return Scalar(std::string("SELECT ") + columna +
                      " FROM SALIDAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = 200")
            .toString();
    }

    TAlbaranVenta nota_;
    int avisos_ = 0;
};

TEST_F(AlbaranVentaStockTest, EachKindOfLineMovesOnceAndComesBack) {
    struct Caso {
        const char *nombre;
        // Kept as a function because the line must be built inside the loop, after the previous
        // case's lines are cleared.
        std::function<void()> linea;
        std::map<std::string, double> salidas;  // taken out
    } casos[] = {
        {"units by the article's factor", [&] { Linea("UNI", 3, 6); }, {{"A01 UNI", 18}}},
        {"an article that does not affect stock",
         [&] { Linea("NOS", 3).Articulo.SetAfectaStock(false); },
         {}},
        {"the line's own warehouse",
         [&] { Linea("UNI", 2).Almacen->SetCodigo("B02"); },
         {{"B02 UNI", 2}}},
        {"breakdown with fixed values",
         [&] {
             // The expected 6 is 3 times the 2 passed to the helper; the article's factor of 5
             // would have given 15.
             TLineaAlmacen &l = Linea("CAM", 3, 5);
             prueba::DesgloseStock(l, 1, 2, false, *q_);
         },
         {{"A01 CAM", 6}, {"A01 CAM/1", 6}}},
        {"breakdown with variable values",
         [&] {
             TLineaAlmacen &l = Linea("TEL", 3, 5);
             prueba::DesgloseStock(l, 2, 2, true, *q_);
         },
         {{"A01 TEL", 6}}},  // only through the breakdown's formula (none: 1)
        {"pack",
         [&] {
             // The pack and its components all move: 3 of PK, 3 x 2 = 6 of C1 and 3 x 0.5 = 1.5 of
             // C2.
             TLineaAlmacen &l = Linea("PK", 3);
             auto pack = std::make_unique<TPack>();
             pack->Componentes->push_back(prueba::ArticuloStock("C1", 2));
             pack->Componentes->push_back(prueba::ArticuloStock("C2", 0.5));
             l.Kit = std::move(pack);
             l.EsKit = true;
         },
         {{"A01 PK", 3}, {"A01 C1", 6}, {"A01 C2", 1.5}}},
    };
    // The note is stored before it has lines; the cases then work on lines that exist only in
    // memory.
    ASSERT_EQ(nota_.Insertar(*s_), 1);
    const std::map<std::string, double> inicial = Stocks();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        nota_.Lineas.clear();
        c.linea();
        // A null entry closes the list, so both stock calls have to step over it.
        nota_.Lineas.push_back(nullptr);
        std::map<std::string, double> esperado = inicial;
        for (const auto &[clave, cantidad] : c.salidas) esperado[clave] -= cantidad;

        avisos_ = 0;
        // Set to true first, so that the "N" read below can only come from the stock update.
        nota_.SetSincronizado(true);
        nota_.ActualizarStock(*s_);
        EXPECT_EQ(Stocks(), esperado);
        EXPECT_TRUE(nota_.GetStockActualizado());
        EXPECT_EQ(Flag("STOCK"), "S");
        EXPECT_EQ(Flag("SINCRONIZADO"), "N");
        EXPECT_EQ(avisos_, 1);
        nota_.ActualizarStock(*s_);  // already applied
        EXPECT_EQ(Stocks(), esperado);
        EXPECT_EQ(avisos_, 1);

        nota_.DeshacerStock(*s_);
        EXPECT_EQ(Stocks(), inicial);
        EXPECT_FALSE(nota_.GetStockActualizado());
        EXPECT_EQ(Flag("STOCK"), "N");
        nota_.DeshacerStock(*s_);  // already undone
        EXPECT_EQ(Stocks(), inicial);
        // One notice for applying and one for undoing; the two repeated calls add none.
        EXPECT_EQ(avisos_, 2);
    }
}

TEST_F(AlbaranVentaStockTest, ANoteThatIsNotStoredMovesNothing) {
    Linea("UNI", 3);
    const std::map<std::string, double> inicial = Stocks();
    nota_.ActualizarStock(*s_);
    EXPECT_EQ(Stocks(), inicial);
    EXPECT_FALSE(nota_.GetStockActualizado());
    EXPECT_EQ(avisos_, 0);

    // With the flag forced on, the undo is not stopped as already undone, yet without a stored row
    // it must leave both stock and flag alone.
    nota_.SetStockActualizado(true);
    nota_.DeshacerStock(*s_);
    EXPECT_EQ(Stocks(), inicial);
    EXPECT_TRUE(nota_.GetStockActualizado());
}

}  // namespace

TEST_F(AlbaranVentaStockTest, RebatesAreRecordedOnceTheStockFlagIsStored) {
    // An agreement on UNI whose tier is reached only with this note's 3 units.
    Exec("INSERT INTO RAPEL (RAPEL_, CLIENTE_, FECHAINI, FECHAFIN, ARTICULO_, TIPO_RAPEL, CERRADO) VALUES (1, 21, "
         "'2026-01-01', '2026-12-31', 'UNI', 1, 'N')");
    // The tier starts at 2 units, and its UDS_FINAL of 0 does not keep 3 units out. At 0.5 a unit
    // the line earns 3 x 0.5 = 1.5.
    Exec("INSERT INTO RAPEL_TRAMO (RAPEL_, TRAMO_, UDS_INICIAL, UDS_FINAL, CUANTIA) VALUES (1, 1, 2, 0, 0.5)");
    Linea("UNI", 3);
    ASSERT_EQ(nota_.Insertar(*s_), 1);
    // No line number in the condition, so this relies on the note having a single line.
    auto columna = [&](const std::string &c) {
        return Scalar("SELECT " + c + " FROM LINEASALIDA WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMERO_ = 200");
    };
    nota_.ActualizarStock(*s_);
    EXPECT_DOUBLE_EQ(Scalar("SELECT CANTIDAD_VENDIDA FROM RAPEL WHERE RAPEL_ = 1").toDouble(), 3);
    EXPECT_EQ(columna("RAPEL_CODIGO").toInt(), 1);
    EXPECT_DOUBLE_EQ(columna("RAPEL_GENERADO").toDouble(), 1.5);
    nota_.DeshacerStock(*s_);
    EXPECT_DOUBLE_EQ(Scalar("SELECT CANTIDAD_VENDIDA FROM RAPEL WHERE RAPEL_ = 1").toDouble(), 0);
    EXPECT_TRUE(columna("RAPEL_CODIGO").isNull());
    EXPECT_DOUBLE_EQ(columna("RAPEL_GENERADO").toDouble(), 0);
}
