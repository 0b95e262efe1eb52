// Every dialog the kitchen program opens, on a real X server of 1024 x 768
// without a window manager, as kiosk machines run (ctest starts this program
// under xvfb-run): each opens over the full-screen board, above it, with the
// input, and every control of it whole on the screen; each closes by a touch
// (a kitchen screen has no keyboard, and no window manager draws a close
// box), and the board takes touches again once it is closed; and a dialog
// minimised as a window manager minimises it, with the board beneath it,
// comes back with the board.
//
// The table names each dialog class the program can open; a test reads the
// sources for every dialog class there is, so a new one fails here until it
// has its row.
#include "catalogue/Zeltora.h"
#include "db/Query.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "monitor/dialogs/AddIncidencia.h"
#include "monitor/dialogs/ColorPickerBox.h"
#include "monitor/dialogs/FConfigMonitor.h"
#include "monitor/dialogs/FTouchSplash.h"
#include "monitor/dialogs/TouchLogin.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/window/FMainMonitor.h"
#include "parties/Vendedor.h"
#include "touch/BitBtnWithColor.h"
#include "touch/CustomMessageBox.h"
#include "touch/PINPad.h"
#include "touch/SelectorConjunto.h"
#include "touch/TouchImages.h"
#include "touch/TouchBaseForm.h"
#include "touch/TecladoEstandar.h"
#include "update/FActualizar.h"
#include "update/FYesNoDialog.h"
#include "update/UpdateTriggers.h"
#include "update/VekoClient.h"

#include "monitor/tests/WindowTestEnv.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// The board's picture: magenta and green pixels in turn, a pattern no dialog
// paints, so that two of its pixels side by side inside a dialog's place on
// the screen are the board showing through.
QColor BoardPixel(int x, int y) { return (x + y) % 2 ? QColor(0, 255, 0) : QColor(255, 0, 255); }

QBrush BoardPicture()
{
    QImage tile(2, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tile.setPixelColor(x, y, BoardPixel(x, y));
    return QBrush(tile);
}

xcb_connection_t *X()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The program's top-level windows as the X server stacks them, bottom first.
std::vector<xcb_window_t> Stacking()
{
    std::vector<xcb_window_t> out;
    xcb_connection_t *c = X();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree) return out;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    out.assign(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    return out;
}

bool Mapped(xcb_window_t w)
{
    xcb_connection_t *c = X();
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return mapped;
}

xcb_window_t InputFocus()
{
    xcb_connection_t *c = X();
    xcb_get_input_focus_reply_t *f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t w = f ? f->focus : XCB_NONE;
    free(f);
    return w;
}

xcb_atom_t Atom(const char *name)
{
    xcb_connection_t *c = X();
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return atom;
}

// A 32-bit property of a window, empty when it has none.
std::vector<uint32_t> Property(xcb_window_t w, const char *name)
{
    xcb_connection_t *c = X();
    std::vector<uint32_t> out;
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, Atom(name), XCB_ATOM_ANY, 0, 64), nullptr);
    if (r && r->format == 32) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
}

// Whether a window manager that follows the window's Motif hints offers it a
// minimise button: a title bar drawn (no decorations given, or all, or the
// title) and minimising not taken away (no functions given; or, with the
// bit "all", minimise not among those it takes away; or, without it,
// minimise among those it lists).
bool OffersMinimise(xcb_window_t w)
{
    constexpr uint32_t kFunctions = 1, kDecorations = 2;
    constexpr uint32_t kAll = 1, kMinimise = 8, kTitle = 8;
    const std::vector<uint32_t> hints = Property(w, "_MOTIF_WM_HINTS");
    if (hints.size() < 3) return true;
    const uint32_t flags = hints[0], functions = hints[1], decorations = hints[2];
    const bool title = !(flags & kDecorations) || (decorations & (kAll | kTitle));
    if (!title) return false;
    if (!(flags & kFunctions)) return true;
    return (functions & kAll) ? !(functions & kMinimise) : (functions & kMinimise) != 0;
}

// What an ICCCM window manager does to minimise a window (to its icon): it
// takes the window off the screen and says so in its WM_STATE.
void MinimiseAsAWindowManagerDoes(xcb_window_t w)
{
    xcb_connection_t *c = X();
    constexpr uint32_t kIconicState = 3;
    const uint32_t state[] = {kIconicState, XCB_WINDOW_NONE};
    xcb_unmap_window(c, w);
    const xcb_atom_t wmState = Atom("WM_STATE");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, state);
    xcb_flush(c);
}

int Place(const std::vector<xcb_window_t> &stack, xcb_window_t w)
{
    const auto it = std::find(stack.begin(), stack.end(), w);
    return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
}

// The board's pixels the screen shows inside the dialog's place (the board
// stands at the screen's origin).
int BoardPixelsOver(const QRect &place)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = place & screen->geometry();
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const auto board = [&](int x, int y) {
        return shot.pixelColor(x, y).rgb() == BoardPixel(area.x() + x, area.y() + y).rgb();
    };
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x + 1 < shot.width(); ++x)
            if (board(x, y) && board(x + 1, y)) ++n;
    return n;
}

struct World;

// One dialog of the program: its class, how the program opens it (modally,
// over `board`), and the actions that show each of its pages (none: one page).
struct Dialog {
    const char *className;
    std::function<void(World &, QWidget *board)> open;
    std::function<std::vector<std::function<void(QDialog &)>>()> pages = {};
    const char *variant = "";  // a second row of one class: what it tries
    // Controls touched in the dialog before it is closed, each opening
    // another dialog of the program over it (closed by touch in turn).
    std::vector<const char *> through = {};
};

// What the dialogs read: a business database with sellers, kitchen monitors
// and incidents, the suite's database, the settings file, the updates file.
struct World {
    wintest::ProgramFolders folders;
    testsupport::TestDatabase business{testsupport::Schema::Business};
    testsupport::TestDatabase suite{testsupport::Schema::Suite};
    std::unique_ptr<TConfigMonitor> settings;
    TPlantillaVendedores sellers;
    TUsuario user;
    std::unique_ptr<TImageList> nav32 = touch::MakeNavImageList(32), nav48 = touch::MakeNavImageList(48);

    World()
    {
        suite.exec("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH) VALUES (1, 'Bar Central', '', 3050, 'a')");
        business.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('COC', 'Cocina', 0)");
        business.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('BAR', 'Barra', 1)");
        business.exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PIN, PERFIL_) VALUES "
                      "('01', 'Ana', 'ana', 'pw1', '1111', 'COC')");
        business.exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PIN, PERFIL_) VALUES "
                      "('02', 'Luis', 'luis', '', '', 'COC')");
        int id = 1;
        for (const char *t : {"'Quemado'", "'Falta producto'", "'Cliente alérgico: sin frutos secos'"})
            business.exec("INSERT INTO LINEACOMANDA (IDCOMANDA, DESC_INCIDENCIA) VALUES (" + std::to_string(id++) + ", " +
                          t + ")");
        settings = std::make_unique<TConfigMonitor>(folders.Dir().file("Zeltora.ini"));
        db::Query q(business.tr());
        sellers.Cargar(q);
    }
};

void PrintTo(const Dialog &dialog, std::ostream *out) { *out << dialog.className << dialog.variant; }

const std::vector<Dialog> &Dialogs()
{
    static const std::vector<Dialog> dialogs{
        {"TFCustomMessageBox",
         [](World &, QWidget *) {
             ShowCustomMessage("No se ha podido imprimir el plato listo: la impresora «Cocina» no responde.",
                               "Zeltora", mb::IconWarning | mb::YesNo);
         }},
        {.className = "TFCustomMessageBox",
         .open =
             [](World &, QWidget *) {
                 // Longer than the screen is high: dishes a printer could not
                 // take, one a line, as a kitchen may select them.
                 std::string message = "No se han impreso:";
                 for (int i = 1; i <= 45; ++i) message += "\n«Plato del día número " + std::to_string(i) + "»";
                 ShowCustomMessage(message, "Zeltora", mb::IconError);
             },
         .variant = "Long"},
        {"TFTecladoEstandar",
         [](World &, QWidget *) { InputBox("Zeltora", "Texto de la incidencia", "Sin sal"); }},
        {"TFTouchSplash",
         [](World &, QWidget *) {
             // As the program's about box: the one splash, shown at start-up
             // before the board was made and hidden once the board was up.
             ASSERT_NE(FTouchSplash, nullptr);
             FTouchSplash->AcercaDe = true;
             FTouchSplash->exec();
         }},
        {"TFConfigMonitor",
         [](World &w, QWidget *board) {
             TConfigMonitorArgs args;
             args.Settings = w.settings.get();
             args.Suite = &w.suite.tr();
             args.Business = &w.business.tr();
             args.ReloadSuite = [] {};
             TFConfigMonitor dialog(board, args);
             dialog.exec();
         },
         [] {
             std::vector<std::function<void(QDialog &)>> pages;
             for (const char *page : {"btnKorvane", "btnFuncion", "btnImpresion", "btnPersonalizacion"})
                 pages.push_back([page](QDialog &d) {
                     auto *button = d.findChild<QPushButton *>(page);
                     ASSERT_NE(button, nullptr) << page;
                     button->click();
                 });
             return pages;
         }},
        {"TFAddIncidencia",
         [](World &w, QWidget *board) {
             std::string incident;
             TFAddIncidencia dialog(board, incident, TFAddIncidencia::ReadIncidents(w.business.tr()), w.nav32.get(),
                                    w.nav48.get());
             dialog.exec();
         }},
        {"TFTouchLogin",
         [](World &w, QWidget *board) {
             const TTouchLoginArgs args{w.user, w.sellers, w.business.tr(), false, w.settings.get(), QColor(8, 158, 95),
                                        "Restaurante Demo", w.nav32.get(), w.nav48.get(), nullptr};
             TFTouchLogin::Run(board, args);
         }},
        {"TFPINPad",
         [](World &, QWidget *board) {
             std::string secret;
             TFPINPad pad(board, std::nullopt, &secret);
             pad.exec();
         }},
        {"TFSelectorConjunto",
         [](World &w, QWidget *board) {
             TFSelectorConjunto selector(board, w.business.tr(), w.nav32.get(), w.nav48.get());
             selector.Select(QStringLiteral("MONITORES"), std::make_unique<TConjuntoMonitores>());
         }},
        {"QColorDialog", [](World &, QWidget *board) { TColorPickerBox::ChooseColor(board, clNone); }},
        {"TFActualizar",
         [](World &w, QWidget *board) {
             // A service that refuses at once: the dialog says so and waits.
             std::ofstream(w.folders.Dir().file("veko.ini"))
                 << "[Server]\nURL=https://127.0.0.1:1/datasnap/rest/TVEKO/IsAlive\n";
             TdmVEKOClient client;
             client.SetIniFolder(w.folders.Dir().path());
             std::string installer;
             TVersion installed;
             TFActualizar dialog(board, nullptr, installer, "ZELT", &installed);
             dialog.ClientFactory = [&client] { return &client; };
             dialog.exec();
         }},
        {"TFYesNoDialog",
         [](World &, QWidget *board) {
             TFYesNoDialog dialog(board);
             dialog.exec();
         }},
    };
    return dialogs;
}

// The dialogs as a cook meets them: each one alone, and the update dialog as
// the about box opens it ("Actualizar"), on a service that refuses at once.
std::vector<Dialog> DialogsAsTheProgramOpensThem()
{
    std::vector<Dialog> all = Dialogs();
    all.push_back({.className = "TFTouchSplash",
                   .open =
                       [](World &w, QWidget *) {
                           ASSERT_NE(FTouchSplash, nullptr);
                           std::ofstream(w.folders.Dir().file("veko.ini"))
                               << "[Server]\nURL=https://127.0.0.1:1/datasnap/rest/TVEKO/IsAlive\n";
                           TdmVEKOClient client;
                           client.SetIniFolder(w.folders.Dir().path());
                           FTouchSplash->PrepareUpdate = [&client](UpdateTriggerContext &ctx) {
                               ctx.PermisoActualizar = [] { return 15; };
                               ctx.PrepareDialog = [&client](TFActualizar &d) {
                                   d.ClientFactory = [&client] { return &client; };
                               };
                           };
                           FTouchSplash->AcercaDe = true;
                           FTouchSplash->exec();
                           FTouchSplash->PrepareUpdate = nullptr;
                       },
                   .variant = "Actualizar",
                   .through = {"btnActualizar"}});
    return all;
}

// The control of a dialog that closes it by a touch, none when it has none:
// the touch dialogs' exit button, a message box's last answer, the pads'
// close control, the about box's close button, Qt's own dialogs' Cancel.
QWidget *CloseControl(QDialog &dialog)
{
    if (auto *box = qobject_cast<TFCustomMessageBox *>(&dialog)) {
        for (QWidget *b : {static_cast<QWidget *>(box->FM_CANCEL), static_cast<QWidget *>(box->FM_NO),
                           static_cast<QWidget *>(box->FM_OK)})
            if (!b->isHidden()) return b;
        return nullptr;
    }
    if (auto *keyboard = qobject_cast<TFTecladoEstandar *>(&dialog)) return keyboard->findChild<QWidget *>("pnHeader");
    if (auto *splash = qobject_cast<TFTouchSplash *>(&dialog)) return splash->btnCerrar;
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>())
        if (QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel)) return cancel;
    for (const char *name : {"botonSalir", "btnClose"})
        if (auto *w = dialog.findChild<QWidget *>(name); w && w->isVisible()) return w;
    for (auto *b : dialog.findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == QStringLiteral("Cancelar")) return b;
    return nullptr;
}

// A finger on the screen at the control's centre, as the X server's touch
// screen delivers it.
void Touch(QWidget *control)
{
    static QPointingDevice *finger = QTest::createTouchDevice();
    QWidget *window = control->window();
    const QPoint at = control->mapTo(window, control->rect().center());
    QTest::touchEvent(window, finger).press(0, at, window);
    QTest::touchEvent(window, finger).release(0, at, window);
}

// Touches that reach a widget (a finger's, or the mouse's Qt makes of it: a
// press, or a double click when it follows another at the same place).
class Touches : public QObject {
public:
    explicit Touches(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::TouchBegin || e->type() == QEvent::MouseButtonPress ||
            e->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }
};

// Answers the dialogs of a row by touch as each comes up on the screen: the
// row's own dialog first gets the touches of its `through`, then every
// dialog is closed by the touch of its close control (after `meet`, when
// given, has looked at it). Each touch is a delivery of its own, not inside
// this timer's: the dialog it opens runs a loop in which the timer must fire.
class CloseByTouch {
public:
    CloseByTouch(const Dialog &row, std::function<void(QDialog &)> meet = {}) : row_(row), meet_(std::move(meet))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(20);
    }
    std::vector<std::string> met;         // the dialogs that came up, in order
    std::vector<std::string> notClosed;   // those that had no control to close them, or did not close by it

private:
    void Look()
    {
        if (busy_) return;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() ||
            !Mapped(dialog->winId()))
            return;
        const std::string name = dialog->metaObject()->className();
        if (dialog == touched_) {
            // Touched, and still there: touched again each second, as a cook
            // would (a dialog may refuse to close while it is busy), then given up.
            if (since_.elapsed() < 1000 * retouches_) return;
            if (since_.elapsed() > 10000) {
                notClosed.push_back(name);
                touched_ = nullptr;
                dialog->reject();
                return;
            }
            ++retouches_;
            if (QWidget *control = control_)
                QTimer::singleShot(0, control, [control] { Touch(control); });
            return;
        }
        if (!first_ && name == row_.className) first_ = dialog;
        busy_ = true;
        QTimer::singleShot(0, dialog, [this, dialog = QPointer<QDialog>(dialog), name] {
            busy_ = false;
            if (!dialog) return;
            if (!seen_.count(dialog.data())) {
                seen_.insert(dialog.data());
                met.push_back(name);
                if (meet_) {
                    busy_ = true;
                    meet_(*dialog);
                    busy_ = false;
                    if (!dialog || !dialog->isVisible()) return;
                }
            }
            QWidget *control = nullptr;
            if (dialog == first_ && next_ < row_.through.size()) {
                control = dialog->findChild<QWidget *>(row_.through[next_++]);
                EXPECT_NE(control, nullptr) << row_.through[next_ - 1];
            } else {
                control = CloseControl(*dialog);
            }
            if (!control) {
                notClosed.push_back(name);
                dialog->reject();
                return;
            }
            touched_ = dialog;
            control_ = control;
            retouches_ = 1;
            since_.start();
            Touch(control);
        });
    }
    const Dialog &row_;
    std::function<void(QDialog &)> meet_;
    QTimer timer_;
    bool busy_ = false;
    QPointer<QDialog> first_, touched_;  // touched_: the dialog last touched, while it is the one in front
    QPointer<QWidget> control_;
    std::set<QDialog *> seen_;
    std::size_t next_ = 0;
    QElapsedTimer since_;
    int retouches_ = 1;
};

// Dialog classes of the sources that the kitchen program never opens.
const std::map<std::string, std::string> &NotOpened()
{
    static const std::map<std::string, std::string> classes{
        {"TFTouchBaseForm", "the touch dialogs' base"},
        {"TTouchPopup", "the pop-up pads' base"},
        {"TFConfiguracionCR", "the report launcher's settings: the kitchen prints its slips without it"},
        {"TFConfiguracionCR_Tactil", "the report launcher's settings: the kitchen prints its slips without it"},
        {"TReportPreview", "the kitchen prints its slips without a preview"},
    };
    return classes;
}

std::string SourceDir()
{
    if (const char *s = std::getenv("ZEL_SOURCE_DIR")) return s;
    return ZEL_SOURCE_DIR_DEFAULT;
}

std::string RowName(const ::testing::TestParamInfo<Dialog> &info)
{
    return std::string(info.param.className) + info.param.variant;
}

class OnTheScreen : public ::testing::TestWithParam<Dialog> {
protected:
    static void SetUpTestSuite() { testsupport::qtApp(); }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under an X server (ctest: xvfb-run)";
        ASSERT_NE(X(), nullptr);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
        InstallTouchMessageHook();
        TFConfigMonitor::PrinterNames = [] { return std::vector<std::string>{"Cocina", "Barra"}; };
        // As the program starts: the splash first, then the board, full
        // screen and frameless, over it; the splash hidden once the board is up.
        splash = std::make_unique<TFTouchSplash>();
        FTouchSplash = splash.get();
        splash->show();
        ASSERT_TRUE(wintest::WaitFor([&] { return Mapped(splash->winId()); }));
        board = std::make_unique<QWidget>(nullptr, TFMainMonitor::kWindowFlags);
        board->setAutoFillBackground(true);
        QPalette pal = board->palette();
        pal.setBrush(QPalette::Window, BoardPicture());
        board->setPalette(pal);
        TFMainMonitor::PlaceOnScreen(*board);
        board->show();
        splash->hide();
        board->activateWindow();
        ASSERT_TRUE(wintest::WaitFor([&] { return Mapped(board->winId()) && QApplication::activeWindow() == board.get(); }));
    }

    void TearDown() override
    {
        board.reset();
        FTouchSplash = nullptr;
        splash.reset();
        TFConfigMonitor::PrinterNames = savedPrinters;
    }

    // The dialog above the board on the X server, the screen showing it and
    // not the board there, the input its; every control whole on the screen.
    void Check(QDialog &dialog, const std::string &page)
    {
        SCOPED_TRACE(page);
        const xcb_window_t id = dialog.winId();
        const bool settled = wintest::WaitFor(
            [&] {
                return Mapped(id) && InputFocus() == id && QApplication::activeWindow() == &dialog &&
                       BoardPixelsOver(dialog.frameGeometry()) == 0;
            },
            10000);
        const std::vector<xcb_window_t> stack = Stacking();
        EXPECT_GT(Place(stack, id), Place(stack, board->winId())) << "beneath the board";
        EXPECT_EQ(BoardPixelsOver(dialog.frameGeometry()), 0) << "the board shows where the dialog is";
        EXPECT_EQ(InputFocus(), id) << "the input is not the dialog's";
        EXPECT_EQ(QApplication::activeWindow(), &dialog);
        EXPECT_TRUE(settled);

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
            << "the dialog at " << dialog.x() << "," << dialog.y() << " " << dialog.width() << " x " << dialog.height();
        const touchtest::ControlsOnScreen controls = touchtest::controlsOnScreen(&dialog, screen);
        EXPECT_GT(controls.controls, 0);
        for (const std::string &cut : controls.cut) ADD_FAILURE() << cut << ": cut or off the screen";
        // The picture first: the size check below moves the window and back,
        // which the screen shows only once the server has repainted.
        const QString name = QStringLiteral("on-screen-%1%2.png")
                                 .arg(QString::fromStdString(std::string(GetParam().className) + GetParam().variant),
                                      page.empty() ? QString() : QStringLiteral("-") + QString::fromStdString(page));
        QGuiApplication::primaryScreen()->grabWindow(0).save(wintest::ScreenshotPath(name));
        // Where the screen is large enough a touch dialog keeps its designed size.
        if (auto *form = qobject_cast<TFTouchBaseForm *>(&dialog)) {
            const QRect size = form->geometry();
            form->FitToScreen(QRect(0, 0, 1920, 1080));
            EXPECT_EQ(form->size(), form->DesignedSize());
            form->setGeometry(size);
        }
    }

    std::unique_ptr<TFTouchSplash> splash;
    std::unique_ptr<QWidget> board;
    std::function<std::vector<std::string>()> savedPrinters = TFConfigMonitor::PrinterNames;
};

TEST_P(OnTheScreen, OpensAboveTheBoardWithTheInputAndFitsTheScreen)
{
    const Dialog &row = GetParam();
    World world;
    wintest::ModalWatchdog guard;
    bool checked = false;
    wintest::When(
        [] {
            QWidget *modal = QApplication::activeModalWidget();
            return modal && modal->isVisible() && qobject_cast<QDialog *>(modal);
        },
        [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            EXPECT_EQ(std::string(dialog->metaObject()->className()), row.className);
            Check(*dialog, "");
            if (row.pages) {
                int n = 0;
                for (const auto &show : row.pages()) {
                    show(*dialog);
                    wintest::Pump(20);
                    Check(*dialog, std::to_string(++n));
                }
            }
            checked = true;
            dialog->reject();
        });
    row.open(world, board.get());
    EXPECT_TRUE(checked) << "no dialog opened";
    EXPECT_TRUE(board->isVisible());
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, OnTheScreen, ::testing::ValuesIn(Dialogs()), RowName);

class ClosedByTouch : public OnTheScreen {
protected:
    // Opens the row's dialog over the board and closes each dialog that comes
    // up by touch (once `meet` has looked at it); nothing of them (a window
    // left modal, a grab) may keep the board from taking a touch afterwards.
    // The dialogs that came up.
    std::vector<std::string> OpenAndCloseByTouch(std::function<void(QDialog &)> meet)
    {
        const Dialog &row = GetParam();
        World world;
        wintest::ModalWatchdog guard;
        Touches onTheBoard(board.get());
        CloseByTouch closer(row, std::move(meet));
        row.open(world, board.get());
        for (const std::string &name : closer.notClosed) ADD_FAILURE() << name << " does not close by touch";
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "a window is left modal";
        Touch(board.get());
        EXPECT_TRUE(wintest::WaitFor([&] { return onTheBoard.count > 0; }, 3000)) << "the board took no touch";
        return closer.met;
    }
};

// Each dialog closes by a touch on its own control, none offers a minimise
// button, and afterwards the board takes a touch again.
TEST_P(ClosedByTouch, EachDialogClosesByTouchAndTheBoardTakesTouchesAfterIt)
{
    const std::vector<std::string> met = OpenAndCloseByTouch([](QDialog &dialog) {
        EXPECT_FALSE(OffersMinimise(dialog.winId())) << dialog.metaObject()->className() << " offers a minimise button";
    });
    EXPECT_FALSE(met.empty()) << "no dialog opened";
    EXPECT_EQ(met.size(), 1 + GetParam().through.size()) << "the row's dialog, and one for each touch through it";
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, ClosedByTouch, ::testing::ValuesIn(DialogsAsTheProgramOpensThem()),
                         RowName);

class MinimisedWithTheBoard : public ClosedByTouch {};

// A window manager's minimise of a dialog (its own button, or the window's
// menu), which takes its owner, the board, off the screen with it: both come
// back at once, the dialog in front, and the cook goes on by touch.
TEST_P(MinimisedWithTheBoard, TheDialogAndTheBoardComeBack)
{
    bool minimised = false;
    OpenAndCloseByTouch([&](QDialog &dialog) {
        if (minimised) return;
        minimised = true;
        const xcb_window_t id = dialog.winId();
        MinimiseAsAWindowManagerDoes(id);
        MinimiseAsAWindowManagerDoes(board->winId());
        EXPECT_TRUE(wintest::WaitFor([&] { return Mapped(id) && Mapped(board->winId()); }, 5000))
            << "dialog on the screen: " << Mapped(id) << ", board: " << Mapped(board->winId());
        EXPECT_FALSE(dialog.isMinimized());
        EXPECT_FALSE(board->isMinimized());
        const std::vector<xcb_window_t> stack = Stacking();
        EXPECT_GT(Place(stack, id), Place(stack, board->winId())) << "beneath the board";
    });
    EXPECT_TRUE(minimised) << "no dialog opened";
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, MinimisedWithTheBoard, ::testing::ValuesIn(Dialogs()), RowName);

// Every class of the program's folders that is a dialog (a QDialog, directly
// or through another such class) has its row in the table, or is named among
// those the program never opens.
TEST(EveryDialogOfTheProgram, HasItsRowOnTheScreen)
{
    const std::regex declaration(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))");
    std::map<std::string, std::string> base;
    for (const char *folder : {"touch", "monitor", "update", "reports"}) {
        for (const auto &entry : fs::recursive_directory_iterator(fs::path(SourceDir()) / folder)) {
            if (entry.path().extension() != ".h" || entry.path().string().find("/tests/") != std::string::npos)
                continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator m(text.begin(), text.end(), declaration), end; m != end; ++m)
                base[(*m)[1]] = (*m)[2];
        }
    }
    ASSERT_GT(base.size(), 20u) << "the sources under " << SourceDir();
    std::set<std::string> rows;
    for (const Dialog &d : Dialogs()) rows.insert(d.className);
    std::set<std::string> dialogs;
    for (const auto &[name, parent] : base) {
        std::string up = parent;
        for (int depth = 0; depth < 10 && up != "QDialog" && base.count(up); ++depth) up = base.at(up);
        if (up == "QDialog") dialogs.insert(name);
    }
    EXPECT_TRUE(dialogs.count("TFAddIncidencia") && dialogs.count("TFPINPad")) << "the sources read as they are";
    for (const std::string &name : dialogs)
        EXPECT_TRUE(rows.count(name) || NotOpened().count(name))
            << name << " is a dialog without its row in the table of OnTheScreen";
    for (const std::string &name : rows)
        EXPECT_TRUE(dialogs.count(name) || name.rfind("Q", 0) == 0) << name << " is no dialog class of the sources";
}

}  // namespace
