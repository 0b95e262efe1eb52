#pragma once
// The settings dialog: how to reach the database server and the suite's
// system database, which business database and default kitchen monitor to
// use, how the board behaves, what to print and which colours to use. It
// writes the settings only when the accept button is pressed (modal result
// 1); the footer's exit button leaves without writing.
//
//   TFConfigMonitor dialog(owner, TConfigMonitorArgs::From(*MonitorData));
//   if (dialog.exec() == 1) ... the settings were saved
#include "touch/TouchBaseForm.h"

#include <functional>
#include <string>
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
class TMonitorData;
class TTouchKeyboard;
namespace db {
class Transaction;
}

struct TConfigMonitorArgs {
    TConfigMonitor *Settings = nullptr;
    // CONEXIONBD of the suite system database, ZELTORA of the business
    // database; a transaction whose connection is closed counts as absent.
    db::Transaction *Suite = nullptr;
    db::Transaction *Business = nullptr;
    // "Recargar": opens the suite system database again with the settings
    // just saved; a failure is reported by it.
    std::function<void()> ReloadSuite;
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
    bool SuiteConnected() const;
    bool BusinessConnected() const;
    void OpenConexiones();
    void OpenMonitores();

    TConfigMonitorArgs args_;
    int idBD_ = 0;
    bool conexionesOpen_ = false;
    bool monitoresOpen_ = false;
};
