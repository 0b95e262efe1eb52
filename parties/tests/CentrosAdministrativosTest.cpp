// Public-administration centres against the engine: the centres row keyed by
// three codes, its proposing bodies, and browsing by the composite key.
#include "db/Error.h"
#include "parties/CentrosAdministrativos.h"
#include "testsupport/MasterDbTest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks how a centres record and its list of proposing bodies are stored, read, copied and
// deleted, with three text codes as the shared key of both tables. The helpers build an object in
// memory, the test stores it through s_, and the result is read back either by a second object or
// by direct SQL. Flags are compared after most operations, because each one leaves a different
// combination. The centres row and the bodies have separate lives: bodies can exist without their
// row, and several tests depend on that. A derived fixture adds an open browse query for moving
// between records.
class CentrosAdministrativosTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        // The base set-up goes first, as the inserts below need the connection it prepares.
        MasterDbTest::SetUp();
        Exec("INSERT INTO PAIS (PAIS_, PAIS, ISO3166_2, ISO3166_3) VALUES (620, 'Portugal', 'PT', 'PRT')");
        Exec("INSERT INTO PROVINCIA (PROVINCIA_, PAIS_, PROVINCIA) VALUES (28, 724, 'Madrid')");
        Exec("INSERT INTO PROVINCIA (PROVINCIA_, PAIS_, PROVINCIA) VALUES (8, 724, 'Barcelona')");
        Exec("INSERT INTO PROVINCIA (PROVINCIA_, PAIS_, PROVINCIA) VALUES (41, 724, 'Sevilla')");
        // The same province code in another country.
        Exec("INSERT INTO PROVINCIA (PROVINCIA_, PAIS_, PROVINCIA) VALUES (28, 620, 'Porto')");
    }

    static void Codigos(TCentrosAdministrativos &c, const std::string &oc, const std::string &og,
                        const std::string &ut) {
        c.OC_CODIGO = oc;
        c.OG_CODIGO = og;
        c.UT_CODIGO = ut;
    }
    // Province and country 0 stand for none. The returned reference stays valid while more bodies
    // are added, because the list owns each one through a pointer, and it lets a caller set one
    // more field in the same expression.
    static TOrganoProponente &Organo(TCentrosAdministrativos &c, const std::string &codigo, int provincia = 0,
                                     int pais = 0) {
        c.OrganosProponentes.push_back(std::make_unique<TOrganoProponente>());
        TOrganoProponente &o = *c.OrganosProponentes.back();
        o.OP_CODIGO = codigo;
        o.OP_NOMBRE = "Órgano " + codigo;
        o.OP_PROVINCIA.SetCodigo(provincia);
        o.OP_PAIS.SetCodigo(pais);
        return o;
    }
    // A full centres object: three named centres with their geography.
    static void Rellenar(TCentrosAdministrativos &c) {
        Codigos(c, "L01280796", "L01280796", "GE0001234");
        c.OC_NOMBRE = "Intervención General";
        c.OC_DIRECCION = "Calle Mayor, 1";
        c.OC_POBLACION = "Madrid";
        c.OC_CODPOSTAL = "28013";
        c.OC_PROVINCIA.SetCodigo(28);
        c.OG_NOMBRE = "Ayuntamiento";
        c.OG_PROVINCIA.SetCodigo(8);
        c.UT_NOMBRE = "Registro";
        c.UT_POBLACION = "Sevilla";
        c.UT_PROVINCIA.SetCodigo(41);
    }
    // The stored bodies of the three codes, by code.
    std::vector<std::string> Almacenados(const std::string &oc, const std::string &og, const std::string &ut) {
        // A query of its own leaves the fixture's q_ free, and the sorted result can be compared
        // directly with a list of codes whatever order the bodies were written in.
        db::Query q(*tr_);
        q.sql().add("SELECT OP_CODIGO FROM FACE_ORG_PROPONENTE WHERE OC_CODIGO=:OC AND OG_CODIGO=:OG AND "
                    "UT_CODIGO=:UT ORDER BY OP_CODIGO");
        q.param("OC").setString(oc);
        q.param("OG").setString(og);
        q.param("UT").setString(ut);
        q.open();
        std::vector<std::string> codes;
        for (q.first(); !q.eof(); q.next()) codes.push_back(q.field(0).asString());
        return codes;
    }
    // The order in which bodies are read is not relied upon, so tests index this sorted view
    // instead. The pointers are borrowed from c and last only as long as its list is unchanged.
    static std::vector<const TOrganoProponente *> PorCodigo(const TCentrosAdministrativos &c) {
        std::vector<const TOrganoProponente *> v;
        for (const auto &o : c.OrganosProponentes) v.push_back(o.get());
        std::sort(v.begin(), v.end(), [](auto *a, auto *b) { return a->OP_CODIGO < b->OP_CODIGO; });
        return v;
    }
    static void ExpectFlags(const TCentrosAdministrativos &c, bool nuevo, bool modificado, bool cargado) {
        EXPECT_EQ(c.Nuevo, nuevo);
        EXPECT_EQ(c.Modificado, modificado);
        EXPECT_EQ(c.Cargado, cargado);
    }
};

using Codes = std::vector<std::string>;

TEST_F(CentrosAdministrativosTest, ARowWithThreeBodiesReadsBackWithItsGeography) {
    TCentrosAdministrativos c;
    EXPECT_EQ(c.NombreTabla, "FACE_CENTROS_ADMINISTRATIVOS");
    EXPECT_EQ(c.CamposClave, "OC_CODIGO;OG_CODIGO;UT_CODIGO");
    EXPECT_FALSE(c.NombreObjeto.empty());
    ExpectFlags(c, true, false, false);
    Rellenar(c);
    Organo(c, "OP1", 28, 724).OP_DIRECCION = "Plaza de la Villa, 5";
    // Province 28 is Madrid in country 724 and Porto in country 620. A lookup by province code
    // alone could give this body the wrong name, or return each of the two bodies twice.
    Organo(c, "OP2", 28, 620).OP_CODPOSTAL = "4000";
    Organo(c, "OP3");  // no province, no country
    c.SetModificado(true);
    ASSERT_EQ(c.Insertar(*s_), 1);
    // After an insert the object is neither new nor modified, yet not loaded either; the read
    // below is what sets Cargado.
    ExpectFlags(c, false, false, false);

    TCentrosAdministrativos leido;
    Codigos(leido, "L01280796", "L01280796", "GE0001234");
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    ExpectFlags(leido, false, false, true);
    EXPECT_EQ(leido.OC_NOMBRE, "Intervención General");
    EXPECT_EQ(leido.OC_DIRECCION, "Calle Mayor, 1");
    EXPECT_EQ(leido.OC_POBLACION, "Madrid");
    EXPECT_EQ(leido.OC_CODPOSTAL, "28013");
    EXPECT_EQ(leido.OC_PROVINCIA.PROVINCIA, "Madrid");
    EXPECT_EQ(leido.OG_PROVINCIA.PROVINCIA, "Barcelona");
    EXPECT_EQ(leido.UT_PROVINCIA.PROVINCIA, "Sevilla");
    EXPECT_EQ(leido.UT_POBLACION, "Sevilla");
    // Rellenar gives the centres no country, so this 724 is the object's own default after a trip
    // through the table.
    EXPECT_EQ(leido.OC_PAIS.PAIS_, 724);
    EXPECT_EQ(leido.OC_PAIS.PAIS, "España");

    // One entry per stored body, whatever province codes other countries share.
    ASSERT_EQ(leido.OrganosProponentes.size(), 3u);
    auto organos = PorCodigo(leido);
    EXPECT_EQ(organos[0]->OP_NOMBRE, "Órgano OP1");
    EXPECT_EQ(organos[0]->OP_DIRECCION, "Plaza de la Villa, 5");
    EXPECT_EQ(organos[0]->OP_PROVINCIA.PROVINCIA_, 28);
    EXPECT_EQ(organos[0]->OP_PROVINCIA.PROVINCIA, "Madrid");
    EXPECT_EQ(organos[0]->OP_PAIS.PAIS, "España");
    EXPECT_EQ(organos[1]->OP_PROVINCIA.PROVINCIA, "Porto");
    EXPECT_EQ(organos[1]->OP_PAIS.PAIS_, 620);
    EXPECT_EQ(organos[1]->OP_PAIS.PAIS, "Portugal");
    EXPECT_EQ(organos[1]->OP_CODPOSTAL, "4000");
    // A body stored without geography comes back with codes 0 and empty names. It does not take
    // 724, unlike a centre.
    EXPECT_EQ(organos[2]->OP_PROVINCIA.PROVINCIA_, 0);
    EXPECT_EQ(organos[2]->OP_PROVINCIA.PROVINCIA, "");
    EXPECT_EQ(organos[2]->OP_PAIS.PAIS_, 0);
    EXPECT_EQ(organos[2]->OP_PAIS.PAIS, "");
    EXPECT_TRUE(messages_.empty());
}

// Centre references are stored as given, 0 included; a body's reference 0 is NULL.
TEST_F(CentrosAdministrativosTest, ZeroCodesAreZeroForTheCentresAndNullForTheBodies) {
    TCentrosAdministrativos c;
    Codigos(c, "A", "B", "C");
    // Countries start at 724 and have to be cleared by hand; the provinces are already 0.
    c.OC_PAIS.SetCodigo(0);
    c.OG_PAIS.SetCodigo(0);
    c.UT_PAIS.SetCodigo(0);
    Organo(c, "OP1");
    ASSERT_EQ(c.Insertar(*s_), 1);
    // All the conditions sit in the WHERE because a comparison with NULL is not true in SQL: a
    // single NULL among these columns would bring the count to 0, so 1 proves real zeros and empty
    // texts.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FACE_CENTROS_ADMINISTRATIVOS WHERE OC_NOMBRE = '' AND OC_PROVINCIA = 0 "
                     "AND OC_PAIS = 0 AND OG_PROVINCIA = 0 AND OG_PAIS = 0 AND UT_PROVINCIA = 0 AND UT_PAIS = 0 AND "
                     "UT_CODPOSTAL = ''")
                  .toInt(),
              1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FACE_ORG_PROPONENTE WHERE OP_PROVINCIA IS NULL AND OP_PAIS IS NULL AND "
                     "OP_DIRECCION = ''")
                  .toInt(),
              1);

    // Actualizar binds the same way.
    c.OC_PROVINCIA.SetCodigo(28);
    ASSERT_EQ(c.Actualizar(*s_), 1);
    // The update sets Cargado, which the insert had left false.
    ExpectFlags(c, false, false, true);
    EXPECT_EQ(Scalar("SELECT OC_PROVINCIA FROM FACE_CENTROS_ADMINISTRATIVOS").toInt(), 28);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FACE_CENTROS_ADMINISTRATIVOS WHERE OG_PAIS = 0").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FACE_ORG_PROPONENTE WHERE OP_PAIS IS NULL").toInt(), 1);
}

TEST_F(CentrosAdministrativosTest, ActualizarStoresExactlyTheListOfBodies) {
    TCentrosAdministrativos c;
    Rellenar(c);
    Organo(c, "OP1");
    Organo(c, "OP2");
    Organo(c, "OP3");
    ASSERT_EQ(c.Insertar(*s_), 1);
    TCentrosAdministrativos otro;  // other codes keep their bodies
    // These codes differ from the first object's in UT_CODIGO alone. A replacement that filtered
    // by fewer than the three codes would take OTRO away too.
    Codigos(otro, "L01280796", "L01280796", "GE0009999");
    Organo(otro, "OTRO");
    ASSERT_EQ(otro.Insertar(*s_), 1);

    // The list shrinks from OP1, OP2, OP3 to OP2. An update that just added or overwrote would
    // leave OP1 and OP3 stored, so the old bodies have to be removed as part of it.
    c.ClearOrganosProponentes();
    Organo(c, "OP2");
    c.UT_NOMBRE = "Registro General";
    EXPECT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Almacenados("L01280796", "L01280796", "GE0001234"), Codes{"OP2"});
    EXPECT_EQ(Almacenados("L01280796", "L01280796", "GE0009999"), Codes{"OTRO"});
    EXPECT_EQ(Scalar("SELECT UT_NOMBRE FROM FACE_CENTROS_ADMINISTRATIVOS WHERE UT_CODIGO='GE0001234'").toString(),
              "Registro General");

    // No bodies left: the update removes them all.
    c.ClearOrganosProponentes();
    EXPECT_EQ(c.Actualizar(*s_), 1);
    EXPECT_TRUE(Almacenados("L01280796", "L01280796", "GE0001234").empty());

    // A centres row that does not exist: 0 rows, bodies still replaced, flags still set.
    TCentrosAdministrativos nuevo;
    Codigos(nuevo, "X", "Y", "Z");
    Organo(nuevo, "OPX");
    // The result counts the centres row and not the bodies, so a caller can't take 0 to mean that
    // nothing was written.
    EXPECT_EQ(nuevo.Actualizar(*s_), 0);
    ExpectFlags(nuevo, false, false, true);
    EXPECT_EQ(Almacenados("X", "Y", "Z"), Codes{"OPX"});
}

TEST_F(CentrosAdministrativosTest, InsertarAddsBodiesBesideThoseStoredBefore) {
    // These bodies are stored before any centres row has their codes. Insertar then adds its own
    // beside them, where Actualizar would have replaced them.
    Exec("INSERT INTO FACE_ORG_PROPONENTE (OC_CODIGO, OG_CODIGO, UT_CODIGO, OP_CODIGO) VALUES ('A', 'B', 'C', 'VIEJO1')");
    Exec("INSERT INTO FACE_ORG_PROPONENTE (OC_CODIGO, OG_CODIGO, UT_CODIGO, OP_CODIGO) VALUES ('A', 'B', 'C', 'VIEJO2')");
    TCentrosAdministrativos c;
    Codigos(c, "A", "B", "C");
    Organo(c, "NUEVO");
    ASSERT_EQ(c.Insertar(*s_), 1);
    EXPECT_EQ(Almacenados("A", "B", "C"), (Codes{"NUEVO", "VIEJO1", "VIEJO2"}));

    // The same three codes again: the centres row is refused.
    TCentrosAdministrativos repetido;
    Codigos(repetido, "A", "B", "C");
    // The object has no bodies, so the refusal comes from the centres row and its repeated key.
    // The flags must still say new afterwards, or a caller could take the failed object for a
    // stored one.
    EXPECT_THROW(repetido.Insertar(*s_), db::Error);
    ExpectFlags(repetido, true, false, false);
}

TEST_F(CentrosAdministrativosTest, EliminarDeletesTheRowAndLeavesTheBodies) {
    TCentrosAdministrativos c;
    Codigos(c, "A", "B", "C");
    Organo(c, "OP1");
    Organo(c, "OP2");
    ASSERT_EQ(c.Insertar(*s_), 1);
    // Insertar leaves Cargado false, so it is raised here to make visible that Eliminar lowers it.
    c.SetCargado(true);
    EXPECT_EQ(c.Eliminar(*s_), 1);
    ExpectFlags(c, false, false, false);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FACE_CENTROS_ADMINISTRATIVOS").toInt(), 0);
    EXPECT_EQ(Almacenados("A", "B", "C"), (Codes{"OP1", "OP2"}));
    // Deleting a second time finds no row and returns 0 without raising.
    EXPECT_EQ(c.Eliminar(*s_), 0);

    // The bodies alone can be read and removed.
    TCentrosAdministrativos solo;
    Codigos(solo, "A", "B", "C");
    // Reading and removing the bodies needs the three codes and no centres row. Both calls return
    // the number of bodies, here the two that Eliminar left behind.
    EXPECT_EQ(solo.ConsultarOrganosProponentes(*q_), 2);
    EXPECT_EQ(solo.OrganosProponentes.size(), 2u);
    EXPECT_EQ(solo.EliminarOrganosProponentes(*s_), 2);
    EXPECT_TRUE(Almacenados("A", "B", "C").empty());
}

TEST_F(CentrosAdministrativosTest, ConsultarWithoutCentresFindsNothingAndChangesNothingElse) {
    // A row under other codes makes the 0 below mean that the key did not match, and not just that
    // the table was empty.
    Exec("INSERT INTO FACE_CENTROS_ADMINISTRATIVOS (OC_CODIGO, OG_CODIGO, UT_CODIGO, OC_NOMBRE) "
         "VALUES ('A', 'B', 'C', 'Otro')");
    TCentrosAdministrativos c;  // a customer without centres: three empty codes
    c.OC_NOMBRE = "antes";
    c.OG_PROVINCIA.SetCodigo(8);
    Organo(c, "OP1");
    EXPECT_EQ(c.Consultar(*q_), 0);
    EXPECT_FALSE(q_->active());
    // The list of bodies is replaced even when the centres row is missing: OP1 goes because
    // nothing is stored under the empty codes, while the object's own fields and flags stay.
    EXPECT_TRUE(c.OrganosProponentes.empty());
    EXPECT_EQ(c.OC_NOMBRE, "antes");
    EXPECT_EQ(c.OG_PROVINCIA.PROVINCIA_, 8);
    ExpectFlags(c, true, false, false);

    // Read with a stored row whose geography is zero: no province, and the
    // country read falls back to the default one.
    Exec("INSERT INTO FACE_CENTROS_ADMINISTRATIVOS (OC_CODIGO, OG_CODIGO, UT_CODIGO, OC_PROVINCIA, OC_PAIS) "
         "VALUES ('', '', '', 0, 0)");
    // Three empty codes are an ordinary key, so once such a row exists the same object finds it.
    // The name was not given in the insert, and reading it replaces "antes" with an empty text.
    EXPECT_EQ(c.Consultar(*q_), 1);
    EXPECT_EQ(c.OC_NOMBRE, "");
    EXPECT_EQ(c.OC_PROVINCIA.PROVINCIA_, 0);
    EXPECT_EQ(c.OC_PROVINCIA.PROVINCIA, "");
    EXPECT_EQ(c.OC_PAIS.PAIS_, 724);
}

TEST_F(CentrosAdministrativosTest, SetDatosFromTheCustomerRowTakesTheCodesOnly) {
    TCentrosAdministrativos c;
    c.OC_NOMBRE = "antes";
    c.UT_PROVINCIA.SetCodigo(41);
    // RDB$DATABASE is Firebird's one-row system table, handy for making a row with chosen columns.
    // The unquoted lower-case alias is folded to upper case by the engine, and the CAST gives the
    // NULL a text type; it reads as an empty code.
    q_->sql().add("SELECT 'A' AS OC_CODIGO, 'B' AS og_codigo, CAST(NULL AS VARCHAR(10)) AS UT_CODIGO FROM RDB$DATABASE");
    q_->open();
    c.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(c.OC_CODIGO, "A");
    EXPECT_EQ(c.OG_CODIGO, "B");
    EXPECT_EQ(c.UT_CODIGO, "");
    // A column that the data set lacks leaves its field alone, so a customer row with just the
    // three codes does not wipe names or provinces.
    EXPECT_EQ(c.OC_NOMBRE, "antes");
    EXPECT_EQ(c.UT_PROVINCIA.PROVINCIA_, 41);
    ExpectFlags(c, false, false, true);

    // A present column that does not convert raises.
    q_->sql().clear();
    q_->sql().add("SELECT 'Madrid' AS OC_PROVINCIA FROM RDB$DATABASE");
    q_->open();
    // A missing column is tolerated but a wrong value is not: the text 'Madrid' cannot become a
    // province number, and the error reaches the caller.
    EXPECT_THROW(c.SetDatos(*q_), db::Error);
}

TEST_F(CentrosAdministrativosTest, AssignMakesSeparateCopiesOfTheBodies) {
    TCentrosAdministrativos origen;
    Rellenar(origen);
    origen.OC_PROVINCIA.SetNombre("Madrid");
    origen.OG_PAIS.SetCodigo(620);
    Organo(origen, "OP1", 28, 724).OP_PROVINCIA.SetNombre("Madrid");
    Organo(origen, "OP2");
    origen.SetCargado(true);

    TCentrosAdministrativos destino;
    // The target starts with more bodies than the source, so leftovers would show in the size: it
    // must be 2, neither 5 nor 7.
    for (const char *codigo : {"D1", "D2", "D3", "D4", "D5"}) Organo(destino, codigo);
    EXPECT_EQ(&destino.Assign(origen), &destino);

    EXPECT_EQ(destino.OC_CODIGO, "L01280796");
    EXPECT_EQ(destino.UT_CODIGO, "GE0001234");
    EXPECT_EQ(destino.OC_DIRECCION, "Calle Mayor, 1");
    EXPECT_EQ(destino.UT_POBLACION, "Sevilla");
    EXPECT_EQ(destino.OC_PROVINCIA.PROVINCIA, "Madrid");
    EXPECT_EQ(destino.OG_PAIS.PAIS_, 620);
    ExpectFlags(destino, true, false, false);  // state is not copied
    ASSERT_EQ(destino.OrganosProponentes.size(), 2u);
    EXPECT_EQ(destino.OrganosProponentes[0]->OP_CODIGO, "OP1");
    EXPECT_EQ(destino.OrganosProponentes[0]->OP_PROVINCIA.PROVINCIA, "Madrid");
    EXPECT_EQ(destino.OrganosProponentes[1]->OP_CODIGO, "OP2");
    EXPECT_NE(destino.OrganosProponentes[0].get(), origen.OrganosProponentes[0].get());

    // Changing the copy's name and its nested province must not reach the source; distinct
    // addresses alone would not prove that for what the bodies contain.
    destino.OrganosProponentes[0]->OP_NOMBRE = "cambiado";
    destino.OrganosProponentes[0]->OP_PROVINCIA.SetCodigo(8);
    EXPECT_EQ(origen.OrganosProponentes[0]->OP_NOMBRE, "Órgano OP1");
    EXPECT_EQ(origen.OrganosProponentes[0]->OP_PROVINCIA.PROVINCIA_, 28);

    destino.Init();
    EXPECT_TRUE(destino.OrganosProponentes.empty());
    EXPECT_EQ(destino.OC_CODIGO, "");
    // Init returns the country to the default 724 and not to 0; it held the copied 620 until here.
    EXPECT_EQ(destino.OG_PAIS.PAIS_, 724);
    EXPECT_EQ(origen.OrganosProponentes.size(), 2u);
}

TEST_F(CentrosAdministrativosTest, ExisteLooksUpTheThreeCodesBound) {
    // A doubled quote is one quote inside an SQL text, so the stored code is O'A.
    Exec("INSERT INTO FACE_CENTROS_ADMINISTRATIVOS (OC_CODIGO, OG_CODIGO, UT_CODIGO) VALUES ('O''A', 'B', 'C')");
    TCentrosAdministrativos c;
    Codigos(c, "O'A", "B", "C");
    EXPECT_TRUE(c.Existe(*q_));
    // Only the case of the last code differs, and that is enough for no match.
    Codigos(c, "O'A", "B", "c");
    EXPECT_FALSE(c.Existe(*q_));
    // Pasted into the statement this text would alter its condition. Bound as a parameter it is
    // compared as a plain code, and no row has it.
    Codigos(c, "' OR ''='", "B", "C");
    EXPECT_FALSE(c.Existe(*q_));
    EXPECT_TRUE(messages_.empty());
    // Three text codes offer no next number to propose, so the answer is NULL.
    EXPECT_TRUE(c.GetPrimerCodigoLibre(*q_).isNull());

    // A code longer than its column fails in the engine: shown, and false.
    Codigos(c, std::string(30, 'X'), "B", "C");
    // Existe catches the engine's error, shows it and returns false. On its own, false therefore
    // does not tell an absent key from a lookup that failed.
    EXPECT_FALSE(c.Existe(*q_));
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().caption, "Error");
    EXPECT_EQ(messages_.last().message, "Existe - " + c.NombreObjeto + "\n\n");
}

// Adds three records and an open query over them in key order: A|A|1, A|A|2 and a|B|1. The first
// two differ in the last code alone, and the third has the first code in lower case, so a locate
// by part of the key or without regard to case would land on the wrong record.
class CentrosNavegacionTest : public CentrosAdministrativosTest {
protected:
    void SetUp() override {
        CentrosAdministrativosTest::SetUp();
        Exec("INSERT INTO FACE_CENTROS_ADMINISTRATIVOS (OC_CODIGO, OG_CODIGO, UT_CODIGO, OC_NOMBRE) "
             "VALUES ('A', 'A', '1', 'Primero')");
        Exec("INSERT INTO FACE_CENTROS_ADMINISTRATIVOS (OC_CODIGO, OG_CODIGO, UT_CODIGO) VALUES ('A', 'A', '2')");
        Exec("INSERT INTO FACE_CENTROS_ADMINISTRATIVOS (OC_CODIGO, OG_CODIGO, UT_CODIGO) VALUES ('a', 'B', '1')");
        browse_ = std::make_unique<db::Query>(*tr_);
        browse_->sql().add("SELECT * FROM FACE_CENTROS_ADMINISTRATIVOS ORDER BY OC_CODIGO, OG_CODIGO, UT_CODIGO");
        browse_->open();
        // The object borrows this query. browse_ is declared before c_, so it is destroyed after
        // it and the pointer holds for the whole life of c_.
        c_.DataSet = browse_.get();
    }
    std::string Clave() const { return c_.OC_CODIGO + "|" + c_.OG_CODIGO + "|" + c_.UT_CODIGO; }

    std::unique_ptr<db::Query> browse_;
    TCentrosAdministrativos c_;
};

TEST_F(CentrosNavegacionTest, MovesByTheThreeCodes) {
    ASSERT_TRUE(c_.First());
    EXPECT_EQ(Clave(), "A|A|1");
    EXPECT_EQ(c_.OC_NOMBRE, "");  // only the codes are taken
    ASSERT_TRUE(c_.Next());
    EXPECT_EQ(Clave(), "A|A|2");
    ASSERT_TRUE(c_.Next());
    EXPECT_EQ(Clave(), "a|B|1");
    EXPECT_TRUE(c_.Next());  // at the end: stays on the last record
    EXPECT_EQ(Clave(), "a|B|1");
    ASSERT_TRUE(c_.Prior());
    EXPECT_EQ(Clave(), "A|A|2");

    ASSERT_TRUE(c_.Last());
    EXPECT_EQ(Clave(), "a|B|1");
    ASSERT_TRUE(c_.First());
    EXPECT_TRUE(c_.Prior());  // at the start: stays on the first record
    EXPECT_EQ(Clave(), "A|A|1");

    // The locate is exact: "A|A|2" and not the record of "a".
    c_.OC_CODIGO = "A";
    c_.OG_CODIGO = "A";
    c_.UT_CODIGO = "2";
    ASSERT_TRUE(c_.Next());
    EXPECT_EQ(Clave(), "a|B|1");

    // Unlike the moves, FindFirst loads the whole record, which is why the name and Cargado are
    // filled now.
    ASSERT_TRUE(c_.FindFirst());
    EXPECT_EQ(Clave(), "A|A|1");
    EXPECT_EQ(c_.OC_NOMBRE, "Primero");
    EXPECT_TRUE(c_.Cargado);
}

TEST_F(CentrosNavegacionTest, AnEmptyOrMissingBrowseSetGoesNowhere) {
    // The query is given a new text in place. c_ still points to the same object, so DataSet needs
    // no change.
    browse_->close();
    browse_->sql().clear();
    browse_->sql().add("SELECT * FROM FACE_CENTROS_ADMINISTRATIVOS WHERE 1=0");
    browse_->open();
    Codigos(c_, "X", "Y", "Z");
    EXPECT_FALSE(c_.First());
    EXPECT_FALSE(c_.Last());
    EXPECT_FALSE(c_.FindFirst());
    EXPECT_EQ(Clave(), "X|Y|Z");
    EXPECT_TRUE(c_.Next());  // no record to take the codes from: they read empty
    EXPECT_EQ(Clave(), "||");

    c_.DataSet = nullptr;
    Codigos(c_, "X", "Y", "Z");
    // A braced list is evaluated from left to right before the loop starts, so all five moves run
    // without a data set and each must refuse. The codes are checked afterwards, once for all of
    // them.
    for (bool moved : {c_.First(), c_.Last(), c_.Next(), c_.Prior(), c_.FindFirst()}) EXPECT_FALSE(moved);
    EXPECT_EQ(Clave(), "X|Y|Z");
}

}  // namespace
