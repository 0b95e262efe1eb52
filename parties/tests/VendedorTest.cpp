// Sellers: the full round trip, older tables without the newer columns, the
// values written as NULL, the copy and the list of active sellers.
#include "framework/Departamento.h"
#include "framework/FicherosAdjuntos.h"
#include "framework/Magnitud.h"
#include "parties/Vendedor.h"
#include "testsupport/Marcas.h"
#include "testsupport/MasterDbTest.h"
#include "parties/TablaComision.h"

#include <stdexcept>
#include <string>

namespace {

// Fixture for running TVendedor against real tables, using the Exec and Scalar helpers and the s_
// and q_ handles it inherits. SetUp seeds the units and the profile, and Rellenar fills a seller
// that refers to them. A test writes through s_ with Insertar, Actualizar or Eliminar, reads back
// through q_ with Consultar, SetDatos or Cargar, and checks the stored columns with Scalar. The
// seller's default values and attached files have their own tables, VEND_DEFVAL and
// FICHERO_VENDEDOR, so several tests count rows there too.
class VendedorTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The two units carry opposite flags so that a mix-up shows: KG must read back with
        // PORCAJAS set and HR with SEXAGESIMAL set.
        Exec("INSERT INTO MAGNITUD VALUES ('KG', 'Kilos', 'N', 'S', NULL)");
        Exec("INSERT INTO MAGNITUD VALUES ('HR', 'Horas', 'S', 'N', NULL)");
        Exec("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('CAM', 'Camareros')");
    }
    // A seller with every field set.
    static void Rellenar(TVendedor &v) {
        // Init goes first so that the values below are laid over a new seller's defaults.
        v.Init();
        v.SetVendedor("V1");
        v.SetNombre("Ana");
        v.SetComision(2.5);
        v.SetLogin("ana");
        v.SetPass("clave");
        v.SetPin("1234");
        v.Magnitud->SetCodigo("KG");
        v.Magnitud2->SetCodigo("HR");
        v.SetCosteMO(10.25);
        v.SetImagen("/img/ana.png");
        v.TablaComision->TABLACOMISION_ = 3;
        v.CATEGORIA = "Sala";
        v.NIF = "12345678Z";
        v.NOMBRE_COMPLETO = "Ana García";
        v.DIRECCION = "Calle Mayor 1";
        v.POBLACION = "Málaga";
        // PROVINCIA and PAIS are the seller's own text columns. The codes 29 and 724 set further
        // down go through the Provincia and Pais objects into PROVINCIA_ and PAIS_, and the round
        // trip checks both forms.
        v.PROVINCIA = "Málaga";
        v.CPOSTAL = "29001";
        v.PAIS = "España";
        v.TLFFIJO = "952000000";
        v.TLFMOVIL = "600000000";
        v.EMAIL = "ana@example.com";
        v.PUESTO = "Jefa de sala";
        v.SetCosteMO2(11);
        v.SetTarifaMO1(12);
        v.SetTarifaMO2(13);
        v.Provincia.SetCodigo(29);
        v.Pais.SetCodigo(724);
        v.SetUsrTagId("TAG-ANA");
        v.Departamento->SetCodigo("SALA");
        v.GOOGLE_CALENDAR_ID = "cal-1";
        v.AVISO_ACCIONES = true;
        v.AVISO_ANTELACION_MIN = 15;
        v.EMAILCC = "jefe@example.com";
        // The 9:30 matters: the round trip fails if only the date is stored.
        v.FECHAALTA = db::DateTime::fromParts(2023, 1, 2, 9, 30);
        v.FECHABAJA = db::DateTime::fromParts(2030, 6, 30);
        v.CTACONTABLE = "6400001";
        v.Perfil->SetPerfil("CAM");
        v.REPARTIDOR = true;
        // A new seller has this flag true, so reading back false proves that the value came from
        // the row.
        v.VISIBLETACTIL = false;
        v.DefValues->SERIE_ = 4;
        v.DefValues->ALMACEN_ = "A1";
        auto f = std::make_unique<TFicheroAdjunto>();
        f->PATH = "/docs/contrato.pdf";
        f->DOCUMENTO = db::Bytes{1, 2, 3};
        // Add takes ownership of the attachment; f is empty afterwards.
        v.Ficheros->Add(std::move(f));
    }
    // baja and visible are pasted in as bare SQL, so callers can pass NULL or an expression such
    // as CURRENT_DATE + 1. codigo is quoted and serves as both code and name.
    void Vendedor(const std::string &codigo, const std::string &baja, const std::string &visible) {
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, FECHABAJA, VISIBLETACTIL) VALUES ('" + codigo + "', '" + codigo +
             "', " + baja + ", " + visible + ")");
    }
};

TEST_F(VendedorTest, RoundTrip) {
    TVendedor v;
    Rellenar(v);
    ASSERT_EQ(v.Insertar(*s_), 1);
    // Inserting clears Nuevo but does not set Cargado, which becomes true only once the seller is
    // read from the table.
    EXPECT_FALSE(v.Nuevo);
    EXPECT_FALSE(v.Cargado);
    EXPECT_EQ(Scalar("SELECT FECHAALTA FROM VENDEDOR").toDateTime(), db::DateTime::fromParts(2023, 1, 2, 9, 30));
    EXPECT_EQ(Scalar("SELECT SERIE_ FROM VEND_DEFVAL WHERE VENDEDOR_ = 'V1'").toInt(), 4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_VENDEDOR WHERE VENDEDOR_ = 'V1'").toInt(), 1);

    // A second object does the reading, so the values checked below can only come from the
    // database.
    TVendedor leido;
    leido.SetVendedor("V1");
    ASSERT_EQ(leido.Consultar(*q_), 1);
    // Consultar leaves the query closed, ready for the next use.
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(leido.GetDescripcion(), "Ana");
    EXPECT_EQ(leido.GetDescripcionAux(), "/img/ana.png");
    EXPECT_DOUBLE_EQ(leido.COMISION, 2.5);
    EXPECT_EQ(leido.LOGIN, "ana");
    EXPECT_TRUE(leido.TienePass());
    EXPECT_TRUE(leido.TienePin());
    EXPECT_EQ(leido.Magnitud->DESCRIPCION, "Kilos");  // the units are read in full
    EXPECT_TRUE(leido.Magnitud->PORCAJAS);
    EXPECT_EQ(leido.Magnitud2->DESCRIPCION, "Horas");
    EXPECT_TRUE(leido.Magnitud2->SEXAGESIMAL);
    EXPECT_DOUBLE_EQ(leido.COSTEMO, 10.25);
    EXPECT_EQ(leido.TablaComision->TABLACOMISION_, 3);
    EXPECT_EQ(leido.NOMBRE_COMPLETO, "Ana García");
    EXPECT_EQ(leido.PROVINCIA, "Málaga");
    EXPECT_EQ(leido.PAIS, "España");
    EXPECT_EQ(leido.PUESTO, "Jefa de sala");
    EXPECT_DOUBLE_EQ(leido.TARIFAMO_2, 13);
    EXPECT_EQ(leido.Provincia.PROVINCIA_, 29);
    EXPECT_EQ(leido.Provincia.PROVINCIA, "");  // codes only
    EXPECT_EQ(leido.Provincia.Pais->PAIS_, 724);
    EXPECT_EQ(leido.Pais.PAIS_, 724);
    EXPECT_EQ(leido.USRTAGID, "TAG-ANA");
    EXPECT_EQ(leido.Departamento->DEPARTAMENTO_, "SALA");
    EXPECT_EQ(leido.GOOGLE_CALENDAR_ID, "cal-1");
    EXPECT_TRUE(leido.AVISO_ACCIONES);
    EXPECT_EQ(leido.AVISO_ANTELACION_MIN, 15);
    EXPECT_EQ(leido.EMAILCC, "jefe@example.com");
    EXPECT_EQ(leido.FECHAALTA, db::DateTime::fromParts(2023, 1, 2, 9, 30));
    EXPECT_EQ(leido.FECHABAJA, db::DateTime::fromParts(2030, 6, 30));
    EXPECT_EQ(leido.CTACONTABLE, "6400001");
    EXPECT_EQ(leido.Perfil->PERFIL_, "CAM");
    EXPECT_TRUE(leido.REPARTIDOR);
    EXPECT_FALSE(leido.VISIBLETACTIL);
    EXPECT_EQ(leido.DefValues->SERIE_, 4);
    EXPECT_EQ(leido.DefValues->ALMACEN_, "A1");
    // ASSERT rather than EXPECT, because the next line dereferences item 0.
    ASSERT_EQ(leido.Ficheros->GetCount(), 1);
    EXPECT_EQ(*leido.Ficheros->GetItem(0)->DOCUMENTO, (db::Bytes{1, 2, 3}));
    EXPECT_TRUE(leido.Cargado);
    EXPECT_FALSE(leido.Nuevo);

    // Written back unchanged, the row keeps its own province and country names.
    leido.SetNombre("Ana G.");
    leido.DefValues->ALMACEN_ = "A2";
    ASSERT_EQ(leido.Actualizar(*s_), 1);
    // After the load leido.Provincia holds a code and an empty name, so the text must be written
    // from the seller's own PROVINCIA field; taking it from the object would blank the column.
    EXPECT_EQ(Scalar("SELECT PROVINCIA FROM VENDEDOR").toString(), "Málaga");
    EXPECT_EQ(Scalar("SELECT PAIS FROM VENDEDOR").toString(), "España");
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM VENDEDOR").toString(), "Ana G.");
    EXPECT_EQ(Scalar("SELECT ALMACEN_ FROM VEND_DEFVAL").toString(), "A2");
    // The update changes the existing default values row, A1 to A2, instead of adding a second
    // one.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VEND_DEFVAL").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_VENDEDOR").toInt(), 1);  // rewritten whole
    EXPECT_TRUE(leido.Cargado);

    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VENDEDOR").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VEND_DEFVAL").toInt(), 1);  // left alone
    TVendedor otro;
    otro.SetVendedor("V1");
    // A code that is not in the table gives 0, not an exception.
    EXPECT_EQ(otro.Consultar(*q_), 0);
}

// A seller deleted, by this program or by another, leaves its default values
// and attached files; a new seller given its code starts with its own alone,
// and an insert refused because the code is taken leaves the holder's.
TEST_F(VendedorTest, ANewSellerGivenADeletedOnesCodeInheritsNothing) {
    // Each case pairs a label for the trace with one way of deleting the seller. A failed ASSERT
    // inside a lambda leaves only the lambda, not the test.
    struct Caso {
        const char *nombre;
        std::function<void(TVendedor &)> eliminar;
    };
    const Caso casos[] = {
        {"deleted here", [this](TVendedor &v) { ASSERT_EQ(v.Eliminar(*s_), 1); }},
        {"deleted by another program", [this](TVendedor &) { Exec("DELETE FROM VENDEDOR WHERE VENDEDOR_ = 'V1'"); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TVendedor viejo;
        Rellenar(viejo);
        ASSERT_EQ(viejo.Insertar(*s_), 1);
        c.eliminar(viejo);
        // The precondition of the case: the old file row must outlive its seller, or the checks
        // below would prove nothing.
        ASSERT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_VENDEDOR WHERE VENDEDOR_ = 'V1'").toInt(), 1);

        // Berta's DefValues are left untouched, so reading back Ana's series 4 or warehouse A1
        // would mean that the leftover row was inherited.
        TVendedor nuevo;
        nuevo.Init();
        nuevo.SetVendedor("V1");
        nuevo.SetNombre("Berta");
        nuevo.Perfil->SetPerfil("CAM");
        auto f = std::make_unique<TFicheroAdjunto>();
        f->PATH = "/docs/berta.pdf";
        nuevo.Ficheros->Add(std::move(f));
        ASSERT_EQ(nuevo.Insertar(*s_), 1);

        TVendedor leido;
        leido.SetVendedor("V1");
        ASSERT_EQ(leido.Consultar(*q_), 1);
        EXPECT_EQ(leido.GetDescripcion(), "Berta");
        ASSERT_EQ(leido.Ficheros->GetCount(), 1);
        EXPECT_EQ(leido.Ficheros->GetItem(0)->PATH, "/docs/berta.pdf");
        EXPECT_EQ(leido.DefValues->SERIE_, 0);
        EXPECT_EQ(leido.DefValues->ALMACEN_, "");

        TVendedor repetido;
        Rellenar(repetido);
        EXPECT_THROW(repetido.Insertar(*s_), std::exception);
        // LIST joins all paths into one string, so this catches both the loss of Berta's file and
        // the arrival of Ana's contrato.pdf.
        EXPECT_EQ(Scalar("SELECT LIST(PATH) FROM FICHERO_VENDEDOR").toString(), "/docs/berta.pdf");

        // Deleting from VENDEDOR leaves the other two tables alone, so all three are emptied
        // before the next case reuses V1.
        Exec("DELETE FROM FICHERO_VENDEDOR");
        Exec("DELETE FROM VEND_DEFVAL");
        Exec("DELETE FROM VENDEDOR");
    }
}

TEST_F(VendedorTest, EmptyValuesAreWrittenAsNull) {
    TVendedor v;
    v.Init();
    v.SetVendedor("V2");
    // Each kind of value has its own empty form: here -1 for the commission table, and on the next
    // line a warehouse made only of spaces. Both must reach the table as NULL.
    v.TablaComision->TABLACOMISION_ = -1;
    v.DefValues->ALMACEN_ = "   ";
    ASSERT_EQ(v.Insertar(*s_), 1);
    for (const char *col : {"MAGNITUD_", "MAGNITUD2_", "TABLACOMISION", "PROVINCIA_", "USRTAGID", "DEPARTAMENTO_",
                            "FECHABAJA", "PERFIL_"})
        EXPECT_TRUE(Scalar(std::string("SELECT ") + col + " FROM VENDEDOR").isNull()) << col;
    EXPECT_EQ(Scalar("SELECT PAIS_ FROM VENDEDOR").toInt(), 724);  // the country's default
    // This flag is stored as the letters S and N, while the two below are stored as 1 and 0.
    EXPECT_EQ(Scalar("SELECT AVISO_ACCIONES FROM VENDEDOR").toString(), "N");
    EXPECT_EQ(Scalar("SELECT VISIBLETACTIL FROM VENDEDOR").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT REPARTIDOR FROM VENDEDOR").toInt(), 0);
    // The series was never set. NULL here matches the 0 that an unset series gives when it is read
    // back.
    EXPECT_TRUE(Scalar("SELECT SERIE_ FROM VEND_DEFVAL").isNull());
    EXPECT_TRUE(Scalar("SELECT ALMACEN_ FROM VEND_DEFVAL").isNull());

    // Without a profile the update refuses and writes nothing.
    v.SetNombre("cambiado");
    // A try block rather than EXPECT_THROW, so that the message can be checked as well. Insertar
    // accepted this same seller without a profile; only the update demands one.
    try {
        v.Actualizar(*s_);
        FAIL() << "a seller without profile was updated";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Debe seleccionar un perfil");
    }
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM VENDEDOR").toString(), "");
}

TEST_F(VendedorTest, AnOlderTableWithoutTheNewerColumnsStillLoads) {
    // The row holds TAG, S and 0 in the columns that the query below leaves out. They differ from
    // a new seller's values, so reading them by mistake would show.
    Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, COMISION, LOGIN, PASS, PIN, MAGNITUD_, COSTEMO, IMAGEN, "
         "TABLACOMISION, PROVINCIA_, PAIS_, DEPARTAMENTO_, PERFIL_, USRTAGID, AVISO_ACCIONES, VISIBLETACTIL) "
         "VALUES ('V3', 'Eva', 1, 'eva', 'p', '', 'KG', 0, '', 0, 8, 250, 'COC', 'CAM', 'TAG', 'S', 0)");
    // Only the columns the oldest tables have, plus the unit's flags as the article queries join them.
    q_->sql().add("SELECT V.VENDEDOR_, V.NOMBRE, V.COMISION, V.LOGIN, V.PASS, V.PIN, V.MAGNITUD_, V.COSTEMO, V.IMAGEN, "
                  "V.TABLACOMISION, V.CATEGORIA, V.NIF, V.NOMBRE_COMPLETO, V.DIRECCION, V.POBLACION, V.PROVINCIA, "
                  "V.CPOSTAL, V.PAIS, V.TLFFIJO, V.TLFMOVIL, V.EMAIL, V.PUESTO, V.COSTEMO_2, V.TARIFAMO_1, "
                  "V.TARIFAMO_2, V.MAGNITUD2_, V.PROVINCIA_, V.PAIS_, V.DEPARTAMENTO_, V.PERFIL_, "
                  "M.SEXAGESIMAL, M.PORCAJAS FROM VENDEDOR V JOIN MAGNITUD M ON M.MAGNITUD_ = V.MAGNITUD_");
    q_->open();
    TVendedor v;
    v.Init();
    // Kept after Init so that the date can be compared exactly once SetDatos has run.
    const db::DateTime alta = v.FECHAALTA;
    // SetDatos reads the current record of a query that the caller has opened, and the caller
    // closes it.
    v.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(v.GetDescripcion(), "Eva");
    EXPECT_EQ(v.Magnitud->MAGNITUD_, "KG");
    EXPECT_TRUE(v.Magnitud->PORCAJAS);
    EXPECT_EQ(v.Magnitud->DESCRIPCION, "");  // code and flags only
    EXPECT_EQ(v.Magnitud2->MAGNITUD_, "");
    EXPECT_EQ(v.Departamento->DEPARTAMENTO_, "COC");
    EXPECT_EQ(v.Provincia.PROVINCIA_, 8);
    // 250 differs from the default country 724, so it must have come from the row.
    EXPECT_EQ(v.Pais.PAIS_, 250);
    EXPECT_EQ(v.Perfil->PERFIL_, "CAM");
    // The newer columns keep the new object's values.
    EXPECT_EQ(v.USRTAGID, "");
    EXPECT_FALSE(v.AVISO_ACCIONES);
    EXPECT_TRUE(v.VISIBLETACTIL);
    EXPECT_EQ(v.FECHAALTA, alta);
    // Zero days stands for no leaving date.
    EXPECT_EQ(v.FECHABAJA.days(), 0.0);
    EXPECT_TRUE(v.Cargado);

    // A required column missing is an error for the caller.
    q_->sql().clear();
    // The earlier text is cleared first because add appends to it.
    q_->sql().add("SELECT VENDEDOR_, NOMBRE FROM VENDEDOR");
    q_->open();
    EXPECT_ANY_THROW(v.SetDatos(*q_));
    q_->close();
}

// Only an upper-case "S" gives notices, however other programs store it.
TEST_F(VendedorTest, OnlyAnUpperCaseSGivesNotices) {
    // m.literal goes into the statement as SQL text and m.si is the answer expected for it. Each
    // pass inserts V4 again, hence the DELETE at the end.
    for (const testsupport::MarcaGuardada &m : testsupport::MarcasGuardadas()) {
        Exec(std::string("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, AVISO_ACCIONES, PERFIL_) VALUES ('V4', 'x', ") +
             m.literal + ", NULL)");
        TVendedor v;
        v.SetVendedor("V4");
        ASSERT_EQ(v.Consultar(*q_), 1);
        EXPECT_EQ(v.AVISO_ACCIONES, m.si) << m.literal;
        // The NULL profile and the unit left out of the insert both read back as empty codes.
        EXPECT_EQ(v.Perfil->PERFIL_, "");
        EXPECT_EQ(v.Magnitud->MAGNITUD_, "");
        Exec("DELETE FROM VENDEDOR");
    }
}

TEST(Vendedor, AssignCopiesTheSellerAndSharesTheProfile) {
    TVendedor a;
    a.SetVendedor("V1");
    a.SetNombre("Ana");
    a.SetPass("clave");
    a.PROVINCIA = "Málaga";
    a.Provincia.SetCodigo(29);
    // Assign copies the province's name as well as its code, whereas Consultar fills in only the
    // code.
    a.Provincia.SetNombre("Málaga");
    a.Pais.SetCodigo(250);
    a.Magnitud2->SetCodigo("HR");
    a.Departamento->SetCodigo("SALA");
    a.TablaComision->TABLACOMISION_ = 2;
    // One line is added to check that the table's lines are copied along with its code.
    a.TablaComision->Lineas.push_back(std::make_unique<TLineaTablaComision>());
    a.FECHABAJA = db::DateTime::fromParts(2030, 1, 1);
    a.VISIBLETACTIL = false;
    a.Perfil->SetPerfil("CAM");
    // Makes a differ from a new object, so that b.Nuevo staying true shows that the flag was not
    // taken over.
    a.SetNuevo(false);
    TVendedor b;
    b.Assign(a);
    EXPECT_EQ(b.VENDEDOR_, "V1");
    EXPECT_EQ(b.NOMBRE, "Ana");
    EXPECT_TRUE(b.TienePass());
    EXPECT_EQ(b.PROVINCIA, "Málaga");
    EXPECT_EQ(b.Provincia.PROVINCIA, "Málaga");
    EXPECT_EQ(b.Pais.PAIS_, 250);
    EXPECT_EQ(b.Magnitud2->MAGNITUD_, "HR");
    EXPECT_EQ(b.Departamento->DEPARTAMENTO_, "SALA");
    EXPECT_EQ(b.TablaComision->TABLACOMISION_, 2);
    EXPECT_EQ(b.TablaComision->Lineas.size(), 1u);
    EXPECT_EQ(b.FECHABAJA, a.FECHABAJA);
    EXPECT_FALSE(b.VISIBLETACTIL);
    EXPECT_TRUE(b.Nuevo);  // the flags are not copied
    // Changing the profile through a is seen through b, because both hold the same profile object.
    // Code that edits a copy's profile therefore edits the source's too.
    a.Perfil->SetPerfil("OTRO");
    EXPECT_EQ(b.Perfil->PERFIL_, "OTRO");
}

TEST_F(VendedorTest, TheActiveSellers) {
    Vendedor("A", "NULL", "1");
    Vendedor("B", "CURRENT_DATE", "1");        // leaves today: not active
    Vendedor("C", "CURRENT_DATE + 1", "0");    // leaves tomorrow
    Vendedor("D", "CURRENT_DATE - 30", "1");
    Vendedor("E", "NULL", "NULL");
    TPlantillaVendedores todos;
    // A seller is active with no leaving date or with one later than today. A, C and E pass; B,
    // leaving today, and D, gone for 30 days, do not. Visibility plays no part in this call.
    ASSERT_EQ(todos.Cargar(*q_), 3);
    EXPECT_EQ(todos.GetItem(0)->VENDEDOR_, "A");
    EXPECT_EQ(todos.GetItem(1)->VENDEDOR_, "C");
    EXPECT_EQ(todos.GetItem(2)->VENDEDOR_, "E");
    EXPECT_TRUE(todos.GetItem(0)->Cargado);

    TPlantillaVendedores tactiles;
    // With true, only sellers whose VISIBLETACTIL is 1 remain. Of the three active ones C has 0
    // and E has NULL, which does not count as visible, so A is left.
    ASSERT_EQ(tactiles.Cargar(*q_, true), 1);
    EXPECT_EQ(tactiles.GetItem(0)->GetDescripcion(), "A");
    // Clear returns how many sellers it removed.
    EXPECT_EQ(tactiles.Clear(), 1);
    EXPECT_EQ(tactiles.GetCount(), 0);
}

}  // namespace
