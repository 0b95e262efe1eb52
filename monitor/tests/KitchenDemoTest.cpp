/*
 * Builds a complete demo kitchen in a temporary folder and checks that the monitor program can
 * start, sign in and work on it, first on plain database files and then through a Firebird server.
 * The fixture creates the demo anew for each test. Tests that start the program point two
 * environment variables at the demo's folders, reset the program's paths and then build
 * TMonitorData, whose start-up is driven by scripted logins and recorded messages. That order
 * matters, because the data module does its whole start-up in its constructor. Results are read
 * back from the ini, the data module or a separate database connection.
 */
#include "monitor/startup/KitchenDemo.h"

#include "catalogue/Zeltora.h"
#include "db/Database.h"
#include "db/EngineRoot.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "parties/Vendedor.h"
#include "framework/VistaPaths.h"
#include "monitor/board/BoardReads.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/window/FMainMonitor.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"
#include "tickets/KitchenOrderGenerator.h"

#include "ScriptedStartupUi.h"
#include "WindowTestEnv.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the length of a scope and puts the former state back at its
// end. It keeps the name as a bare pointer, so the name must outlive the object; the tests pass
// literals.
class Entorno {
public:
    Entorno(const char *nombre, const std::string &valor) : nombre_(nombre) {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char *v = std::getenv(nombre)) previo_ = v;
        setenv(nombre, valor.c_str(), 1);
    }
    ~Entorno() {
        // A variable that did not exist is removed again, not left behind as an empty one.
        if (previo_)
            setenv(nombre_, previo_->c_str(), 1);
        else
            unsetenv(nombre_);
    }

private:
    const char *nombre_;
    std::optional<std::string> previo_;
};

class KitchenDemoTest : public ::testing::Test {
protected:
    // Declared before demo, whose initializer uses its path, and so destroyed after it.
    testsupport::TempDir dir;
    KitchenDemo demo{dir.path() + "/demo/"};
    testsupport::MessageRecorder mensajes;

    void SetUp() override {
        framework::setApplicationTitle("Zeltora Korvane");
        demo.Crear();
    }
    // By now the Entorno objects of the test body have restored the variables, so the reset keeps
    // the demo's folders from reaching the next test.
    void TearDown() override { GetVistaPaths().Reset(); }
};

TEST_F(KitchenDemoTest, WritesEverythingInsideItsFolder)
{
    // The demo was given its folder with a trailing slash and reports it without one; the prefix
    // check below relies on this form.
    EXPECT_EQ(demo.Carpeta(), dir.path() + "/demo");
    for (const std::string &f : {demo.Empresa(), demo.SistemaKorvane(), demo.Ini(), demo.UpdatesIni(),
                                 demo.EngineRoot() + "/firebird.conf"})
        EXPECT_TRUE(fs::exists(f)) << f;
    // The program creates its own system database.
    EXPECT_FALSE(fs::exists(demo.Datos() + "/ZELT.SISTEMA.FDB"));
    for (const auto &e : fs::recursive_directory_iterator(dir.path())) {
        if (e.is_symlink()) continue;  // the engine root links to the installed engine
        // With a start position of 0, rfind can match at the very beginning or not at all, so a
        // result of 0 means that the path starts with the demo's folder.
        EXPECT_EQ(e.path().string().rfind(demo.Carpeta(), 0), 0u) << e.path();
    }

    std::ifstream conf(demo.EngineRoot() + "/firebird.conf");
    const std::string texto((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
    EXPECT_NE(texto.find("ServerMode = Classic"), std::string::npos);
    // The newline is part of the search, so a longer number that merely starts with the same
    // digits does not pass.
    EXPECT_NE(texto.find("DeadlockTimeout = " + std::to_string(db::kKitchenDeadlockTimeout) + "\n"),
              std::string::npos)
        << texto;

    TConfigMonitor ajustes(demo.Ini());
    EXPECT_EQ(ajustes.GetSistemaIPServidor(), "0.0.0.0");
    EXPECT_EQ(ajustes.GetRutaBD(), demo.Datos());
    EXPECT_EQ(ajustes.GetIDBDKorvane(), 1);
    EXPECT_EQ(ajustes.GetMonDefecto(1), "COCINA");

    // A second set-up over the same folder leaves the first one alone.
    const auto antes = fs::last_write_time(demo.Empresa());
    // The second set-up has to fail before it touches the business database, which the unchanged
    // write time shows.
    EXPECT_THROW(KitchenDemo(demo.Carpeta()).Crear(), std::runtime_error);
    EXPECT_EQ(fs::last_write_time(demo.Empresa()), antes);
}

TEST_F(KitchenDemoTest, TheDataModuleOpensTheDemoAndItsKitchenUsers)
{
    Entorno comun("ZELTORA_COMMON_DATA", demo.Comun());
    Entorno usuario("ZELTORA_USER_DATA", demo.Usuario());
    // After both variables and before TMonitorData, which looks for its settings while it is being
    // built.
    GetVistaPaths().Reset();

    ScriptedStartupUi ui;
    // The till may not open the monitor; the kitchen may.
    ui.logins = {{"pablo", "4444"}, {"carmen", "1111"}};
    TMonitorData data(ui);
    // No visit to the settings dialog: the databases opened at the first attempt.
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 0);
    EXPECT_TRUE(data.MONSISTEMA.connected());
    EXPECT_TRUE(data.TPVSISTEMA.connected());
    EXPECT_TRUE(data.TPVDB.connected());
    // Missing after Crear, as the test above checks, so the start-up just made it.
    EXPECT_TRUE(fs::exists(demo.Datos() + "/ZELT.SISTEMA.FDB"));
    EXPECT_EQ(data.TPVDB.connectionString(), demo.Empresa());
    EXPECT_EQ(data.BusinessDBName, "Restaurante demo");
    EXPECT_EQ(data.DefaultMonitor, "COCINA");
    EXPECT_EQ(data.CurrentUser->LOGIN, "carmen");
    EXPECT_EQ(data.CurrentUser->PermisoMonitor(), 15);
    EXPECT_EQ(ui.vendedores, 4);  // the seller who left is not offered
    // The one message is the refusal of pablo, the first login; carmen's sign-in adds none.
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message,
              "¡NO TIENE PERMISOS SUFICIENTES PARA ACCEDER A LA CONSULTA DE DATOS EN EL MONITOR!");
    // The demo never asks the update service.
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "Buscando actualizaciones ..."), 0);

    // One monitor definition of each mode.
    TConjuntoMonitores monitores;
    ASSERT_EQ(monitores.Cargar(data.Query), 4);
    std::set<int> modos;
    for (int i = 0; i < monitores.GetCount(); ++i) modos.insert(monitores.GetItem(i)->MODO);
    // Four definitions were loaded and four different modes come out, so no mode occurs twice.
    EXPECT_EQ(modos, (std::set<int>{0, 1, 2, 3}));
    EXPECT_GE(monitores.IndexOf("COCINA"), 0);

    // Sellers and profiles as the sign-in reads them: a PIN, the dining
    // room's look-only right and the administrator.
    for (const auto &[login, pin, pass, valor] :
         std::vector<std::tuple<std::string, std::string, std::string, int>>{
             {"marta", "5678", "", 8}, {"luis", "", "2222", 15}, {"admin", "", "admin", 15}}) {
        SCOPED_TRACE(login);
        TUsuario u;
        u.SetLogin(login);
        db::Query q(data.IBTransaction);
        // The filled-in column picks the way in: marta signs in with her PIN (second argument
        // true), luis and admin with a password (false).
        if (!pin.empty()) {
            u.SetPin(pin);
            ASSERT_GT(u.Login(q, true, ""), 0);
        } else {
            u.SetPass(pass);
            ASSERT_GT(u.Login(q, false, ""), 0);
        }
        EXPECT_EQ(u.PermisoMonitor(), valor);
    }

    // The generator's orders reach every monitor's board.
    {
        KitchenOrderGenerator generador(data.IBTransaction, 5);
        generador.Cargar();
        for (int i = 0; i < 6; ++i) generador.NuevaComanda();
        data.IBTransaction.commit();
    }
    for (int i = 0; i < monitores.GetCount(); ++i) {
        const TZeltora &m = *monitores.GetItem(i);
        SCOPED_TRACE(m.Codigo);
        TBoardReads reads(data.IBTransaction);
        const std::vector<BoardRow> rows =
            reads.Rows(BoardMonitor{m.Codigo, m.MODO, m.ULTHORAFINAL, m.SALON_}, BoardFilter{}, false);
        // Six orders must give at least seven rows, so one dish per order would not be enough.
        EXPECT_GT(rows.size(), 6u);
        std::set<std::string> sitios;
        for (const BoardRow &r : rows) sitios.insert(r.Localizador);
        if (m.MODO != 1) {
            EXPECT_EQ(sitios.count(""), 0u);  // every order at a demo place
        }
    }
}

// The demo shows what the monitor does: on its board a double-click on a
// dish advances it, and a dish of a set menu can be dragged onto another of
// its group (both off in a kitchen's settings until chosen).
TEST_F(KitchenDemoTest, OnItsBoardADoubleClickAdvancesADishAndMenuDishesCanBeDragged)
{
    // Qt needs its application object before the first widget is made.
    testsupport::qtApp();
    Entorno comun("ZELTORA_COMMON_DATA", demo.Comun());
    Entorno usuario("ZELTORA_USER_DATA", demo.Usuario());
    GetVistaPaths().Reset();
    ScriptedStartupUi ui;
    ui.logins = {{"carmen", "1111"}};
    auto data = std::make_unique<TMonitorData>(ui);
    {
        KitchenOrderGenerator generador(data->IBTransaction, 7);
        generador.Cargar();
        for (int i = 0; i < 8; ++i) generador.NuevaComanda();
        // Committed before the window is built, and because the second connection below can see
        // committed rows only.
        data->IBTransaction.commit();
    }
    auto window = std::make_unique<TFMainMonitor>(*data);
    // Clears a maximized or full-screen state, so that the size set next applies.
    window->setWindowState(Qt::WindowNoState);
    window->resize(1280, 800);
    window->show();
    wintest::Pump(100);
    // The labels are picked from the board further down, so its first refresh must have finished.
    ASSERT_TRUE(wintest::WaitFor([&] { return window->Board && window->Board->RefreshIdle(); }));

    db::Database empresa(demo.Empresa());
    empresa.connect();
    // The lines that belong to set menus, read from the database so that a label can be matched to
    // them by its IdLinComanda.
    std::set<int> deMenus;
    {
        db::Transaction tr(empresa);
        db::Query q(tr);
        q.sql().setText("SELECT IDLIN_COMANDA FROM LINEACOMANDA WHERE PARTEDEMENU = 'S'");
        for (q.open(); !q.eof(); q.next()) deMenus.insert(q.field(0).asInteger());
        tr.commit();
    }
    TLabelComanda *plato = nullptr, *deMenu = nullptr;
    TListLabelComanda &lineas = window->Board->Widgets();
    for (int i = 0; i < lineas.GetCount(); ++i) {
        TLabelComanda *w = lineas.GetItem(i);
        // Leaves out extras, dishes already past state \"0\" and labels that are not visible,
        // which could not be double-clicked.
        if (w->Data.Extra || w->Data.Estado != "0" || !w->Label->isVisible()) continue;
        if (!plato) plato = w;
        // Not an else of the line above: the first waiting dish may serve as both plato and
        // deMenu.
        if (!deMenu && deMenus.count(w->Data.IdLinComanda)) deMenu = w;
    }
    ASSERT_NE(plato, nullptr) << "a waiting dish on the demo's board";
    ASSERT_NE(deMenu, nullptr) << "a set menu's dish on the demo's board";
    EXPECT_TRUE(deMenu->Label->Draggable && window->Board->Settings.DragDropMenu) << "its drag is armed at a touch";

    // Copied before the double-click, so the query afterwards does not depend on the label still
    // being there.
    const int idEnvio = plato->Data.IdEnvioComanda, numLin = plato->Data.NumLinComanda;
    // mouseDClick takes a position inside the widget, so the label's own y is taken off the
    // geometry: with y = 40, a top of 45 becomes 5.
    QTest::mouseDClick(plato->Label, Qt::LeftButton, {},
                       plato->Label->LabelGeometry().translated(0, -plato->Label->y()).center());
    wintest::Pump(50);
    // Made after the double-click and on the separate connection, so the new state shows here only
    // if the board has committed it.
    db::Transaction tr(empresa);
    db::Query q(tr);
    q.sql().setText("SELECT ESTADO_PREP FROM LINEACOMANDA WHERE IDENVIO_COMANDA = :E AND NUM_LIN_COMANDA = :N");
    q.param("E").setInteger(idEnvio);
    q.param("N").setInteger(numLin);
    q.open();
    EXPECT_EQ(q.field(0).asString(), "1") << "the double-click put the dish in preparation";
    q.close();
    tr.commit();
    window->close();
    // The window was built on *data, so it has to go first.
    window.reset();
    data.reset();
}

TEST_F(KitchenDemoTest, ItsServersRootAndPasswordAreItsOwn)
{
    const std::string clave = demo.PrepararServidor(43210);
    EXPECT_EQ(clave.size(), 20u);
    EXPECT_EQ(demo.ClaveServidor(), clave);
    // An exact comparison: the password file is open to its owner and has no group or other bits.
    EXPECT_EQ(fs::status(demo.FicheroClave()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // Reads the file again at each call, so the check after the second PrepararServidor sees the
    // new port.
    auto conf = [&] {
        std::ifstream f(demo.Servidor() + "/firebird.conf");
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    // Sharing the files as the embedded engine does, from one process whose
    // port is free again at once after a restart; loopback only.
    for (const std::string &linea : {std::string("ServerMode = SuperClassic"), std::string("RemoteServicePort = 43210"),
                                     std::string("RemoteBindAddress = 127.0.0.1"),
                                     "SecurityDatabase = " + demo.SeguridadServidor(),
                                     "DeadlockTimeout = " + std::to_string(db::kKitchenDeadlockTimeout)})
        EXPECT_NE(conf().find(linea + "\n"), std::string::npos) << linea;
    EXPECT_TRUE(fs::exists(demo.Servidor() + "/plugins"));

    // Another port later keeps the password.
    EXPECT_EQ(demo.PrepararServidor(43211), clave);
    EXPECT_NE(conf().find("RemoteServicePort = 43211\n"), std::string::npos);
    EXPECT_THROW(demo.PrepararServidor(0), std::runtime_error);

    // Without its file the password cannot be read back, but preparing the server again makes a
    // new one, different from the first.
    fs::remove(demo.FicheroClave());
    EXPECT_THROW(demo.ClaveServidor(), std::runtime_error);
    EXPECT_NE(demo.PrepararServidor(43210), clave);
}

// On a machine whose server listens on ::1 alone (Debian's, on a stock
// machine), settings that name 127.0.0.1 are refused: the error the start-up
// shows names that cause and what works, and with the address it names the
// kitchen signs in.
TEST_F(KitchenDemoTest, ARefusedLoopbackAddressIsExplainedAtStartUp)
{
    testsupport::PrivateServer::Options soloIPv6;
    soloIPv6.bindAddress = "::1";
    testsupport::PrivateServer servidor(soloIPv6);
    demo.UsarServidor("[::1]", servidor.port(), servidor.password());
    // UsarServidor has just written settings that work; only the address is replaced, so port and
    // password stay right and the failure comes from the address alone.
    TConfigMonitor(demo.Ini()).SetSistemaIPServidor("127.0.0.1");
    Entorno comun("ZELTORA_COMMON_DATA", demo.Comun());
    Entorno usuario("ZELTORA_USER_DATA", demo.Usuario());
    GetVistaPaths().Reset();
    ScriptedStartupUi ui;
    ui.logins = {{"carmen", "1111"}};
    // Plays the user in the settings dialog: corrects the address and returns true, after which
    // the start-up tries again.
    ui.ajustes = [](TMonitorData &d) {
        d.Settings->SetSistemaIPServidor("[::1]");
        return true;
    };
    mensajes.answer(mb::IdYes);  // "¿Desea ver el mensaje de error?"
    TMonitorData data(ui);
    ASSERT_GE(mensajes.messages().size(), 2u);
    // Message 0 is the question answered with Yes above, message 1 the error text itself; hence
    // the check for at least two.
    const std::string error = mensajes.messages()[1].message;
    for (const std::string &dice : {std::string("127.0.0.1"), std::string("::1"), std::string("RemoteBindAddress"),
                                    std::string("«IP:» localhost")})
        EXPECT_NE(error.find(dice), std::string::npos) << dice << " in " << error;
    // Once only: the attempt with the corrected address succeeded.
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 1);
    EXPECT_EQ(data.TPVDB.connectionString(), servidor.address(demo.Empresa()));
    EXPECT_EQ(data.CurrentUser->LOGIN, "carmen");
}

TEST_F(KitchenDemoTest, PointedAtAServerTheDataModuleOpensEveryDatabaseThroughIt)
{
    testsupport::PrivateServer servidor;
    // The blanks around the address are deliberate: the ini must hold it without them.
    demo.UsarServidor(" 127.0.0.1 ", servidor.port(), servidor.password());
    EXPECT_FALSE(demo.UsaMotorLocal());
    {
        TConfigMonitor ajustes(demo.Ini());
        EXPECT_EQ(ajustes.GetSistemaIPServidor(), "127.0.0.1");
        EXPECT_EQ(ajustes.GetPortServidor(), servidor.port());
        EXPECT_EQ(ajustes.GetUsuarioBD(), "SYSDBA");
        EXPECT_EQ(ajustes.GetPasswordBD(), servidor.password());
        // The ini now holds the server's password, so its owner alone may read or write it.
        EXPECT_EQ(fs::status(demo.Ini()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        // The program's own saves (the last user, the settings dialog) keep it so.
        ajustes.SetUltimoUsuario("carmen");
        // Checked again after a save, since rewriting a file can easily bring back the default
        // permissions.
        EXPECT_EQ(fs::status(demo.Ini()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    {
        // The block ends the data module and restores the variables before the demo is switched
        // back to its files.
        Entorno comun("ZELTORA_COMMON_DATA", demo.Comun());
        Entorno usuario("ZELTORA_USER_DATA", demo.Usuario());
        GetVistaPaths().Reset();
        ScriptedStartupUi ui;
        ui.logins = {{"carmen", "1111"}};
        TMonitorData data(ui);
        EXPECT_EQ(data.MONSISTEMA.connectionString(), servidor.address(demo.Datos() + "/ZELT.SISTEMA.FDB"));
        EXPECT_EQ(data.TPVSISTEMA.connectionString(), servidor.address(demo.SistemaKorvane()));
        EXPECT_EQ(data.TPVDB.connectionString(), servidor.address(demo.Empresa()));
        db::Query q(data.IBTransaction);
        // Asks the engine how this very connection came in. TCPv4 shows that it went over the
        // network; an embedded attachment has no remote protocol.
        q.sql().setText("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        q.open();
        EXPECT_EQ(q.field(0).asString(), "TCPv4");
        q.close();
        data.IBTransaction.commit();
        EXPECT_EQ(data.CurrentUser->LOGIN, "carmen");
    }

    // Back to the files: the row is written through the embedded engine.
    demo.UsarServidor("", 0, "");
    EXPECT_TRUE(demo.UsaMotorLocal());
    // The same address that Crear writes for a demo working on its files.
    EXPECT_EQ(TConfigMonitor(demo.Ini()).GetSistemaIPServidor(), "0.0.0.0");
    db::Database sistema(demo.SistemaKorvane());
    sistema.connect();
    db::Transaction tr(sistema);
    db::Query q(tr);
    // Row 1 is the one the ini selects with GetIDBDKorvane.
    q.sql().setText("SELECT IP, PORT, PATH FROM CONEXIONBD WHERE ID = 1");
    q.open();
    EXPECT_EQ(q.field("IP").asString(), "");
    EXPECT_EQ(q.field("PATH").asString(), demo.Empresa());
}

}  // namespace
