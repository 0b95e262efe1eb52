// Brands, fees and sale types against the engine.
#include "catalogue/Marca.h"
#include "catalogue/Tasa.h"
#include "catalogue/TipoVenta.h"
#include "testsupport/MasterDbTest.h"

#include <string>

namespace {

using MarcaTest = MasterDbTest<>;
using TasaTest = MasterDbTest<>;
using TipoVentaTest = MasterDbTest<>;

// Takes one brand through insert, read, update and delete. The reads go into new objects rather
// than the one that wrote the row, so the values checked must have come from the table.
TEST_F(MarcaTest, RoundTrip) {
    TMarca m;
    m.Init();
    m.SetCodigo("ACME");
    m.SetNombre("Acme");
    EXPECT_EQ(m.Insertar(*s_), 1);
    // Init sets Nuevo, so finding it false here shows that the insert cleared it.
    EXPECT_FALSE(m.Nuevo);

    TMarca leida;
    leida.SetCodigo("ACME");
    ASSERT_EQ(leida.Consultar(*q_), 1);  // the framework's read, loaded by SetDatos
    EXPECT_EQ(leida.MARCA, "Acme");
    EXPECT_EQ(leida.GetDescripcion(), "");  // the description, not the name
    EXPECT_TRUE(leida.Cargado);

    // Name and description change together, so the next read shows that the update writes both
    // columns.
    leida.DESCRIPCION = "Herramientas Acme";
    leida.SetNombre("ACME S.A.");
    EXPECT_EQ(leida.Actualizar(*s_), 1);
    EXPECT_TRUE(leida.Cargado);
    TMarca otra;
    otra.SetCodigo("ACME");
    ASSERT_EQ(otra.Consultar(*q_), 1);
    EXPECT_EQ(otra.MARCA, "ACME S.A.");
    EXPECT_EQ(otra.GetDescripcion(), "Herramientas Acme");

    EXPECT_EQ(otra.Eliminar(*s_), 1);
    TMarca nada;
    nada.SetCodigo("ACME");
    // A name set before a read that finds nothing must survive it: Consultar returns 0 and leaves
    // the field alone.
    nada.SetNombre("antes");
    EXPECT_EQ(nada.Consultar(*q_), 0);
    EXPECT_EQ(nada.MARCA, "antes");
    // A missing row is reported through the return value, without a message to the user.
    EXPECT_TRUE(messages_.empty());
}

// Needs no database. The source holds values that differ from the defaults, and the two code rules
// differ from each other, so a field left out or swapped by Assign would show.
TEST(Marca, AssignAndInitIncludeTheCodeRulesAndOfferPrice) {
    TMarca a, b;
    a.SetCodigo("M1");
    a.SetNombre("Uno");
    a.DESCRIPCION = "Marca uno";
    a.ReglaCodigo = 3;
    a.ReglaCodigo2 = 4;
    a.INCOFER = 2.5;
    EXPECT_EQ(&b.Assign(a), &b);
    EXPECT_EQ(b.GetKeyValue(), db::Value("M1"));
    EXPECT_EQ(b.MARCA, "Uno");
    EXPECT_EQ(b.DESCRIPCION, "Marca uno");
    EXPECT_EQ(b.ReglaCodigo, 3);
    EXPECT_EQ(b.ReglaCodigo2, 4);
    EXPECT_EQ(b.INCOFER, 2.5);
    // Cleared first, so that the last check shows Init setting Nuevo rather than finding it
    // already true.
    b.SetNuevo(false);
    b.Init();
    EXPECT_EQ(b.MARCA_, "");
    EXPECT_EQ(b.MARCA, "");
    EXPECT_EQ(b.DESCRIPCION, "");
    EXPECT_EQ(b.ReglaCodigo, 0);
    EXPECT_EQ(b.ReglaCodigo2, 0);
    EXPECT_EQ(b.INCOFER, 0);
    EXPECT_TRUE(b.Nuevo);
}

// The codes 0 and -1 both stand for no VAT type: they are stored as NULL, and NULL is read back as
// 0. The first case, -1 and 8, therefore stores NULL and 8 and reads back 0 and 8.
TEST_F(TasaTest, RoundTripWithItsVatCodes) {
    Exec("INSERT INTO IVA VALUES (7, 21, 5.2)");
    Exec("INSERT INTO IVA VALUES (8, 10, 1.4)");
    // Each case: the sale and purchase VAT codes set, and what the row keeps.
    struct Case {
        int venta, compra;
        bool ventaNula, compraNula;
    };
    // Gives the cases the keys 1 to 4, so that each query picks its own row and a failure names
    // the case by that number.
    int tasa = 0;
    for (const Case &c : {Case{-1, 8, true, false}, Case{0, -1, true, true}, Case{7, 0, false, true}, Case{7, 8, false, false}}) {
        TTasa t;
        t.Init();
        t.SetCodigo(++tasa);
        t.NOMBRE_TASA = "Ecotasa " + std::to_string(tasa);
        t.IvaVenta->SetCodigo(c.venta);
        t.IvaCompra->SetCodigo(c.compra);
        t.PORCENTAJE_TASA = 1.5;
        t.IMPORTE_TASA = 0.25;
        t.TASA_INCLUIDA = true;
        t.CCVENTA_TASA = "7050";
        t.CCCOMPRA_TASA = "";
        EXPECT_EQ(t.Insertar(*s_), 1);
        EXPECT_FALSE(t.Nuevo);
        const std::string where = " FROM TASAS WHERE TASA_=" + std::to_string(tasa);
        // Checked in the table itself, because a TTasa that has been read shows a NULL code simply
        // as 0.
        EXPECT_EQ(Scalar("SELECT IVAVENTA_TASA_" + where).isNull(), c.ventaNula) << tasa;
        EXPECT_EQ(Scalar("SELECT IVACOMPRA_TASA_" + where).isNull(), c.compraNula) << tasa;
        EXPECT_EQ(Scalar("SELECT TASA_INCLUIDA" + where).toString(), "S");

        TTasa leida;
        leida.SetCodigo(tasa);
        // A marker that no VAT row holds, so that the check for 99 can tell an untouched rate from
        // one reset to 0.
        leida.IvaVenta->SetIva(99);
        ASSERT_EQ(leida.Consultar(*q_), 1);
        EXPECT_EQ(leida.GetDescripcion(), t.NOMBRE_TASA);
        EXPECT_EQ(leida.IvaVenta->IVA_, c.ventaNula ? 0 : c.venta);
        EXPECT_EQ(leida.IvaCompra->IVA_, c.compraNula ? 0 : c.compra);
        EXPECT_EQ(leida.IvaVenta->IVA, 99);  // the plain row carries no rates
        EXPECT_DOUBLE_EQ(leida.PORCENTAJE_TASA, 1.5);
        EXPECT_DOUBLE_EQ(leida.IMPORTE_TASA, 0.25);
        EXPECT_TRUE(leida.TASA_INCLUIDA);
        EXPECT_EQ(leida.CCVENTA_TASA, "7050");
        EXPECT_EQ(leida.CCCOMPRA_TASA, "");
        EXPECT_TRUE(leida.Cargado);

        // Swapped: what was NULL gets a code and the other way round.
        leida.IvaVenta->SetCodigo(c.ventaNula ? 7 : 0);
        // Uses -1 where the sale code uses 0, so that both ways of saying no VAT type go through
        // the update as well.
        leida.IvaCompra->SetCodigo(c.compraNula ? 8 : -1);
        leida.TASA_INCLUIDA = false;
        leida.NOMBRE_TASA.clear();
        EXPECT_EQ(leida.Actualizar(*s_), 1);
        // The swap reverses the expectation: the first case had NULL and 8 and now holds 7 and
        // NULL.
        EXPECT_EQ(Scalar("SELECT IVAVENTA_TASA_" + where).isNull(), !c.ventaNula) << tasa;
        EXPECT_EQ(Scalar("SELECT IVACOMPRA_TASA_" + where).isNull(), !c.compraNula) << tasa;
        EXPECT_EQ(Scalar("SELECT TASA_INCLUIDA" + where).toString(), "N");
        EXPECT_EQ(Scalar("SELECT NOMBRE_TASA" + where).toString(), "");

        EXPECT_EQ(leida.Eliminar(*s_), 1);
        // The object keeps its key after the delete, so it can be asked again and finds nothing.
        EXPECT_EQ(leida.Consultar(*q_), 0);
    }
}

// The values are stored with plain SQL because saving a TTasa writes S or N, which could not
// produce the lower-case, empty and NULL cases.
TEST_F(TasaTest, OnlyAnUpperCaseSIsIncluded) {
    struct Case {
        const char *stored;
        bool included;
    };
    int tasa = 0;
    for (const Case &c : {Case{"'S'", true}, Case{"'s'", false}, Case{"'N'", false}, Case{"''", false}, Case{"NULL", false}}) {
        Exec("INSERT INTO TASAS (TASA_, TASA_INCLUIDA) VALUES (" + std::to_string(++tasa) + ", " + c.stored + ")");
        TTasa t;
        // Starts from the opposite of the expected value, so the read has to set the flag: the
        // NULL case starts true and must end false.
        t.TASA_INCLUIDA = !c.included;
        t.SetCodigo(tasa);
        ASSERT_EQ(t.Consultar(*q_), 1);
        EXPECT_EQ(t.TASA_INCLUIDA, c.included) << c.stored;
    }
}

// The article's joined row: the fee's columns with the rates of its VAT types
// as IVA2/REC2 (purchase) and IVA3/REC3 (sale). Columns a row does not carry
// keep their values.
TEST_F(TasaTest, PartialAndJoinedRows) {
    Exec("INSERT INTO IVA VALUES (1, 21, 5.2)");
    Exec("INSERT INTO IVA VALUES (2, 10, 1.4)");
    // VAT code 1 is the sale side and 2 the purchase side. Their rates differ, so mixing up the
    // two sides would show in the joined read.
    Exec("INSERT INTO TASAS VALUES (5, 'Punto verde', 1, 2, 0, 0.1, 'S', '705', '605')");

    TTasa t;
    // These fields are missing from the query below, and the stored row has other values for them,
    // so finding them unchanged shows that SetDatos skipped them.
    t.NOMBRE_TASA = "antes";
    t.PORCENTAJE_TASA = 3;
    t.CCCOMPRA_TASA = "600";
    t.IvaVenta->SetCodigo(9);
    q_->sql().add("SELECT TASA_, IMPORTE_TASA FROM TASAS");
    q_->open();
    t.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(t.TASA_, 5);
    EXPECT_DOUBLE_EQ(t.IMPORTE_TASA, 0.1);
    EXPECT_EQ(t.NOMBRE_TASA, "antes");
    EXPECT_EQ(t.PORCENTAJE_TASA, 3);
    EXPECT_EQ(t.CCCOMPRA_TASA, "600");
    EXPECT_EQ(t.IvaVenta->IVA_, 9);
    // The row holds 'S', but the column was not selected, so the flag keeps the false it started
    // with.
    EXPECT_FALSE(t.TASA_INCLUIDA);
    EXPECT_TRUE(t.Cargado);

    q_->sql().clear();
    // Repeated column names are numbered in order of appearance. V.IVA comes first as IVA, then
    // C.IVA twice as IVA1 and IVA2, then V.IVA again as IVA3. The early copies are there to push
    // the later ones to the numbers SetDatos looks for.
    q_->sql().add("SELECT 'X' AS ARTICULO_, V.IVA, V.REC, T.*, C.IVA, C.REC, C.IVA, C.REC, V.IVA, V.REC");
    q_->sql().add("FROM TASAS T JOIN IVA V ON V.IVA_=T.IVAVENTA_TASA_ JOIN IVA C ON C.IVA_=T.IVACOMPRA_TASA_");
    q_->open();
    // Stops the test if the numbering differs, since the rate checks below would then fail for a
    // misleading reason.
    ASSERT_TRUE(q_->hasField("IVA3"));
    TTasa joined;
    joined.SetDatos(*q_);
    EXPECT_EQ(joined.NOMBRE_TASA, "Punto verde");
    EXPECT_EQ(joined.IvaVenta->IVA_, 1);
    EXPECT_DOUBLE_EQ(joined.IvaVenta->IVA, 21);  // IVA3
    EXPECT_DOUBLE_EQ(joined.IvaVenta->REC, 5.2);
    EXPECT_EQ(joined.IvaCompra->IVA_, 2);
    EXPECT_DOUBLE_EQ(joined.IvaCompra->IVA, 10);  // IVA2
    EXPECT_DOUBLE_EQ(joined.IvaCompra->REC, 1.4);
    EXPECT_TRUE(joined.TASA_INCLUIDA);
    EXPECT_EQ(joined.CCVENTA_TASA, "705");

    TTasa copia;
    // Taken before Assign for comparison afterwards. A pointer held like this would dangle if
    // Assign put a new object in its place.
    TIva *venta = copia.IvaVenta.get();
    copia.Assign(joined);
    EXPECT_EQ(copia.IvaVenta.get(), venta);  // copied into, never replaced
    EXPECT_EQ(copia.IvaVenta->IVA_, 1);
    EXPECT_DOUBLE_EQ(copia.IvaCompra->REC, 1.4);
    EXPECT_EQ(copia.GetKeyValue(), db::Value(5));
    EXPECT_EQ(copia.CCCOMPRA_TASA, "605");
    EXPECT_TRUE(copia.TASA_INCLUIDA);

    copia.Init();
    EXPECT_EQ(copia.TASA_, 0);
    // Init leaves the code at 0, whereas the constructor leaves -1.
    EXPECT_EQ(copia.IvaVenta->IVA_, 0);
    EXPECT_EQ(copia.IvaCompra->IVA, 0);
    EXPECT_FALSE(copia.TASA_INCLUIDA);
    EXPECT_EQ(copia.CCVENTA_TASA, "");
}

// A fee saved without choosing VAT types thus stores NULL for both, as the round trip shows for
// -1.
TEST(Tasa, NewFeeHasNoVatTypes) {
    TTasa t;
    EXPECT_EQ(t.IvaVenta->IVA_, -1);
    EXPECT_EQ(t.IvaCompra->IVA_, -1);
    EXPECT_TRUE(t.ClaveNumerica);
}

TEST_F(TasaTest, NextFreeCodeIsTheFrameworks) {
    Exec("INSERT INTO TASAS (TASA_) VALUES (1)");
    Exec("INSERT INTO TASAS (TASA_) VALUES (3)");
    // With 1 and 3 taken, the answer is the gap at 2 and not 4, the number after the highest.
    TTasa t;
    EXPECT_EQ(t.GetPrimerCodigoLibre(*q_), db::Value(2));
}

TEST_F(TipoVentaTest, StoredUpperCasedAndFoundAgain) {
    TTipoVenta t;
    t.Init();
    // Lower case on purpose: the insert upper-cases the code in the row and in the object too, so
    // the later update and delete find the stored row.
    t.TIPOVENTA_ = "mayor";
    t.DESCTIPOVENTA = "Venta al por mayor";
    EXPECT_EQ(t.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT TIPOVENTA_ FROM TIPOVENTA").toString(), "MAYOR");
    EXPECT_EQ(t.TIPOVENTA_, "MAYOR");
    EXPECT_FALSE(t.Nuevo);
    // An insert clears Nuevo but leaves Cargado false; the update below sets it, as does a read.
    EXPECT_FALSE(t.Cargado);

    t.DESCTIPOVENTA = "Mayoristas";
    EXPECT_EQ(t.Actualizar(*s_), 1);
    EXPECT_TRUE(t.Cargado);
    TTipoVenta leido;
    leido.TIPOVENTA_ = "MAYOR";
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.GetDescripcion(), "Mayoristas");
    EXPECT_TRUE(leido.Cargado);
    EXPECT_TRUE(leido == t);

    TTipoVenta copia;
    EXPECT_EQ(&copia.Assign(leido), &copia);
    EXPECT_EQ(copia.GetKeyValue(), db::Value("MAYOR"));
    EXPECT_EQ(copia.DESCTIPOVENTA, "Mayoristas");

    EXPECT_EQ(leido.Eliminar(*s_), 1);
    // Cargado is dropped but the code stays, so the next read looks for MAYOR and finds nothing.
    EXPECT_FALSE(leido.Cargado);
    EXPECT_EQ(leido.Consultar(*q_), 0);
}

// White space at both ends of a description is ignored, tabs and line ends included, while codes
// are compared as they stand.
TEST(TipoVenta, Equality) {
    struct Case {
        const char *codeA, *descA, *codeB, *descB;
        bool equal;
    };
    const Case cases[] = {
        {"MAYOR", "Mayor", "MAYOR", "Mayor", true},
        {"MAYOR", "Mayor  ", "MAYOR", "Mayor", true},   // trailing blanks
        {"MAYOR", " Mayor\t", "MAYOR", "Mayor\r\n", true},
        {"MAYOR", "Mayor", "mayor", "Mayor", false},    // codes are exact
        {"MAYOR ", "Mayor", "MAYOR", "Mayor", false},
        {"MAYOR", "Mayor", "MAYOR", "mayor", false},    // descriptions keep their case
        {"", "", "", "", true},
    };
    for (const Case &c : cases) {
        TTipoVenta a, b;
        a.TIPOVENTA_ = c.codeA;
        a.DESCTIPOVENTA = c.descA;
        b.TIPOVENTA_ = c.codeB;
        b.DESCTIPOVENTA = c.descB;
        EXPECT_EQ(a == b, c.equal) << '"' << c.codeA << "\" \"" << c.descA << '"';
        // Checks the second operator on its own, so that the two cannot drift apart.
        EXPECT_EQ(a != b, !c.equal);
    }
}

}  // namespace
