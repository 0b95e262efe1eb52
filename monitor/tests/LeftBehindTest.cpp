// A call the aside leaves behind (a server that hangs under it, given up by
// Forget or by the aside's Close at the data module's end) comes back from
// the client library once the server lets it go, long after its owners are
// gone: the window that asked it, and the data module whose connections,
// transactions and statements it runs on, and whose operations made it (the
// settings dialog's lists and reload, the ready-dish slips' engines, the
// sign-in's reconnection). It touches nothing they freed: the data module's
// storage, destroyed and then overwritten with a pattern here, is found as it
// was left (a read of it would meet the pattern: a crash), and the call ends
// as the server answers it.
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "monitor/board/BoardReader.h"
#include "monitor/board/LineaComanda.h"
#include "monitor/dialogs/AddIncidencia.h"
#include "monitor/dialogs/FConfigMonitor.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/startup/Aside.h"
#include "monitor/startup/ConnectionWatch.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/window/ReadyDishPrinter.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TcpRelay.h"

#include "KitchenFixture.h"
#include "KitchenServer.h"
#include "ScriptedStartupUi.h"
#include "WindowTestEnv.h"

#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using Silence = testsupport::TcpRelay::Silence;
using std::chrono::milliseconds;

// What the window's call does on the data module (as the program's calls do).
enum class Use {
    ReadTransaction,  // the incident list: a statement of its own on the windows' read transaction
    SharedQuery,      // the data module's shared query, in a read (Reading)
    // Made by the data module's operations, as their callers ask them:
    SettingsLists,    // the settings dialog's lists (the suite's CONEXIONBD, then the monitors)
    SuiteReload,      // the settings dialog's "Recargar": the suite's system database opened anew
    ReadyDishSlips,   // two ready dishes' slips, each on an engine of its own
    LostReconnected,  // the sign-in's check: the own system database, found lost, made anew
};
// How the call is given up.
enum class GivenUp {
    ByTheModulesEnd,     // the data module's end closes its aside under the call
    ByForgetThenTheEnd,  // the window forgets its call (its destructor), then the module ends
};
struct Row {
    const char *name;
    Use use;
    GivenUp givenUp;
    int leastGot;  // what the call gives at least once the server answered it
    // The call opens a connection with the program's own connect bound (the
    // settings' reload does, whatever the test set): a server answering
    // later than that after the call began may find it given up already.
    bool ownConnectBound = false;
};
void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

constexpr unsigned char kPattern = 0x5A;
// The call waits on the server this long at most, should the test not let it go.
constexpr milliseconds kPatience{30000};
// What the module's end may take with a stuck call: the aside's answer
// deadline for a call that names no connection, with room for a loaded machine.
constexpr milliseconds kEndBound = TAside::kAnswerDeadline + milliseconds(1500);

std::string Layout()
{
    const char *s = std::getenv("ZEL_SOURCE_DIR");
    return std::string(s ? s : ZEL_SOURCE_DIR_DEFAULT) + "/reports/layouts/PlatoListo.zrl";
}

// Made as the call begins (the module is there then); what it does after runs
// on what it took.
struct Slips {
    std::vector<TLineaComandaData> ready;  // the dishes the cook chose
    std::vector<std::string> files;        // the engines' files, as the call makes them
};
int MakeTheCall(TMonitorData &data, Use use, const Slips &slips)
{
    switch (use) {
    case Use::ReadTransaction:
        return static_cast<int>(TFAddIncidencia::ReadIncidents(data.ReadTransaction).size());
    case Use::SharedQuery: {
        db::Query &q = data.Query;
        return data.Reading([&q] {
            q.close();
            q.sql().clear();
            q.sql().add("SELECT COUNT(*) FROM VENDEDOR");
            q.open();
            const int n = q.field(0).asInteger();
            q.close();
            return n;
        });
    }
    case Use::SettingsLists: {
        const TConfigMonitorArgs::Lists lists = TConfigMonitorArgs::From(data).ReadLists();
        return static_cast<int>((lists.Conexiones ? lists.Conexiones->size() : 0) +
                                (lists.Monitores ? lists.Monitores->size() : 0));
    }
    case Use::SuiteReload:
        TConfigMonitorArgs::From(data).ReloadSuite();
        return 1;
    case Use::ReadyDishSlips:
        readydish::PrintLines(slips.ready, TReadyDishPrintContext::From(data));
        return static_cast<int>(slips.files.size());
    case Use::LostReconnected:
        data.ReconnectLost();
        return 1;
    }
    return -1;
}

class LeftBehind : public ::testing::TestWithParam<Row> {
protected:
    wintest::ProgramFolders folders;
    testsupport::MessageRecorder messages;
    kitchen::KitchenWorld k;
    std::unique_ptr<kitchen::KitchenServer> served;
    std::unique_ptr<testsupport::TcpRelay> relay;

    void SetUp() override
    {
        testsupport::qtApp();
        framework::setApplicationTitle("Zeltora Korvane");
        kitchen::OneMonitorAndItsCook(k);
        served = std::make_unique<kitchen::KitchenServer>(k, folders.Common() +
                                                                 "/Tolvar Roruverizoz/Zeltora/Zeltora.ini");
        relay = std::make_unique<testsupport::TcpRelay>(served->server->port());
        served->PointAt(relay->port());
    }
};

TEST_P(LeftBehind, TouchesNothingItsOwnersFreed)
{
    const Row &row = GetParam();
    // The data module's place, kept past the call, which may still reach it.
    alignas(TMonitorData) static unsigned char storage[sizeof(TMonitorData)];
    ScriptedStartupUi ui{ScriptedStartupUi::Logins{{"carmen", "1111"}}};
    TMonitorData *data = new (storage) TMonitorData(ui);
    ASSERT_NE(data->CurrentUser, nullptr);
    // The board's reader connection is the window's, as the window takes it.
    const std::unique_ptr<TBoardConnection> board = data->TakeBoardConnection();
    const std::shared_ptr<db::Database::Life> business = data->TPVDB.life();
    // Nothing but its owners gives the call up: it waits on the server.
    for (db::Database *d : data->Conexiones()) {
        d->setAnswerDeadline(kPatience);
        d->setConnectTimeout(static_cast<int>(kPatience.count() / 1000));
    }
    Slips slips;
    if (row.use == Use::ReadyDishSlips) {
        for (const kitchen::Linea *l : {&k.Croquetas, &k.Paella}) {
            TLineaComandaData line;
            line.IdLinComanda = l->IdLin;
            line.Concepto = l->Concepto;
            line.Estado = "2";
            line.Cantidad = 1;
            slips.ready.push_back(line);
        }
        data->ReportEngineFactory = wintest::PdfSlips(data->TPVDB, folders.Dir().path(), slips.files);
        data->Settings->SetImpresoraSistema("Cocina");
        data->Settings->SetFormatoPlatoListo(Layout());
    }
    // Found lost: made anew first, on the hung server.
    if (row.use == Use::LostReconnected) data->MONSISTEMA.markLost();

    struct Call {
        std::mutex m;
        bool entered = false, ended = false;
        std::chrono::steady_clock::time_point enteredAt;
        int got = -1;
        std::string threw;
    };
    const auto call = std::make_shared<Call>();
    auto window = std::make_unique<QObject>();
    relay->hold(Silence::Hung);
    // Named no connection: nothing abandons it, it waits for the server (as
    // a call stuck inside the client library does, even abandoned).
    data->Aside.Post(
        window.get(), {},
        [data, use = row.use, call, &slips] {
            {
                std::lock_guard<std::mutex> lock(call->m);
                call->entered = true;
                call->enteredAt = std::chrono::steady_clock::now();
            }
            int got = -1;
            std::string threw;
            try {
                got = MakeTheCall(*data, use, slips);
            } catch (const std::exception &e) {
                threw = e.what();
            }
            std::lock_guard<std::mutex> lock(call->m);
            call->got = got;
            call->threw = threw;
            call->ended = true;
        },
        [](TAsideOutcome<void>) {});
    const auto is = [&call](bool Call::*flag) {
        std::lock_guard<std::mutex> lock(call->m);
        return (*call).*flag;
    };
    ASSERT_TRUE(wintest::WaitFor([&] { return is(&Call::entered); }));
    // Inside the client library, waiting on the server.
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_FALSE(is(&Call::ended)) << "the server answered through the relay's hang";

    // Should the owners' end wait for the server, the server answers again
    // well past its bound, so that the test ends.
    testsupport::ResumeOnce resumer(*relay, 3 * kEndBound);
    const auto resume = [&resumer] { resumer.resume(); };
    if (row.givenUp == GivenUp::ByForgetThenTheEnd) {
        data->Aside.Forget(window.get());
        window.reset();
    }
    QElapsedTimer took;
    took.start();
    // The connection's own goodbye no longer waits on the server the call keeps.
    data->TPVDB.setAnswerDeadline(milliseconds(300));
    data->~TMonitorData();
    const qint64 ended = took.elapsed();
    std::memset(storage, kPattern, sizeof storage);
    EXPECT_LT(ended, kEndBound.count()) << "the data module's end waited " << ended << " ms for the stuck call";
    // The call's own connect may have given up by now on a loaded machine.
    const auto pastItsBound = [&](std::chrono::steady_clock::time_point at) {
        std::lock_guard<std::mutex> lock(call->m);
        return row.ownConnectBound &&
               at - call->enteredAt >= std::chrono::seconds(TConnectionWatch::kConnectTimeoutSeconds);
    };
    if (!pastItsBound(std::chrono::steady_clock::now())) {
        EXPECT_FALSE(is(&Call::ended)) << "the call ended before the server let it go";
    }

    const auto resumedAt = std::chrono::steady_clock::now();
    resume();
    ASSERT_TRUE(wintest::WaitFor([&] { return is(&Call::ended); }, 20000)) << "the call never came back";
    {
        const bool givenUpFirst = pastItsBound(resumedAt);
        std::lock_guard<std::mutex> lock(call->m);
        if (givenUpFirst && !call->threw.empty()) {
            // A loaded machine: the module's end took long enough for the
            // call's own connect to give up first, which is its answer.
            EXPECT_NE(call->threw.find("no ha contestado"), std::string::npos) << call->threw;
        } else {
            EXPECT_EQ(call->threw, "") << "the call did not end as the server answered it";
            EXPECT_GE(call->got, row.leastGot);
        }
    }
    // What it used goes once it is over (the connection's goodbye included).
    EXPECT_TRUE(wintest::WaitFor([&] {
        std::lock_guard<std::mutex> lock(business->m);
        return business->db == nullptr;
    })) << "the business database was never let go";
    wintest::Pump(100);
    const auto touched = std::count_if(std::begin(storage), std::end(storage),
                                       [](unsigned char b) { return b != kPattern; });
    EXPECT_EQ(touched, 0) << "the call left behind wrote into the data module it outlived";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LeftBehind,
    ::testing::Values(
        Row{"ReadOnItsTransactionAtTheModulesEnd", Use::ReadTransaction, GivenUp::ByTheModulesEnd, 0},
        Row{"SharedQueryForgottenThenTheModulesEnd", Use::SharedQuery, GivenUp::ByForgetThenTheEnd, 1},
        // A database list and a monitor at least.
        Row{"SettingsListsAtTheModulesEnd", Use::SettingsLists, GivenUp::ByTheModulesEnd, 2},
        Row{"SuiteReloadForgottenThenTheModulesEnd", Use::SuiteReload, GivenUp::ByForgetThenTheEnd, 1, true},
        Row{"ReadyDishSlipsAtTheModulesEnd", Use::ReadyDishSlips, GivenUp::ByTheModulesEnd, 2},
        Row{"LostConnectionMadeAnewAtTheModulesEnd", Use::LostReconnected, GivenUp::ByTheModulesEnd, 1}),
    [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

}  // namespace
