#include "monitor/window/FMainMonitor.h"

#include "db/EventAlerter.h"
#include "db/Query.h"
#include "framework/Abort.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "parties/Vendedor.h"
#include "framework/VistaPaths.h"
#include "monitor/dialogs/AddIncidencia.h"
#include "monitor/widgets/BalloonHint.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/dialogs/FConfigMonitor.h"
#include "monitor/dialogs/FResources.h"
#include "monitor/dialogs/FTouchSplash.h"
#include "monitor/widgets/GestureRecognizer.h"
#include "monitor/window/MainMonitorImages.h"
#include "monitor/startup/Aside.h"
#include "monitor/startup/ConnectionWatch.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/startup/MonitorStartupUiQt.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/board/BoardReader.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/window/ReadyDishPrinter.h"
#include "monitor/widgets/StateImages.h"
#include "monitor/dialogs/TouchLogin.h"
#include "monitor/widgets/WidgetStyle.h"
#include "touch/BitBtnWithColor.h"
#include "touch/GPanel.h"
#include "touch/SelectorConjunto.h"
#include "touch/TouchScreen.h"
#include "touch/VclColor.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

TFMainMonitor *FMainMonitor = nullptr;

using widgetstyle::Fill;
using widgetstyle::PixelFont;

namespace {

constexpr int kTitleHeight = 22;
constexpr int kControlsHeight = 44;
constexpr int kStatusHeight = 20;
// The database notice lies over the title strip and the board's top margin,
// where no panel and no control stands.
constexpr int kNoticeHeight = kTitleHeight + kBoardTopMargin;
constexpr int kNoticeFontPixels = 18;
constexpr int kSummaryWidth = 300;
constexpr int kSummaryCompact = 36;
constexpr int kMenuWidth = 200;
constexpr int kCpEstHeight = 150;
constexpr int kCpEstCaption = 24;
constexpr int kCartaHeight = 150;
const char *const kFormName = "FMainMonitor";

QIcon ActionIcon(const TImageList &normal, const TImageList &disabled, int index)
{
    QIcon icon;
    icon.addPixmap(normal.Pixmap(index), QIcon::Normal);
    icon.addPixmap(disabled.Pixmap(index), QIcon::Disabled);
    return icon;
}

}  // namespace

namespace mainmonitor {

// The status line: six owner-drawn panels in the status colour.
class StatusBarWidget : public QWidget {
public:
    explicit StatusBarWidget(QWidget *parent) : QWidget(parent)
    {
        setObjectName("StatusBar");
        setFont(PixelFont(QStringLiteral("Tahoma"), 11));
        Texts = {"", "", "Comandas", "Platos", "Usuario", ""};
    }
    static constexpr std::array<int, 6> kWidths = {200, 60, 120, 120, 150, 50};
    std::array<QString, 6> Texts;
    QColor Color = touch::ThemeColor();

    QRect PanelRect(int i) const
    {
        int left = 0;
        for (int j = 0; j < i; ++j) left += kWidths[static_cast<std::size_t>(j)] + 2;
        return QRect(left, 0, kWidths[static_cast<std::size_t>(i)], height());
    }

    // A panel's text as it shows: whole, or cut with "…" where the next
    // panel begins (a long seller name, a long date in a wide font); the
    // last one runs on to the end of the bar.
    QString ShownText(int i) const
    {
        const QRect r = PanelRect(i);
        const int room = (i + 1 < static_cast<int>(kWidths.size()) ? r.right() + 1 : width()) - (r.left() + 5);
        return QFontMetrics(font()).elidedText(Texts[static_cast<std::size_t>(i)], Qt::ElideRight, std::max(0, room));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Color.darker(125));
        p.setFont(font());
        for (int i = 0; i < 6; ++i) {
            // StatusBarDrawPanel: the panel filled, its text written at its
            // top 5 pixels in from its left edge (the last one stays readable
            // past its 50 pixels).
            const QRect r = PanelRect(i);
            p.fillRect(r, Color);
            p.setPen(Qt::white);
            p.drawText(QRect(r.left() + 5, r.top(), std::max(0, width() - r.left() - 5), r.height()),
                       Qt::AlignLeft | Qt::AlignTop, ShownText(i));
        }
    }
};

// The dish summary side panel: caption, the summary and à la carte lists with
// their splitter, and the state chart in its captioned panel. Opened it is
// 300 pixels wide over the right of the board; closed only a narrow strip.
class SummaryPanel : public QWidget {
public:
    explicit SummaryPanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName("svResumen");
        Fill(this, QColor(0x80, 0x80, 0x80));
        caption = new QLabel(QStringLiteral("Resumen de Platos"), this);
        caption->setObjectName("pnResumen");
        caption->setFont(PixelFont(QStringLiteral("Arial"), 16, true));
        caption->setAlignment(Qt::AlignCenter);
        Fill(caption, QColor(0x80, 0x80, 0x80));
        QPalette cp = caption->palette();
        cp.setColor(QPalette::WindowText, Qt::white);
        caption->setPalette(cp);
        toggle = new QToolButton(this);
        toggle->setObjectName("btnResumen");
        toggle->setAutoRaise(true);
        toggle->setStyleSheet(QStringLiteral("QToolButton { color: white; font: bold 18px Arial; border: none; }"));

        split = new QSplitter(Qt::Vertical, this);
        split->setObjectName("spResumen");
        split->setHandleWidth(10);
        split->setChildrenCollapsible(false);
        lvResumen = MakeList("lvResumen");
        lvResumenCarta = MakeList("lvResumenCarta");
        lvResumenCarta->setMinimumHeight(kCartaHeight);
        split->addWidget(lvResumen);
        split->addWidget(lvResumenCarta);
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 0);

        cpEst = new QWidget(this);
        cpEst->setObjectName("cpEst");
        Fill(cpEst, Qt::white);
        cpCaption = new QLabel(QStringLiteral("Total Platos por Estado"), cpEst);
        cpCaption->setFont(PixelFont(QStringLiteral("Arial"), 12, true));
        cpCaption->setIndent(6);
        Fill(cpCaption, QColor(0x80, 0x80, 0x80));
        QPalette pp = cpCaption->palette();
        pp.setColor(QPalette::WindowText, Qt::white);
        cpCaption->setPalette(pp);
        btnMinimise = CaptionButton(QStringLiteral("\u2013"), "btnMinimizarEst");
        btnRestore = CaptionButton(QStringLiteral("\u25A1"), "btnRestaurarEst");

        chart = new QChart();
        chart->setTitle(QString());
        chart->legend()->hide();
        chart->setBackgroundRoundness(0);
        chart->setMargins(QMargins(0, 0, 0, 0));
        Estados = new QPieSeries();
        Estados->setName(QStringLiteral("Estados"));
        Estados->setPieSize(0.9);
        chart->addSeries(Estados);
        chartEst = new QChartView(chart, cpEst);
        chartEst->setObjectName("chartEst");
        chartEst->setRenderHint(QPainter::Antialiasing);
        legend = new QLabel(cpEst);
        legend->setObjectName("legendEst");
        legend->setTextFormat(Qt::RichText);
        legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        legend->setFont(PixelFont(QStringLiteral("Arial"), 11));
        lbTotalPlatos = new QLabel(cpEst);
        lbTotalPlatos->setObjectName("lbTotalPlatos");
        lbTotalPlatos->setFont(PixelFont(QStringLiteral("Arial"), 12, true));
        lbTotalPlatos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetOpen(true);
    }

    QLabel *caption, *cpCaption, *legend, *lbTotalPlatos;
    QToolButton *toggle, *btnMinimise, *btnRestore;
    QSplitter *split;
    QTreeWidget *lvResumen, *lvResumenCarta;
    QWidget *cpEst;
    QChart *chart;
    QChartView *chartEst;
    QPieSeries *Estados;
    bool open = true;
    int cpEstHeight = kCpEstHeight;
    std::function<void()> Opened, Closing;

    void SetOpen(bool value)
    {
        if (!value && open && Closing) Closing();
        open = value;
        toggle->setText(open ? QStringLiteral("\u25B6") : QStringLiteral("\u25C0"));
        toggle->setToolTip(open ? QStringLiteral("Cerrar resumen") : QStringLiteral("Abrir resumen"));
        split->setVisible(open);
        caption->setVisible(open);
        if (value && Opened) Opened();
        Place();
    }

    // Right edge of the parent, as wide as the state asks.
    void Place()
    {
        if (!parentWidget()) return;
        const int w = open ? kSummaryWidth : kSummaryCompact;
        setGeometry(parentWidget()->width() - w, 0, w, parentWidget()->height());
        Arrange();
        raise();
    }

    void Arrange()
    {
        const int w = width(), h = height();
        toggle->setGeometry(open ? 4 : (w - 30) / 2, open ? 10 : 10, 30, 30);
        if (!open) return;
        caption->setGeometry(0, 0, w, 50);
        toggle->raise();
        const int est = cpEst->isVisible() ? cpEstHeight : 0;
        split->setGeometry(0, 50, w, std::max(0, h - 50 - est));
        cpEst->setGeometry(0, h - est, w, est);
        cpCaption->setGeometry(0, 0, w, kCpEstCaption);
        btnMinimise->setGeometry(w - 2 * kCpEstCaption, 0, kCpEstCaption, kCpEstCaption);
        btnRestore->setGeometry(w - kCpEstCaption, 0, kCpEstCaption, kCpEstCaption);
        const int body = std::max(0, est - kCpEstCaption);
        chartEst->setGeometry(0, kCpEstCaption, w * 11 / 20, body);
        legend->setGeometry(w * 11 / 20 + 2, kCpEstCaption + 4, w - w * 11 / 20 - 4, std::max(0, body - 26));
        lbTotalPlatos->setGeometry(w / 2, kCpEstCaption + body - 24, w / 2 - 6, 22);
        chartEst->setVisible(body > 0);
        legend->setVisible(body > 0);
        lbTotalPlatos->setVisible(body > 0);
    }

protected:
    void resizeEvent(QResizeEvent *) override { Arrange(); }

private:
    QTreeWidget *MakeList(const char *name)
    {
        auto *l = new QTreeWidget(this);
        l->setObjectName(name);
        l->setColumnCount(2);
        l->setHeaderLabels({QStringLiteral("Uds."), QStringLiteral("Concepto")});
        l->setRootIsDecorated(false);
        l->setIndentation(0);
        l->setSelectionMode(QAbstractItemView::NoSelection);
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->setFocusPolicy(Qt::NoFocus);
        l->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        l->header()->setSectionResizeMode(1, QHeaderView::Stretch);
        l->header()->setStretchLastSection(true);
        return l;
    }

    QToolButton *CaptionButton(const QString &text, const char *name)
    {
        auto *b = new QToolButton(cpCaption);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral("QToolButton { color: white; font: bold 13px Arial; border: none; }"));
        return b;
    }
};

}  // namespace mainmonitor

using mainmonitor::StatusBarWidget;
using mainmonitor::SummaryPanel;

void TFMainMonitor::PlaceOnScreen(QWidget &window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.setWindowState(Qt::WindowMaximized);
}

TFMainMonitor::TFMainMonitor(TMonitorData &data, QWidget *parent)
    : QWidget(parent, kWindowFlags), data_(data)
{
    FMainMonitor = this;
    setObjectName(kFormName);
    setWindowTitle(QString::fromUtf8(kCaption));
    setFont(PixelFont(QStringLiteral("Tahoma"), 11));
    ProgramFolder = QCoreApplication::applicationDirPath().toStdString();

    // 1. The designed window; the layout file; the side menu closed.
    ImageList32 = mainimages::MakeImageList32();
    ImageList42x25 = mainimages::MakeImageList42x25();
    ImageList16 = MakeStateImageList(16);
    BuildWindow();
    BuildActions();
    BuildSideMenu();
    svAppMenu->hide();
    svResumen->chart->setTitle(QString());

    // Dialogs and the desktop, as the program uses them.
    SelectMonitor = [this]() -> const TZeltora * {
        // The monitors are read aside; the selector only shows them.
        auto monitors = std::make_shared<std::unique_ptr<TConjuntoMonitores>>(std::make_unique<TConjuntoMonitores>());
        data_.Aside.Wait(data_.Conexiones(), [this, monitors] {
            db::ReadScope read(data_.ReadTransaction);
            (*monitors)->Cargar(*QAux);
        });
        auto *selector = new TFSelectorConjunto(this, data_.ReadTransaction,
                                                FResources ? FResources->imlBtnNav32.get() : nullptr,
                                                FResources ? FResources->imlBtnNav48.get() : nullptr);
        selector->setAttribute(Qt::WA_DeleteOnClose, false);
        // Freed once the window took its copy (ChooseAndReadMonitor).
        selector->setObjectName("FSelectorConjunto");
        selector_.reset(selector);
        return static_cast<const TZeltora *>(
            selector->Choose(QStringLiteral("MONITORES"), std::move(*monitors)));
    };
    RunIncidentDialog = [this](std::string &incident, const std::vector<std::string> &stored) {
        TFAddIncidencia dialog(this, incident, stored, FResources ? FResources->imlBtnNav32.get() : nullptr,
                               FResources ? FResources->imlBtnNav48.get() : nullptr);
        return dialog.exec();
    };
    RunLogin = [this](TUsuario &scratch, bool usarIdPIN) {
        const TColor c = data_.StatusColor;
        const TTouchLoginArgs args{scratch,
                                   *data_.Sellers,
                                   data_.ReadTransaction,
                                   usarIdPIN,
                                   data_.Settings.get(),
                                   touch::VclColor(c),
                                   data_.BusinessDBName,
                                   FResources ? FResources->imlBtnNav32.get() : nullptr,
                                   FResources ? FResources->imlBtnNav48.get() : nullptr,
                                   &data_.TagLoginHook,
                                   &data_.Aside};
        return TFTouchLogin::Run(this, args);
    };
    RunConfigDialog = [this] {
        TConfigMonitorArgs args = TConfigMonitorArgs::From(data_);
        args.Images32 = ImageList32.get();
        TFConfigMonitor dialog(this, args);
        return dialog.exec();
    };
    ShowAbout = [] {
        if (!FTouchSplash) return;
        FTouchSplash->AcercaDe = true;
        FTouchSplash->exec();
    };
    OpenUrl = [](const std::string &url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    StartProgram = [](const std::string &program) {
        return QProcess::startDetached(QString::fromStdString(program), {});
    };

    // 2-5. The monitor of this screen, its events and the status timer.
    Monitor = std::make_unique<TZeltora>(GetReproductorAvisos());
    Timer = new QTimer(this);
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { TimerTimer(); }); });
    QAux = std::make_unique<db::Query>(data_.ReadTransaction);
    SQL = std::make_unique<db::Statement>(data_.IBTransaction);
    Connection = std::make_unique<TConnectionWatch>();
    Connection->Aside = &data_.Aside;
    data_.WatchConnections(*Connection);
    // The board's reads come back on a connection the watch makes beside
    // the business database's.
    Connection->KeepSpare(data_.TPVDB);
    Connection->OnLost = [this] {
        // A read of the board waiting on a server gone silent ends too.
        if (Board && Board->Reader()) Board->Reader()->Connection().Abandon();
        if (!closed_) ShowDatabaseNotice(kNoConnectionMessage);
    };
    Connection->OnBack = [this] { Reconnected(); };
    // A read that fails here leaves the window unmade (the program's entry
    // goes back to start-up's retry loop): every read of the making comes
    // before the board, which nothing could unmake once it is up.
    try {
        ChooseAndReadMonitor();
        // 9. The seller of the signed-in user.
        const std::string vendedor = data_.CurrentUser->VENDEDOR_;
        Seller = data_.Aside.Wait(data_.Conexiones(), [this, vendedor] { return ReadSeller(vendedor); });
        userLogin_ = data_.CurrentUser->LOGIN;
    } catch (...) {
        FMainMonitor = nullptr;
        throw;
    }

    // 6-7.
    pnClock->setStyleSheet(QString());
    Fill(pnClock, touch::VclColor(data_.StatusColor));
    StatusBar->Color = touch::VclColor(data_.StatusColor);
    svResumen->split->handle(1)->setVisible(data_.Settings->GetResumenDesglosado());

    // 8. The board.
    CreateBoard();

    // 10. The save right (a failure to read it is the window's own to show).
    ReadSaveRight();

    PlaceOnScreen(*this);

    RestoreLayoutHeights();
    actionTimer_ = new QTimer(this);
    actionTimer_->setInterval(150);
    connect(actionTimer_, &QTimer::timeout, this, [this] { UpdateActions(); });
    actionTimer_->start();
    qApp->installEventFilter(this);
    UpdateActions();
    made_ = true;
}

TFMainMonitor::~TFMainMonitor()
{
    // No call of the window's outlives it.
    data_.Aside.Forget(this);
    FormClose();
    // The window's two query handles, once none of its calls is left: aside,
    // after the board's data, which uses the statement.
    data_.Aside.Release(data_.Conexiones(), std::make_pair(std::move(QAux), std::move(SQL)));
    if (FMainMonitor == this) FMainMonitor = nullptr;
}

// ---- Building ----------------------------------------------------------------

void TFMainMonitor::BuildWindow()
{
    Fill(this, Qt::white);
    pnTitulo = new TGPanel(this);
    pnTitulo->setObjectName("pnTitulo");
    pnTitulo->SetAllColors(touch::ThemeColor());
    lbTitulo = new QLabel(pnTitulo);
    lbTitulo->setObjectName("lbTitulo");
    lbTitulo->setFont(PixelFont(QStringLiteral("Arial"), 16, true));
    lbTitulo->setAlignment(Qt::AlignCenter);
    lbTitulo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    pnMain = new QWidget(this);
    pnMain->setObjectName("pnMain");
    Fill(pnMain, Qt::white);
    lbAvisoBD = new QLabel(this);
    lbAvisoBD->setObjectName("lbAvisoBD");
    lbAvisoBD->setFont(PixelFont(QStringLiteral("Arial"), kNoticeFontPixels, true));
    lbAvisoBD->setAlignment(Qt::AlignCenter);
    lbAvisoBD->setWordWrap(true);
    lbAvisoBD->setStyleSheet(QStringLiteral("color: white; background: #C0392B;"));
    lbAvisoBD->hide();
    svResumen = new SummaryPanel(pnMain);
    svResumen->Opened = [this] { cpEst()->show(); svResumen->Arrange(); };
    svResumen->Closing = [this] { cpEst()->hide(); };
    connect(svResumen->toggle, &QToolButton::clicked, this, [this] { SetSummaryOpen(!SummaryOpen()); });
    connect(svResumen->btnMinimise, &QToolButton::clicked, this, [this] { cpEstButtonClick(true); });
    connect(svResumen->btnRestore, &QToolButton::clicked, this, [this] { cpEstButtonClick(false); });
    connect(svResumen->split, &QSplitter::splitterMoved, this, [this] { StoreLayoutHeights(); });
    // Strokes over the panel open and close it.
    for (QWidget *w : {static_cast<QWidget *>(svResumen), static_cast<QWidget *>(svResumen->caption),
                       svResumen->lvResumen->viewport(), svResumen->lvResumenCarta->viewport()})
        w->installEventFilter(this);

    pnControles = new QWidget(this);
    pnControles->setObjectName("pnControles");
    Fill(pnControles, touch::ThemeColor());
    pnFilter = new QWidget(pnControles);
    pnFilter->setObjectName("pnFilter");
    btnAplicacion = new QToolButton(pnFilter);
    btnAplicacion->setObjectName("btnAplicacion");
    btnAplicacion->setIcon(ImageList32->Pixmap(mainimages::Aplicacion));
    btnAplicacion->setIconSize(QSize(32, 32));
    btnAplicacion->setAutoRaise(true);
    btnAplicacion->setFocusPolicy(Qt::NoFocus);
    connect(btnAplicacion, &QToolButton::clicked, this, [this] { btnAplicacionClick(); });
    const QFont comboFont = PixelFont(QStringLiteral("Arial"), 19);
    cboEstado = new QComboBox(pnFilter);
    cboEstado->setObjectName("cboEstado");
    cboEstado->setFont(comboFont);
    cboEstado->addItems({QStringLiteral("PENDIENTE"), QStringLiteral("Preparación"), QStringLiteral("Listo"),
                         QStringLiteral("Finalizado"), QStringLiteral("Servido")});
    cboEstado->setCurrentIndex(0);
    cboOrden = new QComboBox(pnFilter);
    cboOrden->setObjectName("cboOrden");
    cboOrden->setFont(comboFont);
    cboOrden->addItem(QStringLiteral("TODOS"));
    cboOrden->setCurrentIndex(0);
    for (QComboBox *c : {cboEstado, cboOrden}) {
        c->setFocusPolicy(Qt::NoFocus);
        connect(c, qOverload<int>(&QComboBox::activated), this, [this] { Guarded([this] { cboEstadoChange(); }); });
    }
    const QString barStyle = QStringLiteral(
        "QToolBar { background: white; border: none; spacing: 0px; padding: 0px; }"
        "QToolButton { color: black; font: 11px Tahoma; padding: 1px 4px; }"
        "QToolButton:disabled { color: #9F9F9F; }"
        "QToolButton:hover { background: white; border: 1px solid #BFBFBF; }");
    ActionToolBar2 = new QToolBar(pnFilter);
    ActionToolBar2->setObjectName("ActionToolBar2");
    ActionToolBar2->setIconSize(QSize(32, 32));
    ActionToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar2->setStyleSheet(barStyle);

    pnACTB_COMANDA = new QWidget(pnControles);
    pnACTB_COMANDA->setObjectName("pnACTB_COMANDA");
    actbEstados = new QToolBar(pnACTB_COMANDA);
    actbEstados->setObjectName("actbEstados");
    // Five captions must fit the bar's 494 pixels: the text goes under a smaller picture.
    actbEstados->setIconSize(QSize(24, 24));
    actbEstados->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    stateBarStyle_ = barStyle;
    actbEstados->setStyleSheet(barStyle);
    pnScrollCtrls = new QWidget(pnControles);
    pnScrollCtrls->setObjectName("pnScrollCtrls");
    actbScroll = new QToolBar(pnScrollCtrls);
    actbScroll->setObjectName("actbScroll");
    actbScroll->setIconSize(QSize(32, 32));
    actbScroll->setToolButtonStyle(Qt::ToolButtonIconOnly);
    actbScroll->setStyleSheet(barStyle);
    pnMinimize = new QWidget(pnControles);
    pnMinimize->setObjectName("pnMinimize");
    btnMinimize2 = new QToolButton(pnMinimize);
    btnMinimize2->setObjectName("btnMinimize2");
    btnMinimize2->setAutoRaise(true);
    btnMinimize2->setIcon(ImageList42x25->Pixmap(0));
    btnMinimize2->setIconSize(QSize(25, 42));
    btnMinimize2->setToolTip(QStringLiteral("Minimizar"));
    btnMinimize2->setFocusPolicy(Qt::NoFocus);

    StatusBar = new StatusBarWidget(this);
    pnClock = new QLabel(StatusBar);
    pnClock->setObjectName("pnClock");
    pnClock->setAlignment(Qt::AlignCenter);
    pnClock->setFont(PixelFont(QStringLiteral("Tahoma"), 11, true));
    QPalette clock = pnClock->palette();
    clock.setColor(QPalette::WindowText, Qt::white);
    pnClock->setPalette(clock);
}

void TFMainMonitor::BuildActions()
{
    ImageList32Disabled = GreyImageList(*ImageList32);
    auto make = [this](const char *name, const QString &text, int image, const QString &category = QString()) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        if (image >= 0) a->setIcon(ActionIcon(*ImageList32, *ImageList32Disabled, image));
        if (!category.isEmpty()) a->setProperty("category", category);
        addAction(a);
        return a;
    };
    using namespace mainimages;
    acPreparacion = make("acPreparacion", QStringLiteral("&Preparación"), Preparacion);
    acListo = make("acListo", QStringLiteral("&Listo"), Listo);
    acServido = make("acServido", QStringLiteral("&Servido"), Servido);
    acFinalizado = make("acFinalizado", QStringLiteral("&Finalizado"), Finalizado);
    acIncidencia = make("acIncidencia", QStringLiteral("&Incidencia"), Incidencia);
    acNoDisponible = make("acNoDisponible", QStringLiteral("No Disponible"), -1);
    const QString scroll = QStringLiteral("PanelScroll");
    acMostLeft = make("acMostLeft", QString(), MostLeft, scroll);
    acLeft = make("acLeft", QString(), Left, scroll);
    acRight = make("acRight", QString(), Right, scroll);
    acMostRight = make("acMostRight", QString(), MostRight, scroll);
    acRefrescar = make("acRefrescar", QStringLiteral("&Refrescar"), Refrescar);
    acRefrescar->setShortcut(QKeySequence(Qt::Key_F5));
    acRefrescar->setShortcutContext(Qt::WindowShortcut);
    acImprimir = make("acImprimir", QStringLiteral("&Imprimir"), Imprimir);
    const QString app = QStringLiteral("Aplicación");
    acMinimizar = make("acMinimizar", QStringLiteral("&Minimizar"), Minimizar, app);
    acExit = make("acExit", QStringLiteral("Salir"), Exit, app);
    acConfig = make("acConfig", QStringLiteral("Configuración"), Config, app);
    acAbout = make("acAbout", QStringLiteral("Acerca de ..."), About, app);
    acUserLogin = make("acUserLogin", QStringLiteral("Cambiar Usuario"), User, app);
    acWebSupport = make("acWebSupport", QStringLiteral("Vídeo tutoriales en línea"), About, app);
    acTeamviewer = make("acTeamviewer", QStringLiteral("Solicitar ayuda remota"), RemoteHelp, app);
    acWebSupport->setIcon(ActionIcon(*ImageList32, *ImageList32Disabled, Video));

    auto on = [this](QAction *a, void (TFMainMonitor::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    on(acPreparacion, &TFMainMonitor::acPreparacionExecute);
    on(acListo, &TFMainMonitor::acListoExecute);
    on(acServido, &TFMainMonitor::acServidoExecute);
    on(acFinalizado, &TFMainMonitor::acFinalizadoExecute);
    on(acIncidencia, &TFMainMonitor::acIncidenciaExecute);
    on(acNoDisponible, &TFMainMonitor::acNoDisponibleExecute);
    on(acMostLeft, &TFMainMonitor::acMostLeftExecute);
    on(acLeft, &TFMainMonitor::acLeftExecute);
    on(acRight, &TFMainMonitor::acRightExecute);
    on(acMostRight, &TFMainMonitor::acMostRightExecute);
    on(acRefrescar, &TFMainMonitor::acRefrescarExecute);
    on(acImprimir, &TFMainMonitor::acImprimirExecute);
    on(acMinimizar, &TFMainMonitor::acMinimizarExecute);
    on(acExit, &TFMainMonitor::acExitExecute);
    on(acConfig, &TFMainMonitor::acConfigExecute);
    on(acAbout, &TFMainMonitor::acAboutExecute);
    on(acUserLogin, &TFMainMonitor::acUserLoginExecute);
    on(acWebSupport, &TFMainMonitor::acWebSupportExecute);
    on(acTeamviewer, &TFMainMonitor::acTeamviewerExecute);

    for (QAction *a : {acPreparacion, acListo, acServido, acFinalizado, acIncidencia}) actbEstados->addAction(a);
    for (QAction *a : {acMostLeft, acLeft, acRight, acMostRight}) actbScroll->addAction(a);
    ActionToolBar2->addAction(acRefrescar);
    ActionToolBar2->addAction(acImprimir);
    connect(btnMinimize2, &QToolButton::clicked, acMinimizar, &QAction::trigger);
}

void TFMainMonitor::BuildSideMenu()
{
    svAppMenu = new QWidget(this);
    svAppMenu->setObjectName("svAppMenu");
    Fill(svAppMenu, touch::ThemeColor());
    LogoTolvar = new QLabel(svAppMenu);
    LogoTolvar->setObjectName("LogoTolvar");
    LogoTolvar->setPixmap(QPixmap::fromImage(mainimages::Logo(190, 70)));
    auto button = [this](const char *name, QAction *action) {
        auto *b = new TBitBtnWithColor(action->text(), svAppMenu);
        b->setObjectName(name);
        b->setFont(PixelFont(QStringLiteral("Arial"), 13, true));
        b->SetFaceColor(touch::ThemeColor().darker(112));
        b->SetFontColor(Qt::white);
        b->SetGlyph(action->icon().pixmap(32, 32).toImage());
        b->SetGlyphMargin(6);
        b->SetSpacing(8);
        b->SetWordWrap(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->resize(190, 43);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        return b;
    };
    btnAbout = button("btnAbout", acAbout);
    btnOnlineHelp = button("btnOnlineHelp", acWebSupport);
    btnTV = button("btnTV", acTeamviewer);
    btnConfig = button("btnConfig", acConfig);
    btnUser = button("btnUser", acUserLogin);
    btnMin = button("btnMin", acMinimizar);
    btnMin->setText(QStringLiteral("Minimizar"));
    btnExit = button("btnExit", acExit);
}

void TFMainMonitor::LayoutWindow()
{
    const int w = width(), h = height();
    pnTitulo->setGeometry(0, 0, w, kTitleHeight);
    lbTitulo->setGeometry(0, 0, w, kTitleHeight);
    StatusBar->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    pnClock->setGeometry(StatusBar->PanelRect(1).adjusted(1, 1, -1, -1));
    pnControles->setGeometry(0, h - kStatusHeight - kControlsHeight, w, kControlsHeight);
    const int mainTop = kTitleHeight, mainHeight = std::max(0, h - kTitleHeight - kControlsHeight - kStatusHeight);
    pnMain->setGeometry(0, mainTop, w, mainHeight);
    PlaceDatabaseNotice();
    svResumen->Place();

    // The bottom bar, left to right.
    pnFilter->setGeometry(0, 0, 535, kControlsHeight);
    btnAplicacion->setGeometry(4, 2, 40, 40);
    cboEstado->setGeometry(50, 6, 170, 32);
    cboOrden->setGeometry(226, 6, 200, 32);
    ActionToolBar2->setGeometry(432, 0, 100, kControlsHeight);
    // The state actions take their 494 pixels where the screen has room for
    // them beside the scroll actions' own width; on a narrower screen (1024
    // wide) they give way, so that the scroll actions and the minimise button
    // stay on it.
    const int filters = 535, gap = 2, minimise = 25;
    const int scrollNeeded = std::min(300, actbScroll->sizeHint().width());
    const int states = std::clamp(w - filters - gap - scrollNeeded - minimise, 0, std::min(500, 494));
    FitStateButtons(states);
    pnACTB_COMANDA->setGeometry(filters, 0, states, kControlsHeight);
    actbEstados->setGeometry(0, 0, states, kControlsHeight);
    const int scrollLeft = filters + states + gap;
    const int scrollWidth = std::clamp(w - minimise - scrollLeft, 0, 300);
    pnScrollCtrls->setGeometry(scrollLeft, 0, scrollWidth, kControlsHeight);
    actbScroll->setGeometry(0, 0, scrollWidth, kControlsHeight);
    pnMinimize->setGeometry(w - minimise, 0, minimise, kControlsHeight);
    btnMinimize2->setGeometry(0, 1, minimise, 42);

    // The side menu over the left of the board; the bottom bar stays reachable
    // (its button closes the menu again).
    svAppMenu->setGeometry(0, mainTop, kMenuWidth, mainHeight);
    LogoTolvar->setGeometry(5, 8, 190, 70);
    int y = 92;
    for (QWidget *b : {btnAbout, btnOnlineHelp, btnTV, btnConfig, btnUser}) {
        b->move(5, y);
        y += 43 + 6;
    }
    btnExit->move(5, svAppMenu->height() - 43 - 6);
    btnMin->move(5, btnExit->y() - 43 - 6);
}

// Each state button shows its caption under its picture where the bar has
// room for all of them; in a narrower bar the caption alone, and then the
// picture alone (the caption as its hint), so that every state stays a
// button of the bar and none goes into the bar's overflow menu.
void TFMainMonitor::FitStateButtons(int width)
{
    // Narrower buttons first: no margin beside the caption.
    const QString tight = QStringLiteral("QToolButton { padding: 1px 0px; }");
    const struct {
        Qt::ToolButtonStyle style;
        bool tight;
    } ways[] = {{Qt::ToolButtonTextUnderIcon, false},
                {Qt::ToolButtonTextUnderIcon, true},
                {Qt::ToolButtonTextOnly, true},
                {Qt::ToolButtonIconOnly, true}};
    for (const auto &way : ways) {
        const QString sheet = way.tight ? stateBarStyle_ + tight : stateBarStyle_;
        if (actbEstados->styleSheet() != sheet) actbEstados->setStyleSheet(sheet);
        actbEstados->setToolButtonStyle(way.style);
        if (actbEstados->sizeHint().width() <= width) return;
    }
}

void TFMainMonitor::ChooseAndReadMonitor()
{
    // The choice is read aside; the selector (several monitors, none the
    // default) is a window of this thread's.
    bool several = false;
    Choice = data_.Aside.Wait(data_.Conexiones(), [this, &several] {
        db::ReadScope read(data_.ReadTransaction);
        return mainmonitor::ChooseMonitor(*QAux, data_.DefaultMonitor, *Monitor, [&several]() -> const TZeltora * {
            several = true;
            return nullptr;
        });
    });
    if (several) {
        if (const TZeltora *picked = SelectMonitor ? SelectMonitor() : nullptr) {
            Monitor->Assign(*picked);
            Choice = mainmonitor::MonitorChoice::Selected;
        }
    }
    selector_.reset();
    if (Choice == mainmonitor::MonitorChoice::None)
        ShowCustomMessage(mainmonitor::kSinMonitores, windowTitle().toStdString(), mb::IconWarning);
    // The program's entry does not start the message loop then.
    if (Choice == mainmonitor::MonitorChoice::Cancelled) TerminateRequested = true;
    MonitorRead = !Monitor->Codigo.empty() && data_.Aside.Wait(data_.Conexiones(), [this] {
        db::ReadScope read(data_.ReadTransaction);
        return Monitor->Consultar(*QAux) > 0;
    });
    if (MonitorRead) {
        lbTitulo->setText(QString::fromStdString(Monitor->Nombre));
        RegisterEvents();
        Timer->start();
    }
}

std::unique_ptr<db::EventAlerter> TFMainMonitor::MakeEvents()
{
    auto events = std::make_unique<db::EventAlerter>(data_.TPVDB);
    events->setEvents(mainmonitor::EventNames(Monitor->Codigo));
    events->setHandler([this](const std::string &name, int) {
        Guarded([this, &name] { BDEventsEventAlert(name); });
    });
    // Delivered on the GUI thread; dropped when the window is gone. The
    // alerter is let go of aside and may deliver after the window is gone,
    // so the queued call is the application's, and asks the window there.
    QPointer<TFMainMonitor> self(this);
    events->setDispatcher([self](std::function<void()> f) {
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, f = std::move(f)] {
                    if (self) f();
                },
                Qt::QueuedConnection);
    });
    events->setLostHandler([this](const db::Error &) {
        if (Connection) Connection->ReportLost();
    });
    events->registerEvents();
    return events;
}

void TFMainMonitor::RegisterEvents()
{
    // Made and let go of aside, where the other calls on their connection are.
    auto old = std::make_shared<std::unique_ptr<db::EventAlerter>>(std::move(BDEvents));
    if (!made_) {
        // The window's making, part of the start.
        BDEvents = data_.Aside.Wait(data_.Conexiones(), [this, old] {
            old->reset();
            return MakeEvents();
        });
        return;
    }
    Aside(
        [this, old] {
            old->reset();
            return std::make_shared<std::unique_ptr<db::EventAlerter>>(MakeEvents());
        },
        [this](std::shared_ptr<std::unique_ptr<db::EventAlerter>> events) { BDEvents = std::move(*events); });
}

void TFMainMonitor::Reconnected()
{
    if (closed_) return;
    returnOwed_ = true;
    ShowDatabaseNotice(BoardData && BoardData->DatabaseGone() ? TPanelMonitorData::kDatabaseGoneMessage : "");
    // The board's own reads follow the business database wherever it was found.
    if (Board && Board->Reader())
        Board->Reader()->Connection().Follow(data_.TPVDB, Connection->TakeSpare(data_.TPVDB));
    Guarded([this] {
        if (MonitorRead) RegisterEvents();
        ReadSaveRight();
        // A change whose commit met the server gone: the cook is told what is stored.
        if (Board) Board->CheckUncertainChange();
        UpdateActions();
        // Whatever changed meanwhile shows at once, as an event would; the
        // lines the cook chose (kept through a change that could not be
        // saved) stay chosen on the board read now.
        RefreshAll(true);
    });
}

void TFMainMonitor::CreateBoard()
{
    BoardData = std::make_unique<TPanelMonitorData>(data_.ReadTransaction, *SQL);
    TUsuario *user = data_.CurrentUser.get();
    // Asked at each tap, each in a read that ends at once.
    BoardData->Permissions.PermisoMonitor = [this, user] { return data_.Reading([user] { return user->PermisoMonitor(); }); };
    BoardData->Permissions.PermisoCambioMenu = [this, user] {
        return data_.Reading([user] { return user->PermisoCambioMenu(); });
    };
    BoardData->Permissions.BitGuardar = user->BitGuardar;
    BoardData->OnDatabaseGone = [this] { ShowDatabaseNotice(TPanelMonitorData::kDatabaseGoneMessage); };
    BoardData->OnConnectionLost = [this] { Connection->ReportLost(); };
    BalloonCustomHint = std::make_unique<TQtBalloonHint>(ImageList32.get(), 3000);

    Board = new TPanelMonitor(pnMain);
    Board->setObjectName("pnComandas");
    // The cook's changes are made aside; with the banner up, said at once.
    Board->SetAside(&data_.Aside);
    Board->OutOfReach = [this] { return Connection && Connection->Lost(); };
    Board->SetConfig(data_.Settings.get());
    ApplySettings();
    Board->OnRefresh = [this](QObject *sender) { RefreshBoard(sender); };
    Board->OnFullRefresh = [this](QObject *) { RefreshAll(); };
    Board->OnRefreshed = [this] { BoardRefreshed(); };
    Board->OnConnectionLost = [this] { Connection->ReportLost(); };
    Board->OnReadError = [this](const std::string &message) { BoardReadFailed(message); };
    // The board's reads run on a connection of their own, away from this
    // thread: the one made ready during the sign-in.
    std::unique_ptr<TBoardConnection> reads = data_.TakeBoardConnection();
    Board->UseReader(reads ? std::move(reads) : std::make_unique<TBoardConnection>(data_.TPVDB));
    // Made during the sign-in, before the watch bounded the program's
    // connects: its next attachment is bounded as theirs are.
    Board->Reader()->Connection().Follow(data_.TPVDB);
    Board->GestureRecognizer = [](const std::vector<QPointF> &stroke) { return gesture::Recognize(stroke); };
    Board->SetData(BoardData.get());
    Board->SetMonitor(*Monitor);
    Board->SetStateImages(ImageList16.get());
    Board->SetBalloonHint(BalloonCustomHint.get());
    Board->setGeometry(0, 0, pnMain->width(), pnMain->height());
    Board->lower();
    svResumen->raise();
}

// ---- Operations --------------------------------------------------------------

void TFMainMonitor::ApplySettings()
{
    const TConfigMonitor &s = *data_.Settings;
    if (Board) {
        Board->GestosTactiles = s.GetGestosTactiles();
        Board->Settings.AvanEstDblClickPlatos = s.GetAvanEstDblClickPlatos();
        Board->Settings.ResaltarLineasCanceladas = s.GetResaltarLineasCanceladas();
        Board->Settings.InformarCambioLoc = s.GetInformarCambioLoc();
        Fill(Board, touch::VclColor(s.GetColorBackGroundPC()));
    }
    Fill(pnMain, touch::VclColor(s.GetColorBackGroundPC()));
    svResumen->split->handle(1)->setVisible(s.GetResumenDesglosado());
}

TFMainMonitor::BoardFilterState TFMainMonitor::CurrentFilter() const
{
    return {cboEstado->currentIndex(), cboOrden->currentIndex(), cboOrden->currentText().toStdString()};
}

BoardFilter TFMainMonitor::BoardFilterNow() const
{
    const BoardFilterState f = CurrentFilter();
    BoardFilter filter;
    filter.StateIndex = f.StateIndex;
    filter.CourseIndex = f.CourseIndex;
    filter.CourseItem = f.CourseItem;
    return filter;
}

namespace {

// A refresh asked while the return's board is owed is shown as that one is;
// an event's leaves the read under way to be shown (nothing happened here
// since it was asked).
TPanelMonitor::RefreshKind Owed(bool returnOwed, TPanelMonitor::RefreshKind kind)
{
    if (!returnOwed) return kind;
    return kind == TPanelMonitor::RefreshKind::Event ? TPanelMonitor::RefreshKind::BackEvent
                                                     : TPanelMonitor::RefreshKind::Back;
}

}  // namespace

void TFMainMonitor::RefreshBoard(QObject *)
{
    if (closed_ || !Board) return;
    Board->Refresh(BoardFilterNow(), Owed(returnOwed_, TPanelMonitor::RefreshKind::Reload));
}

void TFMainMonitor::ShowDatabaseNotice(const std::string &text)
{
    lbAvisoBD->setText(QString::fromStdString(text));
    lbAvisoBD->setVisible(!text.empty());
    PlaceDatabaseNotice();
}

void TFMainMonitor::PlaceDatabaseNotice()
{
    // Over everything, but only where nothing can be touched: the board keeps
    // its place and size, so no panel moves when the notice comes or goes.
    const int w = width();
    lbAvisoBD->setGeometry(0, 0, w, kNoticeHeight);
    // The whole text in the strip: a smaller font, on two lines if need be,
    // for a long text on a narrow screen.
    for (int pixels = kNoticeFontPixels; pixels > 8; --pixels) {
        lbAvisoBD->setFont(PixelFont(QStringLiteral("Arial"), pixels, true));
        if (lbAvisoBD->heightForWidth(w) <= kNoticeHeight) break;
    }
    lbAvisoBD->raise();
}

std::string TFMainMonitor::DatabaseNotice() const
{
    return lbAvisoBD->isHidden() ? std::string() : lbAvisoBD->text().toStdString();
}

void TFMainMonitor::RefreshAll(bool afterOutage)
{
    if (closed_ || !Board) return;
    // An alert that fails (no voice to speak with) is reported to the caller
    // once the board has been asked for: it never keeps the new orders away.
    std::exception_ptr alertError;
    try {
        Monitor->Avisar("");
    } catch (const std::exception &) {
        alertError = std::current_exception();
    }
    // The board, then the course list for the state filter of this moment.
    const TPanelMonitor::RefreshKind kind =
        afterOutage ? TPanelMonitor::RefreshKind::Back : TPanelMonitor::RefreshKind::Event;
    Board->Refresh(BoardFilterNow(), Owed(returnOwed_, kind), true);
    Board->PendingRefresh = 0;
    if (alertError) std::rethrow_exception(alertError);
}

void TFMainMonitor::BoardReadFailed(const std::string &message)
{
    // Lost to an outage, a read is the banner's to tell, and the return
    // reads the board again: the database is asked first (aside).
    if (closed_ || !Board || (Connection && Connection->Lost())) return;
    data_.Aside.Post(this, data_.Conexiones(), [this] { return data_.TPVDB.ping(); },
                     [this, message](TAsideOutcome<bool> answers) {
                         if (closed_ || !Board || (Connection && Connection->Lost())) return;
                         if (answers.Failed() || !*answers.Value) {
                             if (Connection) Connection->ReportLost();
                             return;
                         }
                         // The database answers: a server starting again may have
                         // refused that attachment alone. Read once more before
                         // saying anything.
                         if (!readRetried_) {
                             readRetried_ = true;
                             Board->ForgetReadError();
                             QTimer::singleShot(kReadRetryMs, this, [this] { Guarded([this] { RefreshBoard(nullptr); }); });
                             return;
                         }
                         readRetried_ = false;
                         ShowCustomMessage(message, windowTitle().toStdString(), mb::IconError);
                     });
}

void TFMainMonitor::BoardRefreshed()
{
    if (closed_ || !Board) return;
    readRetried_ = false;
    returnOwed_ = false;
    ++BoardReloads;
    FillSummaryViews();
    if (BoardData->Courses) LoadCourseList(*BoardData->Courses);
    UpdateActions();
}

void TFMainMonitor::LoadCourseList(const std::vector<std::string> &items)
{
    if (closed_) return;
    cboOrden->clear();
    for (const std::string &item : items) cboOrden->addItem(QString::fromStdString(item));
    cboOrden->setCurrentIndex(-1);
}

std::unique_ptr<TVendedor> TFMainMonitor::ReadSeller(const std::string &vendedor)
{
    auto seller = std::make_unique<TVendedor>();
    db::ReadScope read(data_.ReadTransaction);
    seller->SetVendedor(vendedor);
    seller->Consultar(*QAux);
    return seller;
}

void TFMainMonitor::LoadSeller(const std::string &vendedor)
{
    Aside([this, vendedor] { return std::make_shared<std::unique_ptr<TVendedor>>(ReadSeller(vendedor)); },
          [this](std::shared_ptr<std::unique_ptr<TVendedor>> seller) {
              Seller = std::move(*seller);
              TimerTimer();
          });
}

template <class Work, class Answered>
void TFMainMonitor::Aside(Work work, Answered answered)
{
    using R = std::invoke_result_t<Work>;
    // The banner is up: nothing to ask a server that does not answer.
    if (Connection && Connection->Lost()) {
        Guarded([this] { throw data_.TPVDB.lostError(); });
        return;
    }
    data_.Aside.Post(this, data_.Conexiones(), std::move(work),
                     [this, answered = std::move(answered)](TAsideOutcome<R> outcome) mutable {
                         Guarded([&] {
                             if constexpr (std::is_void_v<R>) {
                                 outcome.Get();
                                 answered();
                             } else {
                                 answered(std::move(outcome.Get()));
                             }
                         });
                     });
}

namespace {

// One colour per state label, the same at every refresh and close to the
// colours of the line icons.
QColor StateColour(const std::string &label)
{
    static const std::pair<const char *, QColor> kColours[] = {
        {"Espera", QColor(0x9E, 0xA7, 0xAD)},     {"Preparación", QColor(0xE0, 0x8A, 0x1E)},
        {"Preparado", QColor(0x08, 0x9E, 0x5F)},  {"Finalizado", QColor(0x34, 0x49, 0x5E)},
        {"Incidencia", QColor(0xC0, 0x39, 0x2B)}, {"No Disponible", QColor(0x7D, 0x3C, 0x98)},
        {"Servido", QColor(0x1F, 0x6F, 0xC5)},
    };
    for (const auto &[name, colour] : kColours)
        if (label == name) return colour;
    return QColor(0xD0, 0xD0, 0xD0);
}

void FillList(QTreeWidget *list, const std::vector<SummaryGroup> &groups, const QFont &font)
{
    list->setUpdatesEnabled(false);
    list->clear();
    list->setFont(font);
    QFont italic = font;
    italic.setItalic(true);
    QFont header = font;
    header.setBold(true);
    for (const SummaryGroup &g : groups) {
        auto *group = new QTreeWidgetItem(list);
        group->setText(0, QString::fromStdString(g.Header));
        group->setData(0, Qt::UserRole, g.Orden);
        group->setFirstColumnSpanned(true);
        group->setTextAlignment(0, Qt::AlignCenter);
        group->setFont(0, header);
        group->setBackground(0, QColor(0xE6, 0xEE, 0xEA));
        group->setForeground(0, touch::ThemeColor().darker(140));
        for (const SummaryItem &item : g.Items) {
            auto *row = new QTreeWidgetItem(group);
            row->setText(0, QString::fromStdString(item.Caption));
            row->setText(1, QString::fromStdString(item.Text));
            row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
            // lvResumenCustomDrawSubItem: the extras (two leading blanks) in italics.
            if (item.Text.rfind("  ", 0) == 0) row->setFont(1, italic);
        }
        group->setExpanded(true);
    }
    list->setUpdatesEnabled(true);
}

}  // namespace

void TFMainMonitor::FillSummaryViews()
{
    if (!BoardData) return;
    const QFont font = BoardQFont(Monitor->ContentFont);
    FillList(svResumen->lvResumen, BoardData->Summary, font);
    FillList(svResumen->lvResumenCarta, BoardData->SummaryALaCarte, font);
    svResumen->lvResumenCarta->setVisible(BoardData->ShowALaCarte);

    QPieSeries *series = svResumen->Estados;
    series->clear();
    QString legend = QStringLiteral("<b>Totales</b>");
    for (const ChartSlice &s : BoardData->Chart) {
        QPieSlice *slice = series->append(QString::fromStdString(s.Label), s.Cantidad);
        slice->setColor(StateColour(s.Label));
        slice->setBorderColor(BoardData->Chart.size() > 1 ? QColor(Qt::white) : StateColour(s.Label));
        legend += QStringLiteral("<br><span style='color:%1'>&#9632;</span> %2: %3")
                      .arg(slice->color().name(), QString::fromStdString(s.Label).toHtmlEscaped(),
                           QString::fromStdString(BoardSummary::QuantityText(s.Cantidad)));
    }
    svResumen->legend->setText(legend);
    svResumen->lbTotalPlatos->setText(QString::fromStdString(mainmonitor::PlatosText(Board->DishTotal())));
}

void TFMainMonitor::ToggleAppMenu()
{
    if (AppMenuOpen()) {
        svAppMenu->hide();
    } else {
        svAppMenu->show();
        svAppMenu->raise();
    }
}

bool TFMainMonitor::AppMenuOpen() const
{
    return svAppMenu->isVisible();
}

bool TFMainMonitor::PointInControl(const QWidget *control, const QPoint &screenPoint)
{
    const QPoint p = control->mapFromGlobal(screenPoint);
    return p.x() >= 0 && p.y() >= 0 && p.x() < control->width() && p.y() < control->height();
}

bool TFMainMonitor::SummaryOpen() const
{
    return svResumen->open;
}

bool TFMainMonitor::SummaryVisible() const
{
    return svResumen->isVisible();
}

void TFMainMonitor::SetSummaryOpen(bool open)
{
    if (open != svResumen->open) svResumen->SetOpen(open);
}

int TFMainMonitor::CpEstHeight() const
{
    return svResumen->cpEstHeight;
}

int TFMainMonitor::ResumenCartaHeight() const
{
    return svResumen->lvResumenCarta->height();
}

QTreeWidget *TFMainMonitor::lvResumen() const { return svResumen->lvResumen; }
QTreeWidget *TFMainMonitor::lvResumenCarta() const { return svResumen->lvResumenCarta; }
QWidget *TFMainMonitor::cpEst() const { return svResumen->cpEst; }
QPieSeries *TFMainMonitor::Estados() const { return svResumen->Estados; }
QLabel *TFMainMonitor::lbTotalPlatos() const { return svResumen->lbTotalPlatos; }

void TFMainMonitor::UpdateActions()
{
    if (closed_ || !Board) return;
    const int selected = Board->SelectedCount();
    const mainmonitor::ActionState rule = mainmonitor::StateActionRule(CanChangeStates, selected);
    for (QAction *a : {acPreparacion, acListo, acServido, acFinalizado, acIncidencia, acNoDisponible}) {
        a->setVisible(rule.Visible);
        a->setEnabled(rule.Enabled);
    }
    acImprimir->setEnabled(mainmonitor::PrintEnabled(selected));
    const bool left = mainmonitor::ScrollLeftEnabled(Board->x());
    const bool right = mainmonitor::ScrollRightEnabled(Board->x(), Board->width(), pnMain->width());
    acMostLeft->setEnabled(left);
    acLeft->setEnabled(left);
    acRight->setEnabled(right);
    acMostRight->setEnabled(right);
}

void TFMainMonitor::Guarded(const std::function<void()> &handler)
{
    TPanelMonitor::Busy busy(Board);
    try {
        handler();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // A lost connection is said once, in the banner, not in a box per action.
        if (Connection && Connection->Report(e)) return;
        ShowCustomMessage(FailureText(kAccionFallida, e.what()), windowTitle().toStdString(), mb::IconError);
    }
}

void TFMainMonitor::RestoreLayoutHeights()
{
    try {
        const int est = LayoutStorage.ReadInteger(std::string(kFormName) + "\\cpEst.Height", kCpEstHeight);
        svResumen->cpEstHeight = std::max(kCpEstCaption, est);
        const int carta =
            LayoutStorage.ReadInteger(std::string(kFormName) + "\\lvResumenCarta.Height", kCartaHeight);
        svResumen->split->setSizes({std::max(1, pnMain->height() - carta), std::max(kCartaHeight, carta)});
    } catch (const std::exception &) {
        // A damaged layout file leaves the designed heights.
    }
}

void TFMainMonitor::StoreLayoutHeights()
{
    try {
        LayoutStorage.WriteInteger(std::string(kFormName) + "\\cpEst.Height", svResumen->cpEstHeight);
        if (svResumen->lvResumenCarta->isVisible())
            LayoutStorage.WriteInteger(std::string(kFormName) + "\\lvResumenCarta.Height",
                                       svResumen->lvResumenCarta->height());
    } catch (const std::exception &) {
    }
}

// ---- Handlers ----------------------------------------------------------------

void TFMainMonitor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
        // The size it was given before it was shown arrives unseen: fill the board now.
        Guarded([this] { FormResize(); });
    }
}

void TFMainMonitor::FormShow()
{
    if (TMonitorStartupUiQt::SplashVisible(CommandLineArgs()) && FTouchSplash) {
        FTouchSplash->close();
        QCoreApplication::processEvents();
    }
    MoveToSecondMonitor(this);
    btnMinimize2->setText(QString());
}

void TFMainMonitor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutWindow();
    if (isVisible()) Guarded([this] { FormResize(true); });
}

void TFMainMonitor::FormResize(bool sizeOnly)
{
    if (closed_) return;
    svAppMenu->hide();
    svResumen->setVisible(data_.Settings->GetMostrarPanelResumen());
    svResumen->Place();
    if (Board) {
        Board->setGeometry(0, 0, pnMain->width(), pnMain->height());
        // The database out of reach, no read can be made: the rows on screen
        // are laid out again for the new size, the cook's selection with
        // them; the return reads everything anyway.
        if (sizeOnly && Connection && Connection->Lost()) {
            Board->Relayout();
            return;
        }
        // The board and the course list.
        const TPanelMonitor::RefreshKind kind =
            sizeOnly ? TPanelMonitor::RefreshKind::Resize : TPanelMonitor::RefreshKind::Reload;
        Board->Refresh(BoardFilterNow(), Owed(returnOwed_, kind), true);
    }
}

void TFMainMonitor::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TFMainMonitor::FormClose()
{
    if (closed_) return;
    closed_ = true;
    // Nothing may reach the board or the monitor once they are freed.
    Timer->stop();
    if (actionTimer_) actionTimer_->stop();
    // Let go of aside: a server that does not answer holds the window no longer.
    if (BDEvents) data_.Aside.Release(data_.Conexiones(), std::move(BDEvents));
    qApp->removeEventFilter(this);
    StoreLayoutHeights();
    delete Board;
    Board = nullptr;
    // Its transaction and reads, aside too.
    if (BoardData) data_.Aside.Release(data_.Conexiones(), std::move(BoardData));
    Monitor.reset();
    Seller.reset();
}

void TFMainMonitor::TimerTimer()
{
    if (closed_ || !Board || !Seller) return;
    ShowStatus(mainmonitor::MakeStatusLine(db::DateTime::now(), Board->OrderPanelCount(), Board->DishTotal(),
                                           userLogin_, Seller->NOMBRE, Seller->VENDEDOR_, Monitor->MODO));
}

void TFMainMonitor::ShowStatus(const mainmonitor::StatusLine &status)
{
    status_ = status;
    for (std::size_t i = 0; i < 6; ++i) StatusBar->Texts[i] = QString::fromStdString(status_.Panels[i]);
    pnClock->setText(QString::fromStdString(status_.Clock));
    StatusBar->update();
}

QString TFMainMonitor::StatusShown(int panel) const
{
    return StatusBar->ShownText(panel);
}

void TFMainMonitor::BDEventsEventAlert(const std::string &)
{
    if (closed_ || !Board) return;
    if (mainmonitor::CountWhileSelected(Board->SelectedCount(), Board->PendingRefresh)) return;
    RefreshAll();
}

void TFMainMonitor::cboEstadoChange()
{
    if (closed_ || !Board) return;
    Board->PendingRefresh = 0;
    RefreshBoard(nullptr);
}

void TFMainMonitor::svResumenGesture(int gestureId)
{
    if (gestureId == gesture::Left)
        SetSummaryOpen(true);
    else if (gestureId == gesture::Right)
        SetSummaryOpen(false);
}

void TFMainMonitor::cpEstButtonClick(bool minimise)
{
    svResumen->cpEstHeight = minimise ? kCpEstCaption : kCpEstHeight;
    svResumen->Arrange();
    StoreLayoutHeights();
}

void TFMainMonitor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // ApplicationEvents1Minimize: the window goes back to its screen.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        MoveToSecondMonitor(this);
}

bool TFMainMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // ApplicationEvents1Message: a press of the left, right or middle button,
    // or the wheel, anywhere outside the open side menu (and outside its
    // button) closes it; the press goes on. Other buttons (back, forward)
    // leave it open.
    const auto closesMenu = [event] {
        if (event->type() == QEvent::Wheel) return true;
        if (event->type() != QEvent::MouseButtonPress) return false;
        const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
        return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
    };
    if (closesMenu() && AppMenuOpen() && watched->isWidgetType()) {
        const QPoint pos = QCursor::pos();
        QPoint global = pos;
        if (event->type() == QEvent::MouseButtonPress)
            global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (!PointInControl(svAppMenu, global) && !PointInControl(btnAplicacion, global)) svAppMenu->hide();
    }
    // Strokes over the summary panel.
    gesture::StrokeTracker &stroke = summaryStroke_;
    const bool onSummary = watched == svResumen || watched == svResumen->caption ||
                           watched == svResumen->lvResumen->viewport() ||
                           watched == svResumen->lvResumenCarta->viewport();
    if (onSummary) {
        if (event->type() == QEvent::MouseButtonPress)
            stroke.Begin(static_cast<QMouseEvent *>(event)->globalPosition());
        else if (event->type() == QEvent::MouseMove && stroke.Active())
            stroke.Move(static_cast<QMouseEvent *>(event)->globalPosition());
        else if (event->type() == QEvent::MouseButtonRelease && stroke.Active()) {
            const int id = stroke.End(static_cast<QMouseEvent *>(event)->globalPosition());
            if (id != gesture::None) svResumenGesture(id);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Actions -----------------------------------------------------------------

void TFMainMonitor::ApplyState(const std::string &state, const std::string &incident)
{
    if (closed_ || !Board) return;
    ApplyState(Board->Data() ? Board->Take(Board->Widgets().SelectedWidgets()) : nullptr, state, incident);
}

void TFMainMonitor::ApplyState(TakenDishes taken, const std::string &state, const std::string &incident)
{
    if (closed_ || !Board) return;
    // The lines are the press's from now on (unselected, shown as being
    // saved); they show their new state once the change answers, and the
    // reload follows. A change that could not reach the database changed
    // nothing: the lines are chosen again and the board stays as it is, to
    // be read once the database is back.
    QPointer<TFMainMonitor> self(this);
    const auto answered = [self](WriteResult r) {
        if (!self || self->closed_) return;
        self->UpdateActions();
        if (r != WriteResult::OutOfReach && r != WriteResult::Uncertain) self->RefreshBoard(nullptr);
    };
    if (taken)
        Board->Widgets().ApplyState(std::move(taken), state, incident, answered);
    else
        Board->Widgets().ApplyState(state, incident, answered);
    UpdateActions();
}

void TFMainMonitor::acPreparacionExecute() { ApplyState("1"); }
void TFMainMonitor::acListoExecute() { ApplyState("2"); }
void TFMainMonitor::acServidoExecute() { ApplyState("4"); }
void TFMainMonitor::acFinalizadoExecute() { ApplyState("3"); }
void TFMainMonitor::acNoDisponibleExecute() { ApplyState("-2"); }

void TFMainMonitor::acIncidenciaExecute()
{
    // The picker opens once the texts are read; a second touch meanwhile opens no second one.
    if (incidentAsked_ || !RunIncidentDialog) return;
    incidentAsked_ = true;
    QPointer<TFMainMonitor> self(this);
    const std::shared_ptr<void> once(nullptr, [self](void *) {
        if (self) self->incidentAsked_ = false;
    });
    // The dishes chosen now are the incident's: what the cook touches while
    // the texts are read is left for the next press. Chosen again when the
    // picker is not accepted or never opens.
    TakenDishes taken;
    if (Board && Board->Data()) {
        taken = Board->Take(Board->Widgets().SelectedWidgets());
        taken->GiveBack = true;
        UpdateActions();
    }
    Aside([this] { return TFAddIncidencia::ReadIncidents(data_.ReadTransaction); },
          [this, once, taken](std::vector<std::string> stored) {
              std::string incident;
              const int accepted = RunIncidentDialog(incident, stored);
              if (closed_ || !Board) return;
              if (accepted != 1) {
                  if (taken) Board->GiveBack(*taken);
                  UpdateActions();
                  return;
              }
              if (taken)
                  ApplyState(taken, "-1", incident);
              else
                  ApplyState("-1", incident);
          });
}
void TFMainMonitor::acMostLeftExecute()
{
    if (Board) Board->ScrollHome();
    UpdateActions();
}

void TFMainMonitor::acLeftExecute()
{
    if (Board) Board->ScrollLeft();
    UpdateActions();
}

void TFMainMonitor::acRightExecute()
{
    if (Board) Board->ScrollRight();
    UpdateActions();
}

void TFMainMonitor::acMostRightExecute()
{
    if (Board) Board->ScrollEnd();
    UpdateActions();
}

void TFMainMonitor::acRefrescarExecute()
{
    if (closed_ || !Board) return;
    Board->PendingRefresh = 0;
    RefreshBoard(nullptr);
}

void TFMainMonitor::acImprimirExecute()
{
    if (closed_ || !Board) return;
    // The slips are printed aside, in turn with the board's changes; the
    // lines chosen are let go once they are.
    std::vector<TLineaComandaData> chosen;
    for (TLabelComanda *w : Board->Widgets().SelectedWidgets()) chosen.push_back(w->Data);
    const TReadyDishPrintContext ctx = TReadyDishPrintContext::From(data_);
    TPanelMonitor *board = Board;
    QPointer<TFMainMonitor> self(this);
    Board->Change([this, self, board, chosen, ctx](TPanelMonitor::Turn turn) {
        data_.Aside.Post(
            board, data_.Conexiones(), [lines = board->DishesNow(chosen), ctx] { readydish::PrintLines(lines, ctx); },
            [self, board, chosen, turn](TAsideOutcome<void> outcome) {
                for (TLabelComanda *w : board->WidgetsOf(chosen)) {
                    w->SetSelected(false);
                    w->Paint();
                }
                if (!self) return;
                try {
                    outcome.Get();
                } catch (const std::exception &e) {
                    // Without the database the banner says why: the box only that nothing was printed.
                    const bool lost = self->Connection && self->Connection->Report(e);
                    ShowCustomMessage(lost ? std::string(kPrintFailedMessage) : ErrorText(kPrintFailedMessage, e),
                                      self->windowTitle().toStdString(), mb::IconError);
                }
                self->UpdateActions();
            });
    });
    UpdateActions();
}

void TFMainMonitor::acMinimizarExecute()
{
    showMinimized();
    ToggleAppMenu();
}

void TFMainMonitor::acExitExecute()
{
    if (EndProgram)
        EndProgram();
    else
        close();
}

void TFMainMonitor::acConfigExecute()
{
    if (RunConfigDialog && RunConfigDialog() == mb::IdOk) {
        ApplySettings();
        FormResize();
    }
}

void TFMainMonitor::acAboutExecute()
{
    if (ShowAbout) ShowAbout();
}

void TFMainMonitor::acUserLoginExecute()
{
    // One login at a time: it opens once "Seguridad\UsarIdPIN" is read.
    if (userChangeAsked_) return;
    userChangeAsked_ = true;
    QPointer<TFMainMonitor> self(this);
    const std::shared_ptr<void> once(nullptr, [self](void *) {
        if (self) self->userChangeAsked_ = false;
    });
    Aside(
        [this] {
            try {
                return data_.DBStorage.ReadBoolean("Seguridad\\UsarIdPIN", false);
            } catch (const db::Error &e) {
                if (e.connectionLost()) throw;
            } catch (const std::exception &) {
            }
            return false;
        },
        [this, once](bool usarIdPIN) {
            // Sign in on a scratch user: the current one stays unless the new
            // one is identified and may see the monitor.
            auto scratch = std::make_shared<TUsuario>();
            const bool identified = RunLogin && RunLogin(*scratch, usarIdPIN);
            struct Changed {
                bool refused = false;
                std::string login, vendedor;
            };
            Aside(
                [this, scratch, identified] {
                    Changed c;
                    TUsuario &user = *data_.CurrentUser;
                    if (identified) {
                        if (mainmonitor::HoldsWeight(data_.Reading([&] { return scratch->PermisoMonitor(); }),
                                                     scratch->BitConsultar))
                            user.Assign(*scratch);
                        else
                            c.refused = true;
                    }
                    if (user.LOGIN == "admin") user.SetVendedor("");
                    c.login = user.LOGIN;
                    c.vendedor = user.VENDEDOR_;
                    return c;
                },
                [this, once](Changed c) {
                    if (c.refused)
                        ShowCustomMessage(
                            "¡NO TIENE PERMISOS SUFICIENTES PARA ACCEDER A LA CONSULTA DE DATOS EN EL MONITOR!",
                            framework::applicationTitle(), mb::IconInformation, 0, true, false);
                    userLogin_ = c.login;
                    LoadSeller(c.vendedor);
                    ReadSaveRight();
                    UpdateActions();
                    TimerTimer();
                });
        });
}

void TFMainMonitor::ReadSaveRight()
{
    TUsuario *user = data_.CurrentUser.get();
    const int weight = user->BitGuardar;
    const auto unknown = [this](const std::exception &e) {
        // Not known: no state buttons until it is (read again when the
        // connection is back).
        const bool could = std::exchange(CanChangeStates, false);
        UpdateActions();
        if (could) LayoutWindow();
        if (Connection && Connection->Report(e)) return;
        ShowCustomMessage(std::string(TMonitorData::kPermisoIlegible) + e.what(), windowTitle().toStdString(),
                          mb::IconError);
    };
    if (Connection && Connection->Lost()) {
        unknown(data_.TPVDB.lostError());
        return;
    }
    // Upkeep: a tap asked meanwhile (which checks the right itself) goes first.
    data_.Aside.PostYielding(this, data_.Conexiones(),
                             [this, user] { return data_.Reading([user] { return user->PermisoMonitor(); }); },
                             [this, weight, unknown](TAsideOutcome<int> right) {
                                 const bool could = CanChangeStates;
                                 try {
                                     CanChangeStates = mainmonitor::HoldsWeight(right.Get(), weight);
                                 } catch (const std::exception &e) {
                                     unknown(e);
                                     return;
                                 }
                                 UpdateActions();
                                 // The state buttons came or went: the bottom bar fits them again.
                                 if (CanChangeStates != could) LayoutWindow();
                             });
}

void TFMainMonitor::acWebSupportExecute()
{
    if (OpenUrl) OpenUrl(mainmonitor::WebSupportUrl());
}

void TFMainMonitor::acTeamviewerExecute()
{
    const std::string path = mainmonitor::RemoteHelpPath(ProgramFolder);
    const QFileInfo file(QString::fromStdString(path));
    if (file.isFile() && file.isExecutable()) {
        if (StartProgram) StartProgram(path);
    } else {
        ShowCustomMessage("No se encuentra el fichero " + path, windowTitle().toStdString(), mb::IconError);
    }
}

void TFMainMonitor::btnAplicacionClick()
{
    ToggleAppMenu();
}
