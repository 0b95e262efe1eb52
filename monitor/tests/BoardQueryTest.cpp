// The board's rows per monitor mode and filter, the dish summary and the
// state chart, on the kitchen fixture.
#include "monitor/board/CourseName.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/tests/KitchenFixture.h"
#include "testsupport/Marcas.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

using kitchen::KitchenWorld;

namespace {

// The board as the main window holds it: its reads and its statement on the
// business connection.
struct Board {
    // A room of 0 sets no room filter. The 4 is the number of hours the finished board looks back,
    // which the finished test later raises to 11.
    Board(KitchenWorld &w, int modo, int salon = 0)
        : reads(w.Db().db(), db::TransactionOptions::ReadOnly()), tr(w.Db().db()), sql(tr), data(reads, sql)
    {
        data.Monitor = BoardMonitor{"COC", modo, 4, salon};
        data.Permissions.PermisoMonitor = [] { return 15; };
        data.Permissions.PermisoCambioMenu = [] { return 15; };
    }
    // The order of these members matters: sql is built on tr, and data on reads and sql, so each
    // must exist before the next and outlive it.
    db::Transaction reads, tr;
    db::Statement sql;
    TPanelMonitorData data;
};

// Index 0 keeps the open lines of every preparation state; 1, 2 and 4 pick a single one, and 3
// picks finished lines.
BoardFilter State(int index) { return BoardFilter{index, 0, "TODOS"}; }
// Builds the item text as the filter expects it, number first: 1 gives "1-PRIMEROS". The state
// index does not narrow the rows, so lines in preparation and ready ones appear together.
BoardFilter Course(int n) { return BoardFilter{EstadoFiltro::Pendiente, n, std::to_string(n) + "-" + CourseName(n)}; }

// Keeps the row order, so one comparison checks both which rows came and how they are sorted. A
// dish and its cancellation have the same name and look alike here.
std::vector<std::string> Concepts(const std::vector<BoardRow> &rows)
{
    std::vector<std::string> c;
    for (const BoardRow &r : rows) c.push_back(r.Concepto);
    return c;
}

// The extra flag is part of the key because an extra shares the line number of its dish: 101/1 is
// both Croquetas and Alioli. The reference points into rows and must not be used after a Refresh
// that refills them.
const BoardRow &Find(const std::vector<BoardRow> &rows, int idComanda, int numLin, bool extra = false)
{
    for (const BoardRow &r : rows)
        if (r.IdComanda == idComanda && r.NumLin == numLin && r.EsExtra == extra) return r;
    throw std::runtime_error("no row " + std::to_string(idComanda) + "/" + std::to_string(numLin));
}

// Returns the first match, so it suits only dishes listed once; Entrecot, which appears twice,
// needs Find.
const BoardRow &FindConcept(const std::vector<BoardRow> &rows, const std::string &concepto)
{
    for (const BoardRow &r : rows)
        if (r.Concepto == concepto) return r;
    throw std::runtime_error("no row " + concepto);
}

// "caption|text" per item, "[header]" per group.
std::vector<std::string> Listed(const std::vector<SummaryGroup> &groups)
{
    std::vector<std::string> out;
    for (const SummaryGroup &g : groups) {
        out.push_back("[" + g.Header + "]");
        // An extra has an empty caption, so its entry begins with the bar, as in "|  Alioli".
        for (const SummaryItem &i : g.Items) out.push_back(i.Caption + "|" + i.Text);
    }
    return out;
}

// The map ignores the order of the slices. A slice of quantity 0 stays in it, so an expected map
// must name it too.
std::map<std::string, double> Slices(const std::vector<ChartSlice> &chart)
{
    std::map<std::string, double> m;
    for (const ChartSlice &s : chart) m[s.Label] = s.Cantidad;
    return m;
}

// One kitchen serves the whole suite, so its tests must only read. A test that writes lines builds
// its own KitchenWorld, as the BoardSummaryTest cases do.
class BoardQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { world_ = std::make_unique<KitchenWorld>(); }
    static void TearDownTestSuite() { world_.reset(); }
    static KitchenWorld &World() { return *world_; }

private:
    static std::unique_ptr<KitchenWorld> world_;
};
std::unique_ptr<KitchenWorld> BoardQueryTest::world_;

// One filter with the complete list of dish names it must give, in board order.
struct FilterCase {
    const char *name;
    BoardFilter filter;
    bool inverse;
    int salon;
    std::vector<std::string> concepts;
};

// Each case gets a new board, so no setting or row carries over from the case before. The
// expectation does not stop the loop, and the trace names the mode and case that failed.
void CheckCases(KitchenWorld &w, int modo, const std::vector<FilterCase> &cases)
{
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(modo) + ", " + c.name);
        Board b(w, modo, c.salon);
        b.data.Settings.OrdenInverso = c.inverse;
        b.data.Refresh(c.filter);
        EXPECT_EQ(Concepts(b.data.Rows), c.concepts);
    }
}

// These results hold few enough rows to come out in the same order in all four modes, so every
// mode test shares them.
const std::vector<FilterCase> kSingleStates = {
    {"in preparation", State(1), false, 0, {"Entrecot"}},
    {"ready", State(2), false, 0, {"Paella"}},
    {"finished within the hours", State(3), false, 0, {"Tortilla"}},
    {"served", State(4), false, 0, {"Flan"}},
    {"terrace", State(0), false, 2, {"Paella", "Flan"}},
};

// Takes the cases by value because it appends the shared ones to its own copy.
void WithStates(std::vector<FilterCase> cases, KitchenWorld &w, int modo)
{
    cases.insert(cases.end(), kSingleStates.begin(), kSingleStates.end());
    CheckCases(w, modo, cases);
}

}  // namespace

TEST_F(BoardQueryTest, RestaurantModeGroupsByCourseThenOrder)
{
    // The course comes first, so order 102's Paella follows the second courses of order 101 and
    // its Flan closes the list as the only third course.
    WithStates({{"open", State(0), false, 0,
                 {"Croquetas", "Alioli", "Ensalada", "Sopa", "Entrecot", "Merluza", "Entrecot", "Paella", "Flan"}},
                // The send time sorts only inside one order, so the reverse order changes nothing here.
                {"open, reversed", State(0), true, 0,
                 {"Croquetas", "Alioli", "Ensalada", "Sopa", "Entrecot", "Merluza", "Entrecot", "Paella", "Flan"}},
                {"second course", Course(2), false, 0, {"Entrecot", "Merluza", "Entrecot", "Paella"}},
                {"dining room", State(0), false, 1,
                 {"Croquetas", "Alioli", "Ensalada", "Sopa", "Entrecot", "Merluza", "Entrecot"}}},
               World(), 0);

    Board b(World(), 0);
    b.data.Refresh(State(0));
    const auto &rows = b.data.Rows;
    // Only mode 0 shows the line's own course here; the tests of the other modes expect 0.
    EXPECT_EQ(Find(rows, 101, 1).LOrdArt, 1);
    EXPECT_EQ(Find(rows, 102, 1).LOrdArt, 3);
    const BoardRow &croquetas = Find(rows, 101, 1);
    EXPECT_EQ(croquetas.Comentario, "sin gluten");
    // An empty group is a value, distinct from a missing one, hence the optional in the
    // comparison.
    EXPECT_EQ(croquetas.Grupo, std::optional<std::string>(""));
    EXPECT_EQ(croquetas.IdComandaAlt, "1/1/101");
    EXPECT_EQ(croquetas.NumComanda, 11);
    EXPECT_EQ(croquetas.NomVendedor, "Ana");
    EXPECT_EQ(croquetas.NComensales, 4);
    EXPECT_EQ(croquetas.Referencia, "Cumpleaños");
    EXPECT_EQ(croquetas.MaxOrdenEnviado, 2);
    EXPECT_TRUE(Find(rows, 101, 1, true).EsExtra);
    // The order was moved from table 2.
    EXPECT_EQ(croquetas.Localizador, "M01");
    EXPECT_EQ(croquetas.DescLoc, "Mesa 1");
    EXPECT_EQ(croquetas.NomSalon, "Comedor");
    EXPECT_EQ(croquetas.LocalizadorOld, std::optional<std::string>("M02"));
    EXPECT_EQ(croquetas.DescLocOld, "Mesa 2");
    EXPECT_EQ(croquetas.NomSalonOld, "Comedor");
    EXPECT_EQ(croquetas.HoraCambioLoc.secondsTo(World().Ago(5)), 0);
    // Open non-extra lines of the order on this monitor: 1 + 1 + 1 + 2 + 1 - 1.
    EXPECT_DOUBLE_EQ(croquetas.CantidadTotal, 5);
    // The 2 is the Croquetas line and the -1 the line that cancels the Entrecot.
    EXPECT_DOUBLE_EQ(croquetas.CantidadMaxima, 2);
    EXPECT_DOUBLE_EQ(croquetas.CantidadMinima, -1);
    // The row itself is open, which is enough to make this 0 for its sending and course.
    EXPECT_EQ(croquetas.TodaComandaFinalizada, 0);

    const BoardRow &ensalada = FindConcept(rows, "Ensalada");
    EXPECT_EQ(ensalada.ParteDeMenu, "S");
    EXPECT_EQ(ensalada.Grupo, std::optional<std::string>("PRIMEROS"));
    EXPECT_EQ(ensalada.CodigoMenu, "MD");
    EXPECT_EQ(ensalada.ConceptoMenu, "Menú del día");
    EXPECT_EQ(ensalada.NumLinMenu, 1000);

    // The cancelled Entrecot knows its cancellation and when it came.
    const BoardRow &entrecot = Find(rows, 101, 2);
    EXPECT_EQ(entrecot.LinCancelada, 1);
    EXPECT_EQ(entrecot.EstadoPrep, "1");
    // The expected time is read from the cancelling line, not from the Entrecot's own.
    db::DateTime cancelled =
        World().Scalar("SELECT TIMEUPDATE FROM LINEACOMANDA WHERE IDCOMANDA=101 AND NUM_LIN=4").toDateTime();
    EXPECT_EQ(entrecot.LastUpdate, cancelled);
    EXPECT_EQ(Find(rows, 101, 4).LinCancelada, 0);

    const BoardRow &paella = Find(rows, 102, 0);
    EXPECT_EQ(paella.IdComandaAlt, "1/1/102");
    EXPECT_EQ(paella.NumComanda, 0);
    EXPECT_EQ(paella.NomSalon, "Terraza");
    // This order was never moved, so the old place is absent rather than empty.
    EXPECT_FALSE(paella.LocalizadorOld.has_value());
}

TEST_F(BoardQueryTest, FastFoodModeListsLinesInTimeOrderWithoutPlaces)
{
    // Reversing turns only the time. Lines of equal time keep their number order, so Paella still
    // precedes Flan and Croquetas still precedes Alioli.
    WithStates({{"open", State(0), false, 0,
                 {"Croquetas", "Alioli", "Entrecot", "Ensalada", "Sopa", "Merluza", "Paella", "Flan", "Entrecot"}},
                {"open, reversed", State(0), true, 0,
                 {"Entrecot", "Paella", "Flan", "Croquetas", "Alioli", "Entrecot", "Ensalada", "Sopa", "Merluza"}},
                {"second course", Course(2), false, 0, {"Entrecot", "Merluza", "Paella", "Entrecot"}}},
               World(), 1);

    Board b(World(), 1);
    b.data.Refresh(State(0));
    // This mode selects empty texts for the place and a constant 0 for the course, and does not
    // select the old place.
    for (const BoardRow &r : b.data.Rows) {
        EXPECT_EQ(r.LOrdArt, 0) << r.Concepto;
        EXPECT_EQ(r.Localizador, "") << r.Concepto;
        EXPECT_FALSE(r.LocalizadorOld.has_value()) << r.Concepto;
    }
    EXPECT_EQ(Find(b.data.Rows, 102, 0).IdComandaAlt, "1/1/102");
}

TEST_F(BoardQueryTest, OrderModeStartsWithTheOrderWaitingLongest)
{
    // Order 101 has the older open sending, 30 against 25 for order 102, so it leads and the
    // reverse puts 102 first. Inside an order the time of the line decides, not the course, which
    // puts Entrecot before Ensalada.
    WithStates({{"open", State(0), false, 0,
                 {"Croquetas", "Alioli", "Entrecot", "Ensalada", "Sopa", "Merluza", "Entrecot", "Paella", "Flan"}},
                {"open, reversed", State(0), true, 0,
                 {"Paella", "Flan", "Croquetas", "Alioli", "Entrecot", "Ensalada", "Sopa", "Merluza", "Entrecot"}},
                {"second course", Course(2), false, 0, {"Entrecot", "Merluza", "Entrecot", "Paella"}}},
               World(), 2);

    Board b(World(), 2);
    b.data.Refresh(State(0));
    // The value belongs to the order on this monitor, so the cancelling line also shows the
    // order's earliest sending.
    EXPECT_EQ(Find(b.data.Rows, 101, 4).MinFechaHoraEnvioLin.secondsTo(World().Ago(30)), 0);
    EXPECT_EQ(Find(b.data.Rows, 102, 1).MinFechaHoraEnvioLin.secondsTo(World().Ago(25)), 0);
    EXPECT_EQ(Find(b.data.Rows, 101, 2).LOrdArt, 0);
    EXPECT_EQ(Find(b.data.Rows, 101, 2).LocalizadorOld, std::optional<std::string>("M02"));
}

TEST_F(BoardQueryTest, CourseOrderModeSortsEachOrderByCourse)
{
    // Orders stay together as in mode 2, but inside each one the course sorts before the time, so
    // Ensalada and Sopa now precede Entrecot. Reversing swaps the orders and leaves the courses
    // ascending.
    WithStates({{"open", State(0), false, 0,
                 {"Croquetas", "Alioli", "Ensalada", "Sopa", "Entrecot", "Merluza", "Entrecot", "Paella", "Flan"}},
                {"open, reversed", State(0), true, 0,
                 {"Paella", "Flan", "Croquetas", "Alioli", "Ensalada", "Sopa", "Entrecot", "Merluza", "Entrecot"}},
                {"second course", Course(2), false, 0, {"Entrecot", "Merluza", "Entrecot", "Paella"}}},
               World(), 3);

    Board b(World(), 3);
    b.data.Refresh(State(0));
    const BoardRow &merluza = FindConcept(b.data.Rows, "Merluza");
    EXPECT_EQ(merluza.LOrdArt, 0);
    // The real course is read from OrdenArt, since LOrdArt is 0 in this mode.
    EXPECT_EQ(merluza.OrdenArt, 2);
    EXPECT_EQ(Find(b.data.Rows, 101, 2).OrdenArt, 2);
    EXPECT_EQ(Find(b.data.Rows, 102, 1).OrdenArt, 3);
    EXPECT_EQ(Find(b.data.Rows, 101, 1).OrdenArt, 1);
}

TEST_F(BoardQueryTest, FinishedFilterKeepsOnlyOrdersOfTheLastHours)
{
    Board b(World(), 0);
    b.data.Refresh(State(3));
    // Stops the test on a mismatch, because the next check indexes the first row.
    ASSERT_EQ(Concepts(b.data.Rows), std::vector<std::string>{"Tortilla"});
    // Every non-extra line of that sending and course is finished, the bar's too.
    EXPECT_EQ(b.data.Rows[0].TodaComandaFinalizada, 1);

    // Widening the window on the same board takes effect at the next Refresh and lets in an order
    // sent more than 4 but less than 11 hours ago.
    b.data.Monitor.UltHoraFinal = 11;
    b.data.Refresh(State(3));
    EXPECT_EQ(Concepts(b.data.Rows), (std::vector<std::string>{"Tortilla", "Gazpacho"}));
}

TEST_F(BoardQueryTest, SummaryListsEveryOpenDishByCourse)
{
    Board b(World(), 0);
    b.data.Refresh(State(2));  // the board's filters do not narrow the summary
    EXPECT_EQ(Listed(b.data.Summary),
              (std::vector<std::string>{"[PRIMEROS]", "2|Croquetas", "1|Ensalada", "1|Sopa", "[SEGUNDOS]",
                                        "1|Merluza", "3|Paella", "[TERCEROS]", "2|Flan"}))
        << "Entrecot and its cancellation add up to 0 and are not listed";
    EXPECT_FALSE(b.data.ShowALaCarte);
    EXPECT_TRUE(b.data.SummaryALaCarte.empty());
    EXPECT_EQ(b.data.Summary[1].Orden, 2);

    // Split, the same dishes fall into two lists: those of a set menu stay in Summary and the rest
    // move to SummaryALaCarte. A course without dishes gets no header, so TERCEROS is missing from
    // the first.
    b.data.Settings.ResumenDesglosado = true;
    b.data.Refresh(State(0));
    EXPECT_TRUE(b.data.ShowALaCarte);
    EXPECT_EQ(Listed(b.data.Summary),
              (std::vector<std::string>{"[PRIMEROS]", "1|Ensalada", "1|Sopa", "[SEGUNDOS]", "1|Merluza"}));
    EXPECT_EQ(Listed(b.data.SummaryALaCarte), (std::vector<std::string>{"[PRIMEROS]", "2|Croquetas", "[SEGUNDOS]",
                                                                         "3|Paella", "[TERCEROS]", "2|Flan"}));

    // The board is reused, so the split is switched off again before the extras are tried alone.
    b.data.Settings.ResumenDesglosado = false;
    b.data.Settings.MostrarExtrasResumen = true;
    b.data.Refresh(State(0));
    EXPECT_EQ(Listed(b.data.Summary),
              (std::vector<std::string>{"[PRIMEROS]", "2|Croquetas", "|  Alioli", "1|Ensalada", "1|Sopa",
                                        "[SEGUNDOS]", "1|Merluza", "3|Paella", "[TERCEROS]", "2|Flan"}));

    // The monitor's room does narrow the summary, unlike the state and course filters.
    Board terrace(World(), 0, 2);
    terrace.data.Refresh(State(0));
    EXPECT_EQ(Listed(terrace.data.Summary),
              (std::vector<std::string>{"[SEGUNDOS]", "3|Paella", "[TERCEROS]", "2|Flan"}));
}

TEST(BoardSummaryTest, ExtrasSeparatePortionsAndAreNeverCut)
{
    KitchenWorld w(false);
    w.Add(kitchen::Comanda{201, 21, "M01"});
    using kitchen::Linea;
    // The quantity is left at its default, which the expected list shows to be 1.
    Linea a{.IdComanda = 201, .IdLin = 1, .NumLinComanda = 0, .NumLin = 0, .Concepto = "Hamburguesa", .LOrdArt = 2};
    Linea b = a, c = a;
    b.IdLin = 2, b.NumLinComanda = b.NumLin = 1;
    c.IdLin = 3, c.NumLinComanda = c.NumLin = 2;
    for (const Linea *l : {&a, &b, &c}) w.Add(*l);
    // Two of the three equal dishes get the same extra, so they add up to one entry of 2 and the
    // plain one stays apart as 1.
    w.AddExtra(a, "Queso");
    w.AddExtra(b, "Queso");
    // A dish with more extras than any fixed-length list would hold.
    Linea pizza{.IdComanda = 201, .IdLin = 4, .NumLinComanda = 3, .NumLin = 3, .Concepto = "Pizza", .LOrdArt = 2};
    w.Add(pizza);
    std::vector<std::string> expected = {"[SEGUNDOS]", "1|Hamburguesa", "2|Hamburguesa", "|  Queso", "1|Pizza"};
    // Each extra has its own number in its text, so a lost, shortened or misplaced one shows in
    // the comparison.
    for (int i = 1; i <= 12; ++i) {
        std::string extra = "Ingrediente adicional número " + std::to_string(i);
        w.AddExtra(pizza, extra);
        expected.push_back("|  " + extra);
    }
    // A wine and its cancellation add up to nothing.
    Linea vino{.IdComanda = 201, .IdLin = 5, .NumLinComanda = 4, .NumLin = 4, .Concepto = "Vino", .LOrdArt = 2};
    Linea anulado = vino;
    anulado.IdLin = 6, anulado.NumLinComanda = anulado.NumLin = 5, anulado.Cantidad = -1, anulado.NumLinAnulada = 4;
    w.Add(vino);
    w.Add(anulado);

    Board board(w, 0);
    board.data.Settings.MostrarExtrasResumen = true;
    board.data.Refresh(State(0));
    EXPECT_EQ(Listed(board.data.Summary), expected);
}

// A line's set-menu mark as the terminals store it: the split summary lists
// the dish among the menus exactly when the mark is an upper-case "S", and
// with the dishes a la carte otherwise (a lower-case "s" and NULL among
// them), from the board's own lines and from the summary's statement (the
// finished board's) alike.
TEST(BoardSummaryTest, TheSplitSummaryReadsTheMenuMarkAsTheBoardDoes)
{
    KitchenWorld w(false);
    w.Add(kitchen::Comanda{201, 21, "M01"});
    w.Add(kitchen::Linea{.IdComanda = 201, .IdLin = 1, .NumLinComanda = 0, .NumLin = 0, .Concepto = "Sopa"});
    const std::vector<std::string> sopa = {"[PRIMEROS]", "1|Sopa"};
    for (const testsupport::MarcaGuardada &m : testsupport::MarcasGuardadas()) {
        // No WHERE is needed, as this kitchen has a single line.
        w.Exec(std::string("UPDATE LINEACOMANDA SET PARTEDEMENU = ") + m.literal);
        // State 0 takes the summary from the board's own lines and state 3 from the summary's
        // statement. The line stays open, so it is listed in both cases.
        for (int estado : {0, 3}) {
            SCOPED_TRACE(std::string(m.literal) + " on the board of state " + std::to_string(estado));
            Board b(w, 0);
            b.data.Settings.ResumenDesglosado = true;
            b.data.Refresh(State(estado));
            // The two lists are checked as a pair: the dish must be in one and the other must be
            // empty.
            EXPECT_EQ(Listed(b.data.Summary), m.si ? sopa : std::vector<std::string>{});
            EXPECT_EQ(Listed(b.data.SummaryALaCarte), m.si ? std::vector<std::string>{} : sopa);
        }
    }
}

TEST_F(BoardQueryTest, ChartCountsDishesByStateForTheFilters)
{
    struct Case {
        BoardFilter filter;
        int salon;
        std::map<std::string, double> slices;
    };
    // Slices add quantities, not lines. Waiting is Croquetas 2, Ensalada 1, Sopa 1, Merluza 1 and
    // the cancellation -1, which makes 4; in the second course only Merluza and the cancellation
    // remain, which makes 0.
    const std::vector<Case> cases = {
        {State(0), 0, {{"Espera", 4}, {"Preparación", 1}, {"Preparado", 3}, {"Servido", 2}}},
        {State(1), 0, {{"Preparación", 1}}},
        {State(2), 0, {{"Preparado", 3}}},
        {State(3), 0, {{"Finalizado", 1}}},
        {State(4), 0, {{"Servido", 2}}},
        {Course(2), 0, {{"Espera", 0}, {"Preparación", 1}, {"Preparado", 3}}},
        {State(0), 2, {{"Preparado", 3}, {"Servido", 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.filter.StateIndex) + ", course " + c.filter.CourseItem +
                     ", room " + std::to_string(c.salon));
        Board b(World(), 0, c.salon);
        b.data.Refresh(c.filter);
        EXPECT_EQ(Slices(b.data.Chart), c.slices);
    }

    // The course filter narrows the chart, not the summary.
    Board b(World(), 0);
    b.data.Refresh(Course(2));
    EXPECT_EQ(b.data.CourseFilter, 2);
    EXPECT_EQ(b.data.Summary.front().Header, "PRIMEROS");
}

TEST_F(BoardQueryTest, BadModeOrCourseItemIsAnError)
{
    // Building a board with an unknown mode succeeds; the error comes from Refresh.
    Board b(World(), 7);
    EXPECT_THROW(b.data.Refresh(State(0)), db::Error);
    Board c(World(), 0);
    // The course index is set, so the item text must begin with a number.
    EXPECT_THROW(c.data.Refresh(BoardFilter{0, 1, "X-PRIMEROS"}), db::Error);
    // "TODOS" is no course and no error.
    c.data.Refresh(BoardFilter{0, 0, "TODOS"});
    // The same board works again after the failed Refresh.
    EXPECT_EQ(c.data.CourseFilter, 0);
}

TEST(BoardTextsTest, CourseNamesAndTimes)
{
    EXPECT_EQ(CourseName(1), "PRIMEROS");
    EXPECT_EQ(CourseName(7), "SÉPTIMOS");
    EXPECT_EQ(CourseName(10), "DÉCIMOS");
    // Names end at ten; a higher course is shown as its number, and 0 gives an empty text.
    EXPECT_EQ(CourseName(11), "11");
    EXPECT_EQ(CourseName(0), "");
    EXPECT_EQ(SecondsToMinSec(59), "00:59");
    EXPECT_EQ(SecondsToMinSec(60), "01:00");
    // Minutes do not roll over into hours: 7507 is 125 * 60 + 7.
    EXPECT_EQ(SecondsToMinSec(7507), "125:07");
    // Only the number before the dash counts, and a text without one gives no value instead of an
    // error.
    EXPECT_EQ(CourseNumberOfItem("12-12"), 12);
    EXPECT_EQ(CourseNumberOfItem("TODOS"), std::nullopt);
    // Quantities use a decimal comma, and whole ones show no decimals.
    EXPECT_EQ(BoardSummary::QuantityText(1.5), "1,5");
    EXPECT_EQ(BoardSummary::QuantityText(3), "3");
}
