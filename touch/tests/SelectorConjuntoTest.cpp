/*
 * Drives the touch selection dialog over a set of numbered objects generated in SQL, with no table
 * behind them. A test queues its clicks with later, then calls Select, which blocks until the
 * dialog closes and returns the chosen object or null. The queued steps therefore run while the
 * grid exists, and the checks after Select look at the result, the index and the event log. The
 * fixture supplies an empty-schema database and a log sink that records into a vector.
 */
#include "touch/EventLog.h"
#include "touch/SelectorConjunto.h"
#include "touch/SetTouchBtn.h"

#include "TouchTestEnv.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using touchtest::later;

// Items made by the engine: the numbers 1 … n.
class TNumero : public TObjetoGestion {
public:
    TNumero() {
        NombreObjeto = "Número";
        TipoObjeto = "NUM";
    }
    int N = 0;
    void Init() override { N = 0; }
    void SetDatos(const db::Query &q) override { N = q.field("I").asInteger(); }
    db::Value GetKeyValue() const override { return N; }
    std::string GetDescripcion() const override { return "Número " + std::to_string(N); }
    std::string GetDescripcionAux() const override { return "/no/existe/" + std::to_string(N) + ".png"; }
};

class TNumeros : public TConjunto<TNumero> {
public:
    explicit TNumeros(int n) : n_(n) {}
    int Cargar(db::Query &q) override {
        // The single value N is bound to both uses of :N. The recursion starts with a row of 1
        // whatever N is, so the outer WHERE is what makes an empty set possible: for N = 0 the row
        // 1 fails 1 <= 0 and nothing is loaded.
        return LoadRows(q,
                        {"WITH RECURSIVE NUMS AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM NUMS WHERE I < :N)",
                         "SELECT I FROM NUMS WHERE I <= :N ORDER BY I"},
                        {{"N", n_}});
    }

private:
    int n_;
};

class Selector : public ::testing::Test {
protected:
    touchtest::ProgramFolders folders;
    testsupport::TestDatabase database{testsupport::Schema::Empty};
    std::vector<std::string> log;
    touch::EventLogSink previous;
    // The sink is shared state outside the fixture, so the one found here is kept and put back in
    // TearDown; the lambda holds this and must not be called once the fixture is gone.
    void SetUp() override {
        previous = touch::SetEventLogSink([this](const std::string &a, const std::string &o, const std::string &t, int f) {
            log.push_back(a + "|" + o + "|" + t + "|" + std::to_string(f));
        });
    }
    void TearDown() override { touch::SetEventLogSink(previous); }
};

TEST_F(Selector, TheTwelfthItemOnTheSecondPageIsChosen) {
    touchtest::ModalWatchdog guard;
    TFSelectorConjunto selector(nullptr, database.tr());
    EXPECT_EQ(FSelectorConjunto, &selector);
    EXPECT_TRUE(selector.spTouchKB->isHidden());
    later([&] {
        TSetTouchBtn *grid = selector.Grid();
        ASSERT_EQ(grid->Count, 15);
        EXPECT_EQ(grid->PageCount, 2);
        EXPECT_EQ(grid->GetItem(0)->Caption, "Número 1");
        EXPECT_EQ(grid->GetItem(0)->Control->text(), "Número 1") << "no picture file: the description";
        EXPECT_EQ(grid->GetItem(0)->Tag, "I0");
        EXPECT_EQ(grid->GetItem(0)->Control->FaceColor(), QColor(8, 158, 95));
        // Thirteen items on pages of 12 take 15 slots: items 1 to 11 and Next in slots 0 to 11,
        // then Previous in 12 and items 12 and 13 in 13 and 14. ChosenIndex leaves page buttons
        // out, so slot 13 gives index 11.
        grid->GetItem(11)->Control->click();  // next page
        grid->GetItem(13)->Control->click();  // the 12th item
    });
    TObjetoGestion *item = selector.Select("MONITORES", std::make_unique<TNumeros>(13));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(static_cast<TNumero *>(item)->N, 12);
    EXPECT_EQ(selector.ChosenIndex(), 11);
    EXPECT_EQ(selector.Title(), "MONITORES");
    EXPECT_EQ(selector.windowTitle(), "MONITORES");
    EXPECT_EQ(log, (std::vector<std::string>{"SELEC|NUM|Seleccionar Número: 12 - Número 12|1"}));
    EXPECT_EQ(selector.Grid(), nullptr) << "the grid goes when the dialog closes";
}

TEST_F(Selector, ExitReturnsNothing) {
    for (int n : {3, 0}) {
        touchtest::ModalWatchdog guard;
        TFSelectorConjunto selector(nullptr, database.tr());
        // Starts at -1 so that the empty set, which expects 0 buttons, cannot pass unless the
        // queued steps ran.
        int buttons = -1;
        later([&] {
            buttons = selector.Grid()->Count;
            selector.botonSalir->click();
        });
        EXPECT_EQ(selector.Select("MONITORES", std::make_unique<TNumeros>(n)), nullptr);
        EXPECT_EQ(buttons, n);
        EXPECT_EQ(selector.Result(), 2);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(Selector, LayoutRecordSetsGridAndSize) {
    touchtest::ModalWatchdog guard;
    TFSelectorConjunto selector(nullptr, database.tr());
    TSelectorLayout layout;
    layout.Columns = 2;
    layout.Rows = 2;
    layout.Margin = 10;
    layout.FontSize = 14;
    layout.Width = 700;
    layout.Height = 520;
    later([&] {
        TSetTouchBtn *grid = selector.Grid();
        EXPECT_EQ(grid->PerPage(), 4);
        EXPECT_EQ(grid->Margin, 10);
        EXPECT_EQ(grid->GetItem(0)->Font.pointSize(), 14);
        EXPECT_EQ(selector.size(), QSize(700, 520));
        grid->GetItem(1)->Control->click();
    });
    TObjetoGestion *item = selector.Select("ELEGIR", std::make_unique<TNumeros>(5), layout);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(static_cast<TNumero *>(item)->N, 2);
}

}  // namespace
