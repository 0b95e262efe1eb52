// The board's reads against the single board statement of each mode that
// they replace (BoardOracle.h): the same rows, in the same order,
// with the same values, for every mode, state and course filter, room and
// sort direction, on a kitchen with set menus, extras, comments, cancelled and
// moved lines, finished orders, and parked tickets 2, 10 and 100 and tickets
// with a part missing.
#include "monitor/board/BoardReads.h"
#include "monitor/board/CourseName.h"
#include "monitor/tests/BoardOracle.h"
#include "monitor/tests/KitchenFixture.h"

#include <gtest/gtest.h>

#include <sstream>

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
