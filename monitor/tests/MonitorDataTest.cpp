/*
 * Runs the monitor's start-up against real Firebird databases, with a scripted user interface and
 * recorded message boxes. A test first prepares the files, rows, logins and answers, because the
 * TMonitorData constructor then goes through the whole start-up in one call: settings, own system
 * database, suite system database, business database and sign-in. The outcome is read from the
 * object, from the events in ui.eventos and from the messages in mensajes. A start-up that is
 * given up shows as EAbort leaving the constructor. The two address tests need none of this and
 * call static functions.
 */
#include "monitor/startup/MonitorData.h"

#include "db/Script.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "parties/Vendedor.h"
#include "framework/VistaPaths.h"
#include "schema/SchemaScripts.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestDatabase.h"

#include "ScriptedStartupUi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace {

// These texts are compared with the recorded messages character by character, \r and \t included.
// Each question belongs to one stage: this one to the business database, the next to the suite's
// system database and the third to the creation of the monitor's own.
const std::string kPreguntaFirebird =
    "No se puede establecer una conexión con el servidor de datos Firebird\r\r\t¿Desea ver el mensaje de error?";
const std::string kPreguntaKorvane =
    "No se puede abrir la base de datos de sistema Korvane\r\r\t¿Desea ver el mensaje de error?";
const std::string kPreguntaCreacion = "Algún problema creando BD Sistema\r\r¿Desea ver el mensaje de error?";
const std::string kSinPermiso = "¡NO TIENE PERMISOS SUFICIENTES PARA ACCEDER A LA CONSULTA DE DATOS EN EL MONITOR!";


// Leaves the file disconnected, which CopiarBase needs before it copies it. The inner block ends
// the script and its transaction before the disconnect.
void CrearBase(const std::string &path, const std::string &script)
{
    db::Database d(path);
    d.createDatabase();
    {
        db::Transaction t(d);
        db::Script s(t);
        s.run(script);
    }
    d.disconnect();
}

// Creating a database takes a second; each kind is created once per test
// process and copied.
void CopiarBase(const std::string &path, bool suite)
{
    // Static, so the templates last until the process ends and later tests find them.
    static testsupport::TempDir plantillas;
    const std::string plantilla = plantillas.file(suite ? "suite.fdb" : "monitor.fdb");
    if (!fs::exists(plantilla)) CrearBase(plantilla, suite ? schema::suiteScript() : schema::monitorScript());
    // copy_file throws when the target already exists, and it creates no folders: the caller must
    // pass a new path in an existing folder.
    fs::copy_file(plantilla, path);
}

// Gives each test its own folders, business database and scripted answers. The tests keep
// TMonitorData as a local object, so it is gone before TearDown checks that the global MonitorData
// is null again.
class MonitorDataTest : public ::testing::Test {
protected:
    testsupport::TempDir home;
    // Built from home, so home must stay declared before it: members are initialised in the order
    // of their declaration.
    std::string datos = home.path() + "/datos";
    std::string comun = home.path() + "/comun";
    testsupport::TestDatabase negocio{testsupport::Schema::Business};
    testsupport::MessageRecorder mensajes;
    ScriptedStartupUi ui;
    // No value means the variable was not set at all, which Restaurar answers by unsetting it; an
    // empty variable would come back as empty.
    std::optional<std::string> comunPrevio, usuarioPrevio;

    // Copies the value at once, because the pointer from getenv may no longer hold after a later
    // setenv.
    static std::optional<std::string> Env(const char *n) {
        const char *v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void Restaurar(const char *n, const std::optional<std::string> &v) {
        if (v)
            setenv(n, v->c_str(), 1);
        else
            unsetenv(n);
    }

    void SetUp() override {
        testsupport::qtApp();  // the data module carries the report launcher, a Qt object
        comunPrevio = Env("ZELTORA_COMMON_DATA");
        usuarioPrevio = Env("ZELTORA_USER_DATA");
        setenv("ZELTORA_COMMON_DATA", comun.c_str(), 1);
        setenv("ZELTORA_USER_DATA", (home.path() + "/usuario").c_str(), 1);
        // Comes after the setenv calls so that the paths are taken from this test's folders;
        // TearDown resets again once the old values are back.
        GetVistaPaths().Reset();
        framework::setApplicationTitle("Zeltora Korvane");
        fs::create_directories(datos);
        // Needs the folder made just above, and writes the path of negocio into the suite's
        // database.
        CrearSuite(datos);

        negocio.exec("INSERT INTO USR (LOGIN, PASS) VALUES ('admin', 'clave')");
        negocio.exec("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('COCI', 'Cocina')");
        // 7 is 4 + 2 + 1 and lacks weight 8, the one sign-in asks for. So Ana is refused unless a
        // test changes this value.
        negocio.exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('COCI', 'MONITOR', 7)");
        negocio.exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('1', 'Ana', 'ana', "
                     "'1', 'COCI')");
        // Luis left in 2001, so the login is offered one seller, Ana.
        negocio.exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_, FECHABAJA) VALUES ('2', 'Luis', "
                     "'luis', '2', 'COCI', '2001-01-01')");
    }
    void TearDown() override {
        Restaurar("ZELTORA_COMMON_DATA", comunPrevio);
        Restaurar("ZELTORA_USER_DATA", usuarioPrevio);
        GetVistaPaths().Reset();
        EXPECT_EQ(MonitorData, nullptr);
    }

    // Puts a suite system database into an existing folder, with a single connection row, ID 1,
    // that leads to this test's business database. Tests that look for ID 7 therefore find
    // nothing.
    void CrearSuite(const std::string &carpeta) {
        CopiarBase(carpeta + "/KORVANE.SISTEMA.FDB", true);
        db::Database d(carpeta + "/KORVANE.SISTEMA.FDB");
        d.connect();
        db::Transaction t(d);
        db::Statement s(t);
        s.sql().add("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH) VALUES (1, 'Bar Central', '', 3050, :P)");
        // The path is stored between quotes on purpose, so start-up has to strip them before it
        // can connect.
        s.param("P").setString("\"" + negocio.path() + "\"");
        s.execute();
        t.commit();
    }

    // Lies under the common data folder that SetUp sets through ZELTORA_COMMON_DATA.
    std::string IniPath() const { return comun + "/Tolvar Roruverizoz/Zeltora/Zeltora.ini"; }
    // The settings of a machine that ran before: its own system database is there.
    void EscribirIni(const std::string &extra = "") {
        // The check lets the helper run when the database is already there, as CopiarBase would
        // throw on it.
        if (!fs::exists(Fichero("ZELT.SISTEMA.FDB"))) CopiarBase(Fichero("ZELT.SISTEMA.FDB"), false);
        fs::create_directories(fs::path(IniPath()).parent_path());
        // Replaces whatever the ini held, so changes made through TConfigMonitor must come after
        // this call. The text in extra follows the [Sistema] keys and needs its own section header
        // to land elsewhere. The unnamed stream closes at the end of the statement, so the file is
        // complete before start-up reads it.
        std::ofstream(IniPath()) << "[Sistema]\r\nIPServidor=0.0.0.0\r\nRutaBD=" << datos << "\r\n" << extra;
    }
    std::string Fichero(const std::string &nombre) const { return datos + "/" + nombre; }
};

TEST(MonitorDataAddress, LocalOrRemoteByTheServerSetting)
{
    EXPECT_EQ(TMonitorData::DireccionBD("", 3050, "/d/Z.FDB"), "/d/Z.FDB");
    EXPECT_EQ(TMonitorData::DireccionBD("   ", 3050, "/d/Z.FDB"), "/d/Z.FDB");
    EXPECT_EQ(TMonitorData::DireccionBD("0.0.0.0", 3050, "/d/Z.FDB"), "/d/Z.FDB");
    EXPECT_EQ(TMonitorData::DireccionBD(" 0.0.0.0 ", 3050, "/d/Z.FDB"), "/d/Z.FDB");
    EXPECT_EQ(TMonitorData::DireccionBD(" 192.168.1.20 ", 3051, "/d/Z.FDB"), "192.168.1.20/3051:/d/Z.FDB");
    // A Windows path brings a colon of its own, so only the first colon of the result separates
    // server and path.
    EXPECT_EQ(TMonitorData::DireccionBD("servidor", 3050, "C:\\datos\\Z.FDB"), "servidor/3050:C:\\datos\\Z.FDB");
}

// While the business database's address is read from the suite's system
// database, it is attached where it is likely to be: a server found at
// another address or port takes it along when it held both.
TEST(MonitorDataAddress, TheBusinessDatabaseIsLikelyWhereTheSystemDatabaseMovedTo)
{
    // In order: the business address, the system database's address before and now, and the
    // address expected for the business database.
    struct Case {
        const char *negocio, *sistemaAntes, *sistemaAhora, *probable;
    };
    for (const Case &c : std::vector<Case>{
             {"127.0.0.1/3050:/d/EMP.FDB", "127.0.0.1/3050:/d/S.FDB", "127.0.0.1/3051:/d/S.FDB",
              "127.0.0.1/3051:/d/EMP.FDB"},
             {"10.0.0.5/3050:/d/EMP.FDB", "10.0.0.5/3050:/d/S.FDB", "10.0.0.7/3050:/d/S.FDB",
              "10.0.0.7/3050:/d/EMP.FDB"},
             {"servidor/3050:C:\\datos\\EMP.FDB", "servidor/3050:C:\\datos\\S.FDB", "otro/3052:C:\\datos\\S.FDB",
              "otro/3052:C:\\datos\\EMP.FDB"},
             // On a server of its own, or on this machine: where it was.
             {"10.0.0.9/3050:/d/EMP.FDB", "10.0.0.5/3050:/d/S.FDB", "10.0.0.7/3050:/d/S.FDB",
              "10.0.0.9/3050:/d/EMP.FDB"},
             {"/d/EMP.FDB", "/d/S.FDB", "127.0.0.1/3050:/d/S.FDB", "/d/EMP.FDB"},
             {"127.0.0.1/3050:/d/EMP.FDB", "127.0.0.1/3050:/d/S.FDB", "/d/S.FDB", "127.0.0.1/3050:/d/EMP.FDB"},
             {"C:\\d\\EMP.FDB", "C:\\d\\S.FDB", "servidor/3050:C:\\d\\S.FDB", "C:\\d\\EMP.FDB"},
         })
        EXPECT_EQ(TMonitorData::DireccionProbable(c.negocio, c.sistemaAntes, c.sistemaAhora), c.probable)
            << c.negocio << " with the system database from " << c.sistemaAntes << " to " << c.sistemaAhora;
}

TEST_F(MonitorDataTest, FirstRunAsksForTheSettingsAndCreatesTheOwnSystemDatabase)
{
    // Called from inside the constructor when no ini exists yet. What it writes to Settings is
    // what the rest of the start-up uses, and returning true confirms it.
    ui.ajustes = [&](TMonitorData &d) {
        EXPECT_FALSE(d.MONSISTEMA.connected());  // before any database is touched
        EXPECT_FALSE(d.TPVSISTEMA.connected());
        d.Settings->SetSistemaIPServidor("0.0.0.0");
        d.Settings->SetRutaBD(datos);
        d.Settings->SetMonDefecto(1, "COCINA");
        return true;
    };
    ui.logins = {{"admin", "clave"}};
    ASSERT_FALSE(fs::exists(IniPath()));
    {
        // The block destroys the object before the checks below, which expect the global to be
        // cleared and open the new database themselves.
        TMonitorData data(ui);
        EXPECT_EQ(MonitorData, &data);
        EXPECT_EQ(ui.eventos.front(), "ajustes");
        EXPECT_TRUE(data.MONSISTEMA.connected());
        EXPECT_TRUE(data.TPVSISTEMA.connected());
        EXPECT_TRUE(data.TPVDB.connected());
        EXPECT_EQ(data.MONSISTEMA.connectionString(), Fichero("ZELT.SISTEMA.FDB"));
        EXPECT_EQ(data.TPVDB.connectionString(), negocio.path());  // cleaned of its quotes
        // The settings gave no user or password, so these are the defaults.
        EXPECT_EQ(data.TPVDB.user(), "SYSDBA");
        EXPECT_EQ(data.TPVDB.password(), "vuverozed");
        EXPECT_EQ(data.BusinessDBName, "Bar Central");
        EXPECT_EQ(data.DefaultMonitor, "COCINA");
        EXPECT_EQ(data.CurrentUser->LOGIN, "admin");
        EXPECT_EQ(ui.vendedores, 1);  // active sellers only
        EXPECT_TRUE(data.APPStorage.Active());
        EXPECT_TRUE(data.DBStorage.Active());
        EXPECT_EQ(data.StatusColor, 0x5F9E08);
        // 15 is 8 + 4 + 2 + 1, every weight. No PERF_PERM row grants it to admin; it comes with
        // being the administrator.
        EXPECT_EQ(data.CurrentUser->PermisoMonitor(), 15);  // permissions run on the shared query
    }
    EXPECT_EQ(MonitorData, nullptr);

    // The creation script's progress: the maximum is the statements + 1.
    const std::vector<std::string> esperado = {"Creando BD sistema ...", "Creando BD sistema ... 33 %",
                                               "Creando BD sistema ... 66 %"};
    std::vector<std::string> creacion;
    for (const auto &e : ui.eventos)
        if (e.rfind("Creando", 0) == 0) creacion.push_back(e);
    EXPECT_EQ(creacion, esperado);
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(ui.ocupado, 0);
    EXPECT_FALSE(ui.ocupadoEnDialogo);

    db::Database sis(Fichero("ZELT.SISTEMA.FDB"));
    sis.connect();
    db::Transaction t(sis);
    db::Query q(t);
    q.sql().add("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE");
    q.open();
    // Firebird's own default is 20000, so 5000 shows that the creation set the interval.
    EXPECT_EQ(q.field("MON$SWEEP_INTERVAL").asInteger(), 5000);
    q.close();
    // add appends to the text already there, so the first statement must be cleared before the
    // second is written.
    q.sql().clear();
    q.sql().add("SELECT COUNT(*) AS N FROM CONFIG");
    q.open();
    // The count also proves that the script made the table, since the query would fail without it.
    EXPECT_EQ(q.field("N").asInteger(), 0);
}

TEST_F(MonitorDataTest, FirstRunEndsQuietlyWhenTheSettingsAreNotConfirmed)
{
    ui.logins = {{"admin", "clave"}};
    // No ui.ajustes is scripted, so the settings dialog ends unconfirmed. The constructor must
    // stop there: the login waiting in the queue is not reached and no database file appears.
    EXPECT_THROW(TMonitorData data(ui), EAbort);
    EXPECT_EQ(ui.eventos, std::vector<std::string>{"ajustes"});
    EXPECT_TRUE(mensajes.empty());
    EXPECT_FALSE(fs::exists(Fichero("ZELT.SISTEMA.FDB")));
}

TEST_F(MonitorDataTest, AnExistingOwnSystemDatabaseIsOpenedAsItIs)
{
    EscribirIni();
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 0);
    // Without a progress text, no creation script ran over the existing file.
    for (const auto &e : ui.eventos) EXPECT_NE(e.rfind("Creando", 0), 0u) << e;
}

TEST_F(MonitorDataTest, AnEmptyFolderSettingMeansTheSuiteDataFolder)
{
    const std::string suite = comun + "/Tolvar Roruverizoz/Korvane/data";
    fs::create_directories(suite);
    // A second suite database beside the one SetUp put in datos; the connection string below tells
    // which of them was opened.
    CrearSuite(suite);
    fs::create_directories(fs::path(IniPath()).parent_path());
    std::ofstream(IniPath()) << "[Sistema]\nIPServidor=\nRutaBD=\n";
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    EXPECT_EQ(data.TPVSISTEMA.connectionString(), suite + "/KORVANE.SISTEMA.FDB");
    // The monitor's own system database goes to the same fallback folder and is created there.
    EXPECT_TRUE(fs::exists(suite + "/ZELT.SISTEMA.FDB"));
}

TEST_F(MonitorDataTest, AMissingConnectionRowIsAskedAboutAndRetriedAfterTheSettings)
{
    // The suite's database only has connection 1, so looking up 7 fails until the scripted
    // settings change it.
    EscribirIni("[General]\r\nIDBDKorvane=7\r\n");
    mensajes.answer(mb::IdYes);  // see the error
    ui.ajustes = [](TMonitorData &d) {
        d.Settings->SetIDBDKorvane(1);
        return true;
    };
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    // Yes gives two boxes, the question and then the error itself, before the settings open and
    // the connection is tried again.
    ASSERT_EQ(mensajes.messages().size(), 2u);
    EXPECT_EQ(mensajes.messages()[0].message, kPreguntaFirebird);
    EXPECT_EQ(mensajes.messages()[0].caption, "Zeltora Korvane");
    // 35 goes with the questions answered by yes, no or cancel, 16 with the plain error box that
    // follows.
    EXPECT_EQ(mensajes.messages()[0].flags, 35);
    EXPECT_TRUE(mensajes.messages()[0].beep);
    EXPECT_EQ(mensajes.messages()[1].message,
              "No se encuentra la base de datos Korvane seleccionada.\n\nRevise la configuración");
    EXPECT_EQ(mensajes.messages()[1].caption, "Error");
    EXPECT_EQ(mensajes.messages()[1].flags, 16);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 1);
    EXPECT_TRUE(data.TPVDB.connected());
    EXPECT_FALSE(ui.ocupadoEnDialogo);
}

TEST_F(MonitorDataTest, CancelOnABusinessDatabaseQuestionEndsTheProgram)
{
    EscribirIni("[General]\r\nIDBDKorvane=7\r\n");
    mensajes.answer(mb::IdCancel);
    // Cancel leaves at once: the counts below show that neither the settings nor the login was
    // opened.
    EXPECT_THROW(TMonitorData data(ui), EAbort);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message, kPreguntaFirebird);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 0);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "login"), 0);
}

TEST_F(MonitorDataTest, AMissingSuiteSystemDatabaseIsAskedAboutUntilTheSettingsPointAtIt)
{
    const std::string otra = home.path() + "/otra";
    fs::create_directories(otra);
    EscribirIni();
    // Removes the copy made by SetUp, so the first attempt finds no suite database.
    fs::remove(Fichero("KORVANE.SISTEMA.FDB"));
    // No skips the error text but still leads to the settings, which is why a single message is
    // recorded.
    mensajes.answer(mb::IdNo);
    ui.ajustes = [&](TMonitorData &d) {
        CrearSuite(otra);
        d.Settings->SetRutaBD(otra);
        return false;  // the result does not matter here
    };
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message, kPreguntaKorvane);
    EXPECT_EQ(mensajes.last().flags, 35);
    EXPECT_EQ(data.TPVSISTEMA.connectionString(), otra + "/KORVANE.SISTEMA.FDB");
    // The own system database was opened before, in the first folder.
    EXPECT_EQ(data.MONSISTEMA.connectionString(), Fichero("ZELT.SISTEMA.FDB"));

    // The settings dialog's reload: a failure is only reported.
    data.Settings->SetRutaBD(home.path() + "/ninguna");
    mensajes.answer(mb::IdCancel);
    // With false the call returns its failure instead of ending the program on Cancel, and it does
    // not open the settings again: the count of ajustes stays at 1.
    EXPECT_FALSE(data.OpenSuiteSystemDB(false));
    EXPECT_EQ(mensajes.last().message, kPreguntaKorvane);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 1);
}

TEST_F(MonitorDataTest, CancelOnTheSuiteSystemDatabaseQuestionEndsTheProgram)
{
    EscribirIni();
    fs::remove(Fichero("KORVANE.SISTEMA.FDB"));
    mensajes.answer(mb::IdCancel);
    EXPECT_THROW(TMonitorData data(ui), EAbort);
    EXPECT_EQ(mensajes.last().message, kPreguntaKorvane);
}

TEST_F(MonitorDataTest, AFailingCreationOfTheOwnSystemDatabaseEndsOnCancel)
{
    // A folder that cannot exist: its parent is a file.
    std::ofstream(home.path() + "/fichero") << "x";
    // Writes a valid ini first; the block below then changes only the folder, and ends cfg before
    // start-up reads the same file.
    EscribirIni();
    {
        TConfigMonitor cfg(IniPath());
        cfg.SetRutaBD(home.path() + "/fichero/datos");
    }
    mensajes.answer(mb::IdNo);      // creation fails: do not show the error
    mensajes.answer(mb::IdCancel);  // fails again after the settings: end
    // No settings are scripted, so the dialog between the two attempts mends nothing and the
    // second creation fails like the first.
    EXPECT_THROW(TMonitorData data(ui), EAbort);
    ASSERT_EQ(mensajes.messages().size(), 2u);
    for (const auto &m : mensajes.messages()) {
        EXPECT_EQ(m.message, kPreguntaCreacion);
        EXPECT_EQ(m.caption, "Error");
        EXPECT_EQ(m.flags, 35);
    }
    // Every new attempt went through the user: the settings dialog in between.
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 1);
}

TEST_F(MonitorDataTest, ACreationFailureCanBeMendedInTheSettings)
{
    std::ofstream(home.path() + "/fichero") << "x";
    EscribirIni();
    // EscribirIni has just put this file into datos. It must go, so that the retry after the
    // settings really has to create it.
    fs::remove(Fichero("ZELT.SISTEMA.FDB"));
    {
        TConfigMonitor cfg(IniPath());
        cfg.SetRutaBD(home.path() + "/fichero/datos");
    }
    mensajes.answer(mb::IdYes);  // show the error, then the settings
    ui.ajustes = [&](TMonitorData &d) {
        d.Settings->SetRutaBD(datos);
        return true;
    };
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    ASSERT_EQ(mensajes.messages().size(), 2u);
    EXPECT_EQ(mensajes.messages()[1].caption, "Error");
    EXPECT_EQ(mensajes.messages()[1].flags, 16);
    // The engine's words come after what happened and what to do.
    const std::string &error = mensajes.messages()[1].message;
    EXPECT_EQ(error.rfind("Algún problema creando BD Sistema. Compruebe que el servidor de datos está en marcha y que "
                          "la configuración lo indica bien.\n\n",
                          0),
              0u)
        << error;
    EXPECT_GT(error.size(), error.find("\n\n") + 2) << "the engine's words";
    // Exactly one run of the script got this far: the failed attempt stopped earlier, and the
    // retry went through.
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "Creando BD sistema ... 66 %"), 1);
    EXPECT_TRUE(fs::exists(Fichero("ZELT.SISTEMA.FDB")));
}

TEST_F(MonitorDataTest, ASignInWithoutTheConsultWeightIsRefusedAndTheLoginOpensAgain)
{
    EscribirIni();
    negocio.exec("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Seguridad', 'UsarIdPIN', 'N')");
    // Ana's password is right, but her weight of 7 lacks the 8. She is turned away with a notice,
    // and the second login is the administrator's.
    ui.logins = {{"ana", "1"}, {"admin", "clave"}};
    TMonitorData data(ui);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "login"), 2);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message, kSinPermiso);
    EXPECT_EQ(mensajes.last().caption, "Zeltora Korvane");
    // The refusal carries 64, unlike the 16 of an error: nothing failed, the right is just not
    // there.
    EXPECT_EQ(mensajes.last().flags, 64);
    EXPECT_TRUE(mensajes.last().beep);
    EXPECT_EQ(data.CurrentUser->LOGIN, "admin");
    EXPECT_FALSE(ui.usarPin);
}

TEST_F(MonitorDataTest, TheConsultWeightAloneLetsTheUserIn)
{
    // 8 sets the consult weight and clears the other three, so it has to be enough by itself.
    negocio.exec("UPDATE PERF_PERM SET VALOR = 8 WHERE PERFIL_ = 'COCI'");
    // TRUE turns the PIN on, while the N of the test before leaves it off.
    negocio.exec("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Seguridad', 'UsarIdPIN', 'TRUE')");
    negocio.exec("UPDATE VENDEDOR SET PIN = '4321' WHERE VENDEDOR_ = '1'");
    EscribirIni();
    // With UsarIdPIN the seller signs in with the PIN, typed as the secret.
    ui.logins = {{"ana", "4321"}};
    TMonitorData data(ui);
    EXPECT_TRUE(ui.usarPin);
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(data.CurrentUser->VENDEDOR_, "1");
}

TEST_F(MonitorDataTest, ALoginClosedWithoutAUserEndsTheProgram)
{
    EscribirIni();
    // No login is queued, so the dialog closes without a user. That ends the program after one
    // login and without a message.
    EXPECT_THROW(TMonitorData data(ui), EAbort);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "login"), 1);
    EXPECT_TRUE(mensajes.empty());
}

// With no updates ini the check is announced, so a missing ZELT counts as yes; ZELT=0 is what
// silences it.
TEST_F(MonitorDataTest, TheUpdateCheckIsAnnouncedOnlyWhenTheUpdatesIniAsksForIt)
{
    EscribirIni();
    ui.logins = {{"admin", "clave"}};
    {
        // The first object must be gone before the second start-up below, as both use the same
        // global and the same files.
        TMonitorData data(ui);
        ASSERT_NE(data.UpdatesIni, nullptr);
        EXPECT_EQ(data.UpdatesIni->fileName(),
                  home.path() + "/usuario/Tolvar Roruverizoz/KXUpdates/KXupdates.ini");
    }
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "Buscando actualizaciones ..."), 1);

    const std::string kx = home.path() + "/usuario/Tolvar Roruverizoz/KXUpdates/KXupdates.ini";
    fs::create_directories(fs::path(kx).parent_path());
    std::ofstream(kx) << "[General]\r\nZELT=0\r\n";
    // Cleared so that the last count covers only the second start-up, which also needs a login of
    // its own.
    ui.eventos.clear();
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "Buscando actualizaciones ..."), 0);
}

// Start-up leaves no transaction open on the suite's system database (the
// CONEXIONBD row is read in one that ends with the read): the suite's other
// programs may sweep and back it up while the kitchen runs.
TEST_F(MonitorDataTest, NoTransactionStaysOpenOnTheSuiteSystemDatabase)
{
    EscribirIni();
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    EXPECT_FALSE(data.TranSisKorvane.inTransaction());
    EXPECT_FALSE(data.TranSIS.inTransaction());
    // A second attachment looks at the suite's database from outside while data is still alive,
    // since closing data would also end what is being looked for.
    db::Database otra(Fichero("KORVANE.SISTEMA.FDB"));
    otra.connect();
    db::Transaction t(otra);
    db::Query q(t);
    // The engine's own attachments (garbage collection) do not count.
    q.sql().add("SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = "
                "T.MON$ATTACHMENT_ID WHERE A.MON$SYSTEM_FLAG = 0 AND A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0) << "a transaction of the kitchen's stays open";
    q.close();
    t.commit();
}

// A right that cannot be read at sign-in lets nobody in on a guess: the cook
// is told why and the login opens again.
TEST_F(MonitorDataTest, ARightThatCannotBeReadAtSignInIsSaidAndTheLoginOpensAgain)
{
    EscribirIni();
    // Only the reading of Ana's right meets the dropped table; the administrator signs in without
    // it.
    negocio.exec("DROP TABLE PERF_PERM");
    ui.logins = {{"ana", "1"}, {"admin", "clave"}};
    TMonitorData data(ui);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "login"), 2);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    // Only the beginning is fixed, as more text may follow it. The 16 below marks this as an
    // error, where a right that is read but not enough gives 64.
    EXPECT_EQ(mensajes.last().message.rfind(TMonitorData::kPermisoIlegible, 0), 0u) << mensajes.last().message;
    EXPECT_EQ(mensajes.last().flags, 16);
    EXPECT_EQ(data.CurrentUser->LOGIN, "admin") << "the administrator's profile asks nothing";
}

// A statement the business database refuses during the sign-in round (the
// sellers' read meets a column dropped from under it) is no lost connection:
// the question says what happened, "Sí" says it in Spanish with what to do
// and then the engine's words, and once it is mended in the settings round
// the cook signs in.
TEST_F(MonitorDataTest, AStatementRefusedWhileSigningInIsNotToldAsTheConnection)
{
    EscribirIni();
    negocio.exec("ALTER TABLE VENDEDOR DROP FECHABAJA");
    mensajes.answer(mb::IdYes);  // see the error
    // Puts the column back through the fixture's own connection while the constructor waits in the
    // settings dialog, so the next round can read the sellers. Existing rows get NULL in it,
    // Luis's included.
    ui.ajustes = [this](TMonitorData &) {
        negocio.exec("ALTER TABLE VENDEDOR ADD FECHABAJA TIMESTAMP");
        return true;
    };
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    ASSERT_EQ(mensajes.messages().size(), 2u);
    EXPECT_EQ(mensajes.messages()[0].message, TMonitorData::kPreguntaRechazo);
    // The question must not mention the connection, because the database answered and only refused
    // the statement.
    EXPECT_EQ(mensajes.messages()[0].message.find("conexión"), std::string::npos);
    EXPECT_EQ(mensajes.messages()[0].flags, 35);
    const std::string &said = mensajes.messages()[1].message;
    EXPECT_EQ(said.rfind("La base de datos de la empresa ha rechazado una consulta del programa. Vuelva a intentarlo",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("\n\nDynamic SQL Error"), std::string::npos) << "the engine's words after: " << said;
    // The column's name can only come from the engine's part of the message, so its words were
    // passed on complete.
    EXPECT_NE(said.find("FECHABAJA"), std::string::npos) << said;
    EXPECT_EQ(mensajes.messages()[1].caption, "Error");
    EXPECT_EQ(mensajes.messages()[1].flags, 16);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 1);
    EXPECT_EQ(data.CurrentUser->LOGIN, "admin");
}

TEST_F(MonitorDataTest, CredentialsComeFromTheSettings)
{
    EscribirIni();
    {
        TConfigMonitor cfg(IniPath());
        cfg.SetUsuarioBD("SYSDBA");
        // The password is what tells the settings from the defaults here, since the user is the
        // same as in the first-run test.
        cfg.SetPasswordBD("otra-clave");
    }
    ui.logins = {{"admin", "clave"}};
    TMonitorData data(ui);
    EXPECT_EQ(data.TPVSISTEMA.password(), "otra-clave");
    EXPECT_EQ(data.MONSISTEMA.password(), "otra-clave");
    EXPECT_EQ(data.TPVDB.user(), "SYSDBA");
}

}  // namespace
