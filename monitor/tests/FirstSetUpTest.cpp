// A kitchen set up as its IT person sets it up, without a line of SQL: the
// databases and the kitchen's first data made by zeltora-mkdb on a Firebird
// server, the settings written as root writes them (the monitors' own
// Firebird user, never SYSDBA), then the program's start-up, the cook's
// sign-in and the board. And every change the board makes, made as that user.
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/MessageHook.h"
#include "monitor/board/BoardReads.h"
#include "monitor/board/LineaComanda.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/window/FMainMonitor.h"
#include "reports/ReportEngine.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MessageRecorder.h"

#include "AlertRecorder.h"
#include "KitchenFixture.h"
#include "ScriptedStartupUi.h"
#include "WindowTestEnv.h"

#include <QAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace {

namespace fs = std::filesystem;

const char *const kPasswords = "clave-admin\nclave-cocina\nclave-monitores\n";

// zeltora-mkdb as root runs it on the server, with SYSDBA's password in its
// environment and the kitchen's passwords on its standard input.
void Mkdb(const testsupport::PrivateServer &server, const testsupport::TempDir &dir,
          const std::vector<std::string> &args, const std::string &input = "")
{
    static int n = 0;
    const std::string base = dir.file("mkdb" + std::to_string(++n));
    std::ofstream(base + ".in", std::ios::binary) << input;
    std::vector<std::string> argv{ZEL_MKDB};
    argv.insert(argv.end(), args.begin(), args.end());
    const int rc = testsupport::runProgram(argv, {{"ISC_PASSWORD", server.password()}}, base + ".out",
                                           std::chrono::seconds(60), testsupport::ChildStreams{base + ".in", ""});
    std::ifstream out(base + ".out");
    ASSERT_EQ(rc, 0) << std::string((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
}

// The settings root writes into the kitchen machine's ini.
void WriteSettings(const testsupport::PrivateServer &server, const wintest::ProgramFolders &folders)
{
    const std::string ini = folders.Common() + "/Tolvar Roruverizoz/Zeltora/Zeltora.ini";
    fs::create_directories(fs::path(ini).parent_path());
    TConfigMonitor settings(ini);
    settings.SetSistemaIPServidor("127.0.0.1");
    settings.SetPortServidor(server.port());
    settings.SetRutaBD(server.root());
    settings.SetUsuarioBD("ZELTORA");
    settings.SetPasswordBD("clave-monitores");
    settings.SetIDBDKorvane(1);
    settings.SetMonDefecto(1, "COCINA");
}

TEST(FirstSetUp, TheToolsKitchenReachesABoardAsTheMonitorsOwnUser)
{
    wintest::ProgramFolders folders;
    testsupport::MessageRecorder messages;
    AlertRecorder alerts;
    framework::setApplicationTitle("Zeltora Korvane");
    testsupport::PrivateServer server;
    const std::string business = server.root() + "/RESTAURANTE.FDB";
    const std::string suite = server.root() + "/KORVANE.SISTEMA.FDB";
    Mkdb(server, folders.Dir(), {"business", server.address(business)});
    Mkdb(server, folders.Dir(), {"suite", server.address(suite)});
    Mkdb(server, folders.Dir(), {"monitor", server.address(server.root() + "/ZELT.SISTEMA.FDB")});
    Mkdb(server, folders.Dir(), {"kitchen", server.address(suite), server.address(business)}, kPasswords);
    WriteSettings(server, folders);

    ScriptedStartupUi ui{ScriptedStartupUi::Logins{{"cocina", "clave-cocina"}}};
    // A database it cannot open sends the program back to the settings
    // dialog; the server's reason is shown first.
    messages.defaultResult = mb::IdYes;
    ui.ajustes = [&](TMonitorData &) -> bool {
        throw std::runtime_error("the settings dialog opened after: " +
                                 (messages.empty() ? std::string() : messages.last().message));
    };
    auto data = std::make_unique<TMonitorData>(ui);
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 0) << "no settings dialog";
    for (const db::Database *d : {&data->TPVDB, &data->TPVSISTEMA, &data->MONSISTEMA}) {
        EXPECT_TRUE(d->connected());
        EXPECT_EQ(d->user(), "ZELTORA");
    }
    EXPECT_EQ(data->TPVDB.connectionString(), server.address(business));
    EXPECT_EQ(data->CurrentUser->LOGIN, "cocina");
    EXPECT_EQ(ui.vendedores, 1);

    auto window = std::make_unique<TFMainMonitor>(*data);
    window->setWindowState(Qt::WindowNoState);
    window->resize(1280, 800);
    window->show();
    ASSERT_NE(window->Board, nullptr);
    ASSERT_NE(window->Monitor, nullptr);
    EXPECT_EQ(window->Monitor->Codigo, "COCINA");
    wintest::Pump(100);
    // The save right is read aside, as the board is.
    ASSERT_TRUE(wintest::WaitFor([&] { return data->Aside.Idle() && window->Board->RefreshIdle(); }, 30000));
    EXPECT_TRUE(window->acListo->isVisible()) << "the cook may change states";

    // A terminal sends an order to the kitchen; it reaches the board, and the
    // cook's "Listo" is stored.
    {
        auto terminal = server.connect(business);
        db::Transaction tr(*terminal);
        db::Statement s(tr);
        for (const char *sql :
             {"INSERT INTO COMANDA (IDCOMANDA, NUMCOMANDA, LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, "
              "FECHAHORAENVIO, CAJA_APARCADO, SERIE_APARCADO, TICKET_APARCADO, MAXORDENVIADO) "
              "VALUES (1, 1, 'M01', 'MESA', 2, CURRENT_TIMESTAMP, 1, 1, 1, 0)",
              "INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, TICKET_APARCADO, "
              "SERIE_APARCADO, CAJA_APARCADO, NUM_LIN, HORA, CONCEPTO, CANTIDAD, PARTEDEMENU, GRUPO, CODIGOMENU, "
              "LORDART, POSCOMENSAL, LIN_ANULADA, NUM_LIN_ART, CODMON_, TIEMPOPREPLATO) "
              "VALUES (1, 1, 1, 1, 1, 1, 1, 1, CURRENT_TIMESTAMP, 'Croquetas', 2, 'N', '', '0', 1, 0, 0, 1, "
              "'COCINA', 10)",
              "EXECUTE PROCEDURE POSTEVENT_MONITORS_BUTONE ('COCINA', 1, 1)"}) {
            s.sql().setText(sql);
            s.execute();
            s.close();
        }
        tr.commit();
    }
    TLabelComanda *line = nullptr;
    ASSERT_TRUE(wintest::WaitFor(
        [&] {
            TListLabelComanda &list = window->Board->Widgets();
            for (int i = 0; i < list.GetCount(); ++i)
                if (list.GetItem(i)->Data.IdLinComanda == 1) line = list.GetItem(i);
            return line != nullptr && window->Board->RefreshIdle();
        },
        30000));
    EXPECT_EQ(alerts.Tones, 1) << "the monitor's alert sounded";
    line->SetSelected(true);
    line->Paint();
    window->UpdateActions();
    window->acListo->trigger();
    // Written aside: answered once the aside is idle.
    ASSERT_TRUE(wintest::WaitFor([&] { return data->Aside.Idle() && window->Board->ChangesIdle(); }, 30000));
    {
        auto check = server.connect(business);
        db::Transaction tr(*check);
        db::Query q(tr);
        q.sql().setText("SELECT ESTADO_PREP FROM LINEACOMANDA WHERE IDLIN_COMANDA = 1");
        q.open();
        EXPECT_EQ(q.field(0).asString(), "2");
        q.close();
        tr.commit();
    }
    EXPECT_TRUE(messages.empty()) << messages.last().message;
    window.reset();
    data.reset();
}

// Every write of the board, the ready-dish slip's query and the board's own
// reads, on a connection of the monitors' user to a kitchen with orders.
TEST(FirstSetUp, TheMonitorsOwnUserMakesEveryChangeTheBoardMakes)
{
    testsupport::qtApp();
    kitchen::KitchenWorld k;
    // Order 301: a menu with two first courses on the first line of its parked ticket.
    k.Add(kitchen::Comanda{301, 31, "M01"});
    for (const auto &[id, position, name] : {std::tuple{3010, 1000, "Ensalada"}, std::tuple{3011, 1001, "Sopa"}}) {
        kitchen::Linea dish = kitchen::MenuDish(301, id, position, "PRIMEROS", 1, name);
        dish.IdEnvio = 301;
        k.Add(dish);
    }
    k.AddParkedLine(301, 1, "PRIMEROS", 1000, "Ensalada");
    k.AddParkedLine(301, 2, "PRIMEROS", 1001, "Sopa");
    // The fixture records each call of the procedure in a table of its own:
    // the procedure, not its caller, is given the right to write there.
    k.Exec("GRANT INSERT ON POSTEVENT_LOG TO PROCEDURE POSTEVENT_MONITORS_BUTONE");
    k.Exec("GRANT USAGE ON SEQUENCE POSTEVENT_LOG_ID TO PROCEDURE POSTEVENT_MONITORS_BUTONE");
    const std::string business = k.Db().path();
    k.Db().db().disconnect();

    testsupport::PrivateServer server;
    testsupport::TempDir dir;
    const std::string suite = server.root() + "/KORVANE.SISTEMA.FDB";
    Mkdb(server, dir, {"suite", server.address(suite)});
    Mkdb(server, dir, {"kitchen", server.address(suite), server.address(business)}, kPasswords);

    db::Database monitor(server.address(business), "ZELTORA", "clave-monitores");
    monitor.connect();
    db::Transaction tr(monitor);
    db::Statement s(tr);
    const LineWriteContext context{"COC", false, true};

    std::vector<BoardRow> rows = TBoardReads(tr).Rows(BoardMonitor{"COC", 0, 4, 0}, BoardFilter{}, false);
    auto line = [&](int idLin) {
        for (const BoardRow &r : rows)
            if (r.IdLinComanda == idLin && !r.EsExtra) return TLineaComandaData::FromRow(r, true);
        ADD_FAILURE() << "line " << idLin << " is not on the board";
        return TLineaComandaData{};
    };
    TLineaComandaData croquetas = line(k.Croquetas.IdLin), entrecot = line(k.Entrecot.IdLin);
    TLineaComandaData ensalada = line(3010), sopa = line(3011);
    croquetas.Estado = EstadoPrep::Listo;
    EXPECT_EQ(croquetas.UpdateState(s, context), 2) << "the dish and its extra";
    entrecot.DescIncidencia = "Sin punto";
    EXPECT_EQ(entrecot.UpdateIncident(s, context), 1);
    entrecot.Finalizado = true;
    EXPECT_GE(entrecot.UpdateFinished(s, context), 1);
    sopa.MoveMenuPosition(s, context, ensalada.NumLinMenu, sopa.NumLinMenu, ensalada);

    TReportEngine slip;
    slip.SetTransaction(&tr);
    slip.SetReportName(std::string(ZEL_SOURCE_DIR_DEFAULT) + "/reports/layouts/PlatoListo.zrl");
    slip.SetParam("pIdLin", std::to_string(croquetas.IdLinComanda));
    EXPECT_FALSE(slip.Render().empty());
    tr.commit();
    monitor.disconnect();

    auto sysdba = server.connect(business);
    db::Transaction check(*sysdba);
    auto text = [&](const std::string &sql) {
        db::Query q(check);
        q.sql().setText(sql);
        q.open();
        const std::string v = q.field(0).asString();
        q.close();
        return v;
    };
    EXPECT_EQ(text("SELECT ESTADO_PREP FROM LINEACOMANDA WHERE IDLIN_COMANDA = " +
                   std::to_string(croquetas.IdLinComanda) + " AND ESEXTRA = 0"),
              "2");
    EXPECT_EQ(text("SELECT DESC_INCIDENCIA || FINALIZADO FROM LINEACOMANDA WHERE IDLIN_COMANDA = " +
                   std::to_string(entrecot.IdLinComanda) + " AND ESEXTRA = 0"),
              "Sin punto1");
    EXPECT_EQ(text("SELECT NUM_LIN_MENU FROM LINEACOMANDA WHERE IDLIN_COMANDA = 3011"), "1000");
    EXPECT_EQ(text("SELECT NUM_LIN_COMANDA FROM LINEAVENTA_APARCADO WHERE TICKET_ = 301 AND CONCEPTO = 'Sopa'"),
              "1000");
    EXPECT_EQ(text("SELECT COUNT(*) FROM POSTEVENT_LOG"), "4");
    check.commit();
}

}  // namespace
