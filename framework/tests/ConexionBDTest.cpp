// The list of business databases in the suite's system database.
#include "framework/ConexionBD.h"
#include "testsupport/MasterDbTest.h"

namespace {

// Exercises the connection record in two ways: path cleaning on plain objects, and row reads and
// writes through CONEXIONBD on a test database. Path inputs go through LimpiarPath directly or
// through SetPath and GetPath. The database tests fill a record, call Insertar or Actualizar with
// the fixture's statement, then check the row with raw SQL or a Consultar through the fixture's
// query. ID selects the row, so it is set before a read.
struct PathCase {
    std::string input, expected;
};

class ConexionBDPath : public ::testing::TestWithParam<PathCase> {};

// Cleaning drops the surrounding quotes and turns pairs of backslashes into one in a single pass,
// so a lone backslash left over from an odd run stays beside the halved ones.
TEST_P(ConexionBDPath, IsCleaned) { EXPECT_EQ(TConexionBD::LimpiarPath(GetParam().input), GetParam().expected); }

// The stored path is cleaned once more when it is used.
TEST(ConexionBD, PathIsCleanedWhenStoredAndWhenUsed) {
    TConexionBD c;
    c.SetPath("\"C:\\\\Datos\\\\EMPRESA.FDB\"");
    EXPECT_EQ(c.GetPath(), "C:\\Datos\\EMPRESA.FDB");
    c.SetPath("C:\\\\\\\\Datos");  // four in a row: two after storing, one when used
    EXPECT_EQ(c.GetPath(), "C:\\Datos");
}

// A UNC path loses one of its two leading backslashes, since the pair there is halved like any
// other; forward slashes pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Casos, ConexionBDPath,
    ::testing::Values(PathCase{"\"C:\\\\Datos\\\\EMPRESA.FDB\"", "C:\\Datos\\EMPRESA.FDB"},
                      PathCase{"C:\\\\\\Datos", "C:\\\\Datos"},  // three in a row keep two
                      PathCase{"/srv/firebird/empresa.fdb", "/srv/firebird/empresa.fdb"},
                      PathCase{"\\\\servidor\\datos\\x.fdb", "\\servidor\\datos\\x.fdb"}, PathCase{"\"\"", ""}));

using ConexionBDTest = MasterDbTest<testsupport::Schema::Suite>;

TEST_F(ConexionBDTest, RoundTripWithLogo) {
    const db::Bytes gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    TConexionBD c;
    EXPECT_EQ(c.ORDEN, 1);
    c.ID = 3;
    c.DESCRIPCION = "Restaurante";
    c.IP = "0.0.0.0";
    c.PORT = 3051;
    c.SetPath("\"/srv/datos/empresa.fdb\"");
    c.PREFIJOCFG = 2;
    c.LOGOEMPRESA = LoadPictureFromBytes(gif);
    c.ORDEN = 5;
    EXPECT_EQ(c.Insertar(*s_), 1);
    // Read with plain SQL because GetPath would clean the text again and hide quotes left in the
    // column.
    EXPECT_EQ(Scalar("SELECT PATH FROM CONEXIONBD WHERE ID = 3").toString(), "/srv/datos/empresa.fdb");

    c.DESCRIPCION = "Restaurante centro";
    c.ORDEN = 9;  // not written by the update
    c.LOGOEMPRESA.Clear();
    EXPECT_EQ(c.Actualizar(*s_), 1);
    // An emptied picture is written as NULL, not as a zero-length blob or the earlier image.
    EXPECT_TRUE(Scalar("SELECT LOGOEMPRESA FROM CONEXIONBD WHERE ID = 3").isNull());
    // The row still has the 5 given at the insert, although the object now holds 9.
    EXPECT_EQ(Scalar("SELECT ORDEN FROM CONEXIONBD WHERE ID = 3").toInt(), 5);

    TConexionBD leida;
    leida.ID = 3;
    leida.LOGOEMPRESA = LoadPictureFromBytes(gif);  // a NULL logo leaves it
    ASSERT_EQ(leida.Consultar(*q_), 1);
    EXPECT_EQ(leida.GetDescripcion(), "Restaurante centro");
    EXPECT_EQ(leida.IP, "0.0.0.0");
    EXPECT_EQ(leida.PORT, 3051);
    EXPECT_EQ(leida.GetPath(), "/srv/datos/empresa.fdb");
    EXPECT_EQ(leida.PREFIJOCFG, 2);
    EXPECT_EQ(leida.ORDEN, 5);
    // The row's logo is NULL by now, so this format comes from the picture put in before the read.
    EXPECT_EQ(leida.LOGOEMPRESA.Format, PictureFormat::Gif);
    EXPECT_TRUE(leida.Cargado);

    EXPECT_EQ(leida.Eliminar(*s_), 1);
    EXPECT_EQ(leida.Consultar(*q_), 0);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ConexionBDTest, ALogoIsReadAndAnEscapedPathCleaned) {
    // Plain SQL bypasses SetPath, so the quotes and doubled backslashes really reach the column
    // and the cleaning has to happen on the way out.
    Exec("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, PREFIJOCFG, ORDEN) "
         "VALUES (1, 'A', '', 3050, '\"C:\\\\KX\\\\A.FDB\"', 0, 2)");
    {
        db::Statement st(*tr_);
        st.sql().add("UPDATE CONEXIONBD SET LOGOEMPRESA = :L WHERE ID = 1");
        st.param("L").setBlob(db::Bytes{'B', 'M', 1, 2, 3, 4});
        st.execute();
    }
    TConexionBD c;
    c.ID = 1;
    ASSERT_EQ(c.Consultar(*q_), 1);
    EXPECT_EQ(c.GetPath(), "C:\\KX\\A.FDB");
    EXPECT_EQ(c.LOGOEMPRESA.Format, PictureFormat::Bmp);
    EXPECT_EQ(c.ORDEN, 2);

    // A damaged logo never stops the read: the previous one stays.
    {
        db::Statement st(*tr_);
        st.sql().add("UPDATE CONEXIONBD SET LOGOEMPRESA = :L, DESCRIPCION = 'B' WHERE ID = 1");
        // Starts like a PNG but ends before the signature is complete, so no picture can be made
        // from it.
        st.param("L").setBlob(db::Bytes{0x89, 'P', 'N', 'G', 0});
        st.execute();
    }
    ASSERT_EQ(c.Consultar(*q_), 1);
    // The new description shows that the second read did take the row, so the Bmp format below is
    // the kept logo and not a sign of a skipped read.
    EXPECT_EQ(c.DESCRIPCION, "B");
    EXPECT_EQ(c.LOGOEMPRESA.Format, PictureFormat::Bmp);
    EXPECT_TRUE(messages_.empty());
}

// Init puts the key, address, port and path back to their defaults, while ORDEN and the logo
// survive; code reusing a record for another connection must set those two itself.
TEST(ConexionBD, InitKeepsOrderAndLogo) {
    TConexionBD c;
    c.ID = 4;
    c.IP = "10.0.0.1";
    c.PORT = 1;
    c.ORDEN = 7;
    c.SetPath("x");
    c.LOGOEMPRESA = LoadPictureFromBytes(db::Bytes{'G', 'I', 'F', '8', '9', 'a'});
    c.Init();
    EXPECT_EQ(c.ID, 0);
    EXPECT_EQ(c.IP, "127.0.0.1");
    EXPECT_EQ(c.PORT, 3050);
    EXPECT_EQ(c.GetPath(), "");
    EXPECT_EQ(c.ORDEN, 7);
    EXPECT_FALSE(c.LOGOEMPRESA.Empty());
    EXPECT_EQ(c.GetKeyValue().toInt(), 0);
}

}  // namespace
