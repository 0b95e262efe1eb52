/*
 * Runs the report browser on a real Qt form over a folder of generated reports. Setting the report
 * path loads the categories file; GetReports then scans the folder, groups the reports by Subject
 * and builds a grid of category buttons, each with a child grid of report buttons. The tests find
 * buttons by caption or file name, click them or open the popup on them, and read what reached the
 * recording handlers. The category set is shared between browsers, so the fixture clears it before
 * and after each test.
 */
#include "framework/StrUtils.h"
#include "reports/ReportCatalog.h"
#include "reports/tests/ReportFileWriters.h"
#include "reports/tests/ReportsTestSupport.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"
#include "touch/BitBtnWithColor.h"
#include "touch/SetTouchBtn.h"
#include "touch/VclColor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

using namespace reportstest;
namespace fs = std::filesystem;

namespace {

// Each entry sets a trap. ALMACEN names an unknown colour and so falls back to the default, CAJA
// differs in case from the "Caja" the reports use and must not match, and the second VENTAS must
// lose to the first.
const char *const kCategories = R"(<?xml version="1.0" encoding="UTF-8"?>
<RptCategories>
  <Category><ID>VENTAS</ID><Description>Ventas</Description><Order>2</Order><Icon>ventas.png</Icon><Color>clRed</Color></Category>
  <Category><ID>ALMACEN</ID><Description>Almacén</Description><Order>-1</Order><Icon>almacen.png</Icon><Color>clPurpura</Color></Category>
  <Category><ID>CAJA</ID><Description>Caja en mayúsculas</Description><Order>5</Order><Icon>caja.png</Icon><Color>clBlue</Color></Category>
  <Category><ID>VENTAS</ID><Description>Repetida</Description><Order>9</Order><Icon>x.png</Icon><Color>clLime</Color></Category>
</RptCategories>
)";

// One call of a click or edit handler: who was given as sender, and the path.
struct Opened {
    QObject *sender;
    std::string path;
};

// The browser on a form of its own: category panel on top, reports below,
// caption and status labels, over a report folder of generated files.
class ReportCatalogTest : public ::testing::Test {
protected:
    ReportCatalogTest() {
        GetVistaPaths().SetAppFolder2("/Tolvar Roruverizoz/Korvane");
        // The set outlives a single browser, so one left by an earlier test would hide the lack of
        // a categories file.
        TReportCatalog::SharedCategorySet() = nullptr;
        reports_ = folders_.dir().path() + "/informes";
        custom_ = folders_.dir().path() + "/propios";
        fs::create_directories(reports_);
        fs::create_directories(custom_);
        // Six of these files count as reports. The text file, the ".bak" copy and the layout in
        // "sub" must stay out, the last because subfolders are not searched by default.
        WriteOle2Document(reports_ + "/caja2.rpt", {"Arqueo", "Caja", "Ana", "", "arqueo"});
        WriteOle2WithoutSummary(reports_ + "/sin.rpt");
        WriteLayout(reports_ + "/cierre.zrl", {"Cierre de caja", "caja", "Ana", "Al final del 'turno'", "cierre"});
        WriteOle2Document(reports_ + "/ventas.xls", {"Ventas diarias", "VENTAS", "Marta", "Por día", "caja"});
        WriteOoxmlDocument(reports_ + "/stock.xlsx", {"Stock", "ALMACEN", "Luis", "", "existencias"});
        WriteOoxmlDocument(reports_ + "/MAYUS.XLSX", {"Mayúsculas", "ALMACEN", "", "", ""});
        std::ofstream(reports_ + "/notas.txt") << "no es un informe";
        WriteOoxmlDocument(reports_ + "/copia.xlsx.bak", {"Copia", "VENTAS", "", "", ""});
        WriteLayout(reports_ + "/sub/mes.zrl", {"Mensual", "VENTAS", "", "", ""});
        writeCategories(kCategories);
        // A report takes its picture from the file of the same name beside it, while the category
        // icon is looked up in the Informes folder of the common data.
        writePicture(reports_ + "/caja2.png", Qt::yellow);
        writePicture(GetVistaPaths().CommonAppDataPath() + "/Tolvar Roruverizoz/Korvane/Informes/ventas.png", Qt::white);

        form_.resize(1024, 700);
        auto *layout = new QVBoxLayout(&form_);
        caption_ = new QLabel(&form_);
        categoriesPanel_ = new QWidget(&form_);
        categoriesPanel_->setFixedHeight(110);
        reportsPanel_ = new QWidget(&form_);
        status_ = new QLabel(&form_);
        layout->addWidget(caption_);
        layout->addWidget(categoriesPanel_);
        layout->addWidget(reportsPanel_, 1);
        layout->addWidget(status_);
        // Showing the form and handling its events lays the panels out, so the grids are later
        // built in panels of their real size.
        form_.show();
        QApplication::processEvents();

        catalog_ = std::make_unique<TReportCatalog>(&form_);
        catalog_->OwnerPanelCategories = categoriesPanel_;
        catalog_->OwnerPanelReports = reportsPanel_;
        catalog_->CaptionLabel = caption_;
        catalog_->StatusPanel = status_;
        catalog_->CategoriesDefBtnColor = touch::clSilver;
        catalog_->_SetReportsRows(3);
        catalog_->_SetReportsCols(4);
        // Handlers get this object as sender, not the button that was clicked.
        catalog_->EventSender = &form_;
        catalog_->OnReportClick = [this](QObject *sender, const std::string &path) { opened_.push_back({sender, path}); };
        catalog_->OnReportEdit = [this](QObject *sender, const std::string &path) { edited_.push_back({sender, path}); };
        // Replaced so that opening a workbook is recorded and starts no desktop program.
        catalog_->ShellOpen = [this](const std::string &path) { shell_.push_back(path); };
    }
    // The browser goes first, while the form, the panels and the vectors its handlers write to
    // still exist.
    ~ReportCatalogTest() override {
        catalog_.reset();
        TReportCatalog::SharedCategorySet() = nullptr;
    }

    // The temporary stream closes at the end of the statement, so the file is complete when the
    // browser reads it.
    void writeCategories(const std::string &xml) { std::ofstream(reports_ + "/categorias.xml", std::ios::binary) << xml; }
    static void writePicture(const std::string &path, Qt::GlobalColor color) {
        // The Informes folder of the common data may not exist yet, and saving an image creates no
        // folders.
        fs::create_directories(fs::path(path).parent_path());
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(color);
        image.save(QString::fromStdString(path));
    }

    // The order matters: the path setter loads the categories with which GetReports then sorts and
    // decorates the grid. Handling events afterwards lets the new buttons appear before a test
    // checks their visibility.
    void load() {
        catalog_->_SetReportPath(reports_);
        catalog_->GetReports();
        QApplication::processEvents();
    }

    // Category buttons in grid order (page buttons left out).
    std::vector<TTouchBtn *> categories() {
        std::vector<TTouchBtn *> out;
        TSetTouchBtn &grid = catalog_->CategoryGrid();
        for (int i = 0; i < grid.Count; ++i)
            if (TTouchBtn *b = grid.GetItem(i); b && !b->IsPageButton()) out.push_back(b);
        return out;
    }
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (TTouchBtn *b : categories()) out.push_back(b->Caption);
        return out;
    }
    // Searches by the caption shown, which is the Description of the entry if there is one, not
    // the key. Gives null when the category is absent.
    TTouchBtn *category(const std::string &caption) {
        for (TTouchBtn *b : categories())
            if (b->Caption == caption) return b;
        return nullptr;
    }
    // Report buttons hang from their category button through ChildGrid. A null category gives an
    // empty list, so looking up a missing one fails a comparison and does not crash.
    static std::vector<TTouchBtn *> reportsOf(TTouchBtn *category) {
        std::vector<TTouchBtn *> out;
        if (!category || !category->ChildGrid) return out;
        for (int i = 0; i < category->ChildGrid->Count; ++i)
            if (TTouchBtn *b = category->ChildGrid->GetItem(i); b && !b->IsPageButton()) out.push_back(b);
        return out;
    }
    // File names of the reports of a category, in button order.
    std::vector<std::string> namesOf(const std::string &caption) {
        std::vector<std::string> out;
        for (TTouchBtn *b : reportsOf(category(caption))) out.push_back(fs::path(b->Key).filename().string());
        return out;
    }
    // Looks through the categories whether shown or not, comparing the exact file name with the
    // end of the full path in Key. The pointer is good only until the next scan rebuilds the
    // grids.
    TTouchBtn *report(const std::string &fileName) {
        for (TTouchBtn *c : categories())
            for (TTouchBtn *r : reportsOf(c))
                if (fs::path(r->Key).filename() == fileName) return r;
        return nullptr;
    }
    // Clicks the category that holds the button, because the reports of the other categories are
    // hidden and could not be hit by a point on the screen.
    void showCategoryOf(TTouchBtn *reportButton) {
        for (TTouchBtn *c : categories())
            for (TTouchBtn *r : reportsOf(c))
                if (r == reportButton) c->Control->click();
        QApplication::processEvents();
    }
    // Opens the popup at the centre of the button in screen coordinates, then closes it. The
    // browser remembers the report found there, so a test can trigger the menu actions afterwards
    // without the menu being open.
    void popupOn(TTouchBtn *reportButton) {
        showCategoryOf(reportButton);
        const QPoint centre = reportButton->Control->mapToGlobal(reportButton->Control->rect().center());
        catalog_->PopupAt(centre);
        catalog_->PopupMenu()->close();
    }
    QAction *action(const char *name) { return catalog_->FindAction(QString::fromLatin1(name)); }

    // Members are built in the order of their declaration, so this one has to stay ahead of form_.
    // The comma expression calls qtApp for its effect and stores true.
    bool app_ = (testsupport::qtApp(), true);  // before any widget
    ProgramFolders folders_;
    testsupport::MessageRecorder messages_;
    std::string reports_, custom_;
    QWidget form_;
    QLabel *caption_ = nullptr, *status_ = nullptr;
    QWidget *categoriesPanel_ = nullptr, *reportsPanel_ = nullptr;
    std::unique_ptr<TReportCatalog> catalog_;
    std::vector<Opened> opened_, edited_;
    std::vector<std::string> shell_;
};

}  // namespace

// Expected places: Almacén has Order -1, Caja and SIN CATEGORÍA count as 0, and Ventas has 2. Had
// the CAJA entry matched without regard to case, Caja would come last with Order 5 and carry
// another caption.
TEST_F(ReportCatalogTest, GroupsReportsIntoSortedDecoratedCategories) {
    load();
    // Order -1 first; the two of Order 0 (no entry) as met; Order 2 last.
    EXPECT_EQ(captions(), (std::vector<std::string>{"Almacén", "Caja", "SIN CATEGORÍA", "Ventas"}));
    EXPECT_EQ(catalog_->ReportCount(), 6);
    EXPECT_EQ(caption_->text(), "INFORMES DISPONIBLES: 6");

    // Subjects that differ only in case share a category whose key is the
    // first met (".rpt" before ".zrl"); the capitals entry "CAJA" does not decorate it.
    EXPECT_EQ(category("Caja")->Key, "Caja");
    EXPECT_EQ(namesOf("Caja"), (std::vector<std::string>{"caja2.rpt", "cierre.zrl"}));
    EXPECT_EQ(namesOf("Almacén"), (std::vector<std::string>{"MAYUS.XLSX", "stock.xlsx"}));
    // The file has no property set and therefore no Subject, which puts it under this fixed
    // caption.
    EXPECT_EQ(namesOf("SIN CATEGORÍA"), std::vector<std::string>{"sin.rpt"});
    EXPECT_EQ(namesOf("Ventas"), std::vector<std::string>{"ventas.xls"});  // not "copia.xlsx.bak", not sub/

    // Colours: the entry's, else (unknown colour, no entry) the default one.
    const QColor byDefault = touch::VclColor(touch::clSilver);
    // Red comes from the first VENTAS entry; lime would mean that the repeated one had won.
    EXPECT_EQ(category("Ventas")->Color, QColor(Qt::red));
    EXPECT_EQ(category("Almacén")->Color, byDefault);
    EXPECT_EQ(category("Caja")->Color, byDefault);
    EXPECT_EQ(category("Ventas")->PicturePath,
              GetVistaPaths().CommonAppDataPath() + "/Tolvar Roruverizoz/Korvane/Informes/ventas.png");
    EXPECT_TRUE(category("Caja")->PicturePath.empty());

    // The first category is selected and its reports are shown.
    EXPECT_EQ(status_->text(), "Mostrando 2 informe(s) de la categoría 'Almacén'");
    EXPECT_TRUE(report("stock.xlsx")->Control->isVisible());
    EXPECT_FALSE(report("ventas.xls")->Control->isVisible());
    // Clicking another category must hide the reports of the one before, as both grids share the
    // panel.
    category("Ventas")->Control->click();
    EXPECT_EQ(status_->text(), "Mostrando 1 informe(s) de la categoría 'Ventas'");
    EXPECT_TRUE(report("ventas.xls")->Control->isVisible());
    EXPECT_FALSE(report("stock.xlsx")->Control->isVisible());
}

TEST_F(ReportCatalogTest, ReportCaptionsHintsAndPictures) {
    load();
    // The caption is the title, a separator and the comments in quotes, with inner quotes doubled.
    // Without comments the separator stays but the quotes go, as here. With neither title nor
    // comments the file name is used.
    EXPECT_EQ(report("caja2.rpt")->Caption, "Arqueo\n\r\n\r");
    EXPECT_EQ(report("cierre.zrl")->Caption, "Cierre de caja\n\r\n\r'Al final del ''turno'''");
    EXPECT_EQ(report("sin.rpt")->Caption, "sin.rpt");  // neither title nor comments
    // Listed through its mask, but read by its exact extension: the OLE2 reader fails on a package.
    EXPECT_EQ(report("MAYUS.XLSX")->Caption, "***\r\n" + reports_ + "/MAYUS.XLSX");
    const TTouchBtn *ventas = report("ventas.xls");
    EXPECT_EQ(ventas->Key, reports_ + "/ventas.xls");
    EXPECT_EQ(ventas->Control->toolTip().toStdString(), reports_ + "/ventas.xls");
    EXPECT_EQ(report("caja2.rpt")->PicturePath, reports_ + "/caja2.png");
    // No picture lies beside this report, so the icon path is empty.
    EXPECT_EQ(catalog_->_GetReportIcon(reports_ + "/cierre.zrl"), "");
}

TEST_F(ReportCatalogTest, SearchFilterIsTrimmedCaseBlindAndLooksAtAllFiveProperties) {
    load();
    struct Case {
        std::string criteria;
        std::vector<std::string> captions;
        int count;
    };
    // The captions show that categories are built from the matching reports alone. With "turno"
    // only cierre.zrl remains, whose Subject is "caja", so the key loses its capital. With "CAJA"
    // the count is 3: caja2.rpt and cierre.zrl by Subject, and ventas.xls by its keywords.
    const std::vector<Case> cases = {
        {"  turno ", {"caja"}, 1},             // comments; the key is the only Subject met
        {"luis", {"Almacén"}, 1},              // author
        {"CAJA", {"Caja", "Ventas"}, 3},       // subject, title, keywords
        {"existencias", {"Almacén"}, 1},       // keywords
        {"nada de esto", {}, 0},
        {"", {"Almacén", "Caja", "SIN CATEGORÍA", "Ventas"}, 6},
    };
    for (const Case &c : cases) {
        // The setter rescans by itself, so no call of GetReports is needed. The last case shows
        // that empty text brings all six reports back.
        catalog_->_SetSearchCriteria(c.criteria);
        EXPECT_EQ(catalog_->SearchCriteria(), Trim(c.criteria));
        EXPECT_EQ(captions(), c.captions) << c.criteria;
        EXPECT_EQ(catalog_->ReportCount(), c.count) << c.criteria;
        EXPECT_EQ(caption_->text().toStdString(), "INFORMES DISPONIBLES: " + std::to_string(c.count));
    }

    // The same text again does not rescan; F5 does.
    catalog_->_SetSearchCriteria("turno");
    WriteLayout(reports_ + "/turnos.zrl", {"Turnos", "caja", "", "", ""});
    // Trimmed, this equals the text already set, so nothing is scanned and the new file stays
    // unseen: the count is still 1. The refresh then finds "turno" in its title as well and gives
    // 2.
    catalog_->_SetSearchCriteria(" turno");
    EXPECT_EQ(catalog_->ReportCount(), 1);
    action("acRefresh")->trigger();
    EXPECT_EQ(catalog_->ReportCount(), 2);
    EXPECT_EQ(action("acRefresh")->shortcut(), QKeySequence(Qt::Key_F5));
}

// The status line is written when a category is selected. With no category left nothing writes it,
// while the caption label follows the count.
TEST_F(ReportCatalogTest, FindingNothingLeavesTheStatusLineAsItWas) {
    load();
    catalog_->_SetSearchCriteria("no existe");
    EXPECT_TRUE(categories().empty());
    EXPECT_EQ(caption_->text(), "INFORMES DISPONIBLES: 0");
    EXPECT_EQ(status_->text(), "Mostrando 2 informe(s) de la categoría 'Almacén'");
}

TEST_F(ReportCatalogTest, CustomCopiesTakeThePlaceOfReportsOfTheSameName) {
    WriteOle2Document(custom_ + "/ventas.xls", {"Ventas propias", "VENTAS", "", "", ""});
    WriteLayout(custom_ + "/mes.zrl", {"Mensual propio", "VENTAS", "", "", ""});
    catalog_->_SetCustomReportPath(custom_);
    // Set before loading because the scan reads it; with it on, "sub/mes.zrl" also takes part.
    catalog_->SearchSubfolders = true;
    load();
    EXPECT_EQ(catalog_->CustomReportPath(), custom_ + "/");
    EXPECT_EQ(namesOf("Ventas"), (std::vector<std::string>{"mes.zrl", "ventas.xls"}));  // ".zrl" before ".xls"
    EXPECT_EQ(report("ventas.xls")->Key, custom_ + "/ventas.xls");
    // The "(*)" marks a custom copy. This one has no comments, so the mark follows the separator
    // directly.
    EXPECT_EQ(report("ventas.xls")->Caption, "Ventas propias\n\r\n\r (*)");
    EXPECT_EQ(report("mes.zrl")->Key, custom_ + "/mes.zrl");  // a subfolder's report is replaced too
    EXPECT_EQ(report("caja2.rpt")->Key, reports_ + "/caja2.rpt");

    // "Abrir Informe Original" opens the report folder's file of that name.
    QAction *source = action("acOpenSourceReport");
    // Opening the popup also brings the state of the actions up to date, which the next line
    // relies on.
    popupOn(report("mes.zrl"));
    EXPECT_TRUE(source->isEnabled());
    source->trigger();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].path, reports_ + "/mes.zrl");
    EXPECT_EQ(opened_[0].sender, &form_);
    EXPECT_EQ(catalog_->ReportPath(), reports_ + "/");

    // This report has no custom copy, so there is no original to open.
    popupOn(report("caja2.rpt"));
    EXPECT_FALSE(source->isEnabled());
}

TEST_F(ReportCatalogTest, WithoutACustomFolderNothingIsLookedUpInTheCurrentFolder) {
    testsupport::TempDir elsewhere;
    // If an empty custom folder were joined to a bare file name, the result would be looked up in
    // the current folder and this file would replace the real report.
    WriteOle2Document(elsewhere.file("ventas.xls"), {"Intruso", "VENTAS", "", "", ""});
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.path());
    load();
    // The current folder belongs to the whole process, so it is put back before the checks.
    fs::current_path(before);
    EXPECT_EQ(report("ventas.xls")->Key, reports_ + "/ventas.xls");
    EXPECT_EQ(report("ventas.xls")->Caption, "Ventas diarias\n\r\n\r'Por día'");
    popupOn(report("ventas.xls"));
    EXPECT_FALSE(action("acOpenSourceReport")->isEnabled());
}

TEST_F(ReportCatalogTest, ClicksOpenLayoutsThroughTheProgramAndWorkbooksThroughTheDesktop) {
    load();
    showCategoryOf(report("cierre.zrl"));
    // A layout goes to OnReportClick, while a workbook goes to ShellOpen and leaves opened_ as it
    // was.
    report("cierre.zrl")->Control->click();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].path, reports_ + "/cierre.zrl");
    EXPECT_EQ(opened_[0].sender, &form_);

    showCategoryOf(report("stock.xlsx"));
    report("stock.xlsx")->Control->click();
    EXPECT_EQ(shell_, std::vector<std::string>{reports_ + "/stock.xlsx"});
    EXPECT_EQ(opened_.size(), 1u);

    // Workbooks too need the program's handler.
    catalog_->OnReportClick = nullptr;
    // With no handler set the click does nothing, even for a workbook, which would not have gone
    // through the handler.
    report("stock.xlsx")->Control->click();
    EXPECT_EQ(shell_.size(), 1u);
}

TEST_F(ReportCatalogTest, AClickWhileAReportIsOpeningIsIgnored) {
    load();
    int calls = 0;
    // The handler calls back into the browser in two ways, by a click and by the open command.
    // Both must be ignored while the first opening runs, or the handler would call itself without
    // end.
    catalog_->OnReportClick = [&](QObject *, const std::string &) {
        ++calls;
        report("caja2.rpt")->Control->click();  // as a handler that pumps messages would let happen
        catalog_->FOpenReportExecute(action("acOpenReport"));
    };
    showCategoryOf(report("caja2.rpt"));
    report("caja2.rpt")->Control->click();
    EXPECT_EQ(calls, 1);
    // The block is lifted once the handler has returned, so a later click opens the report again.
    report("caja2.rpt")->Control->click();
    EXPECT_EQ(calls, 2);
}

TEST_F(ReportCatalogTest, PopupCommandsActOnTheReportUnderThePopupPoint) {
    load();
    QAction *source = action("acOpenSourceReport");
    // Without a popup so far there is no report to act on: the source command turns itself off and
    // the other two do nothing when triggered.
    catalog_->FOpenSourceReportUpdate(source);  // never popped up: nothing under the pointer
    EXPECT_FALSE(source->isEnabled());
    action("acOpenReport")->trigger();
    action("acEditReport")->trigger();
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(edited_.empty());

    popupOn(report("cierre.zrl"));
    action("acEditReport")->trigger();
    action("acOpenReport")->trigger();
    // The execute method compares the name of the action it is given, so passing the edit action
    // opens nothing and opened_ keeps its single entry.
    catalog_->FOpenReportExecute(action("acEditReport"));  // only the action of its name opens
    ASSERT_EQ(edited_.size(), 1u);
    EXPECT_EQ(edited_[0].path, reports_ + "/cierre.zrl");
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].path, reports_ + "/cierre.zrl");

    popupOn(report("ventas.xls"));
    // Editing a workbook goes to the desktop like opening it, so edited_ still holds only the
    // layout.
    action("acEditReport")->trigger();
    EXPECT_EQ(shell_, std::vector<std::string>{reports_ + "/ventas.xls"});
    EXPECT_EQ(edited_.size(), 1u);

    const QList<QAction *> items = catalog_->PopupMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Editar Informe");
    EXPECT_EQ(items[1]->text(), "Abrir Informe");
    EXPECT_EQ(items[2]->text(), "Abrir Informe Original");
}

// On the touch terminals the popup opens by press-and-hold: a finger (or the
// left button) held still on a report button opens it there, and lifting it
// opens no report; a short tap still opens the report.
TEST_F(ReportCatalogTest, PressAndHoldOpensThePopupOnTheReportHeld) {
    load();
    QPointingDevice *finger = QTest::createTouchDevice();
    // The tests measure in the interval of the platform's style hints, the time for which a press
    // must last to count as a hold.
    const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval();
    struct Case {
        const char *file, *how;
        // The same steps run for both devices, so press and release are passed in as functions.
        std::function<void(QWidget *, QPoint)> press, release;
    };
    const Case cases[] = {
        {"cierre.zrl", "finger",
         [&](QWidget *b, QPoint p) { QTest::touchEvent(b, finger).press(0, p, b); },
         [&](QWidget *b, QPoint p) { QTest::touchEvent(b, finger).release(0, p, b); }},
        {"caja2.rpt", "left button", [](QWidget *b, QPoint p) { QTest::mousePress(b, Qt::LeftButton, {}, p); },
         [](QWidget *b, QPoint p) { QTest::mouseRelease(b, Qt::LeftButton, {}, p); }},
    };
    for (const Case &c : cases) {
        opened_.clear();
        TTouchBtn *held = report(c.file);
        // The button has to be visible, or neither the touch nor the mouse press would land on it.
        showCategoryOf(held);
        TBitBtnWithColor *button = held->Control;
        const QPoint centre = button->rect().center();

        // Press and release follow at once, well inside the interval, so this is a plain tap.
        c.press(button, centre);
        c.release(button, centre);
        ASSERT_EQ(opened_.size(), 1u) << c.how << ": a tap opens the report";
        EXPECT_FALSE(catalog_->PopupMenu()->isVisible()) << c.how;

        opened_.clear();
        c.press(button, centre);
        // Half the interval must not be enough; the wait below then allows four intervals so that
        // a slow machine does not fail the test.
        QTest::qWait(hold / 2);
        EXPECT_FALSE(catalog_->PopupMenu()->isVisible()) << c.how << ": not before the interval";
        EXPECT_TRUE(QTest::qWaitFor([&] { return catalog_->PopupMenu()->isVisible(); }, hold * 4)) << c.how;
        c.release(button, centre);
        EXPECT_TRUE(opened_.empty()) << c.how << ": lifting after the hold opens nothing";
        // The release after a hold must still reset the button, or it would stay drawn as pressed.
        EXPECT_FALSE(button->isDown()) << c.how;
        catalog_->PopupMenu()->close();  // a chosen item closes the menu before its command runs
        // The command has to act on the held report although the menu is already closed.
        action("acOpenReport")->trigger();
        ASSERT_EQ(opened_.size(), 1u) << c.how;
        EXPECT_EQ(opened_[0].path, reports_ + "/" + c.file) << c.how;
    }

    // Moving away before the interval cancels the hold.
    TTouchBtn *moved = report("cierre.zrl");
    QWidget *button = moved->Control;
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // Four times the drag distance is clearly a move and not the small tremor of a finger held
    // still.
    QTest::mouseMove(button, QPoint(5 + 4 * QGuiApplication::styleHints()->startDragDistance(), 5));
    QTest::qWait(hold * 2);
    EXPECT_FALSE(catalog_->PopupMenu()->isVisible());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

// F5 reloads the folder whatever object owns the browser.
TEST_F(ReportCatalogTest, F5ReloadsWhateverOwnsTheBrowser) {
    // Two active shortcuts with the same key in one window are ambiguous, and Qt then triggers
    // neither of them.
    catalog_.reset();  // the fixture's browser holds F5 on the form too
    // A plain QObject, not a widget, so the owner offers no window on which the key could be
    // pressed.
    QObject owner;
    TReportCatalog catalog(&owner);
    catalog.OwnerPanelCategories = categoriesPanel_;
    catalog.OwnerPanelReports = reportsPanel_;
    catalog._SetReportPath(reports_);
    catalog.GetReports();
    const int before = catalog.ReportCount();
    WriteLayout(reports_ + "/turnos.zrl", {"Turnos", "caja", "", "", ""});

    form_.activateWindow();
    // Shortcuts are handled in the active window, so without this the key press could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    QTest::keyClick(&form_, Qt::Key_F5);
    EXPECT_EQ(catalog.ReportCount(), before + 1);
}

TEST_F(ReportCatalogTest, WithoutACategoriesFileEveryCategoryHasNoEntry) {
    fs::remove(reports_ + "/categorias.xml");
    // The folder is accepted before the categories file is looked for, so the path is already set
    // when the exception comes.
    EXPECT_THROW(catalog_->_SetReportPath(reports_), std::runtime_error);
    EXPECT_EQ(catalog_->ReportPath(), reports_ + "/");
    catalog_->GetReports();
    // With no entries each Order counts as 0 and the categories stay as first met: the ".rpt"
    // files, then ".zrl", ".xls" and ".xlsx". The captions are the raw Subjects.
    EXPECT_EQ(captions(), (std::vector<std::string>{"Caja", "SIN CATEGORÍA", "VENTAS", "ALMACEN"}));
}

TEST_F(ReportCatalogTest, FolderAndCategoriesFileErrors) {
    load();
    const IXMLRptCategoriesType loaded = TReportCatalog::SharedCategorySet();
    try {
        // A folder that does not exist is refused before anything changes, so the old path stays.
        // The empty folder further down is taken as the path even though its missing categories
        // file throws.
        catalog_->_SetReportPath(reports_ + "/falta");
        FAIL() << "a missing folder was taken";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "Directorio " + reports_ + "/falta no existente");
    }
    EXPECT_EQ(catalog_->ReportPath(), reports_ + "/");
    EXPECT_THROW(catalog_->_SetCustomReportPath(custom_ + "/falta"), std::runtime_error);
    EXPECT_EQ(catalog_->CustomReportPath(), "");

    fs::create_directories(reports_ + "/vacia");
    try {
        catalog_->_SetReportPath(reports_ + "/vacia");
        FAIL() << "a folder without categories file was taken";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "Fichero de categorías " + reports_ + "/vacia/categorias.xml no existente");
    }
    EXPECT_EQ(catalog_->ReportPath(), reports_ + "/vacia/");

    std::string deep = "<RptCategories>";  // took half a minute to be refused before the nesting bound
    for (int i = 0; i < 40000; ++i) deep += "<a>";
    // One text is cut short and the other nested too deep. Either way the failure comes before the
    // shared set is replaced.
    for (const std::string &damaged : {std::string("<RptCategories><Category>"), deep}) {
        writeCategories(damaged);
        EXPECT_THROW(catalog_->_SetReportPath(reports_), ECategoriesError);
        EXPECT_EQ(TReportCatalog::SharedCategorySet(), loaded);  // the earlier set stays in use
        EXPECT_EQ(catalog_->CategorySet(), loaded);
    }
}

TEST_F(ReportCatalogTest, ErrorsWhileScanningReachTheCallerWithTheGridEmpty) {
    load();
    std::ofstream(reports_ + "/roto.rpt") << "no es OLE2";
    // Unlike MAYUS.XLSX, where only the caption fails, a report whose properties cannot be read
    // while grouping ends the scan. The grid must then be empty, not half filled, and the cursor
    // override must be undone.
    EXPECT_THROW(catalog_->GetReports(), EDocumentProperties);
    EXPECT_TRUE(categories().empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Removed so that the next failure can come only from the categories file.
    fs::remove(reports_ + "/roto.rpt");

    writeCategories(R"(<RptCategories><Category><ID>VENTAS</ID><Description>V</Description><Order>uno</Order>
<Icon>v.png</Icon><Color>clRed</Color></Category></RptCategories>)");
    // Setting the path accepts "uno" as Order; the text fails only when GetReports needs it as a
    // number for sorting.
    catalog_->_SetReportPath(reports_);
    EXPECT_THROW(catalog_->GetReports(), ECategoriesError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ReportCatalogTest, ThePresetSelectionPicksTheCategoryShownFirst) {
    load();
    // Counted from 0, so 3 is the last of the four categories, Ventas. Without this the scan would
    // select Almacén.
    catalog_->CategoryGrid().LastIndex = 3;
    catalog_->GetReports();
    QApplication::processEvents();
    EXPECT_EQ(catalog_->CategoryGrid().Selected, category("Ventas"));
    EXPECT_TRUE(report("ventas.xls")->Control->isVisible());
    EXPECT_EQ(status_->text(), "Mostrando 1 informe(s) de la categoría 'Ventas'");
}

TEST_F(ReportCatalogTest, SettingsKeepAtLeastOneRowAndColumn) {
    TReportCatalog fresh;
    EXPECT_EQ(fresh.CategoriesCols(), 5);
    EXPECT_EQ(fresh.CategoriesRows(), 1);
    EXPECT_EQ(fresh.ReportsCols(), 5);
    EXPECT_EQ(fresh.ReportsRows(), 8);
    EXPECT_EQ(fresh.CategoriesFileName, "categorias.xml");
    EXPECT_EQ(fresh.Caption, "INFORMES DISPONIBLES:");
    // Zero is raised to one for columns and rows alike.
    fresh._SetCategoriesCols(0);
    fresh._SetReportsRows(0);
    EXPECT_EQ(fresh.CategoriesCols(), 1);
    EXPECT_EQ(fresh.ReportsRows(), 1);
}

// Saves a picture of the form with a custom copy and larger fonts for a person to look at. Nothing
// compares the pixels; the test fails only if the picture cannot be saved.
TEST_F(ReportCatalogTest, Screenshot) {
    QFont categoryFont("DejaVu Sans", 12);
    categoryFont.setBold(true);
    // Fonts and colours are set before loading, so the buttons built by the scan carry them.
    catalog_->_SetCategoryBtnFont(categoryFont);
    catalog_->_SetReportBtnFont(QFont("DejaVu Sans", 10));
    catalog_->ReportBtnColor = RGBColor(230, 236, 245);
    WriteOle2Document(custom_ + "/ventas.xls", {"Ventas propias", "VENTAS", "", "Con descuentos", ""});
    catalog_->_SetCustomReportPath(custom_);
    load();
    category("Caja")->Control->click();
    QApplication::processEvents();
    const std::string file = artifactDir() + "/report-browser.png";
    ASSERT_TRUE(form_.grab().save(QString::fromStdString(file)));
    EXPECT_TRUE(fs::exists(file));
}
