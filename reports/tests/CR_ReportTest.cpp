/*
 * Checks the report launcher from three sides: the catalogue of categories and reports with its
 * ini file, the menus and actions built from it, and the registration of an ODBC data source for
 * the reports. Catalogue cases build objects in memory, save them, load them back and compare flat
 * lists of strings, so order counts as much as content. Launcher cases write an ini file into
 * per-test program folders, load it, then look at or trigger the resulting QActions. Registration
 * cases start this same executable again with ZEL_ODBC_CHILD set; that process registers during
 * static initialisation and hands its result back through its exit code and files. Widgets need
 * the Qt application first, which the launcher fixture and the menu case set up themselves.
 */
#include "reports/CR_Report.h"
#include "reports/CatalogoCR.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPreview.h"

#include "db/Database.h"
#include "reports/tests/ReportsTestSupport.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using reportstest::ProgramFolders;
using reportstest::readFile;
using reportstest::writeFile;

namespace {

// The data-source registration runs in a child process of this program:
// the installer library reads ODBCSYSINI once per process, and every case
// needs folders of its own. The child does its one registration before the
// tests start and ends.
const bool registrationChild = [] {
    // Runs before main, so in the child no test is ever started. Without this variable the lambda
    // returns at once and the program goes on as the normal test run.
    const char *role = std::getenv("ZEL_ODBC_CHILD");
    if (!role) return false;
    db::Database database(std::getenv("ZEL_ODBC_DATABASE"));
    TCR_Report report;
    report.Database = &database;
    // The parent must set the other variables together with the role, since atoi takes no null
    // pointer. The number is the decimal form of the transaction flags.
    report.SetIBTransactionParams(std::atoi(std::getenv("ZEL_ODBC_PARAMS")));
    const bool ok = report.ConfigODBCDS();
    // Leaves without static destructors, which would otherwise run in the middle of static
    // initialisation. The exit code is the only direct answer: 0 when ConfigODBCDS returned true,
    // 1 when it returned false.
    std::_Exit(ok ? 0 : 1);
}();

// What one child run left behind, copied into strings so that it outlives the temporary folder it
// came from.
struct Registration {
    int status = -1;      // 0 accepted, 1 refused
    std::string record;   // what the driver setup received
    std::string userIni;  // the user's data sources afterwards
};

// Sets up a private ODBC installation that holds just the given drivers, runs one registration
// against it in a child, and collects the outcome. The order in drivers is only the order of
// sections in odbcinst.ini; refuse carries the name of a driver whose setup is to turn the request
// down.
Registration registerDataSource(const std::vector<std::string> &drivers, const std::string &database,
                                int params = TCR_Report::tpReadOnly | TCR_Report::tpNoWait,
                                const std::string &refuse = "") {
    testsupport::TempDir dir;
    std::string odbcinst;
    for (const auto &d : drivers)
        odbcinst += "[" + d + "]\nDescription=Test driver\nDriver=" ZEL_ODBC_TEST_SETUP "\nSetup=" ZEL_ODBC_TEST_SETUP "\n\n";
    // Must exist before the child starts, because its installer library looks up the drivers
    // there. With an empty driver list the file is written empty.
    writeFile(dir.file("odbcinst.ini"), odbcinst);
    // ODBCSYSINI is the folder where unixODBC finds odbcinst.ini, and ODBCINI is the file for the
    // user's data sources. Pointing both, and HOME, into the temporary folder keeps the machine's
    // own ODBC setup out of the result.
    std::map<std::string, std::string> env = {
        {"ZEL_ODBC_CHILD", "1"},
        {"ZEL_ODBC_DATABASE", database},
        {"ZEL_ODBC_PARAMS", std::to_string(params)},
        {"ZEL_ODBC_RECORD", dir.file("record.txt")},
        {"ZEL_ODBC_REFUSE", refuse},
        {"ODBCSYSINI", dir.path()},
        {"ODBCINI", dir.file("odbc.ini")},
        {"HOME", dir.path()},
    };
    Registration r;
    // On Linux /proc/self/exe names the running program, so the child has the same code whatever
    // the build folder or the working directory.
    r.status = testsupport::runProgram({"/proc/self/exe"}, env, dir.file("child.log"), std::chrono::seconds(30));
    r.record = readFile(dir.file("record.txt"));
    r.userIni = readFile(dir.file("odbc.ini"));
    // 0 and 1 are both valid answers for the caller to judge. A higher status means the child
    // ended in some other way, and its log is the only trace of why.
    if (r.status > 1) ADD_FAILURE() << "child: " << readFile(dir.file("child.log"));
    return r;
}

const char *const kFirst = "Firebird ODBC Driver";
const char *const kSecond = "Firebird/InterBase(r) driver";

// Builds a category from "description=path" lines. LoadFromStrings cuts each line at its first
// "=", so a path may hold further ones but a description may not.
std::unique_ptr<TCategoriaCR> categoria(const std::string &nombre, std::vector<std::string> lines) {
    auto c = std::make_unique<TCategoriaCR>();
    c->Nombre = nombre;
    c->LoadFromStrings(lines);
    return c;
}

// Flattens the catalogue so that a single ElementsAre checks names, paths, grouping and order
// together. A category with no reports still shows as its bracketed name.
std::vector<std::string> describe(const TCatalogoCR &cat) {
    std::vector<std::string> out;
    for (const auto &c : cat.Categorias) {
        out.push_back("[" + c->Nombre + "]");
        for (const auto &i : c->Informes) out.push_back(i->Descripcion + " -> " + i->Ruta);
    }
    return out;
}

// Object names in the order of the list, which for a menu is the order on screen.
std::vector<std::string> names(const QList<QAction *> &actions) {
    std::vector<std::string> out;
    for (QAction *a : actions) out.push_back(a->objectName().toStdString());
    return out;
}

}  // namespace

// ---- Catalogue ----------------------------------------------------------

TEST(CatalogoCR, SaveAndLoadKeepTheOrder) {
    testsupport::TempDir dir;
    const std::string file = dir.file("listados.ini");
    // Content from before the save, there to prove that saving replaces the whole file and does
    // not merge into it.
    writeFile(file, "[Viejo]\r\nA=b\r\n");
    TCatalogoCR cat;
    cat.Categorias.push_back(categoria("Ventas", {"Zeta por día=/r/zeta.zrl", "Caja=/r/caja.zrl"}));
    cat.Categorias.push_back(categoria("Cocina", {"Platos=/r/platos?x=1&y=2.zrl"}));  // a path holding "="
    // Has no lines to write, so its section does not reach the file and the category is lost on
    // the way back: three are saved, two are loaded.
    cat.Categorias.push_back(categoria("Vacía", {}));
    cat.SaveToFile(file);
    EXPECT_EQ(readFile(file),
              "[Ventas]\r\nZeta por día=/r/zeta.zrl\r\nCaja=/r/caja.zrl\r\n[Cocina]\r\nPlatos=/r/platos?x=1&y=2.zrl\r\n")
        << "old sections go, an empty category writes nothing";

    TCatalogoCR back;
    back.LoadFromFile(file);
    EXPECT_THAT(describe(back), ElementsAre("[Ventas]", "Zeta por día -> /r/zeta.zrl", "Caja -> /r/caja.zrl",
                                            "[Cocina]", "Platos -> /r/platos?x=1&y=2.zrl"));
    // A second load into the same object: had it appended, there would be four categories here.
    back.LoadFromFile(file);
    EXPECT_EQ(back.Categorias.size(), 2u) << "loading replaces";

    // Saving an empty catalogue must also clear what the file held, or the two old categories
    // would come back.
    TCatalogoCR none;
    none.SaveToFile(file);
    back.LoadFromFile(file);
    EXPECT_TRUE(back.Categorias.empty());
}

TEST(CatalogoCR, CaseInsensitiveMergeAndDescriptionsHoldingEquals) {
    testsupport::TempDir dir;
    const std::string file = dir.file("listados.ini");
    TCatalogoCR cat;
    cat.Categorias.push_back(categoria("Ventas", {"Por mes=/r/mes.zrl", "Ventas=Mes=/r/v.zrl"}));
    // Differs from the first category only in case, so both end up in one section. "POR MES"
    // likewise hits the existing "Por mes" key: the later path /r/mes2.zrl wins, while the first
    // spelling and position stay. "Anual" is new and goes to the end.
    cat.Categorias.push_back(categoria("VENTAS", {"POR MES=/r/mes2.zrl", "Anual=/r/anual.zrl"}));
    // A description with "=": its first part becomes the key, the rest joins the path.
    ASSERT_EQ(cat.Categorias[0]->Informes[1]->Descripcion, "Ventas");
    // Set by hand, because loading from strings cannot give a description with "=". It is saved as
    // "Ventas=Mes=/r/v.zrl" and cut at the first "=" on loading, so it comes back as "Ventas" with
    // the path "Mes=/r/v.zrl": this round trip is not lossless.
    cat.Categorias[0]->Informes[1]->Descripcion = "Ventas=Mes";
    cat.Categorias[0]->Informes[1]->Ruta = "/r/v.zrl";
    cat.SaveToFile(file);

    TCatalogoCR back;
    back.LoadFromFile(file);
    EXPECT_THAT(describe(back), ElementsAre("[Ventas]", "Por mes -> /r/mes2.zrl", "Ventas -> Mes=/r/v.zrl",
                                            "Anual -> /r/anual.zrl"));
}

TEST(CatalogoCR, MissingFileAndLinesWithoutEquals) {
    TCatalogoCR cat;
    // Gives the load something to clear: a missing file must leave an empty catalogue, not the
    // previous content.
    cat.Categorias.push_back(categoria("x", {"a=b"}));
    cat.LoadFromFile("/no/such/listados.ini");
    EXPECT_TRUE(cat.Categorias.empty());

    TCategoriaCR c;
    // A line without "=" keeps its place but loses its text: "sin igual" becomes an item with
    // empty description and path, and GetStrings returns it as a bare "=". Four lines in give four
    // lines out, so positions still match.
    c.LoadFromStrings({"A=x", "sin igual", "=solo ruta", "B=y"});
    std::vector<std::string> seen;
    for (const auto &i : c.Informes) seen.push_back(i->Descripcion + "|" + i->Ruta);
    EXPECT_THAT(seen, ElementsAre("A|x", "|", "|solo ruta", "B|y"));
    EXPECT_THAT(c.GetStrings(), ElementsAre("A=x", "=", "=solo ruta", "B=y"));
}

TEST(CatalogoCR, MenuNamesGrowWithEveryItem) {
    testsupport::qtApp();
    TCatalogoCR cat;
    cat.Categorias.push_back(categoria("Ventas", {"Diario=/r/d.zrl", "Mensual=/r/m.zrl"}));
    cat.Categorias.push_back(categoria("Cocina", {"Platos=/r/p.zrl", "Tiempos=/r/t.zrl"}));
    std::vector<std::string> clicked;
    // The handler receives the clicked action as sender, and the action carries the report's path
    // in its status tip.
    cat.OnInformeClick = [&](QObject *sender) {
        clicked.push_back(qobject_cast<QAction *>(sender)->statusTip().toStdString());
    };
    QWidget owner;
    // The menu has both a Qt parent and a unique_ptr. That works because owner is declared earlier
    // and so destroyed later: the menu goes first and takes itself off its parent's list of
    // children.
    std::unique_ptr<QMenu> root(cat.GetMenuItem(&owner));
    EXPECT_EQ(root->parent(), &owner);
    EXPECT_EQ(root->title(), "Listados CR");
    EXPECT_EQ(root->objectName(), "MnuListados");
    ASSERT_EQ(root->actions().size(), 2);
    std::vector<std::string> seen;
    for (QAction *c : root->actions()) {
        seen.push_back(c->menu()->objectName().toStdString() + " " + c->text().toStdString());
        for (QAction *r : c->menu()->actions())
            seen.push_back(r->objectName().toStdString() + " " + r->text().toStdString() + " " + r->statusTip().toStdString());
    }
    // The number after MnuListado is a text that each report extends with its index in its
    // category, and it is not reset between categories: 0, then 01, then 010 for the first report
    // of Cocina, then 0101. Category names grow the same way, from 0 to 01.
    EXPECT_THAT(seen, ElementsAre("MnuCategoria0 Ventas", "MnuListado0 Diario /r/d.zrl", "MnuListado01 Mensual /r/m.zrl",
                                  "MnuCategoria01 Cocina", "MnuListado010 Platos /r/p.zrl",
                                  "MnuListado0101 Tiempos /r/t.zrl"));
    // Second category, first report, so the path seen by the handler must be that of Platos.
    root->actions()[1]->menu()->actions()[0]->trigger();
    EXPECT_THAT(clicked, ElementsAre("/r/p.zrl"));

    TCatalogoCR empty;
    std::unique_ptr<QMenu> bare(empty.GetMenuItem(&owner));
    EXPECT_TRUE(bare->actions().isEmpty());
}

// ---- Launcher -------------------------------------------------------------

class LauncherTest : public ::testing::Test {
protected:
    // The tests create QMenuBar and other widgets, which need a QApplication to exist beforehand.
    void SetUp() override { testsupport::qtApp(); }
    void writeCatalogue(const std::string &text) { writeFile(folders.common("listados.ini"), text); }
    // Finds a bar's item by its exact text, including any "&". Returns null if there is none, and
    // adds a failure if there are several, so each lookup also checks that loading left no
    // duplicate.
    QAction *topLevel(QMenuBar &bar, const QString &title) {
        QAction *found = nullptr;
        int count = 0;
        for (QAction *a : bar.actions())
            if (a->text() == title) {
                found = a;
                ++count;
            }
        EXPECT_LE(count, 1) << title.toStdString();
        return found;
    }
    // Made anew for each test, as googletest builds a fresh fixture object every time, so no test
    // sees another's catalogue.
    ProgramFolders folders;
};

TEST_F(LauncherTest, LoadingTwiceLeavesOneMenuOfTheSecondLoad) {
    // Declared before the report so that the bars outlive it; the launcher is given only their
    // addresses.
    QMenuBar menu, actionBar;
    TCR_Report report;
    report.Menu = &menu;
    report.ActionMenu = &actionBar;
    EXPECT_EQ(report.CatalogoFileName(), folders.common("listados.ini"));

    writeCatalogue("[Ventas]\nDiario=/r/d.zrl\nMensual=/r/m.zrl\n[Cocina]\nPlatos=/r/p.zrl\nTiempos=/r/t.zrl\n");
    report.LoadCatalogo();
    QAction *bar = topLevel(actionBar, "&Listados CR");
    ASSERT_NE(bar, nullptr);
    EXPECT_THAT(names(bar->menu()->actions()), ElementsAre("acCategoria0", "acCategoria1"));
    // The digits are category then report: 10 is category 1, report 0. Unlike the names from
    // GetMenuItem, these do not grow from item to item.
    EXPECT_THAT(names(bar->menu()->actions()[1]->menu()->actions()), ElementsAre("acInforme10", "acInforme11"));
    EXPECT_EQ(bar->menu()->actions()[1]->menu()->actions()[1]->statusTip(), "/r/t.zrl");
    // A QPointer turns null when its object is destroyed, so it can be tested safely after the
    // second load, where a plain pointer would dangle.
    QPointer<QAction> old = bar->menu()->actions()[0]->menu()->actions()[0];

    writeCatalogue("[Bebidas]\nCafés=/r/c.zrl\n");
    report.LoadCatalogo();
    ASSERT_NE(topLevel(menu, "Listados CR"), nullptr);
    EXPECT_EQ(menu.actions().size(), 1) << "one Listados CR item";
    EXPECT_EQ(report.MenuItem()->actions().size(), 1);
    EXPECT_EQ(report.MenuItem()->actions()[0]->text(), "Bebidas");
    // Compares addresses: the item in the action bar must be the same object as after the first
    // load, with only its submenu refilled.
    EXPECT_EQ(topLevel(actionBar, "&Listados CR"), bar) << "the action bar's item is reused";
    EXPECT_EQ(actionBar.actions().size(), 1);
    EXPECT_THAT(names(bar->menu()->actions()), ElementsAre("acCategoria0"));
    EXPECT_THAT(names(bar->menu()->actions()[0]->menu()->actions()), ElementsAre("acInforme00"));
    EXPECT_TRUE(old.isNull()) << "the first load's report actions are gone";
    // One category action and one report action. Leftovers of the first load would raise the
    // number, even if no menu showed them any more.
    EXPECT_EQ(report.ReportActions()->findChildren<QAction *>().size(), 2);
}

TEST_F(LauncherTest, AMissingCatalogueGivesEmptyMenus) {
    QMenuBar menu, actionBar;
    TCR_Report report;
    report.Menu = &menu;
    report.ActionMenu = &actionBar;
    report.LoadCatalogo();
    // The menu itself must exist even with nothing to list, since callers reach it through
    // MenuItem().
    ASSERT_NE(report.MenuItem(), nullptr);
    EXPECT_TRUE(report.MenuItem()->actions().isEmpty());
    ASSERT_NE(topLevel(actionBar, "&Listados CR"), nullptr);
    EXPECT_TRUE(topLevel(actionBar, "&Listados CR")->menu()->actions().isEmpty());
}

TEST_F(LauncherTest, ReportActionNamesStayUniqueWithManyCategories) {
    std::string ini;
    // Both counts go past ten on purpose. Joining the digits alone would give category 1, report
    // 12 and category 11, report 2 the same name, acInforme112.
    for (int i = 0; i < 12; ++i) {
        ini += "[C" + std::to_string(i) + "]\n";
        for (int j = 0; j < 13; ++j) ini += "r" + std::to_string(j) + "=/r/" + std::to_string(j) + ".zrl\n";
    }
    writeCatalogue(ini);
    QMenuBar actionBar;
    TCR_Report report;
    report.ActionMenu = &actionBar;
    report.LoadCatalogo();
    QStringList all;
    for (QAction *a : report.ReportActions()->findChildren<QAction *>()) all << a->objectName();
    // 12 category actions plus 12 * 13 = 156 report actions make 168. The size is checked first
    // because removeDuplicates changes the list; it returns how many entries it dropped.
    EXPECT_EQ(all.size(), 12 + 12 * 13);
    EXPECT_EQ(all.removeDuplicates(), 0);
    EXPECT_TRUE(all.contains("acInforme112"));   // category 1, report 12
    EXPECT_TRUE(all.contains("acInforme11_2"));  // category 11, report 2
}

TEST_F(LauncherTest, OpenReportShowsOurLayoutsAndExplainsOthers) {
    testsupport::MessageRecorder recorder;
    const std::string rpt = folders.common("Ventas.rpt");
    // Built as std::string with explicit lengths because the content holds zero bytes, at which a
    // C string would end.
    writeFile(rpt, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\0'));
    const std::string zrl = folders.common("Aviso.zrl");
    writeFile(zrl, "ZRL 1\n[Report]\nTitle=Aviso\n[Header]\n<center>Hola\n");
    writeCatalogue("[Listados]\nVentas=" + rpt + "\nAviso=" + zrl + "\n");
    QMenuBar menu;
    TReportEngine engine;
    TCR_Report report;
    report.Menu = &menu;
    report.Crpe = &engine;
    report.PrinterName = "Cocina";
    report.LoadCatalogo();
    // Taken after LoadCatalogo, since loading is what builds these menus. Action 0 is the .rpt
    // file, action 1 the .zrl layout.
    QMenu *category = report.MenuItem()->actions()[0]->menu();

    category->actions()[0]->trigger();
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.last().caption, "Crystal Reports");
    EXPECT_EQ(recorder.last().flags, mb::IconError);
    EXPECT_THAT(recorder.last().message, ::testing::StartsWith("Algún problema abriendo informe Crystal Reports:\n\n"));
    EXPECT_THAT(recorder.last().message, HasSubstr("es un informe de Crystal Reports (.rpt)"));
    // The cast gives null for any other kind of widget, so this fails only if a preview was
    // created despite the error.
    for (QWidget *w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TReportPreview *>(w), nullptr);

    category->actions()[1]->trigger();
    EXPECT_EQ(recorder.messages().size(), 1u) << "no further message";
    EXPECT_EQ(engine.ReportName(), zrl);
    // Set on the launcher, not on the engine: opening a report has to pass the printer on.
    EXPECT_EQ(engine.PrinterName, "Cocina");
    TReportPreview *preview = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TReportPreview *>(w)) preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "Aviso");
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    preview->close();
    // No event loop runs in this test, so deletions put off by close() are carried out here.
    // Otherwise the preview could still be among the top-level widgets that other tests walk
    // through.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(LauncherTest, ConfigFormRunsTheInstalledEditor) {
    TCR_Report report;
    report.IniFileName = "otros";
    std::vector<std::string> calls;
    // The runner is static and shared by all launchers, so it is told which one called. The ini
    // name arrives as set, without folder or extension.
    TCR_Report::SetConfigFormRunner([&](TCR_Report &owner, const std::string &ini, bool touch) {
        EXPECT_EQ(&owner, &report);
        calls.push_back(ini + (touch ? " touch" : " desktop"));
    });
    report.OpenConfigForm(true);
    report.OpenConfigForm(false);
    // The lambda refers to local variables of this test, so it must not stay installed once the
    // test ends.
    TCR_Report::SetConfigFormRunner(nullptr);
    EXPECT_THAT(calls, ElementsAre("otros touch", "otros desktop"));
}

// ---- ODBC data source -------------------------------------------------------

TEST(ConfigODBCDS, WithoutADatabaseItSaysSoAndAsksNothing) {
    testsupport::MessageRecorder recorder;
    TCR_Report report;
    // A missing database is answered with false and a single error box.
    EXPECT_FALSE(report.ConfigODBCDS());
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.last().message, "TCR_Report::ConfigODBCDS\r\rNo existe Base de Datos seleccionada!");
    EXPECT_EQ(recorder.last().caption, "TCR_Report");
    EXPECT_EQ(recorder.last().flags, mb::IconError);
}

TEST(ConfigODBCDS, AttributesAreNulSeparatedWithoutPassword) {
    db::Database database("127.0.0.1/3050:/srv/korvane/KORVANE.FDB");
    TCR_Report report;
    report.Database = &database;
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs, which a plain literal would lose at the first one.
    // Each attribute ends with a NUL and one more closes the list. With no parameters set, both
    // flags are on, hence the two Y values.
    EXPECT_EQ(report.ODBCAttributes(), "DSN=TOLVAR_CR_DSN\0DATABASE=127.0.0.1/3050:/srv/korvane/KORVANE.FDB\0"
                                       "UID=SYSDBA\0READONLY=Y\0NOWAIT=Y\0\0"s);
    // Each flag maps to its own attribute: 0 gives N and N, tpNoWait alone gives N and Y.
    report.SetIBTransactionParams(0);
    EXPECT_THAT(report.ODBCAttributes(), ::testing::EndsWith("READONLY=N\0NOWAIT=N\0\0"s));
    report.SetIBTransactionParams(TCR_Report::tpNoWait);
    EXPECT_THAT(report.ODBCAttributes(), ::testing::EndsWith("READONLY=N\0NOWAIT=Y\0\0"s));
    report.DSN = "OTRO";
    EXPECT_THAT(report.ODBCAttributes(), ::testing::StartsWith("DSN=OTRO\0"s));
}

TEST(ConfigODBCDS, RegistersTheDataSourceWithTheFirstDriver) {
    // The accented file name checks that the path goes through the driver setup and into the ini
    // file unchanged.
    const Registration r = registerDataSource({kFirst, kSecond}, "/srv/korvane/Mesón.fdb");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.record, "request=1 driver=Firebird ODBC Driver\n"
                        "  DSN=TOLVAR_CR_DSN\n  DATABASE=/srv/korvane/Mesón.fdb\n  UID=SYSDBA\n"
                        "  READONLY=Y\n  NOWAIT=Y\n")
        << "one request: the second driver is never tried";
    EXPECT_THAT(r.userIni, HasSubstr("[TOLVAR_CR_DSN]"));
    EXPECT_THAT(r.userIni, HasSubstr("Driver=Firebird ODBC Driver"));
    EXPECT_THAT(r.userIni, HasSubstr("DATABASE=/srv/korvane/Mesón.fdb"));
    // The ini file is plain text on disk, so no password entry may end up there.
    EXPECT_THAT(r.userIni, ::testing::Not(HasSubstr("PWD")));
}

TEST(ConfigODBCDS, FallsBackToTheSecondDriver) {
    // Only the second is installed.
    Registration r = registerDataSource({kSecond}, "/srv/k.fdb", TCR_Report::tpNoWait);
    EXPECT_EQ(r.status, 0);
    // The record holds a single request, because the first driver has no section in odbcinst.ini
    // and its setup is never reached.
    EXPECT_EQ(r.record, "request=1 driver=Firebird/InterBase(r) driver\n"
                        "  DSN=TOLVAR_CR_DSN\n  DATABASE=/srv/k.fdb\n  UID=SYSDBA\n  READONLY=N\n  NOWAIT=Y\n");
    EXPECT_THAT(r.userIni, HasSubstr("Driver=Firebird/InterBase(r) driver"));

    // The first refuses the request.
    r = registerDataSource({kFirst, kSecond}, "/srv/k.fdb", 0, kFirst);
    EXPECT_EQ(r.status, 0);
    // Here the first driver is installed and does receive the request. Its refusal must lead on to
    // the second one, so the record shows both, while the user's ini file names only the driver
    // that accepted.
    EXPECT_THAT(r.record, HasSubstr("request=1 driver=Firebird ODBC Driver\n"));
    EXPECT_THAT(r.record, HasSubstr("request=1 driver=Firebird/InterBase(r) driver\n"));
    EXPECT_THAT(r.userIni, HasSubstr("Driver=Firebird/InterBase(r) driver"));
}

TEST(ConfigODBCDS, NoDriverInstalledIsAQuietFailure) {
    const Registration r = registerDataSource({}, "/srv/k.fdb");
    // Exit code 1 shows that ConfigODBCDS came back with false, as opposed to a child that died;
    // the empty record shows that no driver setup was called.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.record, "");
}
