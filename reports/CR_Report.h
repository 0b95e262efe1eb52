#pragma once
// The report launcher: registers the reports' ODBC data source for the
// business database, turns the report catalogue into a "Listados CR" menu
// (a classic menu and an action-bar menu) and opens the chosen report in our
// report engine's viewer.
//
// Our engine reads its data through the program's own connection; the ODBC
// data source is kept for report tools outside the program.
#include "reports/CatalogoCR.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;
class TReportEngine;

namespace db {
class Database;
}

class TCR_Report : public QObject {
    Q_OBJECT
public:
    enum TIBTransactionParam { tpReadOnly = 1, tpNoWait = 2 };

    explicit TCR_Report(QObject *owner = nullptr);
    ~TCR_Report() override;

    std::string IniFileName = "listados";  // catalogue base name, without ".ini"
    std::string DSN = "TOLVAR_CR_DSN";     // the data source ConfigODBCDS registers
    db::Database *Database = nullptr;      // whose connection string goes into the data source
    TReportEngine *Crpe = nullptr;         // engine of OpenReport; none: one of its own on Database
    QWidget *Menu = nullptr;               // a QMenuBar or QMenu that receives "Listados CR"
    QMenuBar *ActionMenu = nullptr;        // the action-bar menu
    std::string PrinterName;               // when set, OpenReport hands it to the engine

    int IBTransactionParams() const { return transactionParams_; }  // tpReadOnly | tpNoWait by default
    void SetIBTransactionParams(int params) {
        if (params != transactionParams_) transactionParams_ = params;
    }

    QMenu *MenuItem() const { return menuItem_; }  // what BuildMenuItem last put into Menu
    TCatalogoCR &Catalogo() { return *catalogo_; }
    QObject *ReportActions() const { return actionList_.get(); }  // owner of the category and report actions

    // Registers DSN for the user with "Firebird ODBC Driver", else with
    // "Firebird/InterBase(r) driver"; true when one accepted it. Without a
    // Database it shows a message and returns false.
    bool ConfigODBCDS();
    // The attribute list ConfigODBCDS hands the installer: "key=value" pairs,
    // each ended by a NUL, and one more NUL at the end. No password: reports
    // supply their credentials when they connect.
    std::string ODBCAttributes() const;

    std::string CatalogoFileName() const;  // all-users folder + program folder + IniFileName + ".ini"
    void LoadCatalogo();                   // reads the catalogue file, then BuildMenuItem
    void BuildMenuItem();

    // Opens the report whose path is the status tip of `sender` (a menu item
    // or action) in the engine's viewer, maximised; errors become a message.
    void OpenReport(QObject *sender);
    // Shows the catalogue editor (touch or desktop) modally.
    void OpenConfigForm(bool touch);
    void FActionExecuteNULL(QObject *sender);

    // The catalogue editors live apart from the launcher; they install how
    // OpenConfigForm runs them: (owner, catalogue base name, touch).
    using ConfigFormRunner = std::function<void(TCR_Report &owner, const std::string &iniFileName, bool touch)>;
    static void SetConfigFormRunner(ConfigFormRunner runner);

private:
    void ClearReportActions();

    int transactionParams_ = tpReadOnly | tpNoWait;
    std::unique_ptr<TCatalogoCR> catalogo_;
    std::unique_ptr<QObject> actionList_;
    std::vector<QPointer<QMenu>> categoryMenus_;
    QPointer<QMenu> menuItem_;
    std::unique_ptr<TReportEngine> ownEngine_;
};
