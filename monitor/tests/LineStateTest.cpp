// The cook's changes written back: state buttons, finishing, going back,
// the double-click advance, incidents, moving menu dishes, the parked-ticket
// lock and the rights, each one transaction announced to every monitor.
#include "db/Error.h"
#include "db/EventAlerter.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/tests/KitchenFixture.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"
#include "catalogue/MenuTPV.h"
#include "tickets/KitchenOrderGenerator.h"
#include "tickets/KitchenOrderWriter.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using kitchen::KitchenWorld;
using kitchen::Linea;
using namespace std::chrono_literals;

namespace {

// A connect bounded and tried again, as the program's are. Once in a long
// while, on a loaded machine, the process a Classic server's listener forks
// for a new connection never answers it; unbounded, the client library
// waits its own three minutes for that answer and then says the connection
// was rejected.
void ConnectTried(db::Database &d)
{
    d.setConnectTimeout(20);
    for (int attempt = 1;; ++attempt) {
        try {
            d.connect();
            return;
        } catch (const db::Error &e) {
            if (attempt == 3 || e.code() != db::isc::network_error) throw;
            std::cout << "connect " << attempt << " to " << d.connectionString() << " refused (" << e.what()
                      << "): tried again\n";
        }
    }
}

struct Board {
    explicit Board(KitchenWorld &w, int permiso = 15) : Board(w.Db().db(), permiso) {}
    // A monitor on a connection of its own.
    Board(db::Database &db, int permiso = 15)
        : reads(db, db::TransactionOptions::ReadOnly()), tr(db), sql(tr), data(reads, sql)
    {
        data.Monitor = BoardMonitor{"COC", 0, 4, 0};
        data.Permissions.PermisoMonitor = [permiso] { return permiso; };
        data.Permissions.PermisoCambioMenu = [permiso] { return permiso; };
        Reload(EstadoFiltro::Pendiente);
    }
    void Reload(int state) { data.Refresh(BoardFilter{state, 0, "TODOS"}); }
    // The dish line of the board named so (not its extras).
    TLineaComandaData Line(const std::string &concepto, int numLin = -1)
    {
        for (const BoardRow &r : data.Rows)
            if (r.Concepto == concepto && !r.EsExtra && (numLin < 0 || r.NumLin == numLin))
                return TLineaComandaData::FromRow(r, data.Settings.ResaltarLineasCanceladas);
        throw std::runtime_error("no line " + concepto);
    }
    db::Transaction reads, tr;
    db::Statement sql;
    TPanelMonitorData data;
};

// Listens on its own connection, as another monitor does.
class Listener {
public:
    Listener(KitchenWorld &w, const std::string &event) : db_(w.Db().connectAgain()), alerter_(*db_)
    {
        alerter_.setEvents({event});
        alerter_.setHandler([this](const std::string &, int count) { count_ += count; });
        alerter_.registerEvents();
    }
    bool Heard(std::chrono::milliseconds within = 5s)
    {
        for (auto end = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(10ms))
            if (count_ > 0) return true;
        return count_ > 0;
    }
    bool Quiet() { return !Heard(300ms); }

private:
    std::atomic<int> count_{0};
    std::unique_ptr<db::Database> db_;
    db::EventAlerter alerter_;
};

using RowState = KitchenWorld::RowState;

void ExpectState(KitchenWorld &w, const Linea &l, const std::string &estado, int finalizado, int extra = 0)
{
    RowState s = w.State(l.IdEnvio, l.NumLinComanda, extra);
    EXPECT_EQ(s.Estado, estado) << l.Concepto << (extra ? " (extra)" : "");
    EXPECT_EQ(s.Finalizado, finalizado) << l.Concepto << (extra ? " (extra)" : "");
}

}  // namespace

TEST(LineStateTest, ReadyBatchIsOneTransactionAnnouncedAtCommit)
{
    KitchenWorld w;
    Listener other(w, "COC");
    Board b(w);
    TLineaComandaData croquetas = b.Line("Croquetas"), ensalada = b.Line("Ensalada"), paella = b.Line("Paella");

    EXPECT_EQ(b.data.ApplyState({&croquetas, &ensalada, &paella}, EstadoPrep::Listo), WriteResult::Done);

    ExpectState(w, w.Croquetas, "2", 0);
    ExpectState(w, w.Croquetas, "2", 0, 1);  // its extra follows the dish
    ExpectState(w, w.Ensalada, "2", 0);
    ExpectState(w, w.Paella, "2", 0);
    ExpectState(w, w.Sopa, "0", 0);
    auto calls = w.PostCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].CodMon, "COC");
    EXPECT_EQ(std::make_pair(calls[0].IdEnvio, calls[0].NumLin), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(calls[1].IdEnvio, calls[1].NumLin), std::make_pair(1, 1000));
    EXPECT_EQ(std::make_pair(calls[2].IdEnvio, calls[2].NumLin), std::make_pair(5, 0));
    EXPECT_EQ(calls[0].Transaction, calls[1].Transaction);
    EXPECT_EQ(calls[1].Transaction, calls[2].Transaction);
    EXPECT_TRUE(other.Heard());
    EXPECT_EQ(croquetas.Estado, "2");
    // The reload that follows the change brings the chart: 3 paellas, 2 croquetas, 1 ensalada.
    b.Reload(EstadoFiltro::Pendiente);
    std::map<std::string, double> slices;
    for (const ChartSlice &s : b.data.Chart) slices[s.Label] = s.Cantidad;
    EXPECT_DOUBLE_EQ(slices["Preparado"], 6);
}

TEST(LineStateTest, OtherMonitorsHearNothingBeforeTheCommit)
{
    KitchenWorld w;
    Listener cocina(w, "COC");
    Listener barra(w, "BAR");
    Board b(w);
    TLineaComandaData lines[] = {b.Line("Croquetas"), b.Line("Ensalada"), b.Line("Paella")};
    const long rows[] = {2, 1, 1};  // the croquetas carry their extra along
    LineWriteContext c = b.data.WriteContext();
    b.sql.transaction().ensureStarted();
    for (int i = 0; i < 3; ++i) {
        lines[i].Estado = EstadoPrep::Listo;
        EXPECT_EQ(lines[i].UpdateState(b.sql, c), rows[i]);
    }
    EXPECT_TRUE(cocina.Quiet());
    ExpectState(w, w.Croquetas, "0", 0);  // other transactions still read the old state
    b.sql.transaction().commit();
    EXPECT_TRUE(cocina.Heard());
    EXPECT_TRUE(barra.Heard());  // every monitor is told
    ExpectState(w, w.Croquetas, "2", 0);
}

TEST(LineStateTest, FinishingSetsTheMarkAndKeepsTheState)
{
    for (bool resaltar : {false, true}) {
        SCOPED_TRACE(resaltar ? "ResaltarLineasCanceladas on" : "off");
        KitchenWorld w;
        Board b(w);
        b.data.Settings.ResaltarLineasCanceladas = resaltar;
        TLineaComandaData entrecot = b.Line("Entrecot", 2);
        EXPECT_EQ(entrecot.Cancelada, resaltar);
        EXPECT_EQ(b.data.ApplyState({&entrecot}, EstadoPrep::Finalizado), WriteResult::Done);
        ExpectState(w, w.Entrecot, "1", 1);
        // The line that cancels it is finished with it only while cancelled lines are highlighted.
        ExpectState(w, w.EntrecotAnulado, "0", resaltar ? 1 : 0);
        EXPECT_EQ(w.PostCalls().size(), 1u);
        EXPECT_EQ(w.Int("SELECT COUNT(*) FROM LINEACOMANDA WHERE ESTADO_PREP='3'"), 0);
    }
}

TEST(LineStateTest, GoingBackReopensAFinishedLineOnlyWhenAllowed)
{
    for (bool retroceder : {false, true}) {
        SCOPED_TRACE(retroceder ? "RetrocederEstado on" : "off");
        KitchenWorld w;
        Board b(w);
        b.data.Settings.RetrocederEstado = retroceder;
        b.Reload(EstadoFiltro::Finalizado);
        TLineaComandaData tortilla = b.Line("Tortilla");
        ASSERT_TRUE(tortilla.Finalizado);
        EXPECT_EQ(b.data.ApplyState({&tortilla}, EstadoPrep::Preparacion), WriteResult::Done);
        ExpectState(w, w.Tortilla, "1", retroceder ? 0 : 1);
    }
}

// Monitor A still shows a dish that monitor B has just finished (a board is
// not rebuilt while the cook has lines selected): whatever A then does to
// the dish, the finished mark stays, unless going back is allowed.
TEST(LineStateTest, AStaleBoardNeverReopensALineAnotherMonitorFinished)
{
    struct Case {
        const char *action;
        bool retroceder;
        std::string estado;  // ESTADO_PREP afterwards
        int finalizado;
    };
    for (const Case &c : {Case{"Listo", false, "2", 1}, Case{"circle gesture", false, "1", 1},
                          Case{"double-click", false, "1", 1}, Case{"Listo", true, "2", 0}}) {
        SCOPED_TRACE(std::string(c.action) + (c.retroceder ? ", RetrocederEstado on" : ""));
        KitchenWorld w;
        Board a(w);
        auto otherDb = w.Db().connectAgain();
        Board b(*otherDb);
        a.data.Settings.RetrocederEstado = c.retroceder;
        TLineaComandaData mine = a.Line("Croquetas");
        TLineaComandaData theirs = b.Line("Croquetas");

        ASSERT_EQ(b.data.ApplyState({&theirs}, EstadoPrep::Finalizado), WriteResult::Done);
        ExpectState(w, w.Croquetas, "0", 1);

        ASSERT_FALSE(mine.Finalizado);
        const std::string action = c.action;
        WriteResult r = action == "double-click" ? a.data.AdvanceState(mine)
                        : action == "Listo"      ? a.data.ApplyState({&mine}, EstadoPrep::Listo)
                                                 : a.data.ApplyState({&mine}, *TPanelMonitorData::GestureState(27));
        EXPECT_EQ(r, WriteResult::Done);
        ExpectState(w, w.Croquetas, c.estado, c.finalizado);
        ExpectState(w, w.Croquetas, c.estado, c.finalizado, 1);  // and its extra
        b.Reload(EstadoFiltro::Pendiente);
        bool shown = false;
        for (const BoardRow &row : b.data.Rows) shown = shown || row.Concepto == "Croquetas";
        EXPECT_EQ(shown, c.finalizado == 0) << "the dish on the other monitor's pending board";
    }
}

TEST(LineStateTest, DoubleClickAdvancesOneStep)
{
    KitchenWorld w;
    struct Case {
        const Linea &line;
        std::string from;
        WriteResult result;
        std::string stored;
        int finalizado;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {w.Croquetas, "0", WriteResult::Done, "1", 0, "1"},
        {w.Ensalada, "1", WriteResult::Done, "2", 0, "2"},
        {w.Sopa, "2", WriteResult::Done, "2", 1, "3"},  // finished, the state stays
        {w.Merluza, "4", WriteResult::Unchanged, "4", 0, "4"},
        {w.Paella, "-1", WriteResult::Unchanged, "-1", 0, "-1"},
        {w.Flan, "-2", WriteResult::Unchanged, "-2", 0, "-2"},
        {w.Entrecot, "3", WriteResult::Unchanged, "3", 0, "3"},
    };
    for (const Case &c : cases)
        w.Exec("UPDATE LINEACOMANDA SET ESTADO_PREP='" + c.from + "' WHERE IDENVIO_COMANDA=" +
               std::to_string(c.line.IdEnvio) + " AND NUM_LIN_COMANDA=" + std::to_string(c.line.NumLinComanda));
    Board b(w);
    std::size_t calls = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE("from " + c.from);
        TLineaComandaData line = b.Line(c.line.Concepto, c.line.NumLin);
        ASSERT_EQ(line.Estado, c.from);
        EXPECT_EQ(b.data.AdvanceState(line), c.result);
        ExpectState(w, c.line, c.stored, c.finalizado);
        EXPECT_EQ(line.Estado, c.shown);
        if (c.result == WriteResult::Done) ++calls;
        EXPECT_EQ(w.PostCalls().size(), calls);
    }
    // The extra of the croquetas moved with its dish.
    ExpectState(w, w.Croquetas, "1", 0, 1);
}

// A terminal writes a dish's extras with the line-id generator's current
// value: when another terminal drew one between the dish and its extra, the
// extra carries that line id instead of its dish's. It is still the dish's
// extra (its key), and every write on the dish reaches it: a finished dish
// whose extra stayed open would leave the extra alone on the board, where no
// touch reaches it.
TEST(LineStateTest, AnExtraWithAnotherLineIdFollowsItsDish)
{
    using Action = std::function<WriteResult(Board &, TLineaComandaData &)>;
    struct Case {
        const char *name;
        Action action;
        std::string estado;
        int finalizado;
    };
    const std::vector<Case> cases = {
        {"Listo", [](Board &b, TLineaComandaData &l) { return b.data.ApplyState({&l}, EstadoPrep::Listo); }, "2", 0},
        {"Finalizado",
         [](Board &b, TLineaComandaData &l) { return b.data.ApplyState({&l}, EstadoPrep::Finalizado); }, "0", 1},
        {"incident",
         [](Board &b, TLineaComandaData &l) { return b.data.ApplyState({&l}, EstadoPrep::Incidencia, "Sin alioli"); },
         "-1", 0},
        {"double-click", [](Board &b, TLineaComandaData &l) { return b.data.AdvanceState(l); }, "1", 0},
    };
    for (bool resaltar : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (resaltar ? ", ResaltarLineasCanceladas on" : ""));
            testsupport::MessageRecorder messages;
            KitchenWorld w;
            w.Exec("UPDATE LINEACOMANDA SET IDLIN_COMANDA=" + std::to_string(w.Croquetas.IdLin + 500) +
                   " WHERE IDENVIO_COMANDA=" + std::to_string(w.Croquetas.IdEnvio) +
                   " AND NUM_LIN_COMANDA=" + std::to_string(w.Croquetas.NumLinComanda) + " AND ESEXTRA=1");
            Board b(w);
            b.data.Settings.ResaltarLineasCanceladas = resaltar;
            TLineaComandaData croquetas = b.Line("Croquetas");
            EXPECT_EQ(c.action(b, croquetas), WriteResult::Done);
            EXPECT_TRUE(messages.empty()) << messages.last().message;
            ExpectState(w, w.Croquetas, c.estado, c.finalizado);
            ExpectState(w, w.Croquetas, c.estado, c.finalizado, 1);  // and its extra
            EXPECT_FALSE(w.State(1, 1, 1).Incidencia.has_value()) << "the extra keeps no incident text";
            b.Reload(EstadoFiltro::Pendiente);
            bool shown = false;
            for (const BoardRow &row : b.data.Rows)
                shown = shown || (row.IdEnvioComanda == w.Croquetas.IdEnvio &&
                                  row.NumLinComanda == w.Croquetas.NumLinComanda);
            EXPECT_EQ(shown, c.finalizado == 0) << "the dish and its extra on the pending board";
        }
}

TEST(LineStateTest, IncidentWritesStateThenTextOnTheDishOnly)
{
    KitchenWorld w;
    Board b(w);
    TLineaComandaData croquetas = b.Line("Croquetas"), paella = b.Line("Paella");
    EXPECT_EQ(b.data.ApplyState({&croquetas, &paella}, EstadoPrep::Incidencia, "Falta género"), WriteResult::Done);
    EXPECT_EQ(w.State(1, 1).Incidencia, std::optional<std::string>("Falta género"));
    EXPECT_EQ(w.State(5, 0).Incidencia, std::optional<std::string>("Falta género"));
    ExpectState(w, w.Croquetas, "-1", 0);
    ExpectState(w, w.Croquetas, "-1", 0, 1);
    EXPECT_FALSE(w.State(1, 1, 1).Incidencia.has_value()) << "the extra keeps no incident text";
    auto calls = w.PostCalls();
    ASSERT_EQ(calls.size(), 4u);  // state and text, each announced, per line
    EXPECT_EQ(calls[0].NumLin, 1);
    EXPECT_EQ(calls[1].NumLin, 1);
    EXPECT_EQ(calls[2].IdEnvio, 5);
    EXPECT_EQ(calls[0].Transaction, calls[3].Transaction);
    EXPECT_EQ(croquetas.DescIncidencia, "Falta género");
}

TEST(LineStateTest, UpdateStateRefusesToStoreFinished)
{
    KitchenWorld w;
    Board b(w);
    TLineaComandaData croquetas = b.Line("Croquetas");
    croquetas.Estado = EstadoPrep::Finalizado;
    EXPECT_THROW(croquetas.UpdateState(b.sql, b.data.WriteContext()), std::invalid_argument);
}

TEST(LineStateTest, HeaderGesturesMapToStates)
{
    EXPECT_EQ(TPanelMonitorData::GestureState(2), std::optional<std::string>("3"));
    EXPECT_EQ(TPanelMonitorData::GestureState(24), std::optional<std::string>("2"));
    EXPECT_EQ(TPanelMonitorData::GestureState(27), std::optional<std::string>("1"));
    EXPECT_EQ(TPanelMonitorData::GestureState(1), std::nullopt);
}

namespace {

// Order 301 on the first line of its parked ticket: a menu with four first
// courses (one with an extra) and a second course, and the parked ticket's
// lines; order 302 has the same menu and must not move.
struct MenuWorld {
    MenuWorld() : w(false)
    {
        for (int order : {301, 302}) {
            w.Add(kitchen::Comanda{order, order - 300, "M01"});
            const char *names[] = {"Ensalada", "Sopa", "Gazpacho", "Pisto"};
            for (int j = 0; j < 4; ++j) {
                Linea d = kitchen::MenuDish(order, order * 10 + j, 1000 + j, "PRIMEROS", 1, names[j]);
                d.IdEnvio = order;
                w.Add(d);
                if (j == 2) w.AddExtra(d, "Sin pepino");
                w.AddParkedLine(order, j + 1, "PRIMEROS", 1000 + j, names[j]);
            }
            Linea m = kitchen::MenuDish(order, order * 10 + 9, 2000, "SEGUNDOS", 2, "Merluza");
            m.IdEnvio = order;
            w.Add(m);
            w.AddParkedLine(order, 5, "SEGUNDOS", 2000, "Merluza");
        }
    }
    // Menu positions of order 301 (LINEACOMANDA) or of parked ticket 301, by dish.
    std::map<std::string, int> Positions(bool parked, int order = 301, bool extras = false)
    {
        db::Transaction tr(w.Db().db());
        db::Query q(tr);
        if (parked)
            q.sql().add("SELECT CONCEPTO, NUM_LIN_COMANDA AS POS FROM LINEAVENTA_APARCADO WHERE TICKET_=:ID");
        else
            q.sql().add("SELECT CONCEPTO, NUM_LIN_MENU AS POS FROM LINEACOMANDA WHERE IDCOMANDA=:ID AND ESEXTRA=" +
                        std::string(extras ? "1" : "0"));
        q.param("ID").setInteger(order);
        q.open();
        std::map<std::string, int> p;
        for (; !q.eof(); q.next()) p[q.field("CONCEPTO").asString()] = q.field("POS").asInteger();
        q.close();
        tr.commit();
        return p;
    }
    KitchenWorld w;
};

}  // namespace

TEST(MenuReorderTest, MovesDishesInBothTablesBothWays)
{
    using P = std::map<std::string, int>;
    struct Case {
        const char *name;
        std::string dragged, target;
        P after;
        int extraAfter;
    };
    const std::vector<Case> cases = {
        {"up", "Gazpacho", "Ensalada",
         P{{"Ensalada", 1001}, {"Sopa", 1002}, {"Gazpacho", 1000}, {"Pisto", 1004}, {"Merluza", 2000}}, 1000},
        {"down", "Ensalada", "Gazpacho",
         P{{"Ensalada", 1002}, {"Sopa", 1000}, {"Gazpacho", 1001}, {"Pisto", 1003}, {"Merluza", 2000}}, 1001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld m;
        Board b(m.w);
        TLineaComandaData dragged = b.Line(c.dragged), target = b.Line(c.target);
        ASSERT_TRUE(target.AcceptsMenuDrop(dragged));
        P before = m.Positions(false, 302);
        EXPECT_EQ(b.data.LineDragDrop(dragged, target), WriteResult::Done);
        EXPECT_EQ(m.Positions(false), c.after);
        EXPECT_EQ(m.Positions(true), c.after);
        EXPECT_EQ(m.Positions(false, 301, true), (P{{"Sin pepino", c.extraAfter}}));  // the extra follows its dish
        EXPECT_EQ(m.Positions(false, 302), before);
        EXPECT_EQ(m.Positions(true, 302), before);
        auto calls = m.w.PostCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].NumLin, target.NumLinComanda);
        EXPECT_FALSE(b.sql.transaction().inTransaction());
    }
}

namespace {

// Order 401: a set menu on the first line of its ticket, a plain drink on the
// second and the same set menu again on the third, both with a course
// "PRIMEROS". The kitchen rows carry the line position in NUM_LIN and the
// dish's kitchen-order line number (the position in four digits followed by
// 1000 × (course + 1) + slot); the parked ticket's rows are written in the
// order the sale-line storage writes them: each line, then its dishes, each
// dish followed by its extras, with the kitchen-order line numbers.
struct TwoMenusWorld {
    TwoMenusWorld() : w(false)
    {
        w.Add(kitchen::Comanda{401, 1, "M01"});
        int counter = 0, idLin = 4000;
        auto menu = [&](int position, std::vector<std::vector<std::string>> courses) {
            w.AddParked({.Ticket = 401, .NumLin = counter++, .NumLinArt = position, .CodigoMenu = "MD",
                         .Concepto = "Menú del día"});
            const char *names[] = {"PRIMEROS", "SEGUNDOS"};
            for (int r = 0; r < static_cast<int>(courses.size()); ++r)
                for (int j = 0; j < static_cast<int>(courses[r].size()); ++j) {
                    const int number = std::stoi(std::to_string(position) + std::to_string(1000 * (r + 1) + j));
                    Linea d = kitchen::MenuDish(401, ++idLin, 1000 * r + j + 1000, names[r], r + 1, courses[r][j]);
                    d.IdEnvio = 40;
                    d.NumLin = position;
                    d.NumLinComanda = number;
                    w.Add(d);
                    const int dishRow = counter++;
                    w.AddParked({.Ticket = 401, .NumLin = dishRow, .NumLinArt = position, .ParteDeMenu = "S",
                                 .Grupo = names[r], .CodigoMenu = "MD", .Concepto = courses[r][j],
                                 .NumLinComanda = number});
                    if (courses[r][j] == "Gazpacho" || courses[r][j] == "Crema") {
                        w.AddExtra(d, "Sin sal");
                        w.AddParked({.Ticket = 401, .NumLin = counter++, .NumLinArt = position, .Grupo = names[r],
                                     .CodigoMenu = "MD", .Concepto = "Sin sal " + courses[r][j],
                                     .NumLinComanda = number, .EsExtra = 1, .NumLinRef = dishRow});
                    }
                }
        };
        menu(0, {{"Ensalada", "Sopa", "Gazpacho"}, {"Merluza"}});
        w.AddParked({.Ticket = 401, .NumLin = counter++, .NumLinArt = 1, .Concepto = "Caña"});
        menu(2, {{"Croquetas", "Crema", "Pisto"}, {"Pollo"}});
    }
    // The dishes of one ticket line as a terminal reads the parked ticket
    // back: by line, then kitchen-order line number, then row.
    std::vector<std::string> ParkedOrder(int position)
    {
        return Concepts({"SELECT CONCEPTO FROM LINEAVENTA_APARCADO WHERE TICKET_=401 AND NUM_LIN_ART=:P",
                         "ORDER BY NUM_LIN_ART ASC, NUM_LIN_COMANDA ASC, NUM_LIN ASC"},
                        position);
    }
    // The kitchen's rows of one ticket line, in board order.
    std::vector<std::string> KitchenOrder(int position)
    {
        return Concepts({"SELECT CONCEPTO FROM LINEACOMANDA WHERE IDCOMANDA=401 AND NUM_LIN=:P",
                         "ORDER BY GRUPO, NUM_LIN_MENU, ESEXTRA"},
                        position);
    }
    std::vector<std::string> Concepts(std::initializer_list<const char *> sql, int position)
    {
        db::Transaction tr(w.Db().db());
        db::Query q(tr);
        for (const char *line : sql) q.sql().add(line);
        q.param("P").setInteger(position);
        q.open();
        std::vector<std::string> out;
        for (; !q.eof(); q.next()) out.push_back(q.field("CONCEPTO").asString());
        q.close();
        tr.commit();
        return out;
    }
    KitchenWorld w;
};

}  // namespace

// Moving a dish renumbers exactly its own menu, in the kitchen and in the
// parked ticket, for a menu on any line of the ticket: the ticket reads its
// dishes back in the order the cook gave them, and the other menu of the
// order, with a course of the same name, stays as it was.
TEST(MenuReorderTest, ReachesTheParkedTicketForAMenuOnAnyLine)
{
    using V = std::vector<std::string>;
    struct Case {
        const char *name;
        std::string dragged, target;
        int line;
        V kitchen, parked;
    };
    const V first = {"Menú del día", "Ensalada", "Sopa", "Gazpacho", "Sin sal Gazpacho", "Merluza"};
    const V third = {"Menú del día", "Croquetas", "Crema", "Sin sal Crema", "Pisto", "Pollo"};
    const std::vector<Case> cases = {
        {"third line, up", "Pisto", "Croquetas", 2, {"Pisto", "Croquetas", "Crema", "Sin sal", "Pollo"},
         {"Menú del día", "Pisto", "Croquetas", "Crema", "Sin sal Crema", "Pollo"}},
        {"third line, down", "Croquetas", "Pisto", 2, {"Crema", "Sin sal", "Pisto", "Croquetas", "Pollo"},
         {"Menú del día", "Crema", "Sin sal Crema", "Pisto", "Croquetas", "Pollo"}},
        {"third line, the dish with an extra", "Crema", "Croquetas", 2,
         {"Crema", "Sin sal", "Croquetas", "Pisto", "Pollo"},
         {"Menú del día", "Crema", "Sin sal Crema", "Croquetas", "Pisto", "Pollo"}},
        {"first line, down", "Ensalada", "Gazpacho", 0, {"Sopa", "Gazpacho", "Sin sal", "Ensalada", "Merluza"},
         {"Menú del día", "Sopa", "Gazpacho", "Sin sal Gazpacho", "Ensalada", "Merluza"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwoMenusWorld m;
        ASSERT_EQ(m.ParkedOrder(0), first);
        ASSERT_EQ(m.ParkedOrder(2), third);
        const V otherKitchen = m.KitchenOrder(2 - c.line), otherParked = m.ParkedOrder(2 - c.line);
        Board b(m.w);
        TLineaComandaData dragged = b.Line(c.dragged), target = b.Line(c.target);
        ASSERT_TRUE(target.AcceptsMenuDrop(dragged));
        EXPECT_EQ(b.data.LineDragDrop(dragged, target), WriteResult::Done);
        EXPECT_EQ(m.KitchenOrder(c.line), c.kitchen);
        EXPECT_EQ(m.ParkedOrder(c.line), c.parked);
        EXPECT_EQ(m.KitchenOrder(2 - c.line), otherKitchen) << "the other menu";
        EXPECT_EQ(m.ParkedOrder(2 - c.line), otherParked) << "the other menu";
        EXPECT_EQ(m.ParkedOrder(1), V{"Caña"});
    }

    // A dish of one menu dropped on a dish of the other is refused.
    TwoMenusWorld m;
    Board b(m.w);
    TLineaComandaData sopa = b.Line("Sopa"), crema = b.Line("Crema");
    EXPECT_FALSE(crema.AcceptsMenuDrop(sopa));
    EXPECT_EQ(b.data.LineDragDrop(sopa, crema), WriteResult::Unchanged);
    EXPECT_EQ(m.ParkedOrder(2), (std::vector<std::string>{"Menú del día", "Croquetas", "Crema", "Sin sal Crema",
                                                          "Pisto", "Pollo"}));
}

namespace {

// A table of the order generator, parked, sent and marked as a terminal does,
// whose first line is a menu with two dishes in one course.
struct GeneratedMenuTable {
    explicit GeneratedMenuTable(KitchenWorld &w) : w(w)
    {
        w.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (1, 'Sala')");
        for (unsigned seed = 1; seed < 300 && numero == 0; ++seed) {
            db::Transaction tr(w.Db().db());
            KitchenOrderGenerator g(tr, seed);
            g.Cargar();
            g.SetMonitores({"COC"});
            const int n = g.NuevaComanda(3).IdComanda;
            tr.commit();
            curso = w.Text("SELECT FIRST 1 GRUPO FROM LINEAVENTA_APARCADO WHERE TICKET_=" + std::to_string(n) +
                           " AND NUM_LIN_ART=0 AND PARTEDEMENU='S' AND ESEXTRA=0 GROUP BY GRUPO HAVING COUNT(*) = 2");
            if (!curso.empty()) numero = n;
        }
    }
    // The parked ticket as a terminal reads it back.
    std::unique_ptr<TTicket> Parked(db::Transaction &tr)
    {
        auto t = std::make_unique<TTicket>();
        t->SetNumero(numero);
        t->SetSerie(1);
        db::Query q(tr);
        EXPECT_GT(t->ConsultarAparcado(q), 0);
        return t;
    }
    // The names of the course's dishes in the parked ticket's order.
    std::vector<std::string> Dishes()
    {
        db::Transaction tr(w.Db().db());
        std::unique_ptr<TTicket> t = Parked(tr);
        tr.commit();
        std::vector<std::string> nombres;
        for (const auto &g : (*t->Lineas).at(0)->Menu->Grupos)
            if (g->NOMBRE == curso)
                for (const auto &p : g->Articulos) nombres.push_back(p->NOMBRE);
        return nombres;
    }
    // The board's line of a dish of the menu (earlier tries are on the board too).
    TLineaComandaData Line(const TPanelMonitorData &board, const std::string &nombre) const
    {
        for (const BoardRow &r : board.Rows)
            if (r.IdComanda == numero && r.Concepto == nombre && !r.EsExtra && r.NumLin == 0)
                return TLineaComandaData::FromRow(r, board.Settings.ResaltarLineasCanceladas);
        throw std::runtime_error("the board does not show " + nombre);
    }
    KitchenWorld &w;
    int numero = 0;
    std::string curso;
};

}  // namespace

// The board shows a generated table, and a dish the cook moves within a course
// of the menu on the ticket's first line is read back from the parked ticket
// in its new place.
TEST(MenuReorderTest, AGeneratedTableReadsBackInTheCooksOrder)
{
    KitchenWorld w(false);
    GeneratedMenuTable m(w);
    ASSERT_NE(m.numero, 0);
    EXPECT_EQ(w.Int("SELECT COUNT(*) FROM LINEAVENTA_APARCADO WHERE TICKET_=" + std::to_string(m.numero) +
                    " AND COMANDAIMPRESA<>'S'"),
              0)
        << "sent and marked printed";
    const std::vector<std::string> antes = m.Dishes();
    ASSERT_EQ(antes.size(), 2u);

    Board b(w);
    TLineaComandaData primero = m.Line(b.data, antes[0]), segundo = m.Line(b.data, antes[1]);
    ASSERT_TRUE(primero.AcceptsMenuDrop(segundo));
    EXPECT_EQ(b.data.LineDragDrop(segundo, primero), WriteResult::Done);
    EXPECT_EQ(m.Dishes(), (std::vector<std::string>{antes[1], antes[0]}));
}

// The cook finishes one dish of a course and starts the other, then reorders
// the course; the terminal reads the parked ticket and sends the menu again
// marked for update: each dish keeps its own kitchen row and state, both ways
// of moving.
TEST(MenuReorderTest, AResendAfterAReorderKeepsEachDishsState)
{
    for (const bool arriba : {true, false}) {
        SCOPED_TRACE(arriba ? "moved up" : "moved down");
        KitchenWorld w(false);
        GeneratedMenuTable m(w);
        ASSERT_NE(m.numero, 0);
        const std::vector<std::string> platos = m.Dishes();
        ASSERT_EQ(platos.size(), 2u);
        const std::string &acabado = platos[0], &empezado = platos[1];

        Board b(w);
        TLineaComandaData primero = m.Line(b.data, acabado), segundo = m.Line(b.data, empezado);
        ASSERT_EQ(b.data.ApplyState({&primero}, EstadoPrep::Finalizado), WriteResult::Done);
        ASSERT_EQ(b.data.ApplyState({&segundo}, EstadoPrep::Preparacion), WriteResult::Done);
        if (arriba)
            ASSERT_EQ(b.data.LineDragDrop(segundo, primero), WriteResult::Done);
        else
            ASSERT_EQ(b.data.LineDragDrop(primero, segundo), WriteResult::Done);
        ASSERT_EQ(m.Dishes(), (std::vector<std::string>{empezado, acabado}));

        // The terminal: every dish of the menu routed to the kitchen, the menu
        // marked for update and sent again.
        w.Exec("INSERT INTO ARTMONITOR (ARTICULO_, CODMON_) SELECT DISTINCT ARTICULO_, 'COC' FROM "
               "LINEAVENTA_APARCADO WHERE TICKET_=" + std::to_string(m.numero) + " AND ARTICULO_ IS NOT NULL");
        {
            db::Transaction tr(w.Db().db());
            std::unique_ptr<TTicket> t = m.Parked(tr);
            (*t->Lineas).at(0)->SetActCom(true);
            KitchenOrderWriter writer(tr);
            writer.Enviar(*t, {0}, {"COC"});
            tr.commit();
        }

        // Count, state and finished flag of the dish's rows.
        const auto estado = [&](const std::string &concepto) {
            db::Transaction tr(w.Db().db());
            db::Query q(tr);
            q.sql().add("SELECT COUNT(*) || '/' || MIN(ESTADO_PREP) || '/' || MIN(FINALIZADO) AS E FROM LINEACOMANDA");
            q.sql().add("WHERE IDCOMANDA=:ID AND NUM_LIN=0 AND ESEXTRA=0 AND CONCEPTO=:CONCEPTO");
            q.param("ID").setInteger(m.numero);
            q.param("CONCEPTO").setString(concepto);
            q.open();
            const std::string e = q.field("E").asString();
            q.close();
            tr.commit();
            return e;
        };
        EXPECT_EQ(estado(acabado), "1/0/1") << acabado;
        EXPECT_EQ(estado(empezado), "1/1/0") << empezado;
        // Read back once more, the parked ticket still lists the cook's order.
        EXPECT_EQ(m.Dishes(), (std::vector<std::string>{empezado, acabado}));
    }
}

namespace {

// How a terminal wrote the rows' line ids: each its own, or none (NULL).
enum class LineIds { Own, Null };

const char *Named(LineIds ids) { return ids == LineIds::Own ? "rows with line ids" : "rows without line ids"; }

// Order 501 on the first line of its ticket: a tasting menu whose one course
// holds Ensalada, Sopa, Merluza and Flan at menu positions 1000 to 1003 (their
// kitchen-order line numbers the same), each dish its own article, with the
// parked ticket's rows.
struct TastingMenuWorld {
    explicit TastingMenuWorld(LineIds ids = LineIds::Own) : w(false)
    {
        w.Add(kitchen::Comanda{501, 51, "M01"});
        const char *names[] = {"Ensalada", "Sopa", "Merluza", "Flan"};
        for (int j = 0; j < 4; ++j) {
            Linea d = kitchen::MenuDish(501, 5010 + j, 1000 + j, "DEGUSTACION", 1, names[j]);
            d.IdEnvio = 50;
            w.Add(d);
            w.AddParkedLine(501, j + 1, "DEGUSTACION", 1000 + j, names[j]);
        }
        w.Exec("UPDATE LINEACOMANDA SET ARTICULO_ = 'A' || NUM_LIN_MENU WHERE IDCOMANDA=501");
        if (ids == LineIds::Null) w.Exec("UPDATE LINEACOMANDA SET IDLIN_COMANDA = NULL WHERE IDCOMANDA=501");
    }
    // The order's kitchen rows by dish: menu position, kitchen-order line
    // number, state, finished mark and incident text.
    std::map<std::string, std::string> Rows()
    {
        db::Transaction tr(w.Db().db());
        db::Query q(tr);
        q.sql().add("SELECT CONCEPTO, NUM_LIN_MENU || '/' || NUM_LIN_COMANDA || '/' || ESTADO_PREP || '/' || "
                    "FINALIZADO || '/' || COALESCE(DESC_INCIDENCIA, '') AS R FROM LINEACOMANDA WHERE IDCOMANDA=501");
        q.open();
        std::map<std::string, std::string> rows;
        for (; !q.eof(); q.next()) rows[q.field("CONCEPTO").asString()] = q.field("R").asString();
        q.close();
        tr.commit();
        return rows;
    }
    KitchenWorld w;
};

}  // namespace

// Monitor A holds a selection (its board is not read again meanwhile) while
// monitor B drops Merluza on Ensalada: the dishes' rows are renumbered, so
// A's copy names Merluza where it shows Ensalada, and a number no row has
// where it shows Flan. Whatever A writes from that copy is refused: nothing
// changes, the cook is told, and once A's board is read again the same action
// reaches the dish the cook touched. So too for rows a terminal wrote without
// line ids, which the line id read cannot tell apart.
TEST(StaleBoardTest, AWriteFromABoardThatMissedAReorderIsRefusedUntilItReadsAgain)
{
    using Rows = std::map<std::string, std::string>;
    using Action = std::function<WriteResult(Board &)>;
    const auto state = [](const std::string &dish, const std::string &estado, const std::string &incidencia = "") {
        return Action([=](Board &b) {
            TLineaComandaData line = b.Line(dish);
            const WriteResult r = b.data.ApplyState({&line}, estado, incidencia);
            if (r != WriteResult::Done) {
                EXPECT_EQ(line.Estado, "0") << "the line as the board shows it";
                EXPECT_FALSE(line.Finalizado);
            }
            return r;
        });
    };
    struct Case {
        const char *name;
        Action action;
        Rows changed;  // what the action changes once the board is read again
    };
    const std::vector<Case> cases = {
        {"Listo on Ensalada, where Merluza now is", state("Ensalada", EstadoPrep::Listo),
         {{"Ensalada", "1001/1001/2/0/"}}},
        {"Listo on Flan, whose old number names no row", state("Flan", EstadoPrep::Listo),
         {{"Flan", "1004/1004/2/0/"}}},
        {"Finalizado on Ensalada", state("Ensalada", EstadoPrep::Finalizado), {{"Ensalada", "1001/1001/0/1/"}}},
        {"incident on Flan", state("Flan", EstadoPrep::Incidencia, "Falta género"),
         {{"Flan", "1004/1004/-1/0/Falta género"}}},
        {"double-click on Ensalada",
         [](Board &b) {
             TLineaComandaData ensalada = b.Line("Ensalada");
             return b.data.AdvanceState(ensalada);
         },
         {{"Ensalada", "1001/1001/1/0/"}}},
        {"check mark on the order's header",
         [](Board &b) {
             TLineaComandaData lines[] = {b.Line("Ensalada"), b.Line("Sopa"), b.Line("Merluza"), b.Line("Flan")};
             return b.data.ApplyState({&lines[0], &lines[1], &lines[2], &lines[3]},
                                      *TPanelMonitorData::GestureState(24));
         },
         {{"Merluza", "1000/1000/2/0/"}, {"Ensalada", "1001/1001/2/0/"}, {"Sopa", "1002/1002/2/0/"},
          {"Flan", "1004/1004/2/0/"}}},
        {"Sopa dropped on Ensalada",
         [](Board &b) {
             TLineaComandaData sopa = b.Line("Sopa"), ensalada = b.Line("Ensalada");
             return b.data.LineDragDrop(sopa, ensalada);
         },
         {{"Sopa", "1001/1001/0/0/"}, {"Ensalada", "1002/1002/0/0/"}, {"Flan", "1005/1005/0/0/"}}},
    };
    const Rows reordered = {{"Merluza", "1000/1000/0/0/"},
                            {"Ensalada", "1001/1001/0/0/"},
                            {"Sopa", "1002/1002/0/0/"},
                            {"Flan", "1004/1004/0/0/"}};
    for (const LineIds ids : {LineIds::Own, LineIds::Null})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + Named(ids));
            testsupport::MessageRecorder messages;
            TastingMenuWorld m(ids);
            Board a(m.w);
            auto otherDb = m.w.Db().connectAgain();
            Board b(*otherDb);
            TLineaComandaData merluza = b.Line("Merluza"), ensalada = b.Line("Ensalada");
            ASSERT_EQ(b.data.LineDragDrop(merluza, ensalada), WriteResult::Done);
            ASSERT_EQ(m.Rows(), reordered);
            const std::size_t calls = m.w.PostCalls().size();

            EXPECT_EQ(c.action(a), WriteResult::Failed);
            EXPECT_EQ(m.Rows(), reordered) << "nothing written";
            EXPECT_EQ(m.w.PostCalls().size(), calls) << "nothing announced";
            EXPECT_FALSE(a.sql.transaction().inTransaction());
            ASSERT_EQ(messages.messages().size(), 1u);
            const bool drop = std::string(c.name).find("dropped") != std::string::npos;
            EXPECT_EQ(messages.last().message,
                      drop ? TPanelMonitorData::kMenuChangedMessage : TPanelMonitorData::kLineChangedMessage);
            EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconWarning);
            EXPECT_TRUE(messages.last().beep);

            // The board read again: the same action reaches the dish.
            messages.clear();
            a.Reload(EstadoFiltro::Pendiente);
            EXPECT_EQ(c.action(a), WriteResult::Done);
            Rows expected = reordered;
            for (const auto &[dish, row] : c.changed) expected[dish] = row;
            EXPECT_EQ(m.Rows(), expected);
            EXPECT_TRUE(messages.empty()) << messages.last().message;
        }
}

// The cook starts one dish of a course; another monitor reorders the course
// and the terminal sends the menu again, marked for update, which rewrites
// each dish's row (a new sending and a new line id, the kitchen state kept).
// A board that read the rows before all that writes nothing from its old
// copy; read again, its tap reaches the dish.
TEST(StaleBoardTest, AWriteFromABoardThatMissedAReorderAndAResendIsRefused)
{
    testsupport::MessageRecorder messages;
    KitchenWorld w(false);
    GeneratedMenuTable m(w);
    ASSERT_NE(m.numero, 0);
    const std::vector<std::string> platos = m.Dishes();
    ASSERT_EQ(platos.size(), 2u);
    const std::string &empezado = platos[0], &otro = platos[1];
    w.Exec("INSERT INTO ARTMONITOR (ARTICULO_, CODMON_) SELECT DISTINCT ARTICULO_, 'COC' FROM "
           "LINEAVENTA_APARCADO WHERE TICKET_=" + std::to_string(m.numero) + " AND ARTICULO_ IS NOT NULL");

    auto otherDb = w.Db().connectAgain();
    Board b(*otherDb);
    TLineaComandaData suyo = m.Line(b.data, empezado);
    ASSERT_EQ(b.data.ApplyState({&suyo}, EstadoPrep::Preparacion), WriteResult::Done);
    Board a(w);  // reads the dish in preparation, and keeps its copy
    TLineaComandaData mio = m.Line(a.data, empezado), elOtro = m.Line(a.data, otro);

    b.Reload(EstadoFiltro::Pendiente);
    TLineaComandaData primero = m.Line(b.data, empezado), segundo = m.Line(b.data, otro);
    ASSERT_EQ(b.data.LineDragDrop(segundo, primero), WriteResult::Done);
    {
        db::Transaction tr(w.Db().db());
        std::unique_ptr<TTicket> t = m.Parked(tr);
        (*t->Lineas).at(0)->SetActCom(true);
        KitchenOrderWriter writer(tr);
        writer.Enviar(*t, {0}, {"COC"});
        tr.commit();
    }
    // State, finished mark and row count of a dish.
    const auto estado = [&](const std::string &concepto) {
        return w.Text("SELECT COUNT(*) || '/' || MIN(ESTADO_PREP) || '/' || MIN(FINALIZADO) FROM LINEACOMANDA "
                      "WHERE IDCOMANDA=" + std::to_string(m.numero) + " AND NUM_LIN=0 AND ESEXTRA=0 AND CONCEPTO='" +
                      concepto + "'");
    };
    ASSERT_EQ(estado(empezado), "1/1/0") << "the sending keeps the kitchen state";
    ASSERT_EQ(estado(otro), "1/0/0");

    EXPECT_EQ(a.data.ApplyState({&mio}, EstadoPrep::Listo), WriteResult::Failed);
    EXPECT_EQ(a.data.AdvanceState(elOtro), WriteResult::Failed);
    EXPECT_EQ(estado(empezado), "1/1/0");
    EXPECT_EQ(estado(otro), "1/0/0");
    ASSERT_EQ(messages.messages().size(), 2u);
    for (const auto &msg : messages.messages()) EXPECT_EQ(msg.message, TPanelMonitorData::kLineChangedMessage);

    a.Reload(EstadoFiltro::Pendiente);
    mio = m.Line(a.data, empezado);
    EXPECT_EQ(a.data.ApplyState({&mio}, EstadoPrep::Listo), WriteResult::Done);
    EXPECT_EQ(estado(empezado), "1/2/0");
    EXPECT_EQ(estado(otro), "1/0/0");
    EXPECT_EQ(messages.messages().size(), 2u);
}

TEST(MenuReorderTest, DropsOutsideTheMenuGroupAreRefused)
{
    MenuWorld m;
    Board b(m.w);
    TLineaComandaData sopa = b.Line("Sopa"), merluza = b.Line("Merluza");
    TLineaComandaData other = sopa;
    other.IdComanda = 302;
    EXPECT_FALSE(sopa.AcceptsMenuDrop(sopa));
    EXPECT_FALSE(sopa.AcceptsMenuDrop(merluza));
    EXPECT_FALSE(sopa.AcceptsMenuDrop(other));
    EXPECT_EQ(b.data.LineDragDrop(merluza, sopa), WriteResult::Unchanged);
    EXPECT_TRUE(m.w.PostCalls().empty());
}

TEST(MenuReorderTest, LockedParkedTicketStopsTheDrag)
{
    testsupport::MessageRecorder messages;
    MenuWorld m;
    m.w.AddParkedTicket(301, "S", "TPV-02");
    m.w.AddParkedTicket(302, "N", "TPV-01");
    m.w.AddParkedTicket(303, "s", "TPV-03");  // lower case: not locked
    Board b(m.w);
    TLineaComandaData sopa = b.Line("Sopa");
    std::string terminal;
    EXPECT_FALSE(b.data.IsTicketLocked(1, 303, terminal));
    EXPECT_TRUE(b.data.IsTicketLocked(1, 301, terminal));
    EXPECT_EQ(terminal, "TPV-02");
    EXPECT_FALSE(b.reads.inTransaction()) << "the check's read ends with it";
    EXPECT_FALSE(b.data.LineStartDrag(sopa));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, "Ticket bloqueado en otra sesión\nen el terminal TPV-02");
    EXPECT_EQ(messages.last().caption, "Mover posición plato");
    EXPECT_EQ(messages.last().flags, 0x30);
    EXPECT_TRUE(messages.last().beep);
    EXPECT_FALSE(messages.last().busy);
    EXPECT_EQ(messages.last().seconds, 0);

    messages.clear();
    sopa.TicketAparcado = 302;  // validated "N"
    EXPECT_TRUE(b.data.LineStartDrag(sopa));
    sopa.TicketAparcado = 999;  // not parked at all
    EXPECT_TRUE(b.data.LineStartDrag(sopa));
    EXPECT_TRUE(messages.empty());
}

TEST(PermissionTest, WithoutTheSaveWeightNothingChanges)
{
    struct Case {
        int value;
        bool allowed;
    };
    for (const Case &c : {Case{0, false}, Case{8, false}, Case{13, false}, Case{2, true}, Case{10, true},
                          Case{15, true}}) {
        SCOPED_TRACE("permission value " + std::to_string(c.value));
        testsupport::MessageRecorder messages;
        MenuWorld m;
        Board b(m.w, c.value);
        EXPECT_EQ(b.data.CanChangeStates(), c.allowed);
        TLineaComandaData ensalada = b.Line("Ensalada"), sopa = b.Line("Sopa"), gazpacho = b.Line("Gazpacho");
        auto positions = m.Positions(false);

        // State button or header gesture, double-click, menu drop.
        WriteResult applied = b.data.ApplyState({&ensalada}, *TPanelMonitorData::GestureState(24));
        WriteResult advanced = b.data.AdvanceState(sopa);
        WriteResult dropped = b.data.LineDragDrop(gazpacho, ensalada);
        if (c.allowed) {
            EXPECT_EQ(applied, WriteResult::Done);
            EXPECT_EQ(advanced, WriteResult::Done);
            EXPECT_EQ(dropped, WriteResult::Done);
            EXPECT_EQ(m.w.PostCalls().size(), 3u);
            EXPECT_TRUE(messages.empty());
            continue;
        }
        EXPECT_EQ(applied, WriteResult::Refused);
        EXPECT_EQ(advanced, WriteResult::Refused);
        EXPECT_EQ(dropped, WriteResult::Refused);
        EXPECT_EQ(sopa.Estado, "0");
        EXPECT_EQ(m.w.Int("SELECT COUNT(*) FROM LINEACOMANDA WHERE ESTADO_PREP<>'0' OR FINALIZADO<>0"), 0);
        EXPECT_EQ(m.Positions(false), positions);
        EXPECT_TRUE(m.w.PostCalls().empty());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.last().message, "¡No dispone de permiso para modificar menús!");
        EXPECT_EQ(messages.last().caption, "Mover posición plato");
        EXPECT_EQ(messages.last().flags, 0x30);
        EXPECT_TRUE(messages.last().beep);
    }
}

// A right that cannot be read is no refusal: nothing is written, the lines
// keep their state and the cook is told that the change was not saved (a
// database out of reach is also handed to the owner, who shows the outage,
// and answered apart: the cook's choice may stand until it is back).
TEST(PermissionTest, ARightThatCannotBeReadFailsTheChangeAndSaysSo)
{
    struct Case {
        const char *name;
        long code;
        std::string message;
        int lost;
        WriteResult result;
    };
    const std::string engine = "Dynamic SQL Error: Table unknown PERF_PERM";
    for (const Case &c : {Case{"out of reach", db::isc::network_error, TPanelMonitorData::kNotSavedMessage, 3,
                               WriteResult::OutOfReach},
                          Case{"another error", 335544580, TPanelMonitorData::kNotSavedPrefix + engine, 0,
                               WriteResult::Failed}}) {
        SCOPED_TRACE(c.name);
        testsupport::MessageRecorder messages;
        MenuWorld m;
        Board b(m.w);
        int lost = 0;
        b.data.OnConnectionLost = [&] { ++lost; };
        const std::string text = c.code == db::isc::network_error ? "Unable to complete network request" : engine;
        const long code = c.code;
        b.data.Permissions.PermisoMonitor = [text, code]() -> int { throw db::Error(text, code); };
        b.data.Permissions.PermisoCambioMenu = b.data.Permissions.PermisoMonitor;
        TLineaComandaData ensalada = b.Line("Ensalada"), sopa = b.Line("Sopa"), gazpacho = b.Line("Gazpacho");
        auto positions = m.Positions(false);

        EXPECT_EQ(b.data.ApplyState({&ensalada}, EstadoPrep::Listo), c.result);
        EXPECT_EQ(b.data.AdvanceState(sopa), c.result);
        EXPECT_EQ(b.data.LineDragDrop(gazpacho, ensalada), c.result);
        EXPECT_EQ(ensalada.Estado, "0");
        EXPECT_EQ(sopa.Estado, "0");
        EXPECT_EQ(m.w.Int("SELECT COUNT(*) FROM LINEACOMANDA WHERE ESTADO_PREP<>'0' OR FINALIZADO<>0"), 0);
        EXPECT_EQ(m.Positions(false), positions);
        EXPECT_TRUE(m.w.PostCalls().empty());
        ASSERT_EQ(messages.messages().size(), 3u);
        for (const auto &msg : messages.messages()) {
            EXPECT_EQ(msg.message, c.message);
            EXPECT_EQ(msg.flags & mb::IconMask, mb::IconError);
        }
        EXPECT_EQ(lost, c.lost);
        EXPECT_THROW(b.data.CanChangeStates(), db::Error);
    }
}

TEST(PermissionTest, NoRightsCallbackMeansNoRight)
{
    KitchenWorld w;
    Board b(w);
    b.data.Permissions.PermisoMonitor = nullptr;
    TLineaComandaData croquetas = b.Line("Croquetas");
    EXPECT_FALSE(b.data.CanChangeStates());
    EXPECT_EQ(b.data.AdvanceState(croquetas), WriteResult::Refused);
    ExpectState(w, w.Croquetas, "0", 0);
}

TEST(WriteFailureTest, FailingBatchLeavesNothingWritten)
{
    testsupport::MessageRecorder messages;
    KitchenWorld w;
    w.FailUpdatesWhen("LINEACOMANDA", "NEW.CONCEPTO = 'Flan'");
    Listener other(w, "COC");
    Board b(w);
    TLineaComandaData croquetas = b.Line("Croquetas"), ensalada = b.Line("Ensalada"), flan = b.Line("Flan");

    EXPECT_EQ(b.data.ApplyState({&croquetas, &ensalada, &flan}, EstadoPrep::Preparacion), WriteResult::Failed);

    ExpectState(w, w.Croquetas, "0", 0);
    ExpectState(w, w.Ensalada, "0", 0);
    ExpectState(w, w.Flan, "4", 0);
    EXPECT_TRUE(w.PostCalls().empty());
    EXPECT_TRUE(other.Quiet());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconError);
    EXPECT_NE(messages.last().message.find("Fallo de escritura de prueba"), std::string::npos)
        << messages.last().message;
    EXPECT_EQ(croquetas.Estado, "0");  // the lines read as before
    EXPECT_EQ(flan.Estado, "4");

    // The next action commits only its own change.
    TLineaComandaData sopa = b.Line("Sopa");
    EXPECT_EQ(b.data.ApplyState({&sopa}, EstadoPrep::Preparacion), WriteResult::Done);
    ExpectState(w, w.Sopa, "1", 0);
    ExpectState(w, w.Croquetas, "0", 0);
    ExpectState(w, w.Ensalada, "0", 0);
    EXPECT_EQ(w.PostCalls().size(), 1u);
}

TEST(WriteFailureTest, FailingDoubleClickAndDropAreRolledBack)
{
    testsupport::MessageRecorder messages;
    MenuWorld m;
    m.w.FailUpdatesWhen("LINEACOMANDA", "NEW.CONCEPTO = 'Sopa' AND NEW.ESTADO_PREP <> OLD.ESTADO_PREP");
    // The parked ticket refuses the renumbering after the kitchen rows took it.
    m.w.FailUpdatesWhen("LINEAVENTA_APARCADO", "NEW.NUM_LIN_COMANDA <> OLD.NUM_LIN_COMANDA");
    Board b(m.w);
    TLineaComandaData sopa = b.Line("Sopa"), ensalada = b.Line("Ensalada"), gazpacho = b.Line("Gazpacho");
    auto positions = m.Positions(false);

    EXPECT_EQ(b.data.AdvanceState(sopa), WriteResult::Failed);
    EXPECT_EQ(sopa.Estado, "0");
    EXPECT_FALSE(b.sql.transaction().inTransaction());

    EXPECT_EQ(b.data.LineDragDrop(gazpacho, ensalada), WriteResult::Failed);
    EXPECT_FALSE(b.sql.transaction().inTransaction());
    EXPECT_EQ(m.Positions(false), positions);

    EXPECT_EQ(m.w.Int("SELECT COUNT(*) FROM LINEACOMANDA WHERE ESTADO_PREP<>'0'"), 0);
    EXPECT_TRUE(m.w.PostCalls().empty());
    ASSERT_EQ(messages.messages().size(), 2u);
    for (const auto &msg : messages.messages()) EXPECT_EQ(msg.flags & mb::IconMask, mb::IconError);
}

TEST(WriteFailureTest, LineHeldByAnotherMonitorFailsTheWholeBatch)
{
    testsupport::MessageRecorder messages;
    KitchenWorld w;
    Board b(w);
    TLineaComandaData ensalada = b.Line("Ensalada"), croquetas = b.Line("Croquetas");

    // Another monitor is changing the croquetas and has not committed yet.
    auto other = w.Db().connectAgain();
    db::Transaction otherTr(*other);
    db::Statement otherSql(otherTr);
    TLineaComandaData theirs = croquetas;
    theirs.Estado = EstadoPrep::Preparacion;
    theirs.UpdateState(otherSql, b.data.WriteContext());

    EXPECT_EQ(b.data.ApplyState({&ensalada, &croquetas}, EstadoPrep::Listo), WriteResult::Failed);
    ExpectState(w, w.Ensalada, "0", 0);
    EXPECT_EQ(ensalada.Estado, "0");
    // The cook is told in the kitchen's words, not the engine's.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, TPanelMonitorData::kConflictMessage);
    EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconWarning);

    // The double-click on the same line meets the same conflict.
    EXPECT_EQ(b.data.AdvanceState(croquetas), WriteResult::Failed);
    EXPECT_EQ(croquetas.Estado, "0");
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.last().message, TPanelMonitorData::kConflictMessage);

    // Once the other monitor has committed, the reload shows its change and
    // the cook's retry goes through.
    otherTr.commit();
    ExpectState(w, w.Croquetas, "1", 0);
    b.Reload(EstadoFiltro::Pendiente);
    EXPECT_EQ(b.Line("Croquetas").Estado, "1");
    EXPECT_EQ(b.data.ApplyState({&ensalada, &croquetas}, EstadoPrep::Listo), WriteResult::Done);
    ExpectState(w, w.Ensalada, "2", 0);
    ExpectState(w, w.Croquetas, "2", 0);
}

// The database folder removed (or the file replaced) under an open embedded
// monitor: the engine would go on writing into the file it holds open, lost
// at the end. Nothing is written and the cook is told once.
TEST(WriteFailureTest, NoWriteIntoADatabaseNoLongerInPlace)
{
    namespace fs = std::filesystem;
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "file replaced" : "folder removed");
        testsupport::MessageRecorder messages;
        KitchenWorld w;
        Board b(w);
        int gone = 0;
        b.data.OnDatabaseGone = [&] { ++gone; };
        TLineaComandaData croquetas = b.Line("Croquetas"), sopa = b.Line("Sopa");
        // Still in place: writes as always.
        EXPECT_EQ(b.data.ApplyState({&sopa}, EstadoPrep::Preparacion), WriteResult::Done);

        const std::string path = w.Db().path();
        if (replaced) {
            fs::copy_file(path, path + ".copy");
            fs::rename(path + ".copy", path);
        } else {
            fs::remove_all(w.Db().dir().path());
        }

        EXPECT_EQ(b.data.ApplyState({&croquetas}, EstadoPrep::Listo), WriteResult::Refused);
        EXPECT_EQ(croquetas.Estado, "0");
        EXPECT_EQ(b.data.AdvanceState(croquetas), WriteResult::Refused);
        EXPECT_TRUE(b.data.DatabaseGone());
        EXPECT_EQ(gone, 1);
        EXPECT_TRUE(messages.messages().empty());
        // What the open file holds: nothing was written after the move.
        ExpectState(w, w.Croquetas, "0", 0);
        ExpectState(w, w.Sopa, "1", 0);

        // A board data without a window shows the text once.
        Board alone(w);
        alone.Reload(EstadoFiltro::Pendiente);
        TLineaComandaData flan = alone.Line("Flan");
        EXPECT_EQ(alone.data.ApplyState({&flan}, EstadoPrep::Listo), WriteResult::Refused);
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.last().message, TPanelMonitorData::kDatabaseGoneMessage);
    }
}

// Each kind of write whose connection to the server was lost at its commit:
// the answer is lost with it, so the write is uncertain, said so at once,
// and read again once connected again. The commit either reached the server,
// which stored it just before the connection went, or never took effect
// (the engine refused it, its answer lost the same way). Every column the
// write set is compared: a finished dish taken back a state whose commit
// never came still reads the state it was given, but is still finished.
TEST(UncertainCommitTest, EveryWriteLostAtItsCommitIsReadAgainOnceConnectedAgain)
{
    struct Case {
        const char *name;
        std::function<WriteResult(Board &)> action;
        std::size_t lines;     // the lines let go once the change is known to be stored
        std::string stored;    // how the check tells each dish when it is stored
        std::string notStored; // and when it is not
        std::string before = "";     // the world before the board reads it
        std::string elsewhere = "";  // another station's change after the board read it
    };
    const std::vector<Case> cases = {
        {"Listo on the croquetas",
         [](Board &b) {
             TLineaComandaData croquetas = b.Line("Croquetas"), ensalada = b.Line("Ensalada");
             return b.data.ApplyState({&croquetas, &ensalada}, EstadoPrep::Listo);
         },
         2, "Croquetas: Preparado\nEnsalada: Preparado", "Croquetas: Espera\nEnsalada: Espera"},
        {"Finalizado on the entrecot, its cancelling line with it",
         [](Board &b) {
             b.data.Settings.ResaltarLineasCanceladas = true;
             TLineaComandaData entrecot = b.Line("Entrecot", 2);
             return b.data.ApplyState({&entrecot}, EstadoPrep::Finalizado);
         },
         1, "Entrecot: Finalizado", "Entrecot: Preparación"},
        // Another station finished the entrecot alone, after the board read
        // it: the dish reads finished either way, its cancelling line tells.
        {"Finalizado on an entrecot finished meanwhile without its cancelling line",
         [](Board &b) {
             b.data.Settings.ResaltarLineasCanceladas = true;
             TLineaComandaData entrecot = b.Line("Entrecot", 2);
             return b.data.ApplyState({&entrecot}, EstadoPrep::Finalizado);
         },
         1, "Entrecot: Finalizado", "Entrecot: Finalizado", "",
         "UPDATE LINEACOMANDA SET FINALIZADO = 1 WHERE IDLIN_COMANDA = 5"},
        {"Listo on the finished tortilla, taken back a state",
         [](Board &b) {
             b.data.Settings.RetrocederEstado = true;
             b.Reload(EstadoFiltro::Finalizado);
             TLineaComandaData tortilla = b.Line("Tortilla");
             return b.data.ApplyState({&tortilla}, EstadoPrep::Listo);
         },
         1, "Tortilla: Preparado", "Tortilla: Finalizado"},
        {"an incident on the croquetas",
         [](Board &b) {
             TLineaComandaData croquetas = b.Line("Croquetas");
             return b.data.ApplyState({&croquetas}, EstadoPrep::Incidencia, "Sin alioli");
         },
         1, "Croquetas: Incidencia", "Croquetas: Espera"},
        // The croquetas already stand in incident, with another text: the
        // state alone would read as stored.
        {"another incident text on the croquetas",
         [](Board &b) {
             TLineaComandaData croquetas = b.Line("Croquetas");
             return b.data.ApplyState({&croquetas}, EstadoPrep::Incidencia, "Sin alioli");
         },
         1, "Croquetas: Incidencia", "Croquetas: Incidencia",
         "UPDATE LINEACOMANDA SET ESTADO_PREP = '-1', DESC_INCIDENCIA = 'Sin gluten' WHERE IDLIN_COMANDA = 4"},
        {"double-click on the croquetas",
         [](Board &b) {
             TLineaComandaData croquetas = b.Line("Croquetas");
             return b.data.AdvanceState(croquetas);
         },
         1, "Croquetas: Preparación", "Croquetas: Espera"},
        {"double-click finishing the paella",
         [](Board &b) {
             TLineaComandaData paella = b.Line("Paella");
             return b.data.AdvanceState(paella);
         },
         1, "Paella: Finalizado", "Paella: Preparado"},
        {"Sopa dropped on Ensalada",
         [](Board &b) {
             TLineaComandaData sopa = b.Line("Sopa"), ensalada = b.Line("Ensalada");
             return b.data.LineDragDrop(sopa, ensalada);
         },
         0, "Sopa: se ha movido", "Sopa: no se ha movido"},
    };
    testsupport::PrivateServer server(true);
    testsupport::TcpRelay relay(server.port());
    for (const Case &c : cases) {
        for (const bool reached : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (reached ? ", stored before the connection went"
                                                        : ", lost before the server stored it"));
            KitchenWorld w;
            if (!c.before.empty()) w.Exec(c.before);
            w.InstallCommitRefusal();
            if (!reached) w.Exec(KitchenWorld::kArmCommitRefusal);
            const std::string business = w.Db().path();
            w.Db().db().disconnect();  // the server's from now on
            testsupport::MessageRecorder messages;
            const auto probe = std::make_shared<db::Database>(server.address(business), "SYSDBA", server.password());
            ConnectTried(*probe);
            const auto count = [&](const char *sql) {
                db::Transaction t(*probe, db::TransactionOptions::ReadOnly());
                db::Query q(t);
                q.sql().add(sql);
                q.open();
                const int n = q.field(0).asInteger();
                q.close();
                t.commit();
                return n;
            };
            const char *const changes = "SELECT COUNT(*) FROM POSTEVENT_LOG";
            {
                db::Database monitor("127.0.0.1/" + std::to_string(relay.port()) + ":" + business, "SYSDBA",
                                     server.password());
                ConnectTried(monitor);
                Board b(monitor);
                if (!c.elsewhere.empty()) {
                    db::Transaction t(*probe);
                    db::Statement elsewhere(t);
                    elsewhere.sql().add(c.elsewhere);
                    elsewhere.execute();
                    t.commit();
                }
                int lost = 0;
                b.data.OnConnectionLost = [&] { ++lost; };
                // Its commit stored, or refused: the answer never reaches the monitor.
                relay.cutWhen([&] { return count(reached ? changes : KitchenWorld::kCommitsRefused) > 0; }, [] {});

                EXPECT_EQ(c.action(b), WriteResult::Uncertain);
                ASSERT_TRUE(relay.waitForCut(20s));
                EXPECT_EQ(count(changes) > 0, reached) << "what the server holds";
                EXPECT_EQ(lost, 1);
                ASSERT_EQ(messages.messages().size(), 1u);
                EXPECT_EQ(messages.last().message, TPanelMonitorData::kUncertainMessage);
                ASSERT_TRUE(b.data.Uncertain().has_value());

                ConnectTried(monitor);
                const std::optional<std::vector<TLineaComandaData>> stored = b.data.CheckUncertain();
                ASSERT_TRUE(stored.has_value());
                EXPECT_EQ(stored->size(), reached ? c.lines : 0u);
                ASSERT_EQ(messages.messages().size(), 2u);
                EXPECT_EQ(messages.last().message,
                          std::string(reached ? TPanelMonitorData::kUncertainStored
                                              : TPanelMonitorData::kUncertainNotStored) +
                              "\n\n" + (reached ? c.stored : c.notStored));
                EXPECT_FALSE(b.data.CheckUncertain().has_value()) << "told once";
            }
            probe->disconnect();
        }
    }
}
