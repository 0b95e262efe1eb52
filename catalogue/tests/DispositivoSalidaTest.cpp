// The output-device base: reads and deletes by bound code, and the routed
// articles with the parts they hold.
#include "catalogue/Articulo.h"
#include "catalogue/Familia.h"
#include "catalogue/DispositivoSalida.h"
#include "framework/Magnitud.h"
#include "testsupport/MasterDbTest.h"
#include "parties/Proveedor.h"

namespace {

// Gives the base a table, a key column and a row mapping, so the tests can run its own Consultar,
// Eliminar, ClearArticulos and Init. Buscar is a stub that finds nothing.
class TMonitorPrueba : public TDispositivoSalida {
public:
    TMonitorPrueba() {
        NombreObjeto = "Monitor";
        TipoObjeto = "ZELTRA";
        NombreTabla = "ZELTORA";
        CamposClave = "CODMON_";
        TablaRelacion = "ARTMONITOR";
    }
    void SetDatos(const db::Query &ds) override {
        Codigo = ds.field("CODMON_").asString();
        Nombre = ds.field("DESCMON").asString();
        SetCargado(true);
    }
    bool Buscar(db::Query &, bool) override { return false; }
};

// Records its own deletion.
template <class T>
class Espia : public T {
public:
    // Keeps a reference, so the flag must outlive the object; the clearing test declares its flags
    // before the monitor for that reason.
    explicit Espia(bool &borrado) : borrado_(borrado) {}
    ~Espia() override { borrado_ = true; }

private:
    bool &borrado_;
};

using DispositivoSalidaTest = MasterDbTest<>;

TEST_F(DispositivoSalidaTest, ReadAndDeleteByCode) {
    // SQL doubles the quote, so the stored code is COC'1. The lookup below uses that raw text,
    // which matches only if the quote reaches the database as data.
    Exec("INSERT INTO ZELTORA (CODMON_, DESCMON) VALUES ('COC''1', 'Cocina')");
    TMonitorPrueba m;
    m.Codigo = "COC'1";
    // Added before the read so that the count of 0 afterwards shows Consultar dropped it.
    m.AddArticulo(std::make_unique<TArticulo>());
    ASSERT_EQ(m.Consultar(*q_), 1);
    EXPECT_EQ(m.GetDescripcion(), "Cocina");
    EXPECT_FALSE(m.Nuevo);
    EXPECT_TRUE(m.Cargado);
    EXPECT_EQ(m.GetNumArticulos(), 0);
    EXPECT_EQ(m.GetKeyValue().toString(), "COC'1");

    EXPECT_EQ(m.Eliminar(*s_), 1);
    EXPECT_FALSE(m.Cargado);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ZELTORA").toInt(), 0);
}

TEST_F(DispositivoSalidaTest, AMissingCodeReadsNothing) {
    TMonitorPrueba m;
    m.Codigo = "NADA";
    m.Nombre = "antes";
    m.AddArticulo(std::make_unique<TArticulo>());
    EXPECT_EQ(m.Consultar(*q_), 0);
    // A miss leaves the old name in place, yet still empties the article list.
    EXPECT_EQ(m.Nombre, "antes");
    EXPECT_EQ(m.GetNumArticulos(), 0);
    // Set by hand so that the final Cargado check shows Eliminar resets it even when no row was
    // deleted.
    m.SetCargado(true);
    EXPECT_EQ(m.Eliminar(*s_), 0);
    EXPECT_FALSE(m.Nuevo);
    EXPECT_FALSE(m.Cargado);
}

TEST(DispositivoSalida, ClearingArticlesFreesTheirParts) {
    bool articulo = false, magnitud = false, proveedor = false, familia = false;
    TMonitorPrueba m;
    EXPECT_EQ(m.ClearArticulos(), 0);

    auto a = std::make_unique<Espia<TArticulo>>(articulo);
    a->Magnitud = new Espia<TMagnitud>(magnitud);
    a->Proveedor = new Espia<TProveedor>(proveedor);
    a->Familia = new Espia<TFamilia>(familia);  // subfamily and VAT type stay null
    m.AddArticulo(std::move(a));
    // A second article without parts covers null pointers during clearing; the result of 2 counts
    // articles, not the parts freed.
    m.AddArticulo(std::make_unique<TArticulo>());
    EXPECT_EQ(m.GetArticulo(1)->SubFamilia, nullptr);
    EXPECT_EQ(m.ClearArticulos(), 2);
    EXPECT_TRUE(articulo);
    EXPECT_TRUE(magnitud);
    EXPECT_TRUE(proveedor);
    EXPECT_TRUE(familia);
    EXPECT_EQ(m.GetNumArticulos(), 0);
    EXPECT_THROW(m.GetArticulo(0), std::out_of_range);
}

TEST(DispositivoSalida, InitClearsCodeNameAndArticles) {
    TMonitorPrueba m;
    m.Codigo = "X";
    m.Nombre = "Y";
    // Moves Nuevo off the value expected below, so the check proves Init sets it.
    m.SetNuevo(false);
    m.AddArticulo(std::make_unique<TArticulo>());
    m.Init();
    EXPECT_EQ(m.Codigo, "");
    EXPECT_EQ(m.Nombre, "");
    EXPECT_EQ(m.GetNumArticulos(), 0);
    EXPECT_TRUE(m.Nuevo);
    EXPECT_EQ(m.LongitudCodigo, 8);
}

}  // namespace
