#pragma once
// The kitchen program's full-screen window: the kitchen monitor this screen
// shows, the order board, the filters and actions of the bottom bar, the
// status line, the dish summary side panel with its state chart and the side
// menu. It listens to the monitor's four database events and reloads the
// board on each one, unless the cook has lines selected: then the events are
// only counted and one reload runs once the selection is empty.
//
// Nothing here waits for the database: every call a touch makes (a state
// button, the incident list, a slip, the user change, the save right, the
// events registered again) runs aside on the data module's aside
// (monitor/startup/Aside.h) and answers here; the board's changes go through
// the board (TPanelMonitor::Change). Only the window's making, part of the
// start, waits for its reads (the window's events running meanwhile).
//
// The rules live in MainMonitorModel.h; this class wires them to the widgets.
#include "catalogue/Zeltora.h"
#include "monitor/widgets/GestureRecognizer.h"
#include "monitor/window/MainMonitorModel.h"
#include "touch/AppXMLFileStorage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPieSeries;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TBitBtnWithColor;
class TConnectionWatch;
class TGPanel;
class TImageList;
class TMonitorData;
class TPanelMonitor;
class TPanelMonitorData;
class TQtBalloonHint;
class TUsuario;
class TTakenDishes;
class TVendedor;
struct BoardFilter;
struct ChartSlice;
struct SummaryGroup;
namespace db {
class EventAlerter;
class Query;
class Statement;
}  // namespace db
namespace mainmonitor {
class StatusBarWidget;
class SummaryPanel;
}  // namespace mainmonitor

class TFMainMonitor : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kCaption = "Korvane | Zeltora";
    // The board is a frameless window over the whole screen, maximised even
    // where no window manager maximises it. The dialogs' test on a bare X
    // server stands its board so too.
    static constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::FramelessWindowHint;
    static void PlaceOnScreen(QWidget &window);

    // Chooses the monitor (the selector when several exist and none is the
    // default), subscribes to its events and creates the board; the first
    // resize fills it.
    explicit TFMainMonitor(TMonitorData &data, QWidget *parent = nullptr);
    ~TFMainMonitor() override;

    // ---- Members ----
    std::unique_ptr<TZeltora> Monitor;
    TPanelMonitor *Board = nullptr;  // the board host (pnComandas) inside pnMain
    std::unique_ptr<TPanelMonitorData> BoardData;
    std::unique_ptr<TVendedor> Seller;
    bool CanChangeStates = false;
    mainmonitor::MonitorChoice Choice = mainmonitor::MonitorChoice::None;
    bool MonitorRead = false;  // the chosen definition was read: title, events, timer
    // The selector was closed without a pick: the program ends instead of
    // running its message loop.
    bool TerminateRequested = false;
    int BoardReloads = 0;             // board refreshes shown so far

    // ---- Operations ----
    // Ask the board for the rows of the filters; the board, the summary, the
    // chart and (RefreshAll) the course list follow when they are read.
    void RefreshBoard(QObject *sender = nullptr);
    // afterOutage: the database is back; the board is shown as soon as read,
    // the lines the cook has selected still selected.
    void RefreshAll(bool afterOutage = false);
    // cboOrden anew, nothing selected.
    void LoadCourseList(const std::vector<std::string> &items);
    void ApplySettings();
    void LoadSeller(const std::string &vendedor);
    // CanChangeStates from the signed-in user's MONITOR right, read aside;
    // false while it cannot be read (the state buttons follow the answer).
    void ReadSaveRight();
    void ToggleAppMenu();
    static bool PointInControl(const QWidget *control, const QPoint &screenPoint);
    // The board filter of the two combos.
    struct BoardFilterState {
        int StateIndex;
        int CourseIndex;
        std::string CourseItem;
    };
    BoardFilterState CurrentFilter() const;
    // Re-evaluates every action's visible and enabled state (as the platform
    // does when idle).
    void UpdateActions();
    mainmonitor::StatusLine CurrentStatus() const { return status_; }
    // The status line with these texts (the timer's, every half second).
    void ShowStatus(const mainmonitor::StatusLine &status);
    // A panel's text as the status line shows it.
    QString StatusShown(int panel) const;
    bool AppMenuOpen() const;
    bool SummaryOpen() const;
    bool SummaryVisible() const;  // the setting MostrarPanelResumen shows the panel
    void SetSummaryOpen(bool open);
    // Layout heights kept in the layout file.
    int CpEstHeight() const;
    int ResumenCartaHeight() const;

    // ---- Handlers ----
    void FormShow();
    void FormClose();
    // Places the side panel and the board and refreshes the board; when only
    // the window's size changed, rows already under way serve.
    void FormResize(bool sizeOnly = false);
    void TimerTimer();
    void BDEventsEventAlert(const std::string &eventName);
    void cboEstadoChange();
    void svResumenGesture(int gestureId);
    void cpEstButtonClick(bool minimise);

    void acPreparacionExecute();
    void acListoExecute();
    void acServidoExecute();
    void acFinalizadoExecute();
    void acIncidenciaExecute();
    void acNoDisponibleExecute();
    void acMostLeftExecute();
    void acLeftExecute();
    void acRightExecute();
    void acMostRightExecute();
    void acRefrescarExecute();
    void acImprimirExecute();
    void acMinimizarExecute();
    void acExitExecute();
    void acConfigExecute();
    void acAboutExecute();
    void acUserLoginExecute();
    void acWebSupportExecute();
    void acTeamviewerExecute();
    void btnAplicacionClick();

    // ---- Dialogs and the desktop (tests replace them) ----
    // The selector of monitors: the picked definition (owned by whoever made it) or null.
    std::function<const TZeltora *()> SelectMonitor;
    // The incident picker over the incident texts stored (read aside before
    // it opens): 1 when accepted, with the text.
    std::function<int(std::string &incident, const std::vector<std::string> &stored)> RunIncidentDialog;
    // The touch login, signing in on the scratch user (sellers with their
    // PIN: "Seguridad\UsarIdPIN", read aside before it opens); true when identified.
    std::function<bool(TUsuario &scratch, bool usarIdPIN)> RunLogin;
    // The settings dialog: its modal result (1 OK).
    std::function<int()> RunConfigDialog;
    std::function<void()> ShowAbout;
    // "Salir": the program's end (the program's entry sets it); none: the window closes.
    std::function<void()> EndProgram;
    std::function<bool(const std::string &url)> OpenUrl;
    std::function<bool(const std::string &program)> StartProgram;
    // The folder of the program's executable (remote help).
    std::string ProgramFolder;

    // A notice about the database: it cannot be reached (while the program
    // reconnects) or its file is no longer in place. A banner, never a modal
    // box: the kitchen keeps its board. It lies over the title strip and the
    // board's top margin, where nothing can be touched, and moves no panel.
    // An empty text hides it.
    void ShowDatabaseNotice(const std::string &text);
    std::string DatabaseNotice() const;
    static constexpr const char *kNoConnectionMessage = "Sin conexión con la base de datos: reconectando…";
    // What a ready-dish slip that could not be printed says before the
    // engine's or the system's words (the program's own are said as they are).
    static constexpr const char *kPrintFailedMessage =
        "No se ha podido imprimir el plato listo. Compruebe la impresora y vuelva a pulsar «Imprimir».";
    // Keeps the program's connections (business, suite and own system
    // databases) through a lost server: the banner while it is away, the
    // events registered again and everything reloaded when it is back.
    std::unique_ptr<TConnectionWatch> Connection;

    // ---- Parts ----
    TGPanel *pnTitulo;
    QLabel *lbTitulo;
    QLabel *lbAvisoBD;  // the database notice, over the title and the board's top margin
    QWidget *pnMain;
    mainmonitor::SummaryPanel *svResumen;
    QWidget *pnControles, *pnFilter, *pnACTB_COMANDA, *pnScrollCtrls, *pnMinimize;
    QToolButton *btnAplicacion;
    QComboBox *cboEstado, *cboOrden;
    QToolBar *ActionToolBar2, *actbEstados, *actbScroll;
    QToolButton *btnMinimize2;
    mainmonitor::StatusBarWidget *StatusBar;
    QLabel *pnClock;
    QWidget *svAppMenu;
    QLabel *LogoTolvar;
    TBitBtnWithColor *btnAbout, *btnOnlineHelp, *btnTV, *btnConfig, *btnUser, *btnMin, *btnExit;

    QAction *acPreparacion, *acListo, *acServido, *acFinalizado, *acIncidencia, *acNoDisponible;
    QAction *acMostLeft, *acLeft, *acRight, *acMostRight;
    QAction *acRefrescar, *acImprimir, *acMinimizar, *acExit, *acConfig, *acAbout, *acUserLogin, *acWebSupport,
        *acTeamviewer;

    QTimer *Timer;
    std::unique_ptr<db::EventAlerter> BDEvents;
    std::unique_ptr<db::Query> QAux;  // on the data module's read transaction
    std::unique_ptr<db::Statement> SQL;
    std::unique_ptr<TImageList> ImageList16, ImageList32, ImageList32Disabled, ImageList42x25;
    std::unique_ptr<TQtBalloonHint> BalloonCustomHint;
    TAppXMLFileStorage LayoutStorage;

    // The summary side panel's lists and chart.
    QTreeWidget *lvResumen() const;
    QTreeWidget *lvResumenCarta() const;
    QWidget *cpEst() const;
    QPieSeries *Estados() const;
    QLabel *lbTotalPlatos() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void BuildActions();
    void BuildSideMenu();
    void LayoutWindow();
    // The bottom bar's state buttons as narrow as `width` asks.
    void FitStateButtons(int width);
    QString stateBarStyle_;
    void ChooseAndReadMonitor();
    // The monitor's events registered (anew), aside.
    void RegisterEvents();
    std::unique_ptr<db::EventAlerter> MakeEvents();
    // The seller of a seller code, read on the window's query (a call aside).
    std::unique_ptr<TVendedor> ReadSeller(const std::string &vendedor);
    // The watched connections are back: events anew, everything reloaded.
    void Reconnected();
    void CreateBoard();
    // The notice's place, and a font that holds its text there.
    void PlaceDatabaseNotice();
    // A state button: the dishes chosen now, taken at once (TPanelMonitor::Take).
    void ApplyState(const std::string &state, const std::string &incident = "");
    // The state on dishes taken before (the incident's, taken at its button).
    void ApplyState(std::shared_ptr<TTakenDishes> taken, const std::string &state, const std::string &incident);
    // A call of a touch's (not a change of the board's): `work` aside on the
    // program's connections, then `answered` here, inside Guarded (its
    // errors shown, a lost connection the banner's). Without the database
    // (the banner up) `work` is not asked: the answer is the connection lost.
    template <class Work, class Answered>
    void Aside(Work work, Answered answered);
    void FillSummaryViews();
    BoardFilter BoardFilterNow() const;
    // A refresh's board is on screen: the summary, chart and course list follow.
    void BoardRefreshed();
    // A read of the board failed (not as a lost connection): a database
    // that does not answer is an outage (the banner); one that answers is
    // read once more kReadRetryMs later, and only a second failure is said.
    void BoardReadFailed(const std::string &message);
    static constexpr int kReadRetryMs = 500;
    bool readRetried_ = false;
    // The database is back and no board read since has been shown: every
    // read asked until one is (a retry, a refresh the cook asks for) is shown
    // over the lines the cook has chosen, as the return's own is.
    bool returnOwed_ = false;
    // Runs a handler; its errors are shown (silent aborts pass quietly).
    void Guarded(const std::function<void()> &handler);
    void RestoreLayoutHeights();
    void StoreLayoutHeights();

    TMonitorData &data_;
    mainmonitor::StatusLine status_;
    QTimer *actionTimer_ = nullptr;
    std::unique_ptr<QWidget> selector_;
    gesture::StrokeTracker summaryStroke_;
    bool closed_ = false;
    bool shown_ = false;
    bool made_ = false;  // the window's making (part of the start) is over
    // A touch that opens a window after a read aside (the incident picker,
    // the login of the user change): one at a time.
    bool incidentAsked_ = false, userChangeAsked_ = false;
    // The signed-in user's login as the status line shows it (the user
    // itself is changed aside).
    std::string userLogin_;
};

// The one main window, while it exists.
extern TFMainMonitor *FMainMonitor;
