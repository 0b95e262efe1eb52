/*
 * Checks the texts and rules that feed the monitor's main window, calling them directly with no
 * window built. The earlier tests compare results with literals and need no database. The course
 * list and the choice of monitor run on one query each, reused from call to call, so every call
 * has to leave that query ready for the next.
 */
#include "monitor/window/MainMonitorModel.h"

#include "catalogue/Zeltora.h"
#include "db/Query.h"
#include "monitor/board/BoardReads.h"
#include "testsupport/TestDatabase.h"

#include "KitchenFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace mainmonitor;

TEST(MainMonitorModel, StatusLineTexts)
{
    EXPECT_EQ(LongDateText(db::DateTime::fromParts(2024, 2, 5, 13, 4, 5)), "lunes, 5 de febrero de 2024");
    EXPECT_EQ(LongDateText(db::DateTime::fromParts(2023, 12, 31)), "domingo, 31 de diciembre de 2023");
    EXPECT_EQ(LongDateText(db::DateTime::fromParts(2025, 7, 12)), "sábado, 12 de julio de 2025");
    EXPECT_EQ(ClockText(db::DateTime::fromParts(2024, 2, 5, 9, 4, 5)), "09:04:05");
    EXPECT_EQ(ComandasText(0), "0 comandas");
    EXPECT_EQ(ComandasText(12), "12 comandas");
    EXPECT_EQ(PlatosText(0), "0 platos");
    EXPECT_EQ(PlatosText(7), "7 platos");
    EXPECT_EQ(PlatosText(2.5), "2,5 platos");
    // Rounded to two decimals, with a point for thousands and a comma for decimals: 1234.567 gives
    // 1.234,57, while 2.5 above stays 2,5 with no padding zero.
    EXPECT_EQ(PlatosText(1234.567), "1.234,57 platos");
    // Past the limit the text is the limit with > or < before it; written out, 1e308 would take
    // 309 digits.
    EXPECT_EQ(PlatosText(1e308), ">9.999.999 platos");
    EXPECT_EQ(PlatosText(-1e308), "<-9.999.999 platos");
    // This product leaves the range of a double and becomes infinity, which must get the capped
    // text too.
    EXPECT_EQ(PlatosText(1e308 * 10), ">9.999.999 platos");
}

TEST(MainMonitorModel, UserAndModeTexts)
{
    // The login is compared first, then the name is used, and the third argument serves only when
    // the name is empty.
    EXPECT_EQ(UserText("admin", "Ana", "V1"), "Administrador");
    EXPECT_EQ(UserText("Admin", "Ana", "V1"), "Ana") << "only the exact login is the administrator";
    EXPECT_EQ(UserText("Admin", "", "V1"), "V1");
    EXPECT_EQ(UserText("luis", "", ""), "");
    const char *modes[] = {"Modo Restaurante", "Modo Fastfood", "Modo Comanda sin Orden", "Modo Comanda con Orden"};
    for (int m = 0; m < 4; ++m) EXPECT_EQ(ModeText(m), modes[m]);
    EXPECT_EQ(ModeText(7), "Modo desconocido");
    EXPECT_EQ(ModeText(-1), "Modo desconocido");

    // The first 3 is the number of comandas, the last one the mode.
    const StatusLine s = MakeStatusLine(db::DateTime::fromParts(2024, 2, 5, 9, 4, 5), 3, 4.5, "ana", "Ana", "V1", 3);
    EXPECT_EQ(s.Panels[0], "lunes, 5 de febrero de 2024");
    EXPECT_EQ(s.Panels[1], "") << "covered by the clock";
    EXPECT_EQ(s.Clock, "09:04:05");
    EXPECT_EQ(s.Panels[2], "3 comandas");
    EXPECT_EQ(s.Panels[3], "4,5 platos");
    EXPECT_EQ(s.Panels[4], "Ana");
    EXPECT_EQ(s.Panels[5], "Modo Comanda con Orden");
}

TEST(MainMonitorModel, EventNamesOfAMonitor)
{
    // The vector comparison fixes the order too: the bare code first, then its three suffixed
    // names.
    EXPECT_EQ(EventNames("COC"), (std::vector<std::string>{"COC", "COC-#CL#", "COC-#EO#", "COC-#EA#"}));
}

TEST(MainMonitorModel, EventsWhileLinesAreSelectedAreOnlyCounted)
{
    int pending = 0;
    // The result tells whether the event was held back. Each held event adds one, however many
    // lines are selected: 1 and then 3 selected give 2, not 4.
    EXPECT_FALSE(CountWhileSelected(0, pending));
    EXPECT_EQ(pending, 0);
    EXPECT_TRUE(CountWhileSelected(1, pending));
    EXPECT_TRUE(CountWhileSelected(3, pending));
    EXPECT_EQ(pending, 2);
}

TEST(MainMonitorModel, ActionRules)
{
    struct Case {
        bool can;
        int selected;
        bool visible, enabled;
    };
    // The permission alone decides visibility; enabling also needs a selection. Two selected lines
    // without permission still give a hidden, disabled action.
    for (const Case &c : {Case{false, 0, false, false}, Case{false, 2, false, false}, Case{true, 0, true, false},
                          Case{true, 1, true, true}}) {
        const ActionState a = StateActionRule(c.can, c.selected);
        EXPECT_EQ(a.Visible, c.visible) << c.can << c.selected;
        EXPECT_EQ(a.Enabled, c.enabled) << c.can << c.selected;
    }
    EXPECT_FALSE(PrintEnabled(0));
    EXPECT_TRUE(PrintEnabled(1));

    // A board that fits; a wider one from its start; one step on; at its end.
    struct Scroll {
        int left, host, view;
        bool l, r;
    };
    // Left is possible once the offset is negative, right while left + host exceeds view: -300 +
    // 1900 = 1600 is more than 1000, but -900 + 1900 = 1000 is not.
    for (const Scroll &s : {Scroll{0, 800, 1000, false, false}, Scroll{0, 1000, 1000, false, false},
                            Scroll{0, 1900, 1000, false, true}, Scroll{-300, 1900, 1000, true, true},
                            Scroll{-900, 1900, 1000, true, false}, Scroll{-1200, 1900, 1000, true, false}}) {
        EXPECT_EQ(ScrollLeftEnabled(s.left), s.l) << s.left << " " << s.host;
        EXPECT_EQ(ScrollRightEnabled(s.left, s.host, s.view), s.r) << s.left << " " << s.host;
    }

    for (int value = 0; value < 16; ++value) {
        EXPECT_EQ(HoldsWeight(value, 2), (value & 2) != 0) << value;
        // Below 16, holding weight 8 is the same as being at least 8. The loop must stop at 15,
        // since 16 is larger but has that bit clear.
        EXPECT_EQ(HoldsWeight(value, 8), value >= 8) << value;
    }
}

TEST(MainMonitorModel, SideMenuTargets)
{
    EXPECT_EQ(WebSupportUrl(),
              "https://www.tolvar.es/tolvar_roruverizoz/formacion_videos_sin_menu.php?playlist=Zeltora");
    EXPECT_EQ(RemoteHelpPath("/opt/zeltora"), "/opt/zeltora/TeamViewerQS.exe");
    // A folder that already ends in a slash must not get a second one.
    EXPECT_EQ(RemoteHelpPath("/opt/zeltora/"), "/opt/zeltora/TeamViewerQS.exe");
}

TEST(MainMonitorModel, CourseListFollowsTheStateFilter)
{
    kitchen::KitchenWorld k;
    db::Transaction tr(k.Db().db());
    db::Query q(tr);
    // Open COC lines: courses 1 (menu starters, croquetas), 2 (merluza, entrecot
    // in preparation, paella ready); 3 (flan served); finished tortilla in 1.
    EXPECT_EQ(LoadCourseList(q, "COC", 0),
              (std::vector<std::string>{"TODOS", "1-PRIMEROS", "2-SEGUNDOS", "3-TERCEROS"}));
    EXPECT_EQ(LoadCourseList(q, "COC", 1), (std::vector<std::string>{"TODOS", "2-SEGUNDOS"}));
    EXPECT_EQ(LoadCourseList(q, "COC", 2), (std::vector<std::string>{"TODOS", "1-PRIMEROS", "2-SEGUNDOS"}))
        << "ready lines, finished or not";
    EXPECT_EQ(LoadCourseList(q, "COC", 3),
              (std::vector<std::string>{"TODOS", "1-PRIMEROS", "2-SEGUNDOS", "3-TERCEROS"}))
        << "Finalizado: every course of the monitor";
    EXPECT_EQ(LoadCourseList(q, "COC", 4), (std::vector<std::string>{"TODOS", "3-TERCEROS"}));
    EXPECT_EQ(LoadCourseList(q, "BAR", 0), (std::vector<std::string>{"TODOS", "1-PRIMEROS"}));
    // LoadCourseList must close the query itself, as the calls above reuse q without closing it.
    EXPECT_FALSE(q.active());
    tr.commit();
}

TEST(MainMonitorModel, TheMonitorOfTheScreen)
{
    testsupport::TestDatabase db;
    db::Transaction tr(db.db());
    db::Query q(tr);
    int asked = 0;
    TZeltora picked;
    picked.Codigo = "PIC";
    picked.Nombre = "Elegido";
    // Counts its calls, so the test can tell a monitor taken directly from one the user was asked
    // for.
    auto select = [&]() -> const TZeltora * {
        ++asked;
        return &picked;
    };

    TZeltora m;
    EXPECT_EQ(ChooseMonitor(q, "", m, select), MonitorChoice::None);
    EXPECT_EQ(ChooseMonitor(q, "COC", m, select), MonitorChoice::None) << "a default that does not exist";
    EXPECT_TRUE(m.Codigo.empty());

    // Ends the transaction before the row goes in, so the next choice reads in a new one and not
    // in a snapshot older than the insert.
    tr.commit();
    db.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('COC', 'Cocina', 3)");
    // With a single row there is nothing to ask: it is taken even without a default.
    EXPECT_EQ(ChooseMonitor(q, "", m, select), MonitorChoice::Single);
    EXPECT_EQ(m.Codigo, "COC");
    EXPECT_EQ(m.MODO, 3);

    tr.commit();
    db.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('BAR', 'Barra', 1)");
    TZeltora m2;
    EXPECT_EQ(ChooseMonitor(q, "BAR", m2, select), MonitorChoice::Default);
    EXPECT_EQ(m2.Codigo, "BAR");
    EXPECT_EQ(asked, 0) << "neither the count nor the selector with a default present";
    // Two rows and an unknown default leave only the selector, whose monitor replaces the BAR held
    // in m2.
    EXPECT_EQ(ChooseMonitor(q, "XXX", m2, select), MonitorChoice::Selected);
    EXPECT_EQ(m2.Codigo, "PIC");
    EXPECT_EQ(asked, 1);
    TZeltora m3;
    // A null pointer from the selector means the user cancelled, and the monitor passed in stays
    // untouched.
    EXPECT_EQ(ChooseMonitor(q, "", m3, [] { return nullptr; }), MonitorChoice::Cancelled);
    EXPECT_TRUE(m3.Codigo.empty());
    tr.commit();
}

}  // namespace
