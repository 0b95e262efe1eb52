// Sales tariffs against the engine: header and lines, renumbering on save,
// the NULL rules of a line, its VAT type and breakdown, the copy, and the
// header's delete leaving the lines.
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "db/Error.h"
#include "parties/TarifaVenta.h"
#include "testsupport/MasterDbTest.h"

#include <string>
#include <vector>

namespace {

// Runs TTarifaVenta through reads, saves, copies and deletes on a test database, and compares both
// the object in memory and the rows left behind. SetUp stores two VAT types and tariff 5. Linea
// writes line rows by SQL, so a test fixes their numbers and NULLs itself, while Lineas and
// Columna read the rows back without going through the tariff class. The tests share the query q_
// and the statement s_ that come with the base fixture, so a query opened by hand is closed again
// before the test ends.
class TarifaVentaTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (1, 21, 5.2)");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 10, 1.4)");
        Exec("INSERT INTO TARIFAVENTA VALUES (5, 'Mayoristas')");
    }
    // A stored line of tariff 5.
    void Linea(int numlin, const std::string &articulo, const std::string &iva, const std::string &desglose) {
        Exec("INSERT INTO TARIFASVENTA (TARIFA_, ARTICULO_, NUMLIN_, PTV, IVA_, DESGLOSE_, PERIODOACTIVO, FECHAALTA) "
             "VALUES (5, '" + articulo + "', " + std::to_string(numlin) + ", " + std::to_string(numlin) + ".5, " + iva +
             ", " + desglose + ", 'N', '2024-01-01')");
    }
    // "NUMLIN_ ARTICULO_" of the stored lines of a tariff, by number.
    std::vector<std::string> Lineas(int tarifa) {
        // A query of its own leaves q_ and the SQL it holds alone, so this can be called in the
        // middle of a test.
        db::Query q(*tr_);
        q.sql().add("SELECT NUMLIN_, ARTICULO_ FROM TARIFASVENTA WHERE TARIFA_ = " + std::to_string(tarifa) +
                    " ORDER BY NUMLIN_");
        q.open();
        std::vector<std::string> filas;
        for (q.first(); !q.eof(); q.next())
            filas.push_back(std::to_string(q.field(0).asInteger()) + " " + q.field(1).asString());
        q.close();
        return filas;
    }
    db::Value Columna(const std::string &columna, int tarifa, int numlin) {
        // Gives the raw database value, so a test can tell NULL from 0 or from an empty text.
        return Scalar("SELECT " + columna + " FROM TARIFASVENTA WHERE TARIFA_ = " + std::to_string(tarifa) +
                      " AND NUMLIN_ = " + std::to_string(numlin));
    }
};

void ExpectFlags(const TObjetoGestion &o, bool nuevo, bool modificado, bool cargado) {
    EXPECT_EQ(o.Nuevo, nuevo);
    EXPECT_EQ(o.Modificado, modificado);
    EXPECT_EQ(o.Cargado, cargado);
}

TEST_F(TarifaVentaTest, TariffWithoutLines) {
    TTarifaVenta t;
    EXPECT_EQ(t.NombreTabla, "TARIFAVENTA");
    EXPECT_EQ(t.CamposClave, "TARIFA_");
    EXPECT_TRUE(t.ClaveNumerica);
    // This line is not stored anywhere; the read below has to drop it, or Lineas would not be
    // empty.
    t.AddLinea();
    t.SetKeyValue(db::Value(5));
    // A header without lines still gives 1, so a result of 1 does not prove that the tariff has a
    // line.
    EXPECT_EQ(t.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(t.TARIFA_, 5);
    EXPECT_EQ(t.GetDescripcion(), "Mayoristas");
    EXPECT_TRUE(t.Lineas.empty());
    ExpectFlags(t, false, false, true);
    EXPECT_TRUE(t.Existe(*q_));

    TTarifaVenta nueva;
    nueva.SetCodigo(6);
    nueva.DESCTARIFA = "Nueva";
    EXPECT_FALSE(nueva.Existe(*q_));
    EXPECT_EQ(nueva.Insertar(*s_), 1);
    // An insert ends Nuevo but does not set Cargado, which follows a read and not the mere fact of
    // being stored.
    ExpectFlags(nueva, false, false, false);
    EXPECT_TRUE(nueva.Existe(*q_));
    EXPECT_EQ(Scalar("SELECT DESCTARIFA FROM TARIFAVENTA WHERE TARIFA_ = 6"), db::Value("Nueva"));
    EXPECT_TRUE(Lineas(6).empty());

    t.Init();
    EXPECT_EQ(t.TARIFA_, 0);
    EXPECT_EQ(t.DESCTARIFA, "");
    ExpectFlags(t, true, false, false);
}

TEST_F(TarifaVentaTest, DataSetWithoutLineNumberLoadsTheHeaderOnly) {
    // Tariff 5 does have a line, so an empty Lineas below comes from the missing NUMLIN_ column
    // and not from missing data.
    Linea(0, "COLA", "1", "0");
    TTarifaVenta t;
    t.AddLinea();
    q_->sql().add("SELECT TARIFA_, DESCTARIFA FROM TARIFAVENTA WHERE TARIFA_ = 5");
    q_->open();
    t.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(t.TARIFA_, 5);
    EXPECT_EQ(t.DESCTARIFA, "Mayoristas");
    // The line added by hand is gone too: loading a header clears the list even when the row
    // brings no lines.
    EXPECT_TRUE(t.Lineas.empty());
    ExpectFlags(t, false, false, true);
}

TEST_F(TarifaVentaTest, ScatteredLinesAreReadInOrderAndSavedUnderTheirNumbers) {
    // Stored out of order and with gaps, so reading 4, 9, 12 cannot come from the order of
    // insertion. TE has no VAT type.
    Linea(12, "TE", "NULL", "0");
    Linea(4, "COLA", "1", "0");
    Linea(9, "CAFE", "2", "0");
    // A line of another tariff, checked at the end to show that saving tariff 5 leaves it alone.
    Exec("INSERT INTO TARIFASVENTA (TARIFA_, NUMLIN_, ARTICULO_) VALUES (7, 0, 'OTRA')");

    TTarifaVenta t;
    t.SetCodigo(5);
    // Three joined rows, one for each line; the header repeated in them is not counted on top.
    ASSERT_EQ(t.Consultar(*q_), 3);
    ASSERT_EQ(t.Lineas.size(), 3u);
    const int numeros[] = {4, 9, 12};
    const char *articulos[] = {"COLA", "CAFE", "TE"};
    for (int i = 0; i < 3; ++i) {
        const TLineaTarifaVenta &l = t.GetLinea(i);
        EXPECT_EQ(l.NUMLIN_, numeros[i]);
        EXPECT_EQ(l.ARTICULO_->ARTICULO_, articulos[i]);
        // Ties the price to the number. Halves are exact in a double, so plain equality works.
        EXPECT_EQ(l.PTV, numeros[i] + 0.5);
        EXPECT_EQ(l.TARIFA_, &t);
        EXPECT_TRUE(l.Cargado);
        EXPECT_FALSE(l.Nuevo);
    }
    EXPECT_THROW(t.GetLinea(3), std::out_of_range);
    // The VAT type from the joined row, or reset when the line has none.
    EXPECT_EQ(t.GetLinea(0).IVA_->IVA_, 1);
    EXPECT_EQ(t.GetLinea(0).IVA_->IVA, 21);
    EXPECT_EQ(t.GetLinea(0).IVA_->REC, 5.2);
    EXPECT_EQ(t.GetLinea(1).IVA_->IVA, 10);
    EXPECT_EQ(t.GetLinea(2).IVA_->IVA_, 0);  // -1 before the read: Init ran
    EXPECT_EQ(t.GetLinea(2).IVA_->IVA, 0);

    t.DESCTARIFA = "Mayoristas 2";
    // The result counts the header only, not the three lines saved with it.
    EXPECT_EQ(t.Actualizar(*s_), 1);
    ExpectFlags(t, false, false, true);
    // Lines that were read keep their numbers and gaps on an update, unlike the inserted copy
    // further down, which is numbered from 0.
    EXPECT_EQ(Lineas(5), (std::vector<std::string>{"4 COLA", "9 CAFE", "12 TE"}));
    EXPECT_EQ(t.GetLinea(2).NUMLIN_, 12);
    // Saving ends a line's Cargado, while the header above keeps its own.
    EXPECT_FALSE(t.GetLinea(0).Cargado);
    EXPECT_EQ(Columna("IVA_", 5, 9), db::Value(2));
    // The line read without a VAT type holds code 0 in memory and must go back as NULL, not as 0.
    EXPECT_TRUE(Columna("IVA_", 5, 12).isNull());
    EXPECT_EQ(Scalar("SELECT DESCTARIFA FROM TARIFAVENTA WHERE TARIFA_ = 5"), db::Value("Mayoristas 2"));
    EXPECT_EQ(Lineas(7), std::vector<std::string>{"0 OTRA"});
}

TEST_F(TarifaVentaTest, LineInsertNullRules) {
    TTarifaVenta t;
    t.SetCodigo(8);
    // Line 0: nothing set. Line 1: VAT type 0. Line 2: everything set.
    t.AddLinea();
    t.AddLinea().IVA_->SetCodigo(0);
    // The reference is used again after Insertar, so the save must leave the line object in place.
    TLineaTarifaVenta &llena = t.AddLinea();
    llena.ARTICULO_->SetCodigo("COLA");
    llena.FAMILIA_->SetCodigo("BEB");
    llena.SUBFAMILIA_->SetCodigo("REFR");
    llena.IVA_->SetCodigo(2);
    llena.PTV = 1.75;
    llena.DTO = 12.5;
    llena.IMPDTO = 0.25;
    llena.FECHAALTA = db::DateTime::fromParts(2024, 3, 1, 9, 15, 30);
    llena.FECHAINICIAL = db::DateTime::fromParts(2024, 6, 1, 8);
    llena.FECHAFINAL = db::DateTime::fromParts(2024, 9, 30, 23, 59);
    llena.PERIODOACTIVO = true;
    llena.CONCEPTO = "Verano";

    // A second of slack at each end keeps the stored time inside the window even if its fraction
    // is cut or rounded.
    db::DateTime antes = db::DateTime::now().addSeconds(-1);
    EXPECT_EQ(t.Insertar(*s_), 1);
    db::DateTime despues = db::DateTime::now().addSeconds(1);
    // The numbers follow the order in which the lines were added, from 0, so 0 and 1 are the two
    // bare lines.
    for (int i = 0; i < 2; ++i) {
        for (const char *col : {"ARTICULO_", "FAMILIA_", "SUBFAMILIA_", "IVA_", "FECHAINICIAL", "FECHAFINAL"})
            EXPECT_TRUE(Columna(col, 8, i).isNull()) << col << " of line " << i;
        db::DateTime alta = Columna("FECHAALTA", 8, i).toDateTime();
        EXPECT_GE(alta, antes);
        EXPECT_LE(alta, despues);
        EXPECT_EQ(Columna("PERIODOACTIVO", 8, i), db::Value("N"));
        EXPECT_EQ(Columna("DESGLOSE_", 8, i), db::Value(0));
        // An unset concept is stored as an empty text, unlike the codes and period dates, which
        // become NULL.
        EXPECT_EQ(Columna("CONCEPTO", 8, i), db::Value(""));
    }
    EXPECT_FALSE(t.GetLinea(0).Nuevo);

    TTarifaVenta leida;
    leida.SetCodigo(8);
    ASSERT_EQ(leida.Consultar(*q_), 3);
    const TLineaTarifaVenta &l = leida.GetLinea(2);
    EXPECT_EQ(l.ARTICULO_->ARTICULO_, "COLA");
    EXPECT_EQ(l.FAMILIA_->FAMILIA_, "BEB");
    EXPECT_EQ(l.SUBFAMILIA_->SUBFAMILIA_, "REFR");
    EXPECT_EQ(l.IVA_->IVA_, 2);
    EXPECT_EQ(l.IVA_->IVA, 10);
    EXPECT_EQ(l.PTV, 1.75);
    EXPECT_EQ(l.DTO, 12.5);
    EXPECT_EQ(l.IMPDTO, 0.25);
    // A registration date that was set is stored as it is; only the lines without one got the time
    // of the save.
    EXPECT_EQ(l.FECHAALTA, llena.FECHAALTA);
    EXPECT_EQ(l.FECHAINICIAL, llena.FECHAINICIAL);
    EXPECT_EQ(l.FECHAFINAL, llena.FECHAFINAL);
    EXPECT_TRUE(l.PERIODOACTIVO);
    EXPECT_EQ(l.CONCEPTO, "Verano");
    const TLineaTarifaVenta &vacia = leida.GetLinea(0);
    EXPECT_EQ(vacia.ARTICULO_->ARTICULO_, "");
    EXPECT_EQ(vacia.FECHAINICIAL, db::DateTime());
    EXPECT_FALSE(vacia.PERIODOACTIVO);
}

TEST_F(TarifaVentaTest, BreakdownCodeSurvivesAReadAndSave) {
    Linea(0, "CAMISA", "NULL", "3");     // a breakdown the bare article cannot hold
    Linea(1, "COLA", "NULL", "1");       // the plain breakdown
    Linea(2, "TE", "NULL", "NULL");      // none
    TTarifaVenta t;
    t.SetCodigo(5);
    ASSERT_EQ(t.Consultar(*q_), 3);
    const TConjuntoDesgloses &plano = *t.GetLinea(1).ARTICULO_->Desgloses;
    ASSERT_EQ(plano.GetCount(), 1);
    EXPECT_EQ(plano.GetIdSeleccionado(), 1);
    // The article offers no selection for code 3, so the line itself has to remember the code for
    // the next save.
    EXPECT_EQ(t.GetLinea(0).ARTICULO_->Desgloses->GetSeleccionado(), nullptr);

    TTarifaVenta copia;
    copia.Assign(t);
    copia.SetCodigo(9);
    // The copy was taken before this save, so both start from the same values as read.
    t.Actualizar(*s_);
    copia.Insertar(*s_);
    for (int tarifa : {5, 9}) {
        EXPECT_EQ(Columna("DESGLOSE_", tarifa, 0), db::Value(3)) << tarifa;
        EXPECT_EQ(Columna("DESGLOSE_", tarifa, 1), db::Value(1)) << tarifa;
    }
    // The line read without one keeps none; its copy, a new line, is stored with 0.
    EXPECT_TRUE(Columna("DESGLOSE_", 5, 2).isNull());
    EXPECT_EQ(Columna("DESGLOSE_", 9, 2), db::Value(0));

    // A breakdown chosen after the read is what the line saves.
    auto elegido = std::make_unique<TDesglose>();
    elegido->SetCodigo(7);
    // The breakdown is marked as selected before it is handed over; Add takes ownership through
    // the move.
    elegido->Seleccionado = true;
    t.GetLinea(0).ARTICULO_->Desgloses->Add(std::move(elegido));
    t.Actualizar(*s_);
    // The selected 7 replaces the 3 remembered from the read.
    EXPECT_EQ(Columna("DESGLOSE_", 5, 0), db::Value(7));
}

TEST_F(TarifaVentaTest, CopySavedUnderAnotherCode) {
    Linea(3, "COLA", "1", "0");
    Linea(6, "CAFE", "2", "0");
    TTarifaVenta t;
    t.SetCodigo(5);
    ASSERT_EQ(t.Consultar(*q_), 2);
    // These changes exist in memory only, so finding them in the copy shows that Assign copies the
    // object and does not read the tables.
    t.GetLinea(0).CONCEPTO = "Refresco";
    t.GetLinea(0).ARTICULO_->SetNombre("Cola");
    t.GetLinea(1).SUBFAMILIA_->Familia->SetCodigo("BEB");

    TTarifaVenta copia;
    // Assign must replace this line; otherwise the copy would hold three.
    copia.AddLinea();
    copia.Assign(t);
    EXPECT_EQ(copia.TARIFA_, 5);
    EXPECT_EQ(copia.DESCTARIFA, "Mayoristas");
    ASSERT_EQ(copia.Lineas.size(), 2u);
    const TLineaTarifaVenta &l = copia.GetLinea(0);
    EXPECT_EQ(l.TARIFA_, &copia);
    EXPECT_NE(l.ARTICULO_.get(), t.GetLinea(0).ARTICULO_.get());
    EXPECT_EQ(l.ARTICULO_->NOMBRE, "Cola");
    EXPECT_EQ(l.CONCEPTO, "Refresco");
    EXPECT_EQ(l.NUMLIN_, 3);
    EXPECT_EQ(l.IVA_->IVA, 21);
    EXPECT_TRUE(l.Nuevo);  // a copy keeps its own flags
    EXPECT_EQ(copia.GetLinea(1).SUBFAMILIA_->Familia->FAMILIA_, "BEB");
    // Familia hangs inside the subfamily; a shared pointer here would let a change in one tariff
    // reach the other.
    EXPECT_NE(copia.GetLinea(1).SUBFAMILIA_->Familia, t.GetLinea(1).SUBFAMILIA_->Familia);

    copia.SetCodigo(11);
    EXPECT_EQ(copia.Insertar(*s_), 1);
    // An insert numbers the lines afresh from 0 in list order, so 3 becomes 0 and 6 becomes 1.
    EXPECT_EQ(Lineas(11), (std::vector<std::string>{"0 COLA", "1 CAFE"}));
    EXPECT_EQ(Columna("CONCEPTO", 11, 0), db::Value("Refresco"));
    EXPECT_EQ(Lineas(5), (std::vector<std::string>{"3 COLA", "6 CAFE"}));
}

TEST_F(TarifaVentaTest, DeleteLeavesTheLinesUntilTheyAreDeleted) {
    Linea(0, "COLA", "1", "0");
    Linea(1, "CAFE", "1", "0");
    TTarifaVenta t;
    t.SetCodigo(5);
    ASSERT_EQ(t.Consultar(*q_), 2);
    EXPECT_EQ(t.Eliminar(*s_), 1);
    ExpectFlags(t, false, false, false);
    EXPECT_FALSE(t.Existe(*q_));
    // Deleting the header touches no line, so a caller who wants both gone also has to call
    // EliminarLineas.
    EXPECT_EQ(Lineas(5).size(), 2u);
    // Works from the code still held in memory, although the header row is gone, and returns the
    // number of lines deleted.
    EXPECT_EQ(t.EliminarLineas(*s_), 2);
    EXPECT_TRUE(Lineas(5).empty());
}

TEST_F(TarifaVentaTest, FailingLineReadKeepsTheLinesReadSoFar) {
    Linea(0, "COLA", "1", "0");
    Linea(1, "CAFE", "1", "0");
    TTarifaVenta t;
    // Every line column but CONCEPTO.
    q_->sql().add("SELECT T.*, L.TARIFA_, L.ARTICULO_, L.FAMILIA_, L.SUBFAMILIA_, L.NUMLIN_, L.PTV, L.DTO, L.IMPDTO, "
                  "L.FECHAALTA, L.FECHAINICIAL, L.FECHAFINAL, L.PERIODOACTIVO, L.DESGLOSE_, L.IVA_ "
                  "FROM TARIFAVENTA T JOIN TARIFASVENTA L ON T.TARIFA_ = L.TARIFA_ ORDER BY L.NUMLIN_");
    q_->open();
    // NUMLIN_ is present, so lines are read, and the first one stops at the missing CONCEPTO.
    EXPECT_THROW(t.SetDatos(*q_), db::Error);
    q_->close();
    // One of two: the line being read had already joined the list, and the second row was never
    // reached.
    ASSERT_EQ(t.Lineas.size(), 1u);
    // The line counts as loaded although its last column failed, so the flag does not prove a
    // complete read.
    EXPECT_TRUE(t.GetLinea(0).Cargado);
    EXPECT_FALSE(t.GetLinea(0).Nuevo);
    EXPECT_EQ(t.GetLinea(0).ARTICULO_->ARTICULO_, "COLA");
}

}  // namespace
