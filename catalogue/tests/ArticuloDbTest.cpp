// The ARTICULO row against the engine: insert and read back, the NULL rules of
// the written values, the update, the reads by code, name and profile, the
// colour and font rules, partial rows, the delete and its satellites.
#include "catalogue/tests/ArticuloPrueba.h"
#include "db/Error.h"
#include "framework/FicherosAdjuntos.h"
#include "framework/FormatSettings.h"
#include "testsupport/MasterDbTest.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using prueba::Llenar;

// Fixture for the article tests. It seeds the rows that the article read joins, and gives the
// tests one helper that builds an article with its parts, one that reads it back and two that look
// at single stored columns.
class ArticuloDbTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // Every VAT type has its own rate, 21, 10, 4 and 7, so a part joined to the wrong row is
        // noticed by its numbers.
        Exec("INSERT INTO IVA VALUES (2, 21, 5.2)");
        Exec("INSERT INTO IVA VALUES (3, 10, 1.4)");
        Exec("INSERT INTO IVA VALUES (5, 4, 0.5)");
        Exec("INSERT INTO IVA VALUES (6, 7, 0)");
        Exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION) VALUES ('UN', 'Unidades')");
        // Fee 4 points at VAT type 6 for sales and 5 for purchases, apart from the article's own
        // types 2 and 3.
        Exec("INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, PORCENTAJE_TASA, IMPORTE_TASA, "
             "TASA_INCLUIDA) VALUES (4, 'Ecotasa', 6, 5, 1.5, 0.1, 'S')");
    }

    // An article as a reader builds it: the five parts of its own.
    static ArticuloSuelto Nuevo(const std::string &codigo = "") {
        ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        a->SetCodigo(codigo);
        return a;
    }

    ArticuloSuelto Leer(const std::string &codigo, const std::string &perfil = "") {
        ArticuloSuelto a = Nuevo(codigo);
        a->SetPerfil(perfil);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a helper that
        // returns an article does not allow. After a miss the test goes on with an article that
        // was not filled.
        EXPECT_EQ(a->Consultar(*q_), 1) << codigo;
        return a;
    }

    // Needed beside Columna because NULL and empty text are different results here: CTACONTASAVEN
    // is empty text with a fee and NULL without one.
    bool EsNulo(const std::string &columna, const std::string &codigo) {
        return Scalar("SELECT " + columna + " FROM ARTICULO WHERE ARTICULO_ = '" + codigo + "'").isNull();
    }
    db::Value Columna(const std::string &columna, const std::string &codigo) {
        return Scalar("SELECT " + columna + " FROM ARTICULO WHERE ARTICULO_ = '" + codigo + "'");
    }
};

// Fills an article, inserts it and reads it into a second object, then compares field by field.
// Some expected values come from the seeded VAT, unit and fee rows, which proves that the joins
// were read.
TEST_F(ArticuloDbTest, InsertedArticleReadsBackEveryField) {
    ArticuloSuelto a = Nuevo();
    Llenar(*a);
    a->Fuente.Include(fsUnderline);  // italic and underline: stored 2, read underline only
    a->Tasa->IvaVenta->SetCodigo(6);
    auto fichero = std::make_unique<TFicheroAdjunto>();
    fichero->PATH = "/docs/ficha.pdf";
    a->Ficheros->Add(std::move(fichero));
    EXPECT_EQ(a->Insertar(*s_), 1);
    EXPECT_FALSE(a->Nuevo || a->Cargado || a->Modificado);
    // The insert also writes the stock row of the article's warehouse, in its own table.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTALMACEN WHERE ARTICULO_ = 'A1' AND ALMACEN_ = 'A01'").toInt(), 1);

    ArticuloSuelto b = Leer("A1");
    EXPECT_FALSE(b->Nuevo || b->Modificado);
    EXPECT_TRUE(b->Cargado);
    EXPECT_EQ(b->NOMBRE, "Entrecot");
    EXPECT_EQ(b->ARTALIAS, "Entrecot de ternera");
    EXPECT_EQ(b->FECHAALTA, a->FECHAALTA);
    EXPECT_EQ(b->FECHABAJA, db::DateTime::fromParts(2025, 1, 31));
    EXPECT_EQ(b->TARIFA1, 10);
    EXPECT_EQ(b->TARIFA2, 11);
    EXPECT_EQ(b->TARIFA3, 12);
    EXPECT_EQ(b->TARIFA1S, 12.1);
    EXPECT_EQ(b->TARIFA2S, 13.31);
    EXPECT_EQ(b->TARIFA3S, 14.52);
    EXPECT_TRUE(b->MARGENFIJO);
    EXPECT_EQ(b->MARGENT, a->MARGENT);
    EXPECT_EQ(b->MARGENTS, a->MARGENTS);
    EXPECT_EQ(b->MARGENCOMT, a->MARGENCOMT);
    EXPECT_EQ(b->MARGENCOMTS, a->MARGENCOMTS);
    EXPECT_EQ(b->PTP, 9);
    EXPECT_EQ(b->PRECIOCOSTE, 4.5);
    EXPECT_EQ(b->PUNTOVERDE, 0.02);
    EXPECT_EQ(b->FACTOR, 2);
    EXPECT_EQ(b->FACTORCOMPRA, 6);
    EXPECT_EQ(b->TEXTO, "texto");
    EXPECT_EQ(b->CTACONVEN, "700");
    EXPECT_EQ(b->CTACONCOM, "600");
    EXPECT_EQ(b->Proveedor->PROVEEDOR_, "P01");
    EXPECT_EQ(Columna("PROVEEDOR_", "A1").toString(), "P01");
    EXPECT_EQ(b->REFPROVEEDOR, "REF-9");
    EXPECT_EQ(b->IMAGEN, "/img/entrecot.png");
    EXPECT_EQ(b->GRUPO_, "CARNES");
    EXPECT_EQ(b->POSICION, 3);
    EXPECT_EQ(b->POSICIONGAMV, 4);
    EXPECT_EQ(b->POSICIONCOMBI, 5);
    EXPECT_EQ(b->COLORBOTON, 0x123456);
    EXPECT_EQ(b->Fuente.Name, "Verdana");
    EXPECT_EQ(b->Fuente.Size, 14);
    EXPECT_EQ(b->Fuente.Color, a->Fuente.Color);
    EXPECT_EQ(b->Fuente.Style, 1u << fsUnderline);
    EXPECT_EQ(b->PORTASA, 5);
    EXPECT_EQ(b->IMPTASA, 0.5);
    EXPECT_EQ(b->CTACONTASAVEN, "705");
    EXPECT_EQ(b->CTACONTASACOM, "605");
    EXPECT_EQ(b->TEXTOAMPLIADO, "texto ampliado");
    EXPECT_EQ(b->PESO, 0.3);
    EXPECT_EQ(b->FIANZA, 1);
    EXPECT_EQ(b->PORTES, 2);
    EXPECT_EQ(b->ART_ASOCIADO_, "A2");
    EXPECT_EQ(b->TIMEUPDATE, db::DateTime::fromParts(2024, 6, 7, 8, 9, 10));
    EXPECT_TRUE(b->SINCRONIZADO);
    EXPECT_EQ(b->INTST_CN8, 1234);
    EXPECT_EQ(b->DTO_COMPRA, 3);
    EXPECT_EQ(b->COSTE_BRUTO, 4);
    EXPECT_EQ(b->DTO_MATERIALREP, 5);
    EXPECT_EQ(b->LITROS, 0.75);
    EXPECT_EQ(b->PORDTO_MAXIMO, 20);
    EXPECT_EQ(b->ORDART, 2);
    EXPECT_FALSE(b->EXTRASAUTO);
    EXPECT_EQ(b->TIEMPOPREPARACION, 12);
    EXPECT_FALSE(b->AFECTA_STOCK);
    EXPECT_TRUE(b->CANJEABLE);
    EXPECT_EQ(b->PUNTOS_CANJE, 100);
    EXPECT_EQ(b->FORMULASTOCK, "p1*2");
    EXPECT_TRUE(b->ARTWEB);
    EXPECT_TRUE(b->ART_GASTOHOTEL);
    EXPECT_EQ(b->FACTURABLE, 'N');
    EXPECT_EQ(b->REGISTRO_MAPA, "mapa");
    EXPECT_TRUE(b->IMPPARALELA);
    EXPECT_TRUE(b->DENOMCOMUN);
    EXPECT_EQ(b->MIN_CANT_VENTA_WEB, 2);
    EXPECT_EQ(b->MAX_CANT_VENTA_WEB, 9);
    EXPECT_TRUE(b->DISPONIBILIDAD);
    EXPECT_EQ(b->CANTDISPONIBLE, 8);

    // The parts, read from the joined rows.
    EXPECT_EQ(b->Magnitud->MAGNITUD_, "UN");
    EXPECT_EQ(b->Magnitud->DESCRIPCION, "Unidades");
    EXPECT_EQ(b->Iva->IVA_, 2);
    // The rates are not columns of the article: 21 and 5.2 come from VAT row 2, and 10 and 1.4
    // from row 3.
    EXPECT_EQ(b->Iva->IVA, 21);
    EXPECT_EQ(b->Iva->REC, 5.2);
    EXPECT_EQ(b->IvaCompra->IVA_, 3);
    EXPECT_EQ(b->IvaCompra->IVA, 10);
    EXPECT_EQ(b->IvaCompra->REC, 1.4);
    EXPECT_EQ(b->SubFamilia->SUBFAMILIA_, "CAR");
    // The parts were built as Separada, so the article's family and the subfamily's family are
    // both filled from the one FAMILIA_ column.
    EXPECT_EQ(b->Familia->FAMILIA_, "COM");
    EXPECT_EQ(b->SubFamilia->Familia->FAMILIA_, "COM");
    EXPECT_EQ(b->Marca->MARCA_, "MB");
    ASSERT_TRUE(b->Tasa);
    EXPECT_EQ(b->Tasa->TASA_, 4);
    EXPECT_EQ(b->Tasa->NOMBRE_TASA, "Ecotasa");
    EXPECT_TRUE(b->Tasa->TASA_INCLUIDA);
    EXPECT_EQ(b->Tasa->IvaVenta->IVA_, 6);
    // The fee's VAT types go one join further: article to fee 4, then fee 4 to VAT row 6 with 7
    // percent and row 5 with 4 percent.
    EXPECT_EQ(b->Tasa->IvaVenta->IVA, 7);
    EXPECT_EQ(b->Tasa->IvaCompra->IVA_, 5);
    EXPECT_EQ(b->Tasa->IvaCompra->IVA, 4);
    EXPECT_EQ(b->Tasa->IvaCompra->REC, 0.5);

    // What the read leaves alone.
    EXPECT_TRUE(b->Almacenes.empty());
    EXPECT_EQ(b->Perfil, "");
    EXPECT_EQ(b->Comentario, "");
    // ASSERT, because GetItem(0) below makes no sense on an empty list.
    ASSERT_EQ(b->Ficheros->GetCount(), 1);
    EXPECT_EQ(b->Ficheros->GetItem(0)->PATH, "/docs/ficha.pdf");
}

// Checks which unset fields are stored as NULL and which as a value, then what the object holds
// after reading them back.
TEST_F(ArticuloDbTest, EmptyAndNoneValuesAreStoredAsNull) {
    ArticuloSuelto a = Nuevo("N1");  // every default: no codes, no fee, no font style
    a->Iva->SetCodigo(0);
    a->PORTASA = 5;  // without a fee the fee columns stay NULL
    a->CTACONTASAVEN = "705";
    ASSERT_EQ(a->Insertar(*s_), 1);
    for (const char *columna :
         {"MAGNITUD_", "IVA_", "IVACOMPRA_", "SUBFAMILIA_", "FAMILIA_", "FECHABAJA", "DESCRIPCION2N", "TIPO2N", "GRUPO_",
          "FONTSTYLE", "TASA_", "PORTASA", "IMPTASA", "CTACONTASAVEN", "CTACONTASACOM", "INTST_CN8", "PORDTO_MAXIMO",
          "MARCA_"})
        EXPECT_TRUE(EsNulo(columna, "N1")) << columna;
    // Unlike the group above, these take a value even from an article left at its defaults.
    for (const char *columna : {"NOMBRE", "FECHAALTA", "TIMEUPDATE", "COLORBOTON", "FONTNAME", "ULTPROVEEDOR",
                                "PROVEEDOR_", "TEXTO", "FACTURABLE"})
        EXPECT_FALSE(EsNulo(columna, "N1")) << columna;
    EXPECT_EQ(Columna("SINCRONIZADO", "N1").toString(), "N");
    EXPECT_EQ(Columna("AFECTA_STOCK", "N1").toString(), "S");
    EXPECT_EQ(Columna("EXTRASAUTO", "N1").toInt(), 1);
    EXPECT_EQ(Columna("ORDART", "N1").toInt(), 1);
    EXPECT_EQ(Columna("FACTURABLE", "N1").toString(), "S");

    // Read back: the NULLs give the "none" values again; no font style reads bold.
    ArticuloSuelto b = Leer("N1");
    // NULL has to read as -1, because a maximum discount of 0 is a real value that is stored as 0.
    EXPECT_EQ(b->PORDTO_MAXIMO, -1);
    EXPECT_EQ(b->INTST_CN8, 0);
    EXPECT_EQ(b->FECHABAJA, db::DateTime());
    EXPECT_FALSE(b->Tasa);
    // The 5 set before the insert is gone: without a fee it never reached the row, and the read
    // gives 0.
    EXPECT_EQ(b->PORTASA, 0);
    EXPECT_EQ(b->Iva->IVA_, 0);
    EXPECT_EQ(b->Marca->MARCA_, "");
    EXPECT_EQ(b->Fuente.Style, 1u << fsBold);
}

// With a fee present, its code and amount are written, but a percentage of 0 goes in as NULL.
TEST_F(ArticuloDbTest, AFeeWithoutPercentageWritesItsCodeAndNullPercentage) {
    ArticuloSuelto a = Nuevo("T1");
    a->Tasa = std::make_unique<TTasa>();
    a->Tasa->SetCodigo(4);
    a->PORTASA = 0;
    a->IMPTASA = 0.25;
    // FECHABAJA is stored without its time: 18:30 on 4 March comes back as midnight of that day.
    a->FECHABAJA = db::DateTime::fromParts(2025, 3, 4, 18, 30);
    a->PORDTO_MAXIMO = 0;  // only -1 means none
    ASSERT_EQ(a->Insertar(*s_), 1);
    EXPECT_EQ(Columna("TASA_", "T1").toInt(), 4);
    EXPECT_TRUE(EsNulo("PORTASA", "T1"));
    EXPECT_EQ(Columna("IMPTASA", "T1").toDouble(), 0.25);
    // An unset fee account is empty text here, not the NULL written when the article has no fee.
    EXPECT_EQ(Columna("CTACONTASAVEN", "T1").toString(), "");
    EXPECT_EQ(Columna("FECHABAJA", "T1").toDateTime(), db::DateTime::fromParts(2025, 3, 4));
    EXPECT_EQ(Columna("PORDTO_MAXIMO", "T1").toDouble(), 0);
}

// An empty FACTURABLE column reads as the character '\0' and must be written as empty text again,
// not as a one-character string holding that zero.
TEST_F(ArticuloDbTest, AnUnreadableFacturableIsStoredEmptyAndReadBackTheSame) {
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTURABLE) VALUES ('F1', 'x', '')");
    ArticuloSuelto a = Leer("F1");
    EXPECT_EQ(a->FACTURABLE, '\0');
    // Changing the code and inserting makes a second row from exactly what the read left in the
    // object.
    a->SetCodigo("F2");
    ASSERT_EQ(a->Insertar(*s_), 1);
    EXPECT_EQ(Columna("FACTURABLE", "F2").toString(), "");
}

// Day 3 and month 2 are both valid either way round, so if a date went through the locale's text
// format, 03/02/2024 could be taken for 2 March without any error. Comparing the stored value with
// the original shows such a swap.
TEST_F(ArticuloDbTest, DatesAreStoredAsTimestampsWhateverTheLocale) {
    const db::DateTime valores[] = {db::DateTime::fromParts(2024, 2, 3, 10, 11, 12),
                                    db::DateTime::fromParts(2024, 2, 3), db::DateTime(0.5)};
    TFormatSettings diaPrimero;
    diaPrimero.ShortDateFormat = "dd/mm/yyyy";
    TFormatSettings mesPrimero;
    mesPrimero.ShortDateFormat = "mm/dd/yyyy";
    int n = 0;
    for (const TFormatSettings &formato : {diaPrimero, mesPrimero}) {
        // The format is in force while the article is written and read; with two formats and three
        // values the codes run from D1 to D6.
        ScopedFormatSettings local(formato);
        for (db::DateTime fecha : valores) {
            const std::string codigo = "D" + std::to_string(++n);
            ArticuloSuelto a = Nuevo(codigo);
            a->SetFechaAlta(fecha);
            a->FECHABAJA = db::DateTime::fromParts(2024, 2, 3);
            ASSERT_EQ(a->Insertar(*s_), 1);
            EXPECT_EQ(Columna("FECHAALTA", codigo).toDateTime(), fecha) << codigo;
            ArticuloSuelto b = Leer(codigo);
            EXPECT_EQ(b->FECHAALTA, fecha);
            EXPECT_EQ(b->FECHABAJA, db::DateTime::fromParts(2024, 2, 3));
            // The update is tested with another value, one day later, since saving the same date
            // would prove nothing.
            b->SetFechaAlta(fecha.addDays(1));
            EXPECT_EQ(b->Actualizar(*s_), 1);
            EXPECT_EQ(Columna("FECHAALTA", codigo).toDateTime(), fecha.addDays(1));
        }
    }
}

// Reads an article, changes fields of several kinds, saves it and looks at the columns. Fields
// that were not changed, such as TARIFA3S, must keep their stored value.
TEST_F(ArticuloDbTest, UpdateRewritesTheRowAndItsAttachments) {
    ArticuloSuelto a = Nuevo();
    Llenar(*a);
    ASSERT_EQ(a->Insertar(*s_), 1);

    ArticuloSuelto b = Leer("A1");
    b->SetNombre("Entrecot de buey");
    // Removing the fee clears its code, percentage, amount and sales account in the row together,
    // although PORTASA and IMPTASA still hold their numbers in the object.
    b->Tasa.reset();
    b->SetPorDtoMaximo(-1);
    b->Marca->SetCodigo("");
    b->SubFamilia->SetCodigo("PES");
    // The written FAMILIA_ comes from the subfamily's family: the row gets MAR although b->Familia
    // still holds COM.
    b->SubFamilia->Familia->SetCodigo("MAR");
    b->Fuente.Style = 0;
    auto fichero = std::make_unique<TFicheroAdjunto>();
    fichero->PATH = "/docs/nueva.pdf";
    b->Ficheros->Add(std::move(fichero));
    // Cleared so that the check below shows that the update itself sets the flag.
    b->SetCargado(false);
    EXPECT_EQ(b->Actualizar(*s_), 1);
    EXPECT_TRUE(b->Cargado);
    EXPECT_FALSE(b->Nuevo || b->Modificado);

    EXPECT_EQ(Columna("NOMBRE", "A1").toString(), "Entrecot de buey");
    for (const char *columna : {"TASA_", "PORTASA", "IMPTASA", "CTACONTASAVEN", "PORDTO_MAXIMO", "MARCA_", "FONTSTYLE"})
        EXPECT_TRUE(EsNulo(columna, "A1")) << columna;
    EXPECT_EQ(Columna("SUBFAMILIA_", "A1").toString(), "PES");
    EXPECT_EQ(Columna("FAMILIA_", "A1").toString(), "MAR");
    EXPECT_EQ(Columna("TARIFA3S", "A1").toDouble(), 14.52);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_ARTICULO WHERE ARTICULO_ = 'A1'").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT PATH FROM FICHERO_ARTICULO WHERE ARTICULO_ = 'A1'").toString(), "/docs/nueva.pdf");
}

TEST_F(ArticuloDbTest, AnUpdateThatFindsNoRowStillRunsItsLaterSteps) {
    // FANTASMA was never inserted, so the 0 returned is the sign that no article row was changed:
    // the attachment is stored under that code all the same, and the object ends as loaded.
    ArticuloSuelto a = Nuevo("FANTASMA");
    auto fichero = std::make_unique<TFicheroAdjunto>();
    fichero->PATH = "/docs/x.pdf";
    a->Ficheros->Add(std::move(fichero));
    EXPECT_EQ(a->ActualizarCompleto(*s_, *q_, true), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_ARTICULO WHERE ARTICULO_ = 'FANTASMA'").toInt(), 1);
    EXPECT_TRUE(a->Cargado);
    EXPECT_FALSE(a->Nuevo);
}

// Breaks the chain at the subfamily and then at the subfamily's family. The empty table at the end
// shows that the parts are checked before the article row is written.
TEST_F(ArticuloDbTest, WritingWithoutAPartWritesNothing) {
    ArticuloSuelto a = Nuevo("P1");
    // The pointer is kept aside and put back, so that the article is whole again for the next
    // step.
    TSubFamilia *subFamilia = a->SubFamilia;
    a->SubFamilia = nullptr;
    EXPECT_THROW(a->Insertar(*s_), std::runtime_error);
    EXPECT_THROW(a->Actualizar(*s_), std::runtime_error);
    a->SubFamilia = subFamilia;
    TFamilia *familia = subFamilia->Familia;
    subFamilia->Familia = nullptr;
    EXPECT_THROW(a->Insertar(*s_), std::runtime_error);
    subFamilia->Familia = familia;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO").toInt(), 0);

    // Reading needs them only when there is a row to read.
    TArticulo sinPartes;
    sinPartes.SetCodigo("P1");
    EXPECT_EQ(sinPartes.Consultar(*q_), 0);
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('P1', 'x')");
    // The same object fails once a row exists, and NOMBRE is still empty: the missing parts are
    // noticed before that field is filled.
    EXPECT_THROW(sinPartes.Consultar(*q_), std::runtime_error);
    EXPECT_EQ(sinPartes.NOMBRE, "");
}

TEST_F(ArticuloDbTest, LookUpsByCodeAndByName) {
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ABCDEFGHIJKLMN', 'Café con leche')");
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('C2', 'Caña')");

    // Seventeen characters, A to Q, are cut to the fourteen from A to N; the object then carries
    // the stored code.
    ArticuloSuelto largo = Nuevo("ABCDEFGHIJKLMNOPQ");  // looked up by its first 14 characters
    EXPECT_EQ(largo->Consultar(*q_), 1);
    EXPECT_EQ(largo->ARTICULO_, "ABCDEFGHIJKLMN");

    struct Caso {
        std::string nombre;
        int filas;
        std::string codigo;
    };
    // Names match whatever their case, É and Ñ included, but as a whole: Café alone finds no row
    // and the code stays empty.
    for (const Caso &c : {Caso{"CAFÉ CON LECHE", 1, "ABCDEFGHIJKLMN"}, Caso{"café con leche", 1, "ABCDEFGHIJKLMN"},
                          Caso{"CAÑA", 1, "C2"}, Caso{"Café", 0, ""}}) {
        ArticuloSuelto a = Nuevo();
        a->SetNombre(c.nombre);
        EXPECT_EQ(a->Consultar(*q_), c.filas) << c.nombre;
        EXPECT_EQ(a->ARTICULO_, c.codigo) << c.nombre;
    }

    // A name longer than 60 characters is looked up by its first 60.
    const std::string sesenta(60, 'x');
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('L1', '" + sesenta + "')");
    ArticuloSuelto porNombre = Nuevo();
    // 63 characters in all; the last three are ignored in the search.
    porNombre->SetNombre(sesenta + "yyy");
    EXPECT_EQ(porNombre->Consultar(*q_), 1);
    EXPECT_EQ(porNombre->ARTICULO_, "L1");

    // With a code, the name is not used; with neither, nothing is found.
    ArticuloSuelto ambos = Nuevo("C2");
    ambos->SetNombre("Café con leche");
    EXPECT_EQ(ambos->Consultar(*q_), 1);
    EXPECT_EQ(ambos->NOMBRE, "Caña");
    ArticuloSuelto vacio = Nuevo();
    // The factor of 3 is a marker: it survives because a read that finds nothing leaves the object
    // alone.
    vacio->SetFactor(3);
    EXPECT_EQ(vacio->Consultar(*q_), 0);
    EXPECT_EQ(vacio->FACTOR, 3);
    EXPECT_TRUE(vacio->Nuevo);
    EXPECT_FALSE(vacio->Cargado);

    ArticuloSuelto existe = Nuevo("C2");
    // Existe does more than answer: on a hit it also fills the article, here with the name.
    EXPECT_TRUE(existe->Existe(*q_));
    EXPECT_EQ(existe->NOMBRE, "Caña");
    ArticuloSuelto largoExiste = Nuevo("ABCDEFGHIJKLMNOPQ");  // the existence test takes the code as it is
    EXPECT_THROW(largoExiste->Existe(*q_), db::Error);
    ArticuloSuelto noExiste = Nuevo("C3");
    noExiste->SetNombre("antes");
    EXPECT_FALSE(noExiste->Existe(*q_));
    EXPECT_EQ(noExiste->NOMBRE, "antes");
}

// The group and the position of ART_PERFIL replace the article's when the profile has a row with
// values; otherwise BAR and 4 stay.
TEST_F(ArticuloDbTest, TheProfilesGroupAndPositionWinOverTheArticlesOwn) {
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, GRUPO_, POSICION) VALUES ('A1', 'Caña', 'BAR', 4)");
    Exec("INSERT INTO ART_PERFIL VALUES ('CAMAREROS1', 'A1', 'TERRAZA', 9)");
    Exec("INSERT INTO ART_PERFIL VALUES ('COCINA', 'A1', NULL, NULL)");
    struct Caso {
        std::string perfil;
        std::string grupo;
        int posicion;
    };
    // CAMAREROS1X has eleven characters and still finds CAMAREROS1, as the profile is cut to ten.
    // OTRO has no row and COCINA has NULL in both columns, so both keep the article's own values.
    for (const Caso &c : {Caso{"", "BAR", 4}, Caso{"CAMAREROS1", "TERRAZA", 9}, Caso{"CAMAREROS1X", "TERRAZA", 9},
                          Caso{"OTRO", "BAR", 4}, Caso{"COCINA", "BAR", 4}}) {
        ArticuloSuelto a = Leer("A1", c.perfil);
        EXPECT_EQ(a->GRUPO_, c.grupo) << c.perfil;
        EXPECT_EQ(a->POSICION, c.posicion) << c.perfil;
    }
}

TEST_F(ArticuloDbTest, ColourAndFontRules) {
    struct Caso {
        std::string columnas;  // COLORBOTON, FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE
        TColor color;
        std::string nombre;
        int tamano;
        std::uint8_t estilo;
    };
    // Styles 0 to 3 read as bold, italic, underline and strike-out; 7 and -1 read as no style, and
    // NULL as bold. A NULL button colour gives 0x5F9E08. An empty or NULL font name gives Arial 7
    // without style, whatever the other font columns hold.
    const Caso casos[] = {
        {"NULL, 'Tahoma', 255, 9, 0", 0x5F9E08, "Tahoma", 9, 1u << fsBold},
        {"16, 'Tahoma', 255, 9, 1", 16, "Tahoma", 9, 1u << fsItalic},
        {"16, 'Tahoma', 255, 9, 2", 16, "Tahoma", 9, 1u << fsUnderline},
        {"16, 'Tahoma', 255, 9, 3", 16, "Tahoma", 9, 1u << fsStrikeOut},
        {"16, 'Tahoma', 255, 9, 7", 16, "Tahoma", 9, 0},
        {"16, 'Tahoma', 255, 9, -1", 16, "Tahoma", 9, 0},
        {"16, 'Tahoma', 255, 9, NULL", 16, "Tahoma", 9, 1u << fsBold},
        {"16, '', 255, 9, 3", 16, "Arial", 7, 0},
        {"16, NULL, NULL, NULL, NULL", 16, "Arial", 7, 0},
    };
    int n = 0;
    for (const Caso &c : casos) {
        const std::string codigo = "F" + std::to_string(++n);
        Exec("INSERT INTO ARTICULO (ARTICULO_, COLORBOTON, FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE) VALUES ('" +
             codigo + "', " + c.columnas + ")");
        ArticuloSuelto a = Nuevo(codigo);
        // A colour found in none of the rows, so it can only remain if the read did not set it.
        a->Fuente.Color = 0x777;
        ASSERT_EQ(a->Consultar(*q_), 1);
        EXPECT_EQ(a->COLORBOTON, c.color) << c.columnas;
        EXPECT_EQ(a->Fuente.Name, c.nombre) << c.columnas;
        EXPECT_EQ(a->Fuente.Size, c.tamano) << c.columnas;
        EXPECT_EQ(a->Fuente.Style, c.estilo) << c.columnas;
        EXPECT_EQ(a->Fuente.Color, c.nombre == "Arial" ? 0x777 : 255) << c.columnas;  // the default keeps the colour
    }
}

// A NULL style reads as bold, and an article read and saved again keeps its
// NULL while its font is still that bold; a style set after the read is
// stored as the font rule stores it.
TEST_F(ArticuloDbTest, AStyleReadNullStaysNullWhileTheFontIsTheBoldItReadAs) {
    // A NULL stays NULL with bold alone and also with no style at all, since no style is itself
    // stored as NULL. Bold is stored as 0 in the other rows, as when a row read as 3 is set to
    // bold.
    struct Caso {
        const char *leido;  // FONTSTYLE of the row read
        std::vector<TFontStyle> estilos;  // the font's styles when saved; bold alone is as read
        const char *guardado;
    } casos[] = {
        {"NULL", {fsBold}, "NULL"},
        {"NULL", {fsItalic}, "1"},
        {"NULL", {fsBold, fsUnderline}, "2"},
        {"NULL", {}, "NULL"},
        {"0", {fsBold}, "0"},
        {"3", {fsBold}, "0"},
    };
    int n = 0;
    for (const Caso &c : casos) {
        const std::string codigo = "S" + std::to_string(++n);
        SCOPED_TRACE(std::string(c.leido) + " → " + c.guardado);
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE) VALUES ('" + codigo +
             "', 'Caña', 'Tahoma', 255, 9, " + c.leido + ")");
        ArticuloSuelto a = Leer(codigo);
        // Include adds to the styles already there, so the style that was read is cleared first.
        a->Fuente.Style = 0;
        for (TFontStyle e : c.estilos) a->Fuente.Include(e);
        EXPECT_EQ(a->Actualizar(*s_), 1);
        const db::Value estilo = Columna("FONTSTYLE", codigo);
        EXPECT_EQ(estilo.isNull() ? "NULL" : estilo.toString(), c.guardado);
    }
}

// The columns SetDatos reads whatever the row: a row without any of them fails.
const char *const Requeridas =
    "ARTICULO_, NOMBRE, FECHAALTA, FECHABAJA, MAGNITUD_, IVA_, IVACOMPRA_, SUBFAMILIA_, FAMILIA_, TARIFA1, TARIFA2, "
    "TARIFA3, TARIFA1S, TARIFA2S, TARIFA3S, MARGENFIJO, MARGENT1, MARGENT2, MARGENT3, MARGENT1S, MARGENT2S, MARGENT3S, "
    "MARGENCOMT1, MARGENCOMT2, MARGENCOMT3, MARGENCOMT1S, MARGENCOMT2S, MARGENCOMT3S, PTP, PRECIOCOSTE, PUNTOVERDE, "
    "FACTOR, FACTORCOMPRA, TEXTO, CTACONVEN, CTACONCOM, ULTPROVEEDOR, REFPROVEEDOR, IMAGEN, GRUPO_, POSICION, "
    "COLORBOTON, FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE, TASA_, IMPTASA, PORTASA, CTACONTASAVEN, CTACONTASACOM, "
    "TEXTOAMPLIADO, PESO, PORTES, FIANZA, ART_ASOCIADO_, LITROS, PORDTO_MAXIMO, SINCRONIZADO, TIMEUPDATE, INTST_CN8, "
    "DTO_COMPRA, COSTE_BRUTO, MARCA_, ARTWEB";

// The optional columns hold values in the table that differ from those preset in the object, such
// as ORDART 5 against 9. The query leaves them out, so the presets must survive.
TEST_F(ArticuloDbTest, ARowWithoutTheOptionalColumnsKeepsThoseFields) {
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, ARTALIAS, ORDART, EXTRASAUTO, AFECTA_STOCK, CANJEABLE, FACTURABLE, "
         "TIEMPOPREPARACION, POSICIONGAMV) VALUES ('O1', 'Caña', 'alias', 5, 0, 'N', 'S', 'N', 20, 7)");
    q_->sql().add(std::string("SELECT ") + Requeridas + " FROM ARTICULO WHERE ARTICULO_ = 'O1'");
    q_->open();
    ArticuloSuelto a = Nuevo();
    a->ARTALIAS = "antes";
    a->CANJEABLE = false;
    a->TIEMPOPREPARACION = 3;
    a->SetFacturable('S');
    a->SetOrdArt(9);
    a->SetDisponibilidad(true);
    a->POSICIONGAMV = 1;
    a->FORMULASTOCK = "f";
    // SetDatos is called directly on an open query, because Consultar would use its own SELECT.
    a->SetDatos(*q_);
    q_->close();
    EXPECT_EQ(a->ARTICULO_, "O1");
    EXPECT_EQ(a->NOMBRE, "Caña");
    EXPECT_EQ(a->ARTALIAS, "antes");
    EXPECT_FALSE(a->CANJEABLE);
    EXPECT_EQ(a->TIEMPOPREPARACION, 3);
    EXPECT_EQ(a->FACTURABLE, 'S');
    EXPECT_EQ(a->ORDART, 9);
    EXPECT_TRUE(a->DISPONIBILIDAD);
    EXPECT_EQ(a->POSICIONGAMV, 1);
    EXPECT_EQ(a->FORMULASTOCK, "f");
    EXPECT_TRUE(a->Cargado);

    // The same row read whole takes them.
    ArticuloSuelto b = Leer("O1");
    EXPECT_EQ(b->ARTALIAS, "alias");
    EXPECT_TRUE(b->CANJEABLE);
    EXPECT_FALSE(b->AFECTA_STOCK);
    EXPECT_FALSE(b->EXTRASAUTO);
    EXPECT_EQ(b->TIEMPOPREPARACION, 20);
    EXPECT_EQ(b->FACTURABLE, 'N');
    EXPECT_EQ(b->ORDART, 5);
    EXPECT_EQ(b->POSICIONGAMV, 7);
}

TEST_F(ArticuloDbTest, ARowWithoutARequiredColumnRaisesFieldNotFound) {
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('O1', 'Caña')");
    std::string columnas = Requeridas;
    for (const std::string falta : {"ARTWEB", "MARCA_", "ULTPROVEEDOR", "IVACOMPRA_", "COLORBOTON"}) {
        std::string lista = columnas;
        const std::size_t en = lista.find(falta);
        ASSERT_NE(en, std::string::npos);
        // ARTWEB ends the list and has no comma after it; erase then stops at the end of the text,
        // and the next line removes the comma left in front.
        lista.erase(en, falta.size() + 2);  // the name and its ", "
        if (lista.size() > 2 && lista.substr(lista.size() - 2) == ", ") lista.resize(lista.size() - 2);
        q_->close();
        // The same query object serves each pass, so its previous text has to go before the new
        // one is added.
        q_->sql().clear();
        q_->sql().add("SELECT " + lista + " FROM ARTICULO");
        q_->open();
        ArticuloSuelto a = Nuevo();
        EXPECT_THROW(a->SetDatos(*q_), db::Error) << falta;
        q_->close();
    }
}

TEST_F(ArticuloDbTest, DeleteClearsItsThreeSatellitesAndLeavesTheOtherRows) {
    ArticuloSuelto a = Nuevo();
    Llenar(*a);
    ASSERT_EQ(a->Insertar(*s_), 1);
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_) VALUES ('A1', 'A02')");
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_) VALUES ('OTRO', 'A01')");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('8410000000001', 'A1', 0)");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('8410000000002', 'A1', 3)");
    // OTRO shares a barcode, a warehouse and a supplier reference with A1, so a delete keyed on
    // those instead of the article code would take its rows as well.
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('8410000000001', 'OTRO', 0)");
    Exec("INSERT INTO REFSPROVEEDOR (ARTICULO_, PROVEEDOR_, REFARTICULO_) VALUES ('A1', 'P01', 'R1')");
    Exec("INSERT INTO REFSPROVEEDOR (ARTICULO_, PROVEEDOR_, REFARTICULO_) VALUES ('OTRO', 'P01', 'R1')");
    // The insert wrote the profile's place (ART_PERFIL), which the delete leaves.
    Exec("INSERT INTO FICHERO_ARTICULO (ARTICULO_, PATH) VALUES ('A1', '/x')");
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('OTRO', 'Otro')");

    EXPECT_EQ(a->Eliminar(*s_), 1);
    EXPECT_FALSE(a->Nuevo || a->Cargado || a->Modificado);
    EXPECT_TRUE(messages_.empty());
    for (const char *tabla : {"ARTICULO", "ARTALMACEN", "CODIGOBARRAS", "REFSPROVEEDOR"}) {
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + tabla + " WHERE ARTICULO_ = 'A1'").toInt(), 0) << tabla;
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + tabla + " WHERE ARTICULO_ = 'OTRO'").toInt(), 1)
            << tabla;
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ART_PERFIL").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_ARTICULO").toInt(), 1);
    EXPECT_EQ(a->Eliminar(*s_), 0);  // nothing left to delete
}

}  // namespace
