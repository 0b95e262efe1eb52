// Signing in against USR and VENDEDOR, and the administrator's row.
#include "framework/Usuario.h"
#include "testsupport/MasterDbTest.h"

namespace {

// Each test starts with an administrator, a second USR row that differs in its capital letter, a
// seller with password, PIN, tag and profile, and a seller with neither password nor PIN.
class UsuarioTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        // The base set-up goes first because the inserts use the Exec it provides.
        MasterDbTest::SetUp();
        Exec("INSERT INTO USR (LOGIN, PASS, USRTAGID) VALUES ('admin', 'secreto', 'TAG-ADM')");
        Exec("INSERT INTO USR (LOGIN, PASS) VALUES ('Admin', 'x')");
        Exec("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('CAM', 'Camareros')");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PIN, USRTAGID, PERFIL_) "
             "VALUES ('V1', 'Ana', 'ana', 'clave', '1234', 'TAG-ANA', 'CAM')");
        // The NULL password and PIN match empty ones at sign-in, as the last two cases of the
        // matrix show.
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PIN) VALUES ('V2', 'Luis', 'luis', NULL, NULL)");
        // Would sign in if the refused USR row fell back to VENDEDOR.
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS) VALUES ('V3', 'Otro', 'Admin', 'x')");
        Exec("INSERT INTO VEND_DEFVAL (VENDEDOR_, SERIE_, ALMACEN_) VALUES ('V1', 3, 'A1')");
    }
};

// One attempt to sign in: what is typed or read from a tag, the result of Login, and the user
// expected afterwards. The last three texts count only when the attempt succeeds.
struct LoginCase {
    const char *nombre;
    std::string login, pass, pin;
    bool usarPin;
    std::string tag;
    int expected;
    std::string loginFinal, vendedor, perfil;
};

class UsuarioLogin : public UsuarioTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(UsuarioLogin, Matrix) {
    const LoginCase &c = GetParam();
    TUsuario u;
    u.SetLogin(c.login);
    u.SetPass(c.pass);
    u.SetPin(c.pin);
    EXPECT_EQ(u.Login(*q_, c.usarPin, c.tag), c.expected);
    // Login must leave the shared query closed, on a refusal as well as on success.
    EXPECT_FALSE(q_->active());
    if (c.expected > 0) {
        EXPECT_EQ(u.LOGIN, c.loginFinal);
        EXPECT_EQ(u.VENDEDOR_, c.vendedor);
        EXPECT_EQ(u.Perfil->PERFIL_, c.perfil);
    }
}

// A tag outweighs what was typed: TAG-ANA signs in "ana" under a wrong login, and an unknown tag
// is refused even with a valid password. With the PIN switched on, a seller is checked by PIN
// alone, so "clave" with 9999 fails, while the administrator is still checked by password. The
// case names become test names, which must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Casos, UsuarioLogin,
    ::testing::Values(
        LoginCase{"AdminPorPassword", "admin", "secreto", "", false, "", 1, "admin", "", "ADM"},
        LoginCase{"AdminConPinActivadoCompruebaPass", "admin", "secreto", "9", true, "", 1, "admin", "", "ADM"},
        LoginCase{"AdminPassIncorrecto", "admin", "mal", "", false, "", 0, "", "", ""},
        LoginCase{"AdminMayusculaInicial", "Admin", "x", "", false, "", 0, "", "", ""},
        LoginCase{"AdminMayusculas", "ADMIN", "secreto", "", false, "", 0, "", "", ""},
        LoginCase{"VendedorPorPassword", "ana", "clave", "", false, "", 1, "ana", "V1", "CAM"},
        LoginCase{"VendedorPorPin", "ana", "", "1234", true, "", 1, "ana", "V1", "CAM"},
        LoginCase{"VendedorPinIncorrecto", "ana", "clave", "9999", true, "", 0, "", "", ""},
        LoginCase{"VendedorPassIncorrecto", "ana", "1234", "", false, "", 0, "", "", ""},
        LoginCase{"VendedorPorTag", "nadie", "nada", "", false, "TAG-ANA", 1, "ana", "V1", "CAM"},
        LoginCase{"AdminPorTag", "ana", "clave", "", false, "TAG-ADM", 1, "admin", "", "ADM"},
        LoginCase{"TagDesconocido", "ana", "clave", "", false, "TAG-X", 0, "", "", ""},
        LoginCase{"VendedorSinPassword", "luis", "", "", false, "", 1, "luis", "V2", ""},
        LoginCase{"VendedorSinPin", "luis", "", "", true, "", 1, "luis", "V2", ""}),
    [](const ::testing::TestParamInfo<LoginCase> &info) { return std::string(info.param.nombre); });

// The series and warehouse come from the seller's VEND_DEFVAL row, and the tag from the seller's
// own row.
TEST_F(UsuarioTest, ASellerSignInLoadsItsDefaults) {
    TUsuario u;
    u.SetLogin("ana");
    u.SetPass("clave");
    ASSERT_EQ(u.Login(*q_, false, ""), 1);
    EXPECT_EQ(u.DefValues->SERIE_, 3);
    EXPECT_EQ(u.DefValues->ALMACEN_, "A1");
    EXPECT_EQ(u.USRTAGID, "TAG-ANA");
    EXPECT_TRUE(u.TienePass());
    EXPECT_TRUE(u.TienePin());
}

TEST_F(UsuarioTest, ARefusedSignInKeepsTheDefaultsItHad) {
    TUsuario u;
    // Marker values that differ from the stored ones (3 and "A1"), so a refused attempt that
    // loaded the defaults would be noticed.
    u.DefValues->SERIE_ = 9;
    u.DefValues->ALMACEN_ = "Z";
    u.SetLogin("ana");
    u.SetPass("mal");
    EXPECT_EQ(u.Login(*q_, false, ""), 0);
    EXPECT_EQ(u.DefValues->SERIE_, 9);
    EXPECT_EQ(u.DefValues->ALMACEN_, "Z");
    EXPECT_EQ(u.LOGIN, "ana");  // what was typed stays
}

// Values from an earlier user are set first, to see which ones the sign-in replaces: the defaults
// are reset and the tag takes the row's NULL as empty text, but the seller code survives.
TEST_F(UsuarioTest, TheAdministratorStartsWithClearedDefaults) {
    TUsuario u;
    u.DefValues->SERIE_ = 9;
    u.SetUsrTagId("viejo");
    u.SetVendedor("V7");
    u.SetLogin("admin");
    u.SetPass("secreto");
    ASSERT_EQ(u.Login(*q_, false, ""), 1);
    EXPECT_EQ(u.DefValues->SERIE_, 0);
    EXPECT_EQ(u.USRTAGID, "");
    EXPECT_EQ(u.VENDEDOR_, "V7");  // the main window clears it itself
}

TEST_F(UsuarioTest, AdministratorRowReadAndWrite) {
    Exec("DELETE FROM USR WHERE LOGIN = 'Admin'");  // would match the administrator's read too
    TUsuario u;
    EXPECT_FALSE(u.TienePass());
    // No login is set beforehand: Consultar finds the administrator's row by itself.
    ASSERT_EQ(u.Consultar(*q_), 1);
    EXPECT_TRUE(u.TienePass());
    EXPECT_EQ(u.USRTAGID, "TAG-ADM");

    u.SetPass("nuevo");
    u.SetUsrTagId("");
    EXPECT_EQ(u.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT PASS FROM USR WHERE LOGIN = 'admin'").toString(), "nuevo");
    // An empty tag is stored as NULL, not as an empty text.
    EXPECT_TRUE(Scalar("SELECT USRTAGID FROM USR WHERE LOGIN = 'admin'").isNull());

    // A second object signs in with the new password, which shows that it comes from the table and
    // not from memory. Inserting and deleting report 0 rows for this user.
    TUsuario otro;
    otro.SetLogin("admin");
    otro.SetPass("nuevo");
    EXPECT_EQ(otro.Login(*q_, false, ""), 1);
    EXPECT_EQ(otro.Insertar(*s_), 0);
    EXPECT_EQ(otro.Eliminar(*s_), 0);
}

// After Assign both users point to one profile, so a change made through either is seen by the
// other. The plain values are copied.
TEST(Usuario, AssignSharesTheProfile) {
    TUsuario a;
    a.SetLogin("ana");
    a.SetPin("1");
    a.SetVendedor("V1");
    a.DefValues->ALMACEN_ = "A1";
    a.Perfil->SetPerfil("CAM");
    // Differs from the 2 a new user starts with, so a copied weight would show in b.
    a.SetBitGuardar(0);
    TUsuario b;
    b.Assign(a);
    EXPECT_EQ(b.LOGIN, "ana");
    EXPECT_TRUE(b.TienePin());
    EXPECT_FALSE(b.TienePass());
    EXPECT_EQ(b.VENDEDOR_, "V1");
    EXPECT_EQ(b.DefValues->ALMACEN_, "A1");
    EXPECT_EQ(b.BitGuardar, 2);  // the weights are not copied
    a.Perfil->SetPerfil("OTRO");
    EXPECT_EQ(b.Perfil->PERFIL_, "OTRO");
    // Init empties the defaults and the profile but leaves the login.
    b.Init();
    EXPECT_EQ(b.LOGIN, "ana");
    EXPECT_EQ(b.DefValues->ALMACEN_, "");
    EXPECT_EQ(b.Perfil->PERFIL_, "");
}

}  // namespace
