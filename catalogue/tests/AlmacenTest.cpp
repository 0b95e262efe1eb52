// Warehouses and an article's stock rows against the engine.
#include "catalogue/Almacen.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"
#include "testsupport/Marcas.h"
#include "testsupport/MasterDbTest.h"

#include <stdexcept>
#include <string>

namespace {

// Fixture for the warehouse tests. The two readers fetch single columns straight from the tables,
// so a test can tell what was written from what TAlmacen makes of it when reading.
class AlmacenTest : public MasterDbTest<> {
protected:
    db::Value Columna(const std::string &columna, const std::string &almacen) {
        return Scalar("SELECT " + columna + " FROM ALMACEN WHERE ALMACEN_ = '" + almacen + "'");
    }
    db::Value Stock(const std::string &columna, const std::string &articulo = "A1", const std::string &almacen = "A01") {
        return Scalar("SELECT " + columna + " FROM ARTALMACEN WHERE ARTICULO_ = '" + articulo + "' AND ALMACEN_ = '" +
                      almacen + "'");
    }

    // An article with unit, VAT type, subfamily and family codes.
    static ArticuloSuelto Articulo(const std::string &codigo = "A1") {
        ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        a->SetCodigo(codigo);
        a->Magnitud->SetCodigo("UN");
        a->Iva->SetCodigo(2);
        a->SubFamilia->SetCodigo("CAR");
        // The family code is set through the subfamily; the stock row's FAMILIA_ is expected to be
        // this COM.
        a->SubFamilia->Familia->SetCodigo("COM");
        return a;
    }

    // The warehouse only points at the article, so the article must stay alive as long as the row
    // is used.
    static std::unique_ptr<TAlmacen> Fila(TArticulo &articulo, const std::string &almacen = "A01") {
        auto w = std::make_unique<TAlmacen>();
        w->SetCodigo(almacen);
        w->Articulo = &articulo;
        return w;
    }
};

// Writes a warehouse, checks the raw columns, then reads it into a second object, so that values
// cannot pass merely because they were still in the first one.
TEST_F(AlmacenTest, AWarehouseRoundTripsWithItsProvinceAndCountry) {
    TAlmacen w;
    EXPECT_EQ(w.NombreObjeto, "Álmacén");
    EXPECT_EQ(w.TipoObjeto.size(), 4u);
    EXPECT_TRUE(w.Nuevo);
    w.SetCodigo("A01");
    w.SetNombre("Central");
    w.SetDireccion("Calle Mayor 1");
    w.SetPoblacion("Soria");
    w.SetCPostal("42001");
    w.SetTelefono1("975000001");
    w.SetTelefono2("975000002");
    w.SetFax("975000003");
    w.SetEmail("central@example.com");
    w.Provincia.SetCodigo(42);
    w.Provincia.SetNombre("Soria");
    w.IDDISPOSITIVO = "TAB-7";
    w.SetProvincia("no se escribe");  // the texts read are not what is written
    w.SetPais("tampoco");
    EXPECT_EQ(w.Insertar(*s_), 1);
    EXPECT_FALSE(w.Nuevo || w.Cargado || w.Modificado);

    EXPECT_EQ(Columna("PROVINCIA_", "A01").toInt(), 42);
    EXPECT_EQ(Columna("PROVINCIA", "A01").toString(), "Soria");
    EXPECT_EQ(Columna("PAIS_", "A01").toInt(), 724);  // a country left alone is Spain
    EXPECT_EQ(Columna("PAIS", "A01").toString(), "España");
    EXPECT_EQ(Columna("DAZUDAZED", "A01").toString(), "N");

    TAlmacen r;
    r.SetCodigo("A01");
    ASSERT_EQ(r.Consultar(*q_), 1);
    EXPECT_TRUE(r.Cargado);
    EXPECT_FALSE(r.Nuevo || r.Modificado);
    EXPECT_EQ(r.GetDescripcion(), "Central");
    EXPECT_EQ(r.GetDescripcionAux(), "");
    EXPECT_EQ(r.DIRECCION, "Calle Mayor 1");
    EXPECT_EQ(r.POBLACION, "Soria");
    EXPECT_EQ(r.CPOSTAL, "42001");
    EXPECT_EQ(r.TELEFONO1, "975000001");
    EXPECT_EQ(r.TELEFONO2, "975000002");
    EXPECT_EQ(r.FAX, "975000003");
    EXPECT_EQ(r.EMAIL, "central@example.com");
    EXPECT_EQ(r.IDDISPOSITIVO, "TAB-7");
    EXPECT_EQ(r.PROVINCIA, "Soria");
    EXPECT_EQ(r.PAIS, "España");
    EXPECT_EQ(r.Provincia.PROVINCIA_, 42);
    // The one stored country code reaches both the province's own country and the warehouse's.
    EXPECT_EQ(r.Provincia.Pais->PAIS_, 724);
    EXPECT_EQ(r.Pais.PAIS_, 724);
    EXPECT_FALSE(r.DAZUDAZED);

    // Codes of 0 are stored as NULL and read back as 0.
    struct Caso {
        int provincia, pais;
    };
    int n = 0;
    // Province and country are each turned to NULL on their own: {0, 250} stores a NULL province
    // beside country 250, and {8, 0} the reverse. The codes B1, B2 and B3 keep the three rows
    // apart.
    for (const Caso &c : {Caso{0, 0}, Caso{0, 250}, Caso{8, 0}}) {
        TAlmacen x;
        x.SetCodigo("B" + std::to_string(++n));
        x.Provincia.SetCodigo(c.provincia);
        // The 0 must be set explicitly, as a new warehouse starts with country 724.
        x.Pais.SetCodigo(c.pais);
        ASSERT_EQ(x.Insertar(*s_), 1);
        EXPECT_EQ(Columna("PROVINCIA_", x.ALMACEN_).isNull(), c.provincia == 0);
        EXPECT_EQ(Columna("PAIS_", x.ALMACEN_).isNull(), c.pais == 0);
        TAlmacen y;
        y.SetCodigo(x.ALMACEN_);
        ASSERT_EQ(y.Consultar(*q_), 1);
        EXPECT_EQ(y.Provincia.PROVINCIA_, c.provincia);
        EXPECT_EQ(y.Pais.PAIS_, c.pais);
    }

    // A read that finds nothing returns 0 and leaves the name and the new flag as they were.
    TAlmacen nada;
    nada.SetCodigo("ZZZ");
    nada.SetNombre("antes");
    EXPECT_EQ(nada.Consultar(*q_), 0);
    EXPECT_EQ(nada.NOMBRE, "antes");
    EXPECT_TRUE(nada.Nuevo);
}

// The texts are written from the embedded names; a name left as the read
// left it keeps the text the row held, one set after the read is stored.
TEST_F(AlmacenTest, ReadThenSaveWritesTheEmbeddedNamesSetAfterTheRead) {
    Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE, PROVINCIA, PAIS, PROVINCIA_, PAIS_) VALUES ('A01', 'Central', "
         "'Soria', 'España', 42, 724)");
    TAlmacen w;
    w.SetCodigo("A01");
    ASSERT_EQ(w.Consultar(*q_), 1);
    EXPECT_EQ(w.PROVINCIA, "Soria");
    EXPECT_EQ(w.Provincia.PROVINCIA, "");  // the read fills the texts, not the embedded names
    // Setting an empty name counts as a change: PAIS is emptied, while the province, whose name is
    // not touched, keeps the text Soria.
    w.Pais.SetNombre("");
    EXPECT_EQ(w.Actualizar(*s_), 1);
    EXPECT_EQ(Columna("PROVINCIA", "A01").toString(), "Soria");
    EXPECT_EQ(Columna("PAIS", "A01").toString(), "");
    EXPECT_EQ(Columna("PROVINCIA_", "A01").toInt(), 42);
    EXPECT_EQ(Columna("PAIS_", "A01").toInt(), 724);

    // Names set after a read replace the stored texts: the empty PAIS becomes España again.
    w.Provincia.SetNombre("Soria");
    w.Pais.SetNombre("España");
    EXPECT_EQ(w.Actualizar(*s_), 1);
    EXPECT_TRUE(w.Cargado);
    EXPECT_EQ(Columna("PROVINCIA", "A01").toString(), "Soria");
    EXPECT_EQ(Columna("PAIS", "A01").toString(), "España");
}

// ConsultarAlmacen with false skips a mobile warehouse and returns 0 for it, while Consultar reads
// it whatever its flag.
TEST_F(AlmacenTest, TheMobileFlagIsSavedByTheUpdateAndHonouredByTheFilter) {
    TAlmacen w;
    w.SetCodigo("M01");
    ASSERT_EQ(w.Insertar(*s_), 1);
    TAlmacen r;
    r.SetCodigo("M01");
    EXPECT_EQ(r.ConsultarAlmacen(*q_, false), 1);

    w.DAZUDAZED = true;
    w.IDDISPOSITIVO = "PDA-1";
    EXPECT_EQ(w.Actualizar(*s_), 1);
    EXPECT_EQ(Columna("DAZUDAZED", "M01").toString(), "S");
    EXPECT_EQ(Columna("IDDISPOSITIVO", "M01").toString(), "PDA-1");
    EXPECT_EQ(r.ConsultarAlmacen(*q_, false), 0);
    EXPECT_EQ(r.Consultar(*q_), 1);
    EXPECT_TRUE(r.DAZUDAZED);

    // Only an upper-case "S" is mobile, to the filter as to the read;
    // anything else (a lower-case "s" and NULL among it) is not.
    for (const testsupport::MarcaGuardada &m : testsupport::MarcasGuardadas()) {
        Exec(std::string("UPDATE ALMACEN SET DAZUDAZED = ") + m.literal + " WHERE ALMACEN_ = 'M01'");
        EXPECT_EQ(r.ConsultarAlmacen(*q_, false), m.si ? 0 : 1) << m.literal;
        // The plain read follows because the filtered one finds no row for a mobile warehouse and
        // so could not refresh the flag in r.
        EXPECT_EQ(r.Consultar(*q_), 1);
        EXPECT_EQ(r.DAZUDAZED, m.si) << m.literal;
    }
    for (const char *valor : {"''", "'X'"}) {
        Exec(std::string("UPDATE ALMACEN SET DAZUDAZED = ") + valor + " WHERE ALMACEN_ = 'M01'");
        EXPECT_EQ(r.ConsultarAlmacen(*q_, false), 1) << valor;
        // Here the filtered read does find the row, so it has itself set the flag.
        EXPECT_FALSE(r.DAZUDAZED) << valor;
    }
}

// Follows one stock row from missing to inserted to updated, with the second argument of
// ActualizarArtAlmacen deciding whether STOCK is written.
TEST_F(AlmacenTest, TheStockRowWithAndWithoutTheStockColumn) {
    ArticuloSuelto a = Articulo();
    auto w = Fila(*a);
    w->SetStock(10);
    w->SetExMin(2);
    w->SetExMax(50);
    w->SetUbicacion("Pasillo 3");
    w->SetSincronizado(true);
    EXPECT_FALSE(w->ExisteArtAlmacen(*q_));
    EXPECT_EQ(w->InsertarArtAlmacen(*s_), 1);
    EXPECT_TRUE(w->ExisteArtAlmacen(*q_));
    EXPECT_EQ(Stock("STOCK").toDouble(), 10);
    EXPECT_EQ(Stock("EXMIN").toDouble(), 2);
    EXPECT_EQ(Stock("EXMAX").toDouble(), 50);
    EXPECT_EQ(Stock("UBICART").toString(), "Pasillo 3");
    EXPECT_EQ(Stock("SINCRONIZADO_ARTALM").toString(), "S");
    EXPECT_EQ(Stock("MAGNITUD_").toString(), "UN");
    EXPECT_EQ(Stock("IVA_").toInt(), 2);
    EXPECT_EQ(Stock("SUBFAMILIA_").toString(), "CAR");
    EXPECT_EQ(Stock("FAMILIA_").toString(), "COM");

    w->SetStock(99);
    w->SetExMax(60);
    w->SetSincronizado(false);
    a->SubFamilia->SetCodigo("PES");
    // With false the object's 99 is left out and the row keeps 10, yet the maximum, the subfamily
    // and the flag are written; the call with true then stores 99.
    EXPECT_EQ(w->ActualizarArtAlmacen(*s_, false), 1);
    EXPECT_EQ(Stock("STOCK").toDouble(), 10);
    EXPECT_EQ(Stock("EXMAX").toDouble(), 60);
    EXPECT_EQ(Stock("SUBFAMILIA_").toString(), "PES");
    EXPECT_EQ(Stock("SINCRONIZADO_ARTALM").toString(), "N");
    EXPECT_EQ(w->ActualizarArtAlmacen(*s_, true), 1);
    EXPECT_EQ(Stock("STOCK").toDouble(), 99);

    // Another warehouse has no row of this article.
    auto otro = Fila(*a, "A02");
    EXPECT_FALSE(otro->ExisteArtAlmacen(*q_));
    // The update does not create a missing row: 0 rows are affected for A02.
    EXPECT_EQ(otro->ActualizarArtAlmacen(*s_, true), 0);
}

TEST_F(AlmacenTest, StockMovesBothWaysOnlyForAnArticleThatMovesStock) {
    ArticuloSuelto a = Articulo();
    auto w = Fila(*a);
    w->SetStock(10);
    ASSERT_EQ(w->InsertarArtAlmacen(*s_), 1);
    w->SetSincronizado(false);
    // The quantity is subtracted from the stored stock: 10 - 4 = 6, then 6 - (-3) = 9.
    EXPECT_EQ(w->DescontarStock(*s_, 4), 1);
    EXPECT_EQ(Stock("STOCK").toDouble(), 6);
    EXPECT_EQ(Stock("SINCRONIZADO_ARTALM").toString(), "N");
    EXPECT_EQ(w->DescontarStock(*s_, -3), 1);  // a receipt
    EXPECT_EQ(Stock("STOCK").toDouble(), 9);

    a->SetAfectaStock(false);
    // Emptied first, so that a size of 0 after the call proves that DescontarStock returned before
    // preparing any SQL.
    s_->sql().clear();
    EXPECT_EQ(w->DescontarStock(*s_, 5), 0);
    EXPECT_EQ(s_->sql().size(), 0u);  // no statement was set
    EXPECT_EQ(Stock("STOCK").toDouble(), 9);

    TAlmacen suelto;  // no linked article
    suelto.SetCodigo("A01");
    // Without an article a stock movement just returns 0 rows, but inserting or looking for a
    // stock row throws.
    EXPECT_EQ(suelto.DescontarStock(*s_, 5), 0);
    EXPECT_THROW(suelto.InsertarArtAlmacen(*s_), std::runtime_error);
    EXPECT_THROW(suelto.ExisteArtAlmacen(*q_), std::runtime_error);
}

// Empty codes and a VAT code of 0 must become NULL in the insert and stay so when the update
// writes the row again.
TEST_F(AlmacenTest, AnArticleWithoutClassificationCodesWritesNulls) {
    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Compartida);
    a->SetCodigo("A1");
    a->Iva->SetCodigo(0);
    auto w = Fila(*a);
    ASSERT_EQ(w->InsertarArtAlmacen(*s_), 1);
    for (const char *columna : {"MAGNITUD_", "SUBFAMILIA_", "FAMILIA_", "IVA_"})
        EXPECT_TRUE(Stock(columna).isNull()) << columna;
    EXPECT_EQ(w->ActualizarArtAlmacen(*s_, true), 1);
    for (const char *columna : {"MAGNITUD_", "SUBFAMILIA_", "FAMILIA_", "IVA_"})
        EXPECT_TRUE(Stock(columna).isNull()) << columna;
}

TEST_F(AlmacenTest, TheArticlesInsertWritesItsStockRowsInListOrder) {
    ArticuloSuelto a = Articulo();
    for (const char *codigo : {"A02", "A01"}) {
        auto w = Fila(*a, codigo);
        // The stock is the digit at the end of the code, '2' - '0' = 2 for A02 and 1 for A01, so a
        // row written with the wrong warehouse's stock shows up.
        w->SetStock(codigo[2] - '0');
        // The article takes ownership of the warehouse, which in turn points back at it.
        a->Almacenes.push_back(std::move(w));
    }
    ASSERT_EQ(a->Insertar(*s_), 1);
    EXPECT_EQ(Stock("STOCK", "A1", "A01").toDouble(), 1);
    EXPECT_EQ(Stock("STOCK", "A1", "A02").toDouble(), 2);

    ArticuloSuelto b = Articulo("B1");
    b->Almacenes.push_back(std::make_unique<TAlmacen>());  // a row linked to no article
    // The exception of the unlinked stock row comes out of the article's own insert.
    EXPECT_THROW(b->Insertar(*s_), std::runtime_error);
}

// Needs no database, hence the plain TEST. The copy is checked twice, first without a linked
// article in the target and then with one.
TEST(Almacen, AssignCopiesEverythingButTheLink) {
    TAlmacen a;
    a.SetCodigo("A01");
    a.SetNombre("Central");
    a.SetEmail("c@example.com");
    a.SetStock(5);
    a.SetExMin(1);
    a.SetExMax(9);
    a.SetUbicacion("P3");
    a.SetSincronizado(true);
    a.Provincia.SetCodigo(42);
    a.Provincia.SetNombre("Soria");
    a.Pais.SetCodigo(250);
    a.Pais.SetNombre("Francia");
    a.DAZUDAZED = true;
    a.IDDISPOSITIVO = "PDA";
    ArticuloSuelto suyo = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    suyo->SetNombre("Caña");
    a.Articulo = suyo.get();

    TAlmacen b;
    b.Assign(a);
    EXPECT_EQ(b.ALMACEN_, "A01");
    EXPECT_EQ(b.NOMBRE, "Central");
    EXPECT_EQ(b.EMAIL, "c@example.com");
    EXPECT_EQ(b.STOCK, 5);
    EXPECT_EQ(b.EXMIN, 1);
    EXPECT_EQ(b.EXMAX, 9);
    EXPECT_EQ(b.UBICART, "P3");
    EXPECT_TRUE(b.SINCRONIZADO);
    EXPECT_EQ(b.Provincia.PROVINCIA_, 42);
    EXPECT_EQ(b.Provincia.PROVINCIA, "Soria");
    EXPECT_EQ(b.Pais.PAIS_, 250);
    EXPECT_EQ(b.Pais.PAIS, "Francia");
    EXPECT_TRUE(b.DAZUDAZED);
    EXPECT_EQ(b.IDDISPOSITIVO, "PDA");
    EXPECT_EQ(b.Articulo, nullptr);  // the link is not copied

    ArticuloSuelto mio = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    b.Articulo = mio.get();
    // With a link on both sides, Assign copies the article's contents and leaves b pointing at its
    // own article.
    b.Assign(a);
    EXPECT_EQ(b.Articulo, mio.get());
    EXPECT_EQ(mio->NOMBRE, "Caña");  // copied into the linked article

    b.Init();
    EXPECT_EQ(b.ALMACEN_, "");
    EXPECT_EQ(b.STOCK, 0);
    // Init returns the country to 724 and not to 0, whereas the province goes to 0.
    EXPECT_EQ(b.Pais.PAIS_, 724);
    EXPECT_EQ(b.Provincia.PROVINCIA_, 0);
    EXPECT_FALSE(b.DAZUDAZED);
    EXPECT_EQ(b.Articulo, mio.get());  // Init keeps the link
    EXPECT_TRUE(b.Nuevo);
}

}  // namespace
