#pragma once
// The settings dialog: how to reach the database server and the suite's
// system database, which business database and default kitchen monitor to
// use, how the board behaves, what to print and which colours to use. It
// writes the settings only when the accept button is pressed (modal result
// 1); the footer's exit button leaves without writing.
//
//   TFConfigMonitor dialog(owner, TConfigMonitorArgs::From(*MonitorData));
//   if (dialog.exec() == 1) ... the settings were saved
//
// The database and monitor lists are read afresh every time the dialog
// opens or reloads, aside (monitor/startup/Aside.h): the dialog shows at once
// and fills them when they are read.
#include "touch/TouchBaseForm.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TBitBtnWithColor;
class TColorPickerBox;
class TConfigMonitor;
class TImageList;
class TAside;
class TMonitorData;
class TTouchKeyboard;
namespace db {
class Database;
class Transaction;
}

struct TConfigMonitorArgs {
    TConfigMonitor *Settings = nullptr;
    // CONEXIONBD of the suite system database, ZELTORA of the business
    // database; a transaction whose connection is closed counts as absent.
    db::Transaction *Suite = nullptr;
    db::Transaction *Business = nullptr;
    // A lookup's items: key and text.
    using Items = std::vector<std::pair<std::string, std::string>>;
    // The two lists (nothing for a database that cannot be read), read
    // aside. Without it, they are read on Suite and Business.
    struct Lists {
        std::optional<Items> Conexiones, Monitores;
    };
    std::function<Lists()> ReadLists;
    // "Recargar": opens the suite system database again with the settings
    // just saved (aside; throws on failure), and what a failure shows.
    std::function<void()> ReloadSuite;
    std::function<void(const std::exception &)> ReloadFailed;
    // Where the calls above run (the data module's); none: here and now.
    // `Uses`: the connections they use (asked whether they still answer).
    TAside *Aside = nullptr;
    std::vector<db::Database *> Uses;
    // The page buttons' pictures (32 pixels); none: drawn ones.
    const TImageList *Images32 = nullptr;

    // The data module's settings, connections and reload.
    static TConfigMonitorArgs From(TMonitorData &data);
};

class TFConfigMonitor : public TFTouchBaseForm {
    Q_OBJECT
public:
    TFConfigMonitor(QWidget *owner, const TConfigMonitorArgs &args);
    ~TFConfigMonitor() override;

    // The printer names offered (the system's printers); tests replace it.
    static std::function<std::vector<std::string>()> PrinterNames;

    void CargarConfiguracion();
    void GuardarConfiguracion();
    void CargarMonDefecto();

    // Handlers.
    void btnAceptarClick();
    void acReloadBDSExecute();
    void lcbBaseDatosExit();
    void btnKorvaneClick();
    void btnFuncionClick();
    void btnImpresionClick();
    void btnPersonalizacionClick();
    void cbMostrarPanelResumenClick();

    // Layout version 1: window states stored by earlier versions are not used.
    int FormVersion() const override { return 1; }

    int RememberedDatabaseId() const { return idBD_; }
    bool ConexionesOpen() const { return conexionesOpen_; }
    bool MonitoresOpen() const { return monitoresOpen_; }

    // Key of a lookup: its selected item's data, empty text when none.
    static std::string LookupKey(const QComboBox *lookup);
    static void SetLookupKey(QComboBox *lookup, const std::string &key);

    // Page buttons and pages.
    QWidget *pnBotonesPaginas;
    QPushButton *btnKorvane, *btnFuncion, *btnImpresion, *btnPersonalizacion;
    QStackedWidget *plPaginas = nullptr;
    QWidget *plKorvane, *plFuncion, *plImpresion, *plPersonal;
    TTouchKeyboard *TouchKeyboard;
    TBitBtnWithColor *btnAceptar = nullptr;

    // "Korvane"
    QLineEdit *edIPSistema;
    QSpinBox *edPort;
    QLineEdit *edRutaBDSistema;
    QPushButton *btnRutaBDSistema;
    QComboBox *lcbBaseDatos;
    QPushButton *btnReloadBDS;
    QComboBox *lcbMonDefecto;
    // "Funcionamiento"
    QCheckBox *cbDblClickPlatos, *cbAgruparLineasMenus, *cbMostrarTiempoLinea, *cbCambioLoc,
        *cbMostrarPanelResumen, *cbResumenDesglosado, *cbMostrarExtrasResumen, *cbLineasCanceladas,
        *cbOrdenInverso, *cbGestosTactiles, *cbRetrocederEstado, *cbDragDropMenu, *cbMostrarReferenciaComanda,
        *cbMostrarCantidadIzqOrdenDcha;
    // "Impresión"
    QComboBox *cbImpresoraSistema;
    QLineEdit *EditFmtPlatoListo;
    QPushButton *btnFmtPlatoListo;
    QCheckBox *cbCopiasCantidad;
    // "Personalización"
    TColorPickerBox *colBackgroundPC, *colTxtExtras, *colTxtCabMenu, *colBackComent, *colTxtCantidad,
        *colTxtReferencia;
    QSpinBox *edMinsComandaHL;

    // Picks the ready-dish layout file (the file dialog by default).
    std::function<std::string(const std::string &current)> ChooseLayoutFile;
    // Picks the system databases' folder (the folder dialog by default).
    std::function<std::string(const std::string &current)> ChooseFolder;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildPages();
    void LayoutMain();
    void LayoutKorvane();
    void LayoutFuncion();
    void FillPrinters();
    void LayoutFileChosen(const std::string &path);
    void MarkPageButton(QPushButton *active);
    // The lists as read: the lookups filled, the remembered database set.
    void ShowLists(const TConfigMonitorArgs::Lists &lists);
    // On Suite and Business, each when its connection is open.
    static TConfigMonitorArgs::Lists ReadOwnLists(db::Transaction *suite, db::Transaction *business);

    TConfigMonitorArgs args_;
    std::uint64_t listsAsked_ = 0;
    int idBD_ = 0;
    bool conexionesOpen_ = false;
    bool monitoresOpen_ = false;
};
