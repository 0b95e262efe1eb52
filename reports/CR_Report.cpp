/*
 * Links the catalogue to the menus and the report engine. LoadCatalogo reads the file and
 * BuildMenuItem copies descriptions and paths into menu actions; a click brings the action to
 * OpenReport, which takes the path from its status tip and previews the report. Menu or ActionMenu
 * must be set before BuildMenuItem for a menu to appear. The ODBC registration stands apart from
 * this flow, and the catalogue editor runs through a callback installed from outside.
 */
#include "reports/CR_Report.h"

#include "db/Database.h"
#include "framework/MessageHook.h"
#include "framework/VistaPaths.h"
#include "reports/ReportEngine.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <odbcinst.h>

namespace {

// One runner shared by all launchers. As a local static it is built on first use, so it can be set
// even during static initialisation. It stays empty until SetConfigFormRunner is called.
TCR_Report::ConfigFormRunner &configFormRunner() {
    static TCR_Report::ConfigFormRunner runner;
    return runner;
}

// Tried in this order by ConfigODBCDS.
const char *const kDrivers[] = {"Firebird ODBC Driver", "Firebird/InterBase(r) driver"};

}  // namespace

TCR_Report::TCR_Report(QObject *owner)
    : QObject(owner), catalogo_(std::make_unique<TCatalogoCR>()), actionList_(std::make_unique<QObject>()) {
    actionList_->setObjectName(QStringLiteral("ReportActions"));
    catalogo_->OnInformeClick = [this](QObject *sender) { OpenReport(sender); };
}

// The category menus are children of the action bar's menu, not of this object, so destroying the
// members alone would leave them behind.
TCR_Report::~TCR_Report() {
    ClearReportActions();
}

void TCR_Report::SetConfigFormRunner(ConfigFormRunner runner) { configFormRunner() = std::move(runner); }

std::string TCR_Report::ODBCAttributes() const {
    std::string attrs;
    auto add = [&attrs](const std::string &pair) {
        attrs += pair;
        // Appended as a single char: inside a string literal the NUL would end the text and be
        // lost.
        attrs += '\0';
    };
    add("DSN=" + DSN);
    add("DATABASE=" + (Database ? Database->connectionString() : std::string()));
    add("UID=SYSDBA");
    add(std::string("READONLY=") + ((transactionParams_ & tpReadOnly) ? "Y" : "N"));
    add(std::string("NOWAIT=") + ((transactionParams_ & tpNoWait) ? "Y" : "N"));
    // With the NUL of the last pair this makes two in a row, which marks the end of the list for a
    // reader that gets no length.
    attrs += '\0';
    return attrs;
}

bool TCR_Report::ConfigODBCDS() {
    if (!Database) {
        ShowCustomMessage("TCR_Report::ConfigODBCDS\r\rNo existe Base de Datos seleccionada!", "TCR_Report",
                          mb::IconError);
        return false;
    }
    // The narrow form: unixODBC hands its text to the driver's setup as it is
    // (UTF-8 here), while it narrows wide text by dropping each character's
    // high byte, which would spoil a database path with an accent.
    const std::string attrs = ODBCAttributes();
    BOOL ok = 0;
    for (const char *driver : kDrivers) {
        ok = SQLConfigDataSource(nullptr, ODBC_ADD_DSN, driver, attrs.c_str());
        // The first driver that accepts ends the search, so the second is a fallback. When both
        // refuse, the caller gets false and no message.
        if (ok) break;
    }
    return ok != 0;
}

std::string TCR_Report::CatalogoFileName() const {
    const TVistaPaths &paths = GetVistaPaths();
    // The first two parts are joined as they are, so a separator between them has to come from one
    // of them.
    return paths.CommonAppDataPath() + paths.AppFolder + "/" + IniFileName + ".ini";
}

void TCR_Report::LoadCatalogo() {
    catalogo_->LoadFromFile(CatalogoFileName());
    BuildMenuItem();
}

void TCR_Report::ClearReportActions() {
    // Actions first, so no menu keeps a pointer to a freed one.
    for (QObject *child : actionList_->children()) delete child;
    // The guarded pointer is null if the menu already went with its parent, and deleting null does
    // nothing.
    for (auto &menu : categoryMenus_) delete menu.data();
    categoryMenus_.clear();
}

// Menu items hold copies of the catalogue's texts, so this must run again after the catalogue
// changes. The two menus are independent: either may be missing.
void TCR_Report::BuildMenuItem() {
    if (Menu) {
        // The previous menu goes first, or each rebuild would add another "Listados CR" entry.
        delete menuItem_.data();
        menuItem_ = catalogo_->GetMenuItem(Menu);
        if (auto *bar = qobject_cast<QMenuBar *>(Menu)) bar->addMenu(menuItem_);
        else if (auto *menu = qobject_cast<QMenu *>(Menu)) menu->addMenu(menuItem_);
    }
    if (!ActionMenu) return;

    // An entry with this exact text, '&' included, is reused, so a rebuild fills the same menu and
    // keeps its place in the bar.
    QMenu *top = nullptr;
    for (QAction *action : ActionMenu->actions()) {
        if (action->text() == QStringLiteral("&Listados CR") && action->menu()) {
            top = action->menu();
            break;
        }
    }
    if (!top) {
        top = new QMenu(QStringLiteral("&Listados CR"), ActionMenu);
        top->setObjectName(QStringLiteral("acListadosCR"));
        QAction *item = ActionMenu->addMenu(top);
        connect(item, &QAction::triggered, this, [this, item] { FActionExecuteNULL(item); });
    }

    ClearReportActions();
    top->clear();
    for (std::size_t i = 0; i < catalogo_->Categorias.size(); ++i) {
        const TCategoriaCR &categoria = *catalogo_->Categorias[i];
        const QString index = QString::number(i);
        auto *category = new QAction(QString::fromStdString(categoria.Nombre), actionList_.get());
        category->setObjectName(QStringLiteral("acCategoria") + index);
        connect(category, &QAction::triggered, this, [this, category] { FActionExecuteNULL(category); });
        auto *menu = new QMenu(top);
        categoryMenus_.emplace_back(menu);
        category->setMenu(menu);
        top->addAction(category);
        for (std::size_t j = 0; j < categoria.Informes.size(); ++j) {
            const TInformeCR &informe = *categoria.Informes[j];
            // Indexes joined without a separator repeat from the twelfth
            // category on (1 and 12 against 11 and 2); a repeat gets one.
            QString name = QStringLiteral("acInforme") + index + QString::number(j);
            // Category 1, report 12 takes acInforme112; category 11, report 2 then finds that name
            // in use and becomes acInforme11_2.
            if (actionList_->findChild<QAction *>(name, Qt::FindDirectChildrenOnly))
                name = QStringLiteral("acInforme") + index + QStringLiteral("_") + QString::number(j);
            auto *report = new QAction(QString::fromStdString(informe.Descripcion), actionList_.get());
            report->setObjectName(name);
            // OpenReport reads the path back from the status tip, so this text is data as well as
            // a hint.
            report->setStatusTip(QString::fromStdString(informe.Ruta));
            report->setToolTip(QString::fromStdString(informe.Ruta));
            connect(report, &QAction::triggered, this, [this, report] { OpenReport(report); });
            menu->addAction(report);
        }
    }
}

// A sender that is neither an action nor a menu leaves the path empty.
void TCR_Report::OpenReport(QObject *sender) {
    std::string path;
    if (auto *action = qobject_cast<QAction *>(sender)) path = action->statusTip().toStdString();
    else if (auto *menu = qobject_cast<QMenu *>(sender)) path = menu->menuAction()->statusTip().toStdString();
    try {
        TReportEngine *engine = Crpe;
        if (!engine) {
            if (!ownEngine_) ownEngine_ = std::make_unique<TReportEngine>();
            // Set on each call, since Database is a public field that may have changed since the
            // engine was made. An engine supplied in Crpe is not given Database.
            ownEngine_->SetDatabase(Database);
            engine = ownEngine_.get();
        }
        engine->SetReportName(path);
        // An empty PrinterName leaves the engine's own setting alone.
        if (!PrinterName.empty()) engine->PrinterName = PrinterName;
        engine->PreviewState = TReportEngine::WindowState::Maximized;
        engine->Preview();
    } catch (const std::exception &e) {
        ShowCustomMessage(std::string("Algún problema abriendo informe Crystal Reports:\n\n") + e.what(),
                          "Crystal Reports", mb::IconError);
    }
}

void TCR_Report::OpenConfigForm(bool touch) {
    // Without an installed runner the call does nothing.
    if (configFormRunner()) configFormRunner()(*this, IniFileName, touch);
}

// Does nothing on purpose of its callers: the top entry and the categories only open a submenu.
void TCR_Report::FActionExecuteNULL(QObject *) {}
