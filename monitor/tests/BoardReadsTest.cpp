// The board's reads against the single board statement of each mode that
// they replace (BoardOracle.h): the same rows, in the same order,
// with the same values, for every mode, state and course filter, room and
// sort direction, on a kitchen with set menus, extras, comments, cancelled and
// moved lines, finished orders, and parked tickets 2, 10 and 100 and tickets
// with a part missing; and the summary, chart and course list worked out from
// the lines held between refreshes against their statements. The held lines
// are brought up to date by reading the orders that changed: after every
// write of a random sequence they still give what the statements give, and
// after each write of a service that touches no open line of the monitor (a
// place, room or seller changed, a re-sent finished dish, a tap on the
// finished board, another monitor's tap on lines that share a line id) the
// next quick read shows it.
#include "monitor/board/BoardReads.h"
#include "monitor/board/CourseName.h"
#include "monitor/board/LineaComanda.h"
#include "monitor/tests/BoardOracle.h"
#include "monitor/tests/KitchenFixture.h"
#include "parties/Vendedor.h"
#include "tickets/KitchenOrderWriter.h"
#include "tickets/Localizador.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

using kitchen::Comanda;
using kitchen::KitchenWorld;
using kitchen::Linea;

namespace {

// Course 4 holds one dish of each of these orders, so their order on the
// board is the order of their parked tickets.
void AddTicketOrders(KitchenWorld &w)
{
    Comanda two{.Id = 2, .NumComanda = 2, .Localizador = "M02", .MinutosEnvio = 12};
    Comanda ten{.Id = 10, .NumComanda = 10, .Localizador = "M02", .MinutosEnvio = 14};
    Comanda hundred{.Id = 100, .NumComanda = 100, .Localizador = "T01", .MinutosEnvio = 16};
    // No ticket number: sorted among themselves by their sending time.
    Comanda noTicketA{.Id = 300, .NumComanda = 30, .Localizador = "M01", .MinutosEnvio = 10, .Caja = 2,
                      .SinTicket = true};
    Comanda noTicketB{.Id = 301, .NumComanda = 31, .Localizador = "M01", .MinutosEnvio = 5, .Caja = 1,
                      .SinTicket = true};
    for (const Comanda &c : {two, ten, hundred, noTicketA, noTicketB}) w.Add(c);

    auto dish = [](int order, int idLin, int numLin, const std::string &concepto, int minutes) {
        return Linea{.IdComanda = order, .IdEnvio = order, .IdLin = idLin, .NumLinComanda = numLin, .NumLin = numLin,
                     .Minutos = minutes, .Concepto = concepto, .LOrdArt = 4};
    };
    w.Add(dish(100, 60, 1, "Tarta ticket 100", 16));
    w.Add(dish(10, 61, 1, "Tarta ticket 10", 14));
    w.Add(dish(2, 62, 1, "Tarta ticket 2", 12));
    w.Add(dish(300, 63, 1, "Tarta sin ticket A", 10));
    w.Add(dish(301, 64, 1, "Tarta sin ticket B", 5));

    // A dish with two extras (they differ only in their row), a comment of
    // two lines, a line without group and one without course.
    Linea burger = dish(10, 65, 2, "Hamburguesa", 14);
    burger.LOrdArt = 2;
    burger.Comentario = "sin sal\r\npoco hecha";
    w.Add(burger);
    w.AddExtra(burger, "Queso");
    w.AddExtra(burger, "Bacon");
    Linea noGroup = dish(2, 66, 2, "Pan sin grupo", 12);
    noGroup.Grupo.reset();
    noGroup.LOrdArt = 1;
    w.Add(noGroup);
    Linea noCourse = dish(2, 67, 3, "Agua sin plato", 12);
    noCourse.LOrdArt.reset();
    w.Add(noCourse);
    // A set menu of the terrace's order, in preparation and ready, and a dish
    // of it finished half an hour ago.
    Linea starter = kitchen::MenuDish(100, 68, 1000, "PRIMEROS", 1, "Crema");
    starter.IdEnvio = 100;
    starter.Estado = "1";
    w.Add(starter);
    Linea main = kitchen::MenuDish(100, 69, 2000, "SEGUNDOS", 2, "Pollo");
    main.IdEnvio = 100;
    main.Estado = "2";
    w.Add(main);
    Linea done = dish(100, 70, 2, "Café", 30);
    done.Estado = "2";
    done.Finalizado = 1;
    w.Add(done);
    w.Flush();
}

std::string Describe(const BoardRow &r)
{
    std::ostringstream s;
    s << r.RecNo << " " << r.Concepto << " (order " << r.IdComanda << ", line " << r.IdLinComanda
      << (r.EsExtra ? ", extra" : "") << ")";
    return s.str();
}

std::vector<BoardRow> OracleRows(db::Transaction &tr, const BoardMonitor &m, const BoardFilter &f, bool inverse,
                                 bool mended = true)
{
    db::Query q(tr);
    oracle::SetBoard(q, m, f, inverse, mended);
    q.open();
    return BoardRow::ReadAll(q);
}

std::vector<std::string> Concepts(const std::vector<BoardRow> &rows, int course)
{
    std::vector<std::string> out;
    for (const BoardRow &r : rows)
        if (r.LOrdArt == course) out.push_back(r.Concepto);
    return out;
}

class BoardReadsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        world_ = std::make_unique<KitchenWorld>();
        AddTicketOrders(*world_);
    }
    static void TearDownTestSuite() { world_.reset(); }
    static KitchenWorld &World() { return *world_; }

private:
    static std::unique_ptr<KitchenWorld> world_;
};
std::unique_ptr<KitchenWorld> BoardReadsTest::world_;

}  // namespace

TEST_F(BoardReadsTest, SameRowsAsTheBoardStatementOfEveryModeAndFilter)
{
    db::Transaction tr(World().Db().db(), db::TransactionOptions::ReadOnly());
    TBoardReads reads(tr);
    std::vector<BoardFilter> filters;
    for (int state = 0; state <= 4; ++state) filters.push_back(BoardFilter{state, 0, "TODOS"});
    for (int course : {2, 4}) filters.push_back(BoardFilter{0, course, std::to_string(course) + "-" + CourseName(course)});
    filters.push_back(BoardFilter{EstadoFiltro::Listo, 2, "2-SEGUNDOS"});

    int compared = 0;
    for (int modo = 0; modo <= 3; ++modo)
        for (const BoardFilter &f : filters)
            for (int salon : {0, 1, 2})
                for (bool inverse : {false, true}) {
                    SCOPED_TRACE("mode " + std::to_string(modo) + ", state " + std::to_string(f.StateIndex) +
                                 ", course " + f.CourseItem + ", room " + std::to_string(salon) +
                                 (inverse ? ", reversed" : ""));
                    const BoardMonitor m{"COC", modo, 4, salon};
                    const std::vector<BoardRow> expected = OracleRows(tr, m, f, inverse);
                    const std::vector<BoardRow> rows = reads.Rows(m, f, inverse);
                    ASSERT_EQ(rows.size(), expected.size());
                    for (std::size_t i = 0; i < rows.size(); ++i)
                        EXPECT_TRUE(rows[i] == expected[i]) << Describe(rows[i]) << " / " << Describe(expected[i]);
                    compared += static_cast<int>(rows.size());
                }
    EXPECT_GT(compared, 500) << "the cases compare rows, not empty boards";
    tr.commit();
}

TEST_F(BoardReadsTest, RestaurantModeSortsParkedTicketsAsNumbers)
{
    db::Transaction tr(World().Db().db(), db::TransactionOptions::ReadOnly());
    const BoardMonitor m{"COC", 0, 4, 0};
    TBoardReads reads(tr);
    // Tickets with a part missing come first, among themselves by sending time.
    EXPECT_EQ(Concepts(reads.Rows(m, BoardFilter{}, false), 4),
              (std::vector<std::string>{"Tarta sin ticket A", "Tarta sin ticket B", "Tarta ticket 2",
                                        "Tarta ticket 10", "Tarta ticket 100"}));
    // The statement as given sorts the joined text: 10 and 100 before 2.
    EXPECT_EQ(Concepts(OracleRows(tr, m, BoardFilter{}, false, false), 4),
              (std::vector<std::string>{"Tarta sin ticket A", "Tarta sin ticket B", "Tarta ticket 10",
                                        "Tarta ticket 100", "Tarta ticket 2"}));
    tr.commit();
}

TEST_F(BoardReadsTest, ARefreshReadsBoardSummaryChartAndCourses)
{
    db::Transaction tr(World().Db().db(), db::TransactionOptions::ReadOnly());
    TBoardReads reads(tr);
    BoardRequest r;
    r.Monitor = BoardMonitor{"COC", 0, 4, 0};
    r.Filter = BoardFilter{EstadoFiltro::Listo, 0, "TODOS"};
    r.Settings.ResumenDesglosado = true;
    r.WithCourses = true;
    const BoardSnapshot s = reads.Read(r);
    EXPECT_EQ(s.StateFilter, EstadoFiltro::Listo);
    ASSERT_TRUE(s.Courses);
    EXPECT_EQ(*s.Courses, (std::vector<std::string>{"TODOS", "1-PRIMEROS", "2-SEGUNDOS", "4-CUARTOS"}))
        << "of ready lines, finished or not";
    ASSERT_EQ(s.Chart.size(), 1u);
    EXPECT_EQ(s.Chart[0].Label, "Preparado");
    EXPECT_TRUE(s.ShowALaCarte);
    EXPECT_FALSE(s.Summary.empty());
    EXPECT_FALSE(s.SummaryALaCarte.empty());
    for (const BoardRow &row : s.Rows) EXPECT_EQ(row.EstadoPrep, "2") << row.Concepto;
    tr.commit();
}

namespace {

// "caption|text" per item, "[header]" per group.
std::vector<std::string> Listed(const std::vector<SummaryGroup> &groups)
{
    std::vector<std::string> out;
    for (const SummaryGroup &g : groups) {
        out.push_back("[" + std::to_string(g.Orden) + " " + g.Header + "]");
        for (const SummaryItem &i : g.Items) out.push_back(i.Caption + "|" + i.Text);
    }
    return out;
}

std::vector<std::string> Sliced(const std::vector<ChartSlice> &chart)
{
    std::vector<std::string> out;
    for (const ChartSlice &s : chart) out.push_back(s.Label + "=" + BoardSummary::QuantityText(s.Cantidad));
    return out;
}

// The reads of a monitor's board with the lines they hold, in a snapshot
// transaction of their own started for each round of reads, as the board's
// reader has them. No full read comes from the clock.
struct HeldBoard {
    explicit HeldBoard(db::Database &d) : tr(d, TBoardReads::Options()), reads(tr)
    {
        reads.Lines().FullReadAfter = std::chrono::hours(24);
    }
    db::Transaction tr;
    TBoardReads reads;
};

// Everything the board shows of the held lines against the statements: rows
// of every mode for the state filters of the open board, a course and two
// rooms; the summary with and without extras, split or not; the chart and
// the course list of every state. Returns what the update of the held lines
// before them did.
TBoardLines::UpdateKind ExpectAsStatements(HeldBoard &held, db::Database &d, const std::string &codMon, bool inverse,
                                           const std::vector<int> &salons = {0, 1})
{
    held.reads.Start();
    held.reads.Rows(BoardMonitor{codMon, 0, 4, 0}, BoardFilter{}, false);
    const TBoardLines::UpdateKind update = held.reads.Lines().LastUpdate();
    db::Transaction tr(d, db::TransactionOptions::ReadOnly());
    const std::vector<BoardFilter> filters{BoardFilter{0, 0, "TODOS"}, BoardFilter{1, 0, "TODOS"},
                                           BoardFilter{2, 0, "TODOS"}, BoardFilter{4, 0, "TODOS"},
                                           BoardFilter{0, 2, "2-SEGUNDOS"}, BoardFilter{3, 0, "TODOS"}};
    for (int salon : salons) {
        for (int modo = 0; modo <= 3; ++modo)
            for (const BoardFilter &f : filters) {
                SCOPED_TRACE("mode " + std::to_string(modo) + ", state " + std::to_string(f.StateIndex) + ", course " +
                             f.CourseItem + ", room " + std::to_string(salon) + (inverse ? ", reversed" : ""));
                const BoardMonitor m{codMon, modo, 4, salon};
                const std::vector<BoardRow> expected = OracleRows(tr, m, f, inverse);
                const std::vector<BoardRow> rows = held.reads.Rows(m, f, inverse);
                EXPECT_EQ(rows.size(), expected.size());
                for (std::size_t i = 0; i < rows.size() && i < expected.size(); ++i)
                    EXPECT_TRUE(rows[i] == expected[i]) << Describe(rows[i]) << " / " << Describe(expected[i]);
            }
        const BoardMonitor m{codMon, 0, 4, salon};
        db::Query q(tr), x(tr);
        for (bool split : {false, true})
            for (bool extras : {false, true}) {
                SCOPED_TRACE(std::string("summary") + (split ? ", split" : "") + (extras ? ", extras" : "") +
                             ", room " + std::to_string(salon));
                EXPECT_EQ(Listed(held.reads.Lines().Summary(m, split, false, extras)),
                          Listed(BoardSummary::Load(q, x, m, split, false, extras)));
                if (split) {
                    EXPECT_EQ(Listed(held.reads.Lines().Summary(m, false, true, extras)),
                              Listed(BoardSummary::Load(q, x, m, false, true, extras)));
                }
            }
        for (int state : {0, 1, 2, 4})
            for (int course : {0, 2})
                EXPECT_EQ(Sliced(held.reads.Lines().Chart(m, state, course)),
                          Sliced(BoardSummary::LoadChart(q, m, state, course)))
                    << "chart of state " << state << ", course " << course << ", room " << salon;
    }
    db::Query courses(tr);
    for (int state = 0; state <= 4; ++state)
        EXPECT_EQ(held.reads.Lines().Courses(state), LoadCourseList(courses, codMon, state))
            << "courses of state " << state;
    tr.commit();
    held.tr.commit();
    return update;
}

// Runs statements with bound values in one transaction.
class Writes {
public:
    explicit Writes(KitchenWorld &w) : tr_(w.Db().db()) {}
    void Run(const std::string &sql, const std::vector<std::pair<std::string, db::Value>> &params = {})
    {
        db::Statement s(tr_);
        s.sql().add(sql);
        for (const auto &[name, value] : params) s.param(name).setValue(value);
        s.execute();
    }
    void Commit() { tr_.commit(); }
    db::Transaction &Transaction() { return tr_; }

private:
    db::Transaction tr_;
};

// A kitchen's writes chosen at random: what terminals, monitors and the
// cooks' taps write, one to three of them in one transaction. Not among them:
// finished lines deleted, handed to another monitor or changed in place other
// than reopened (the held lines see those at their next full read).
class RandomKitchen {
public:
    RandomKitchen(KitchenWorld &w, unsigned seed) : w_(w), rng_(seed) {}

    // One transaction of writes; returns what it did.
    std::string Step()
    {
        Refresh();
        std::string done;
        const int n = Pick(1, 3);
        Writes writes(w_);
        for (int i = 0; i < n; ++i) done += (i ? "; " : "") + Write(writes);
        writes.Commit();
        return done;
    }

private:
    struct Line {
        int IdComanda, IdEnvio, NumLinComanda, NumLin, Finalizado, EsExtra;
        std::string CodMon;
    };

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    template <class T>
    const T &One(const std::vector<T> &v) { return v[static_cast<std::size_t>(Pick(0, static_cast<int>(v.size()) - 1))]; }

    // The lines and orders as they are now, and the next free numbers.
    void Refresh()
    {
        lines_.clear();
        orders_.clear();
        db::Transaction tr(w_.Db().db(), db::TransactionOptions::ReadOnly());
        db::Query q(tr);
        q.sql().add("SELECT IDCOMANDA, IDENVIO_COMANDA, NUM_LIN_COMANDA, NUM_LIN, FINALIZADO, ESEXTRA, CODMON_ "
                    "FROM LINEACOMANDA WHERE IDENVIO_COMANDA IS NOT NULL AND NUM_LIN_COMANDA IS NOT NULL");
        q.open();
        for (; !q.eof(); q.next())
            lines_.push_back({q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(),
                              q.field(3).isNull() ? 0 : q.field(3).asInteger(), q.field(4).asInteger(),
                              q.field(5).asInteger(), q.field(6).asString()});
        q.close();
        q.sql().clear();
        q.sql().add("SELECT IDCOMANDA FROM COMANDA");
        q.open();
        for (; !q.eof(); q.next()) orders_.push_back(q.field(0).asInteger());
        q.close();
        q.sql().clear();
        q.sql().add("SELECT MAX(IDCOMANDA), MAX(IDENVIO_COMANDA), MAX(IDLIN_COMANDA), MAX(NUM_LIN) FROM LINEACOMANDA");
        q.open();
        nextOrder_ = std::max(nextOrder_, q.field(0).asInteger() + 1000);
        nextEnvio_ = std::max(nextEnvio_, q.field(1).asInteger() + 1);
        nextIdLin_ = std::max(nextIdLin_, q.field(2).asInteger() + 1);
        nextNumLin_ = std::max(nextNumLin_, q.field(3).asInteger() + 1);
        q.close();
        tr.commit();
    }

    std::vector<Line> Where(const std::function<bool(const Line &)> &keep) const
    {
        std::vector<Line> out;
        for (const Line &l : lines_)
            if (keep(l)) out.push_back(l);
        return out;
    }

    // A dish line of an order and sending, with an extra now and then.
    void AddLines(Writes &writes, int order, int envio, int count)
    {
        static const char *const kDishes[] = {"Sopa", "Merluza", "Entrecot", "Flan", "Ensalada", "Café"};
        static const char *const kStates[] = {"0", "0", "1", "2", "4", "-1", "-2"};
        for (int i = 0; i < count; ++i) {
            const int idLin = nextIdLin_++, numLin = nextNumLin_++;
            const bool menu = Pick(0, 3) == 0;
            const int course = Pick(0, 4);  // 0: no course
            db::Value grupo = menu ? db::Value(std::string(course == 1 ? "PRIMEROS" : "SEGUNDOS"))
                                   : (Pick(0, 5) == 0 ? db::Value() : db::Value(std::string()));
            const std::string monitor = Pick(0, 4) == 0 ? "BAR" : "COC";
            const std::string estado = kStates[Pick(0, 6)];
            const std::string concepto = kDishes[Pick(0, 5)];
            const double cantidad = Pick(1, 3);
            auto insert = [&](int esExtra, const std::string &what) {
                writes.Run(
                    "INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, "
                    "NUM_LIN_MENU, NUM_LIN, HORA, HORAENVIO, CONCEPTO, CANTIDAD, VENDEDOR_, PARTEDEMENU, GRUPO, "
                    "CODIGOMENU, CONCEPTOMENU, COMENTARIO, LORDART, CODMON_, ESEXTRA, ESTADO_PREP, FINALIZADO, "
                    "TICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO) VALUES (:ID, :ENVIO, :IDLIN, :NLC, :NLM, :NUMLIN, "
                    ":HORA, :HORA, :CONCEPTO, :CANTIDAD, 'V1', :PARTE, :GRUPO, :CODMENU, :CONCMENU, :COMENTARIO, "
                    ":LORDART, :CODMON, :EXTRA, :ESTADO, 0, :ID, 1, 1)",
                    {{"ID", db::Value(order)},
                     {"ENVIO", db::Value(envio)},
                     {"IDLIN", db::Value(idLin)},
                     {"NLC", db::Value(menu ? 1000 * course + numLin : numLin)},
                     {"NLM", menu ? db::Value(1000 * course + numLin) : db::Value()},
                     {"NUMLIN", db::Value(menu ? 0 : numLin)},
                     {"HORA", db::Value(w_.Ago(Pick(0, 90)))},
                     {"CONCEPTO", db::Value(what)},
                     {"CANTIDAD", db::Value(esExtra ? 1.0 : cantidad)},
                     {"PARTE", db::Value(std::string(menu && !esExtra ? "S" : "N"))},
                     {"GRUPO", grupo},
                     {"CODMENU", db::Value(std::string(menu ? "MD" : "0"))},
                     {"CONCMENU", db::Value(std::string(menu ? "Menú del día" : ""))},
                     {"COMENTARIO", db::Value(std::string(!esExtra && Pick(0, 3) == 0 ? "sin sal" : ""))},
                     {"LORDART", course ? db::Value(course) : db::Value()},
                     {"CODMON", db::Value(monitor)},
                     {"EXTRA", db::Value(esExtra)},
                     {"ESTADO", db::Value(estado)}});
            };
            insert(0, concepto);
            if (Pick(0, 2) == 0) insert(1, Pick(0, 1) ? "Alioli" : "Queso");
        }
    }

    std::string Write(Writes &writes)
    {
        const std::vector<Line> open =
            Where([](const Line &l) { return l.Finalizado == 0 && l.CodMon == "COC"; });
        switch (Pick(0, 13)) {
        case 0: {  // a new order
            const int order = nextOrder_++;
            const char *const places[] = {"M01", "M02", "T01", "X99"};
            writes.Run("INSERT INTO COMANDA (IDCOMANDA, NUMCOMANDA, LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, "
                       "FECHAHORAENVIO, CAJA_APARCADO, SERIE_APARCADO, TICKET_APARCADO) VALUES (:ID, :NUM, :LOC, "
                       "'MESA', 2, :ENVIO, :CAJA, 1, :ID)",
                       {{"ID", db::Value(order)},
                        {"NUM", db::Value(order % 100)},
                        {"LOC", db::Value(std::string(places[Pick(0, 3)]))},
                        {"ENVIO", db::Value(w_.Ago(Pick(0, 120)))},
                        {"CAJA", Pick(0, 5) ? db::Value(Pick(1, 2)) : db::Value()}});
            AddLines(writes, order, nextEnvio_++, Pick(1, 4));
            return "new order " + std::to_string(order);
        }
        case 1: {  // more lines for an order
            const int order = One(orders_);
            AddLines(writes, order, nextEnvio_++, Pick(1, 2));
            return "lines for order " + std::to_string(order);
        }
        case 2: {  // a line cancelled, as a later line pointing at it
            const std::vector<Line> dishes = Where([](const Line &l) { return l.EsExtra == 0 && l.NumLin > 0; });
            if (dishes.empty()) return "nothing";
            const Line &l = One(dishes);
            writes.Run("INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN, "
                       "HORA, HORAENVIO, CONCEPTO, CANTIDAD, VENDEDOR_, PARTEDEMENU, GRUPO, CODIGOMENU, LORDART, "
                       "CODMON_, ESEXTRA, ESTADO_PREP, FINALIZADO, NUM_LIN_ANULADA, LIN_ANULADA) VALUES (:ID, :ENVIO, "
                       ":IDLIN, :NUMLIN, :NUMLIN, :HORA, :HORA, 'Anulado', -1, 'V1', 'N', '', '0', 2, :CODMON, 0, '0', "
                       "0, :ANULADA, 1)",
                       {{"ID", db::Value(l.IdComanda)},
                        {"ENVIO", db::Value(nextEnvio_++)},
                        {"IDLIN", db::Value(nextIdLin_++)},
                        {"NUMLIN", db::Value(nextNumLin_++)},
                        {"HORA", db::Value(w_.Ago(Pick(0, 10)))},
                        {"CODMON", db::Value(l.CodMon)},
                        {"ANULADA", db::Value(l.NumLin)}});
            return "cancelled line " + std::to_string(l.NumLin) + " of order " + std::to_string(l.IdComanda);
        }
        case 3:
        case 4: {  // a state, as a tap writes it
            if (open.empty()) return "nothing";
            const Line &l = One(open);
            static const char *const kStates[] = {"1", "2", "4", "-1", "-2", "0"};
            writes.Run("UPDATE LINEACOMANDA SET ESTADO_PREP=:ESTADO WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN",
                       {{"ESTADO", db::Value(std::string(kStates[Pick(0, 5)]))},
                        {"ID", db::Value(l.IdEnvio)},
                        {"NUMLIN", db::Value(l.NumLinComanda)}});
            return "state of " + std::to_string(l.IdEnvio) + "/" + std::to_string(l.NumLinComanda);
        }
        case 5:
        case 6: {  // finished, with the line that cancels it now and then
            if (open.empty()) return "nothing";
            const Line &l = One(open);
            const bool withCancelling = Pick(0, 1) == 1;
            writes.Run(std::string("UPDATE LINEACOMANDA SET FINALIZADO=1 WHERE (IDENVIO_COMANDA=:ID AND "
                                   "NUM_LIN_COMANDA=:NUMLIN)") +
                           (withCancelling ? " OR (IDCOMANDA=:IDCOMANDA AND NUM_LIN_ANULADA=:NUMLIN)" : ""),
                       withCancelling ? std::vector<std::pair<std::string, db::Value>>{{"ID", db::Value(l.IdEnvio)},
                                                                                       {"NUMLIN", db::Value(l.NumLinComanda)},
                                                                                       {"IDCOMANDA", db::Value(l.IdComanda)}}
                                      : std::vector<std::pair<std::string, db::Value>>{
                                            {"ID", db::Value(l.IdEnvio)}, {"NUMLIN", db::Value(l.NumLinComanda)}});
            return "finished " + std::to_string(l.IdEnvio) + "/" + std::to_string(l.NumLinComanda);
        }
        case 7: {  // back from the finished board
            const std::vector<Line> done = Where([](const Line &l) { return l.Finalizado != 0; });
            if (done.empty()) return "nothing";
            const Line &l = One(done);
            writes.Run("UPDATE LINEACOMANDA SET FINALIZADO=0, ESTADO_PREP='1' WHERE IDENVIO_COMANDA=:ID AND "
                       "NUM_LIN_COMANDA=:NUMLIN",
                       {{"ID", db::Value(l.IdEnvio)}, {"NUMLIN", db::Value(l.NumLinComanda)}});
            return "reopened " + std::to_string(l.IdEnvio) + "/" + std::to_string(l.NumLinComanda);
        }
        case 8: {  // a line moved to another order, with its extras
            if (lines_.empty() || orders_.empty()) return "nothing";
            const Line &l = One(lines_);
            const int to = One(orders_);
            writes.Run("UPDATE LINEACOMANDA SET IDCOMANDA=:TO WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN",
                       {{"TO", db::Value(to)}, {"ID", db::Value(l.IdEnvio)}, {"NUMLIN", db::Value(l.NumLinComanda)}});
            return "moved " + std::to_string(l.IdEnvio) + "/" + std::to_string(l.NumLinComanda) + " to order " +
                   std::to_string(to);
        }
        case 9: {  // the order moved to another place
            if (orders_.empty()) return "nothing";
            const int order = One(orders_);
            const char *const places[] = {"M01", "M02", "T01"};
            writes.Run("UPDATE COMANDA SET LOCALIZADOR_OLD=LOCALIZADOR, LOCALIZADOR=:LOC, HORACAMBIOLOC=:AHORA "
                       "WHERE IDCOMANDA=:ID",
                       {{"LOC", db::Value(std::string(places[Pick(0, 2)]))},
                        {"AHORA", db::Value(w_.Now())},
                        {"ID", db::Value(order)}});
            return "order " + std::to_string(order) + " moved";
        }
        case 10: {  // a line deleted, or handed to another monitor
            const std::vector<Line> any = Where([](const Line &l) { return l.Finalizado == 0; });
            if (any.empty()) return "nothing";
            const Line &l = One(any);
            if (Pick(0, 1)) {
                writes.Run("DELETE FROM LINEACOMANDA WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN",
                           {{"ID", db::Value(l.IdEnvio)}, {"NUMLIN", db::Value(l.NumLinComanda)}});
                return "deleted " + std::to_string(l.IdEnvio) + "/" + std::to_string(l.NumLinComanda);
            }
            writes.Run("UPDATE LINEACOMANDA SET CODMON_=:CODMON WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN",
                       {{"CODMON", db::Value(std::string(l.CodMon == "COC" ? "BAR" : "COC"))},
                        {"ID", db::Value(l.IdEnvio)},
                        {"NUMLIN", db::Value(l.NumLinComanda)}});
            return "other monitor for " + std::to_string(l.IdEnvio) + "/" + std::to_string(l.NumLinComanda);
        }
        case 11: {  // quantity, comment and menu position edited
            if (open.empty()) return "nothing";
            const Line &l = One(open);
            writes.Run("UPDATE LINEACOMANDA SET CANTIDAD=:CANTIDAD, COMENTARIO=:COMENTARIO, NUM_LIN_MENU=:NLM WHERE "
                       "IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN AND ESEXTRA=0",
                       {{"CANTIDAD", db::Value(static_cast<double>(Pick(0, 12)) / 2)},
                        {"COMENTARIO", db::Value(std::string(Pick(0, 1) ? "poco hecho" : ""))},
                        {"NLM", Pick(0, 1) ? db::Value(Pick(1, 3000)) : db::Value()},
                        {"ID", db::Value(l.IdEnvio)},
                        {"NUMLIN", db::Value(l.NumLinComanda)}});
            return "edited " + std::to_string(l.IdEnvio) + "/" + std::to_string(l.NumLinComanda);
        }
        case 12: {  // a course called
            if (orders_.empty()) return "nothing";
            const int order = One(orders_);
            writes.Run("UPDATE COMANDA SET MAXORDENVIADO=:ORDEN, HORAENVORDEN=:AHORA, NCOMENSALES=:PAX WHERE "
                       "IDCOMANDA=:ID",
                       {{"ORDEN", db::Value(Pick(1, 3))},
                        {"AHORA", db::Value(w_.Now())},
                        {"PAX", db::Value(Pick(1, 6))},
                        {"ID", db::Value(order)}});
            return "course called for order " + std::to_string(order);
        }
        default: {  // an order's header gone, its lines left behind
            if (orders_.empty() || Pick(0, 2)) return "nothing";
            const int order = One(orders_);
            writes.Run("DELETE FROM COMANDA WHERE IDCOMANDA=:ID", {{"ID", db::Value(order)}});
            return "header of order " + std::to_string(order) + " deleted";
        }
        }
    }

    KitchenWorld &w_;
    std::mt19937 rng_;
    std::vector<Line> lines_;
    std::vector<int> orders_;
    int nextOrder_ = 1000, nextEnvio_ = 1, nextIdLin_ = 1, nextNumLin_ = 1;
};

// Seeds from ZEL_BOARD_SEED (a number), else these.
std::vector<unsigned> Seeds()
{
    if (const char *env = std::getenv("ZEL_BOARD_SEED"); env && *env)
        return {static_cast<unsigned>(std::strtoul(env, nullptr, 10))};
    return {11, 29, 2026};
}

}  // namespace

TEST_F(BoardReadsTest, SummaryChartAndCoursesOfTheHeldLinesAreThoseOfTheirStatements)
{
    HeldBoard held(World().Db().db());
    for (const char *codMon : {"COC", "BAR"}) {
        SCOPED_TRACE(codMon);
        ExpectAsStatements(held, World().Db().db(), codMon, false);
        ExpectAsStatements(held, World().Db().db(), codMon, true);
    }
}

TEST(BoardHeldLinesTest, ALineCancelledTwiceTakesTheFirstCancellingLineOfTheTable)
{
    KitchenWorld w;
    kitchen::Linea second = w.EntrecotAnulado;
    second.IdLin = 40;
    second.NumLinComanda = 40;
    second.NumLin = 40;
    second.Minutos = 2;
    second.LinAnulada = 2;
    w.Add(second);
    w.Flush();
    HeldBoard held(w.Db().db());
    ExpectAsStatements(held, w.Db().db(), "COC", false);
    held.reads.Start();
    const std::vector<BoardRow> rows = held.reads.Rows(BoardMonitor{"COC", 0, 4, 0}, BoardFilter{}, false);
    held.tr.commit();
    for (const BoardRow &r : rows)
        if (r.IdLinComanda == w.Entrecot.IdLin) {
            EXPECT_EQ(r.LinCancelada, 1) << "the first of the two, as written";
        }
}

TEST(BoardHeldLinesTest, AChangeReadsOnlyTheOrdersItTouched)
{
    KitchenWorld w;
    AddTicketOrders(w);
    HeldBoard held(w.Db().db());
    auto update = [&] {
        held.reads.Start();
        held.reads.Rows(BoardMonitor{"COC", 0, 4, 0}, BoardFilter{}, false);
        const TBoardLines::UpdateKind kind = held.reads.Lines().LastUpdate();
        held.tr.commit();
        return kind;
    };
    EXPECT_TRUE(update().Full) << "the first read reads everything";
    TBoardLines::UpdateKind kind = update();
    EXPECT_FALSE(kind.Full);
    EXPECT_EQ(kind.OrdersRead, 0) << "nothing changed";

    // The order with the cancelled Entrecot: one line ready.
    w.Exec("UPDATE LINEACOMANDA SET ESTADO_PREP='2' WHERE IDLIN_COMANDA=4");
    kind = update();
    EXPECT_FALSE(kind.Full);
    EXPECT_EQ(kind.OrdersRead, 1);
    // A line moved from one order to another: both.
    w.Exec("UPDATE LINEACOMANDA SET IDCOMANDA=10 WHERE IDLIN_COMANDA=62");
    kind = update();
    EXPECT_EQ(kind.OrdersRead, 2);
    // A place move changes the order's header only.
    w.Exec("UPDATE COMANDA SET LOCALIZADOR='T01', LOCALIZADOR_OLD='M02' WHERE IDCOMANDA=2");
    EXPECT_EQ(update().OrdersRead, 1);
    // A line of another monitor is none of this board's business.
    w.Exec("UPDATE LINEACOMANDA SET ESTADO_PREP='2' WHERE CODMON_='BAR'");
    EXPECT_EQ(update().OrdersRead, 0);
    ExpectAsStatements(held, w.Db().db(), "COC", false);

    // The clock asks for a full read now and then.
    held.reads.Lines().FullReadAfter = std::chrono::seconds(0);
    EXPECT_TRUE(update().Full);
}

TEST(BoardHeldLinesTest, RandomWritesKeepTheHeldBoardEqualToTheStatements)
{
    for (const unsigned seed : Seeds()) {
        std::cout << "[ seed     ] " << seed << " (ZEL_BOARD_SEED=" << seed << " repeats it)" << std::endl;
        SCOPED_TRACE("seed " + std::to_string(seed));
        KitchenWorld w;
        AddTicketOrders(w);
        HeldBoard coc(w.Db().db()), bar(w.Db().db());
        RandomKitchen kitchen(w, seed);
        int incremental = 0;
        for (int step = 0; step < 40; ++step) {
            const std::string done = kitchen.Step();
            SCOPED_TRACE("step " + std::to_string(step) + ": " + done);
            // The rooms of all, and of the dining room (M01, M02), in turns.
            if (!ExpectAsStatements(coc, w.Db().db(), "COC", step % 2 == 1, {step % 3 == 0 ? 1 : 0}).Full)
                ++incremental;
            if (step % 4 == 0) ExpectAsStatements(bar, w.Db().db(), "BAR", false, {0});
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(incremental, 30) << "the steps compare boards brought up to date, not read anew";
    }
}

namespace {

// The held lines brought up to date once, as the read of a refresh after an
// event does (with the course list).
TBoardLines::UpdateKind Update(HeldBoard &held, const std::string &codMon = "COC")
{
    held.reads.Start();
    BoardRequest r;
    r.Monitor = BoardMonitor{codMon, 0, 4, 0};
    r.WithCourses = true;
    held.reads.Read(r);
    const TBoardLines::UpdateKind kind = held.reads.Lines().LastUpdate();
    held.tr.commit();
    return kind;
}

// The generators draw past the fixture's own numbers, as a kitchen's do.
void GeneratorsPastTheFixture(KitchenWorld &w)
{
    w.Exec("ALTER SEQUENCE IDLIN_COMANDA RESTART WITH 1000");
    w.Exec("ALTER SEQUENCE IDENVIO_COMANDA RESTART WITH 1000");
}

// An order of plain dishes (name, course) for one monitor, as a terminal sends it.
KitchenOrder PlainOrder(int id, const std::string &place, const std::vector<std::pair<std::string, int>> &dishes,
                        const std::string &codMon)
{
    KitchenOrder o;
    o.IdComanda = id;
    o.NumComanda = id % 100;
    o.Localizador = place;
    o.TipoLocalizador = "MESA";
    o.NComensales = 2;
    for (std::size_t i = 0; i < dishes.size(); ++i) {
        KitchenLine l;
        l.Posicion = static_cast<int>(i);
        l.Hora = db::DateTime::now();
        l.Articulo.Codigo = "ART" + std::to_string(id) + "-" + std::to_string(i);
        l.Articulo.Nombre = dishes[i].first;
        l.Articulo.OrdArt = dishes[i].second;
        l.Articulo.Monitores = {codMon};
        l.Concepto = dishes[i].first;
        l.Vendedor = "V1";
        o.Lineas.push_back(std::move(l));
    }
    return o;
}

// Sends lines of an order in a transaction of its own; the sending's id.
int Send(db::Database &d, KitchenOrder &o, const std::vector<int> &lines, const std::string &codMon)
{
    db::Transaction tr(d);
    const int envio = KitchenOrderWriter(tr).Enviar(o, lines, {codMon}).IdEnvio;
    tr.commit();
    return envio;
}

// A cook's tap on one line of a monitor, through the board's own writes.
enum class Tap { Finish, Ready };
void TapLineIn(db::Transaction &tr, const std::string &codMon, int idComanda, int idEnvio, int numLinComanda, Tap tap,
               bool alreadyFinished = false)
{
    TLineaComandaData line;
    line.IdComanda = idComanda;
    line.IdEnvioComanda = idEnvio;
    line.NumLinComanda = numLinComanda;
    line.Finalizado = alreadyFinished || tap == Tap::Finish;
    line.Estado = tap == Tap::Ready ? EstadoPrep::Listo : EstadoPrep::Espera;
    {
        // The dish's line id, which the board read with the key: the write
        // checks it (an extra at the key may carry another).
        db::Query q(tr);
        q.sql().add("SELECT IDLIN_COMANDA FROM LINEACOMANDA "
                    "WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN AND ESEXTRA=0");
        q.param("ID").setInteger(idEnvio);
        q.param("NUMLIN").setInteger(numLinComanda);
        q.open();
        line.IdLinComanda = q.field(0).asInteger();
        q.close();
    }
    db::Statement s(tr);
    const LineWriteContext c{codMon, false, false};
    if (tap == Tap::Finish)
        line.UpdateFinished(s, c);
    else
        line.UpdateState(s, c);
}

void TapLine(db::Database &d, const std::string &codMon, int idComanda, int idEnvio, int numLinComanda, Tap tap,
             bool alreadyFinished = false)
{
    db::Transaction tr(d);
    TapLineIn(tr, codMon, idComanda, idEnvio, numLinComanda, tap, alreadyFinished);
    tr.commit();
}

// A place read and written again through its business object, in a room
// (and with a description, when one is given).
void UpdatePlace(KitchenWorld &w, const std::string &code, TSalon room, const std::string &description = "")
{
    db::Transaction tr(w.Db().db());
    db::Query q(tr);
    db::Statement s(tr);
    TLocalizador place;
    place.SetCodigo(code);
    ASSERT_EQ(place.Consultar(q), 1);
    place.Salon = &room;
    if (!description.empty()) place.DESCLOC = description;
    ASSERT_EQ(place.Actualizar(s), 1);
    tr.commit();
}

// A write of a kitchen's service that touches no open line of monitor COC,
// with what the kitchen holds before the board is read.
struct ServiceWrite {
    std::string What;
    std::function<void(KitchenWorld &)> Before, Write;
};

std::vector<ServiceWrite> ServiceWrites()
{
    std::vector<ServiceWrite> writes;
    writes.push_back({"the dining room's table M01 moved to the terrace", {},
                      [](KitchenWorld &w) { UpdatePlace(w, "M01", TSalon{2, "Terraza", 0, {}}); }});
    writes.push_back({"table M02, where order 101 came from, renamed", {}, [](KitchenWorld &w) {
                          UpdatePlace(w, "M02", TSalon{1, "Comedor", 0, {}}, "Mesa de la ventana");
                      }});
    // No writer of this program writes rooms; another program of the suite does.
    writes.push_back({"the dining room renamed", {}, [](KitchenWorld &w) {
                          w.Exec("UPDATE SALON SET NOMBRE='Comedor principal' WHERE SALON_=1");
                      }});
    writes.push_back({"the seller renamed",
                      [](KitchenWorld &w) { w.Exec("UPDATE VENDEDOR SET PERFIL_='ADM' WHERE VENDEDOR_='V1'"); },
                      [](KitchenWorld &w) {
                          db::Transaction tr(w.Db().db());
                          db::Query q(tr);
                          db::Statement s(tr);
                          TVendedor ana;
                          ana.SetVendedor("V1");
                          ASSERT_EQ(ana.Consultar(q), 1);
                          ana.SetNombre("Ana María");
                          ASSERT_EQ(ana.Actualizar(s), 1);
                          tr.commit();
                      }});
    // The line that cancels the Entrecot was finished on its own: a tap on
    // the finished board changes its time, the Entrecot's last change.
    writes.push_back({"\"Listo\" on the finished board on the line cancelling the Entrecot",
                      [](KitchenWorld &w) {
                          TapLine(w.Db().db(), "COC", 101, w.EntrecotAnulado.IdEnvio, w.EntrecotAnulado.NumLinComanda,
                                  Tap::Finish);
                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                      },
                      [](KitchenWorld &w) {
                          TapLine(w.Db().db(), "COC", 101, w.EntrecotAnulado.IdEnvio, w.EntrecotAnulado.NumLinComanda,
                                  Tap::Ready, true);
                      }});
    // A finished dish sent again by its terminal after its article's course
    // changed: the course list has the new course, not the old one. Alone
    // in its order, or beside a dish still open.
    for (const bool alone : {true, false}) {
        auto order = std::make_shared<KitchenOrder>(
            alone ? PlainOrder(200, "M01", {{"Café", 5}}, "COC")
                  : PlainOrder(201, "M02", {{"Café", 5}, {"Tarta", 3}}, "COC"));
        writes.push_back({std::string("a finished dish re-sent with another course") +
                              (alone ? ", alone in its order" : ", beside a dish still open"),
                          [order](KitchenWorld &w) {
                              GeneratorsPastTheFixture(w);
                              std::vector<int> all;
                              for (std::size_t i = 0; i < order->Lineas.size(); ++i) all.push_back(static_cast<int>(i));
                              const int envio = Send(w.Db().db(), *order, all, "COC");
                              TapLine(w.Db().db(), "COC", order->IdComanda, envio, 0, Tap::Finish);
                          },
                          [order](KitchenWorld &w) {
                              order->Lineas[0].Articulo.OrdArt = 6;
                              Send(w.Db().db(), *order, {0}, "COC");
                          }});
    }
    return writes;
}

}  // namespace

TEST(BoardHeldLinesTest, AQuickReadShowsTheServiceWritesThatTouchNoOpenLine)
{
    for (const ServiceWrite &write : ServiceWrites()) {
        SCOPED_TRACE(write.What);
        KitchenWorld w;
        if (write.Before) write.Before(w);
        HeldBoard held(w.Db().db());
        ASSERT_TRUE(ExpectAsStatements(held, w.Db().db(), "COC", false, {0, 1, 2}).Full);
        Update(held);  // a refresh or two since the full read
        Update(held);
        write.Write(w);
        const TBoardLines::UpdateKind kind = ExpectAsStatements(held, w.Db().db(), "COC", false, {0, 1, 2});
        EXPECT_FALSE(kind.Full) << "the full read is five minutes away";
        EXPECT_FALSE(kind.Unbounded) << "the reads before tell where the lines written since lie";
        if (::testing::Test::HasFailure()) return;
    }
}

// Two terminals send at once, and the other one's extra row takes the line id
// this one's dish drew just before (the extras statement reads the
// generator's current value, gen_id(IDLIN_COMANDA,0)). Whether a line's whole
// course is finished is then also asked of the other terminal's sending: when
// the bar finishes its dish, a dish of the kitchen reads as a finished
// course, with no line of the kitchen written.
TEST(BoardHeldLinesTest, AWholeCourseFinishedOnAnotherMonitorThroughASharedLineIdShowsAtTheNextQuickRead)
{
    KitchenWorld w;
    GeneratorsPastTheFixture(w);
    std::unique_ptr<db::Database> barTerminal = w.Db().connectAgain();
    KitchenOrder bar = PlainOrder(300, "M01", {{"Tosta", 3}}, "BAR");
    bar.Lineas[0].Extras.push_back(KitchenExtra{std::nullopt, "Sin tomate", 1, 0, ""});
    KitchenOrder kitchen = PlainOrder(301, "M02", {{"Sopa de pescado", 2}}, "COC");
    HeldBoard held(w.Db().db());
    ASSERT_TRUE(ExpectAsStatements(held, w.Db().db(), "COC", false).Full);
    Update(held);

    // The bar's terminal writes its dish and, before its extra, the
    // kitchen's terminal, whose sending had begun first, sends its own dish.
    db::Transaction kitchenTr(w.Db().db());
    kitchenTr.start();
    db::Transaction barTr(*barTerminal);
    barTr.start();
    KitchenOrderWriter barWriter(barTr);
    const int barEnvio = barWriter.NuevoIdEnvio();
    db::Statement barRows(barTr);
    barWriter.GuardarComanda(barRows, bar);
    const KitchenExtra extra = bar.Lineas[0].Extras[0];
    bar.Lineas[0].Extras.clear();
    KitchenOrderWriter::GuardarLineaComanda(barRows, bar, bar.Lineas[0], "BAR", barEnvio);
    KitchenOrderWriter(kitchenTr).Enviar(kitchen, {0}, {"COC"});
    kitchenTr.commit();
    EXPECT_EQ(Update(held).OrdersRead, 1);

    // The bar's extra, as the suite's terminals write it.
    barRows.close();
    barRows.sql().clear();
    barRows.sql().add(
        "INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN, CONCEPTO, "
        "CANTIDAD, LORDART, CODMON_, ESEXTRA, FINALIZADO) VALUES (:IDCOMANDA, :IDENVIO_COMANDA, "
        "gen_id(IDLIN_COMANDA,0), :NUM_LIN_COMANDA, 0, :CONCEPTO, 1, 3, 'BAR', 1, (SELECT FIRST 1 L2.FINALIZADO FROM "
        "LINEACOMANDA L2 WHERE L2.IDENVIO_COMANDA=:IDENVIO_COMANDA AND L2.NUM_LIN_COMANDA=:NUM_LIN_COMANDA AND "
        "L2.ESEXTRA=0))");
    barRows.param("IDCOMANDA").setInteger(bar.IdComanda);
    barRows.param("IDENVIO_COMANDA").setInteger(barEnvio);
    barRows.param("NUM_LIN_COMANDA").setInteger(0);
    barRows.param("CONCEPTO").setString(extra.GetTexto());
    barRows.execute();
    barRows.close();
    barTr.commit();
    ASSERT_EQ(w.Int("SELECT COUNT(*) FROM LINEACOMANDA WHERE IDLIN_COMANDA = (SELECT IDLIN_COMANDA FROM LINEACOMANDA "
                    "WHERE IDCOMANDA=301)"),
              2)
        << "the bar's extra took the kitchen dish's line id";
    for (const char *step : {"the bar's extra written", "the bar's dish finished"}) {
        SCOPED_TRACE(step);
        // The bar finishes its dish (and its extra with it).
        if (std::string(step) == "the bar's dish finished") {
            TapLine(w.Db().db(), "BAR", bar.IdComanda, barEnvio, 0, Tap::Finish);
            EXPECT_EQ(w.Int("SELECT COUNT(*) FROM LINEACOMANDA WHERE IDCOMANDA=" + std::to_string(bar.IdComanda) +
                            " AND FINALIZADO IS DISTINCT FROM 1"),
                      0)
                << "the bar's extra is finished with its dish, whatever line id it took";
        }
        const TBoardLines::UpdateKind kind = ExpectAsStatements(held, w.Db().db(), "COC", false);
        EXPECT_FALSE(kind.Full);
        EXPECT_FALSE(kind.Unbounded) << "the bar's transaction began after a read it remembers";
        EXPECT_EQ(kind.OrdersRead, 0) << "no order of the kitchen changed";
    }
    held.reads.Start();
    bool finishedCourse = false;
    for (const BoardRow &r : held.reads.Rows(BoardMonitor{"COC", 0, 4, 0}, BoardFilter{}, false))
        if (r.IdComanda == kitchen.IdComanda) finishedCourse = r.TodaComandaFinalizada == 1;
    held.tr.commit();
    EXPECT_TRUE(finishedCourse) << "the kitchen's dish reads as a finished course, as the board statement has it";
}

namespace {

// A write a terminal makes in a transaction it keeps open while others write
// and the board reads, with what the kitchen holds before the board is read.
struct HeldWrite {
    std::string What;
    std::function<void(KitchenWorld &)> Before;
    std::function<void(KitchenWorld &, db::Transaction &)> Write;
};

std::vector<HeldWrite> HeldWrites()
{
    auto sql = [](const std::string &statement) {
        return [statement](KitchenWorld &, db::Transaction &tr) {
            db::Statement s(tr);
            s.sql().add(statement);
            s.execute();
        };
    };
    std::vector<HeldWrite> writes{
        {"a dish marked ready", {}, sql("UPDATE LINEACOMANDA SET ESTADO_PREP='2' WHERE IDLIN_COMANDA=62")},
        {"a dish added to an order on the board", {},
         sql("INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN, HORA, "
             "HORAENVIO, CONCEPTO, CANTIDAD, VENDEDOR_, PARTEDEMENU, GRUPO, CODIGOMENU, LORDART, CODMON_, ESEXTRA, "
             "ESTADO_PREP, FINALIZADO) SELECT IDCOMANDA, IDENVIO_COMANDA, 95, 7, 7, HORA, HORAENVIO, 'Natillas', 1, "
             "VENDEDOR_, 'N', '', '0', 3, CODMON_, 0, '0', 0 FROM LINEACOMANDA WHERE IDLIN_COMANDA=8")},
        {"a new order sent", {},
         [](KitchenWorld &, db::Transaction &tr) {
             KitchenOrder o = PlainOrder(202, "M01", {{"Natillas", 3}, {"Sopa", 1}}, "COC");
             KitchenOrderWriter(tr).Enviar(o, {0, 1}, {"COC"});
         }},
        {"an order moved to another table", {},
         sql("UPDATE COMANDA SET LOCALIZADOR='M02', LOCALIZADOR_OLD='T01' WHERE IDCOMANDA=102")},
        {"the seller renamed", {}, sql("UPDATE VENDEDOR SET NOMBRE='Ana María' WHERE VENDEDOR_='V1'")},
        {"a table moved to the terrace", {}, sql("UPDATE LOCALIZADOR SET SALON=2 WHERE LOCALIZADOR_='M02'")},
        {"the dining room renamed", {}, sql("UPDATE SALON SET NOMBRE='Comedor principal' WHERE SALON_=1")},
        {"\"Listo\" on the finished board on the line cancelling the Entrecot",
         [](KitchenWorld &w) {
             TapLine(w.Db().db(), "COC", 101, w.EntrecotAnulado.IdEnvio, w.EntrecotAnulado.NumLinComanda, Tap::Finish);
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
         },
         [](KitchenWorld &w, db::Transaction &tr) {
             TapLineIn(tr, "COC", 101, w.EntrecotAnulado.IdEnvio, w.EntrecotAnulado.NumLinComanda, Tap::Ready, true);
         }},
    };
    auto order = std::make_shared<KitchenOrder>(PlainOrder(200, "M01", {{"Café", 5}}, "COC"));
    writes.push_back({"a finished dish re-sent with another course",
                      [order](KitchenWorld &w) {
                          GeneratorsPastTheFixture(w);
                          const int envio = Send(w.Db().db(), *order, {0}, "COC");
                          TapLine(w.Db().db(), "COC", order->IdComanda, envio, 0, Tap::Finish);
                      },
                      [order](KitchenWorld &, db::Transaction &tr) {
                          order->Lineas[0].Articulo.OrdArt = 6;
                          KitchenOrderWriter(tr).Enviar(*order, {0}, {"COC"});
                      }});
    return writes;
}

// Another terminal changes one dish of an order on the board, in a
// transaction of its own: of orders 10, 100 and 301 in turns.
void WriteElsewhere(KitchenWorld &w, int round)
{
    const int idLins[] = {61, 60, 64};
    w.Exec("UPDATE LINEACOMANDA SET ESTADO_PREP='" + std::to_string(1 + round % 2) +
           "' WHERE IDLIN_COMANDA=" + std::to_string(idLins[round % 3]));
}

// `write` made in a transaction a terminal keeps open across `rounds` quick
// reads of the board, each after another terminal's write (`each` looks at
// what it did); the board is compared with the statements before the
// terminal commits and at the first read after. What that read did.
TBoardLines::UpdateKind UnderAHeldTransaction(const HeldWrite &write, int rounds,
                                              const std::function<void(int, const TBoardLines::UpdateKind &)> &each)
{
    KitchenWorld w;
    AddTicketOrders(w);
    if (write.Before) write.Before(w);
    HeldBoard held(w.Db().db());
    EXPECT_TRUE(Update(held).Full);
    Update(held);
    Writes terminal(w);
    write.Write(w, terminal.Transaction());
    for (int round = 0; round < rounds && !::testing::Test::HasFailure(); ++round) {
        WriteElsewhere(w, round);
        each(round, Update(held));
    }
    ExpectAsStatements(held, w.Db().db(), "COC", false, {0});
    terminal.Commit();
    return ExpectAsStatements(held, w.Db().db(), "COC", false, {0, 1, 2});
}

}  // namespace

// A terminal keeps its transaction open across several reads of the board
// while other terminals write: once it has been open across two reads, each
// quick read reads again only the order written since the read before it,
// not every order written since the held transaction began, and the first
// quick read after it commits shows what it wrote.
TEST(BoardHeldLinesTest, AQuickReadUnderAHeldTransactionReadsWhatChangedSinceTheLastReadAndThenWhatItWrote)
{
    for (const HeldWrite &write : HeldWrites()) {
        SCOPED_TRACE(write.What);
        const TBoardLines::UpdateKind kind =
            UnderAHeldTransaction(write, 6, [](int round, const TBoardLines::UpdateKind &k) {
                EXPECT_FALSE(k.Full) << "round " << round;
                // Once held across two reads, the transaction is asked for one
                // by one at the next.
                if (round >= 3) {
                    EXPECT_EQ(k.OrdersRead, 1) << "round " << round << ": the order written since the last read";
                }
            });
        EXPECT_FALSE(kind.Full) << "the full read is five minutes away";
        EXPECT_FALSE(kind.Unbounded);
        if (::testing::Test::HasFailure()) return;
    }
}

// A transaction held across more reads than a few minutes of service make:
// the line ids it drew meanwhile are still looked for from a read that ended
// before it began, not asked of every line again at every read.
TEST(BoardHeldLinesTest, ATransactionHeldAcrossManyReadsIsStillFoundByItsLineIds)
{
    const TBoardLines::UpdateKind kind =
        UnderAHeldTransaction(HeldWrites().back(), 100, [](int round, const TBoardLines::UpdateKind &k) {
            EXPECT_FALSE(k.Full) << "round " << round;
            EXPECT_FALSE(k.Unbounded) << "round " << round;
        });
    EXPECT_FALSE(kind.Full);
    EXPECT_FALSE(kind.Unbounded);
}

namespace {

// Every character 6 pixels wide, a line 17 high: the board's layout needs a
// measure, not a screen.
struct FixedMetrics : TTextMetrics {
    int TextWidth(const TFont &, const std::string &t) const override { return 6 * static_cast<int>(t.size()); }
    int TextHeight(const TFont &) const override { return 17; }
};

// The columns a terminal writes in a dish row besides the row's key (its
// order, sending and kitchen line number) and its monitor, with what the
// suite's terminals write there.
std::vector<std::pair<std::string, db::Value>> DishColumns(KitchenWorld &w, int id)
{
    return {{"IDLIN_COMANDA", db::Value(id)},      {"TICKET_APARCADO", db::Value(id)},
            {"SERIE_APARCADO", db::Value(1)},      {"CAJA_APARCADO", db::Value(1)},
            {"NUM_LIN", db::Value(1)},             {"HORA", db::Value(w.Ago(3))},
            {"CONCEPTO", db::Value("Plato " + std::to_string(id))},
            {"CANTIDAD", db::Value(2.0)},          {"VENDEDOR_", db::Value("V1")},
            {"PARTEDEMENU", db::Value("N")},       {"GRUPO", db::Value("")},
            {"CODIGOMENU", db::Value("0")},        {"CONCEPTOMENU", db::Value("")},
            {"COMENTARIO", db::Value("sin sal")},  {"COMENTARIO_MENU", db::Value("")},
            {"LORDART", db::Value(2)},             {"POSCOMENSAL", db::Value(1)},
            {"TIEMPOPREPLATO", db::Value(10)},     {"LIN_ANULADA", db::Value(0)}};
}

// A dish row that another terminal writes without some of those columns,
// which the table then holds NULL.
struct SparseRow {
    std::string What;
    std::set<std::string> Left;  // the columns not written
};

std::vector<SparseRow> SparseRows(KitchenWorld &w)
{
    std::set<std::string> all;
    for (const auto &[column, value] : DishColumns(w, 0)) all.insert(column);
    std::set<std::string> named = all;
    named.erase("CONCEPTO");
    std::vector<SparseRow> rows{{"only its key and monitor", all},
                                {"its key, monitor and name", named},
                                {"neither menu group nor menu code", {"GRUPO", "CODIGOMENU"}}};
    for (const std::string &column : all) rows.push_back({"no " + column, {column}});
    return rows;
}

// The row as the only dish of a new order of its own (order, sending and
// parked ticket `id`, kitchen line 1) at table M01.
void WriteSparseRow(KitchenWorld &w, int id, const SparseRow &row)
{
    Writes writes(w);
    writes.Run("INSERT INTO COMANDA (IDCOMANDA, NUMCOMANDA, LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, FECHAHORAENVIO, "
               "CAJA_APARCADO, SERIE_APARCADO, TICKET_APARCADO) VALUES (:ID, :ID, 'M01', 'MESA', 2, :ENVIO, 1, 1, :ID)",
               {{"ID", db::Value(id)}, {"ENVIO", db::Value(w.Ago(3))}});
    std::string columns = "IDCOMANDA, IDENVIO_COMANDA, NUM_LIN_COMANDA, CODMON_", values = ":ID, :ID, 1, 'COC'";
    std::vector<std::pair<std::string, db::Value>> bound{{"ID", db::Value(id)}};
    for (const auto &[column, value] : DishColumns(w, id)) {
        if (row.Left.count(column)) continue;
        columns += ", " + column;
        values += ", :" + column;
        bound.emplace_back(column, value);
    }
    writes.Run("INSERT INTO LINEACOMANDA (" + columns + ") VALUES (" + values + ")", bound);
    writes.Commit();
}

// Whether the board laid out from the rows shows the dish of sending `id`
// (kitchen line 1) as a line a cook can touch.
bool ShowsDish(const std::vector<BoardRow> &rows, int modo, bool resaltarLineasCanceladas, int id)
{
    BoardLayoutJob job;
    job.Params.Modo = modo;
    job.Params.HeaderHeight = HeaderHeightFor(modo, false);
    job.Params.HostWidth = 1280;
    job.Params.HostHeight = 700;
    job.Settings.ResaltarLineasCanceladas = resaltarLineasCanceladas;
    job.Now = db::DateTime::now();
    const FixedMetrics metrics;
    const PreparedLayout l = PrepareLayout(job, metrics, rows);
    for (const LayoutLine &line : l.Layout.Lines)
        if (line.Kind == LineKind::Dish && line.Data.IdEnvioComanda == id && line.Data.NumLinComanda == 1 &&
            line.MouseDown && !line.Hint.empty())
            return true;
    return false;
}

// The board of each mode, with and without cancelled lines marked, shows the
// dish of each sending in `ids`, which the board's rows hold.
void ExpectShown(HeldBoard &held, const std::vector<int> &ids)
{
    held.reads.Start();
    for (int modo = 0; modo <= 3; ++modo) {
        const std::vector<BoardRow> rows = held.reads.Rows(BoardMonitor{"COC", modo, 4, 0}, BoardFilter{}, false);
        for (int id : ids) {
            ASSERT_TRUE(std::any_of(rows.begin(), rows.end(), [id](const BoardRow &r) { return r.IdEnvioComanda == id; }))
                << "the rows of mode " << modo << " hold sending " << id;
            for (bool rlc : {false, true})
                EXPECT_TRUE(ShowsDish(rows, modo, rlc, id))
                    << "mode " << modo << (rlc ? ", cancelled lines marked" : "") << ": dish of sending " << id;
        }
    }
    held.tr.commit();
}

}  // namespace

// Another terminal writes a dish row leaving columns NULL that the suite's
// terminals fill (a NULL reads as the empty value of its type, as a row of
// another terminal that wrote it empty would): the board's statements return
// it, so the held lines give it at the next quick read as at a full read, in
// the summary and the chart as the statements do, and the board shows the
// dish in every mode.
TEST(BoardHeldLinesTest, ADishWrittenWithColumnsLeftNullIsShownAsTheStatementsReturnIt)
{
    KitchenWorld w;
    HeldBoard held(w.Db().db());
    ASSERT_TRUE(ExpectAsStatements(held, w.Db().db(), "COC", false).Full);
    Update(held);
    Update(held);
    std::vector<int> ids;
    int id = 500;
    for (const SparseRow &row : SparseRows(w)) {
        SCOPED_TRACE(row.What);
        WriteSparseRow(w, id, row);
        const TBoardLines::UpdateKind kind = ExpectAsStatements(held, w.Db().db(), "COC", false);
        EXPECT_FALSE(kind.Full) << "a quick read";
        ExpectShown(held, {id});
        ids.push_back(id++);
    }
    held.reads.Lines().FullReadAfter = std::chrono::seconds(0);
    EXPECT_TRUE(ExpectAsStatements(held, w.Db().db(), "COC", true).Full);
    ExpectShown(held, ids);
}
