/*
 * Shows the monitor's settings on four pages above a built-in keyboard and writes them back on
 * accept. BuildPages makes the controls, the Layout methods place them, CargarConfiguracion fills
 * them from args_.Settings and GuardarConfiguracion stores them. The lists of databases and
 * monitors are read through TAside::Call and shown when they arrive; conexionesOpen_ and
 * monitoresOpen_ tell whether each has been read, so that a list still missing does not overwrite
 * its setting. idBD_ is the database whose default monitor is shown and stored. Reloading saves
 * first, has the suite database reopened and then fills the dialog again.
 */
#include "monitor/dialogs/FConfigMonitor.h"

#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/Log.h"
#include "framework/MessageHook.h"
#include "monitor/dialogs/ColorPickerBox.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/window/MainMonitorImages.h"
#include "monitor/startup/Aside.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/widgets/WidgetStyle.h"
#include "reports/ReportLayout.h"
#include "touch/BitBtnWithColor.h"
#include "touch/GPanel.h"
#include "touch/TouchImages.h"
#include "touch/TouchKeyboard.h"
#include "touch/VclColor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using widgetstyle::PixelFont;

namespace {

constexpr int kKeyboardHeight = 300;
constexpr int kPageButtonsWidth = 200;
constexpr int kCaptionHeight = 30;
// Name of the dynamic property that holds a lookup's key apart from its current index, so a key
// can be kept while the list is empty or lacks it.
const char *const kKeyProperty = "lookupKey";

// A page: the captioned panel that fills it.
QWidget *Page(QStackedWidget *stack, const char *name, const QString &caption)
{
    auto *page = new QWidget(stack);
    page->setObjectName(name);
    // A child widget does not paint its palette's window colour unless this is set.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    auto *bar = new QLabel(caption, page);
    // LayoutMain finds the caption bar by this name.
    bar->setObjectName(QStringLiteral("caption"));
    bar->setFont(PixelFont(QStringLiteral("Segoe UI"), 13, true));
    bar->setAlignment(Qt::AlignCenter);
    bar->setAutoFillBackground(true);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    bp.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(bp);
    // A provisional width; LayoutMain sets it to the width of the pages.
    bar->setGeometry(0, 0, 2000, kCaptionHeight);
    stack->addWidget(page);
    return page;
}

// A group of the connection page: a medium-grey caption bar over its controls.
QWidget *Group(QWidget *page, const QString &caption, int top)
{
    auto *group = new QWidget(page);
    group->setGeometry(10, top, 860, 150);
    // The bar must stay the first label made in the group: LayoutKorvane takes the first direct
    // QLabel child as the bar to resize.
    auto *bar = new QLabel(caption, group);
    bar->setFont(PixelFont(QStringLiteral("Segoe UI"), 13, true));
    bar->setAutoFillBackground(true);
    bar->setIndent(8);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, touch::VclColor(touch::clMedGray));
    bp.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(bp);
    bar->setGeometry(0, 0, 860, 26);
    return group;
}

QLabel *Label(QWidget *parent, const QString &text, int x, int y, int w = 190)
{
    auto *l = new QLabel(text, parent);
    l->setFont(PixelFont(QStringLiteral("Arial"), 11, true));
    l->setGeometry(x, y, w, 24);
    return l;
}

// A check box as wide as its caption (LayoutFuncion places them).
QCheckBox *Check(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    // Set before the size hint is asked for, since the hint depends on the font.
    c->setFont(PixelFont(QStringLiteral("Arial"), 11));
    c->setGeometry(x, y, c->sizeHint().width(), 28);
    return c;
}

// The hints are written with "\r" line breaks; a tool tip breaks lines at "\n".
QString Hint(const char *text) { return QString::fromUtf8(text).replace(QLatin1Char('\r'), QLatin1Char('\n')); }

// The caption broken at blanks into lines no wider than width (a caption that
// fits stays whole).
QString Wrapped(const QFontMetrics &fm, const QString &text, int width)
{
    QString out, line;
    for (const QString &word : text.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A line is closed when the next word would make it too wide. If "uno dos" measures 65 and
        // "uno dos tres" 105, a width of 100 gives "uno dos" and "tres". A single word wider than
        // the limit is not split: it gets a line of its own.
        if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            out += line + QLatin1Char('\n');
            line = word;
        } else {
            line = candidate;
        }
    }
    return out + line;
}

// Returned as a QPushButton but made as a TBitBtnWithColor, which the static casts in BuildPages
// and MarkPageButton rely on.
QPushButton *PageButton(QWidget *parent, const char *name, const QString &text, const QImage &image)
{
    auto *b = new TBitBtnWithColor(text, parent);
    b->setObjectName(name);
    b->setFont(PixelFont(QStringLiteral("Arial"), 13, true));
    b->SetFaceColor(QColor(0xEE, 0xEE, 0xEE));
    b->SetFontColor(Qt::black);
    b->SetGlyph(image);
    b->SetGlyphMargin(8);
    // A click toggles a checkable button before its clicked signal. MarkPageButton then sets the
    // state again, so pressing the button of the page already shown leaves it checked.
    b->setCheckable(true);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// A replaceable function, so the printer list can come from elsewhere; FillPrinters treats an
// empty one as no printers.
std::function<std::vector<std::string>()> TFConfigMonitor::PrinterNames = [] {
    std::vector<std::string> names;
    for (const QString &n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
    return names;
};

// Settings, Suite, Business and Aside are plain pointers into data, so data must outlive the
// dialog that gets these arguments.
TConfigMonitorArgs TConfigMonitorArgs::From(TMonitorData &data)
{
    TConfigMonitorArgs a;
    a.Settings = data.Settings.get();
    a.Suite = &data.TranSIS;
    a.Business = &data.ReadTransaction;
    // Made aside by calls that may outlive the data module (its start
    // abandoned while a read hangs): they run on what they took now.
    a.ReadLists = [uses = data.ForAside()] {
        // A database the program holds no connection to now (an outage
        // took it) is read where the settings say it is.
        Lists lists;
        TMonitorData::ReadSettingsLists(uses, lists.Conexiones, lists.Monitores);
        return lists;
    };
    a.ReloadSuite = [uses = data.ForAside()] { TMonitorData::ReconnectSuiteSystemDB(uses); };
    // Unlike the two calls above, this one refers to data itself. The dialog calls it from the
    // handler that receives the outcome of a reload, not from within the reload.
    a.ReloadFailed = [&data](const std::exception &e) { data.SuiteReloadFailed(e); };
    a.Aside = &data.Aside;
    a.Uses = data.Conexiones();
    return a;
}

// Builds the controls, places them, fits the form to the screen and loads the values last. The
// printers are listed before CargarConfiguracion runs, because it selects the stored printer by
// searching the filled box.
TFConfigMonitor::TFConfigMonitor(QWidget *owner, const TConfigMonitorArgs &args)
    : TFTouchBaseForm(owner, QStringLiteral("FConfigMonitor"), QSize(1098, 758)), args_(args)
{
    setWindowTitle(QStringLiteral("Configuración"));
    SetTitle(QStringLiteral("Configuración"));
    BuildPages();

    btnAceptar = new TBitBtnWithColor(pnPie);
    btnAceptar->setObjectName("btnAceptar");
    // 37632 is 0x009300, with blue in the high byte and red in the low one: green 147, no red and
    // no blue.
    btnAceptar->SetFaceColor(touch::VclColor(37632));
    btnAceptar->SetGlyph(touch::DrawGlyph(touch::Glyph::Accept, 26));
    btnAceptar->SetModalResult(mb::IdOk);
    btnAceptar->setAutoDefault(false);
    connect(btnAceptar, &QPushButton::clicked, this, &TFConfigMonitor::btnAceptarClick);

    // Both choosers are members that can be replaced, and an empty string from them means that
    // nothing was chosen.
    ChooseLayoutFile = [this](const std::string &current) {
        const QString filter = QString::fromUtf8(kReportLayoutFilter) +
                               QStringLiteral(";;Archivos (*.rpt);;Todos los archivos (*)");
        return QFileDialog::getOpenFileName(this, QStringLiteral("Formato Plato Listo"),
                                            QString::fromStdString(current), filter)
            .toStdString();
    };
    ChooseFolder = [this](const std::string &current) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Ubicación en servidor de Base de Datos Sistema"),
                                                 QString::fromStdString(current))
            .toStdString();
    };

    // No on-screen keyboard toggle here: the keyboard is part of the dialog.
    spTouchKB->hide();
    ApplyColourScheme();
    // Places the controls once here, since fitting to the screen brings a resize only if the size
    // changes.
    LayoutMain();
    // On a screen smaller than the design (a 1024 x 768 touch screen) the
    // dialog takes the screen's width and its pages lay out in it.
    FitToScreen(ScreenArea());

    // The connection page first; no database remembered until a list is read.
    btnKorvaneClick();
    idBD_ = 0;
    FillPrinters();
    CargarConfiguracion();
}

TFConfigMonitor::~TFConfigMonitor() = default;

// Makes the controls of all four pages once. The positions given here are the design's;
// LayoutMain, LayoutKorvane and LayoutFuncion later move or resize those that depend on the form's
// width.
void TFConfigMonitor::BuildPages()
{
    pnBotonesPaginas = new QWidget(pnMain);
    pnBotonesPaginas->setObjectName("pnBotonesPaginas");
    pnBotonesPaginas->setAutoFillBackground(true);
    QPalette gp = pnBotonesPaginas->palette();
    // 6266376 is 0x5F9E08: blue 95, green 158, red 8.
    gp.setColor(QPalette::Window, touch::VclColor(6266376));
    pnBotonesPaginas->setPalette(gp);
    using namespace mainimages;
    btnKorvane = PageButton(pnBotonesPaginas, "btnKorvane", QStringLiteral("Korvane"), Draw(BaseDatos));
    btnFuncion = PageButton(pnBotonesPaginas, "btnFuncion", QStringLiteral("Funcionamiento"), Draw(Funcionamiento));
    btnImpresion = PageButton(pnBotonesPaginas, "btnImpresion", QStringLiteral("Impresión"), Draw(Imprimir));
    btnPersonalizacion =
        PageButton(pnBotonesPaginas, "btnPersonalizacion", QStringLiteral("Personalización"), Draw(Personalizacion));
    // The caller's images replace the drawn ones when it supplies them.
    if (args_.Images32) {
        static_cast<TBitBtnWithColor *>(btnKorvane)->SetGlyph(args_.Images32->Get(BaseDatos));
        static_cast<TBitBtnWithColor *>(btnFuncion)->SetGlyph(args_.Images32->Get(Funcionamiento));
        static_cast<TBitBtnWithColor *>(btnImpresion)->SetGlyph(args_.Images32->Get(Imprimir));
        static_cast<TBitBtnWithColor *>(btnPersonalizacion)->SetGlyph(args_.Images32->Get(Personalizacion));
    }
    // Buttons 43 high with 10 between them: tops at 5, 58, 111 and 164.
    int by = 5;
    for (QPushButton *b : {btnKorvane, btnFuncion, btnImpresion, btnPersonalizacion}) {
        b->setGeometry(6, by, 188, 43);
        by += 43 + 10;
    }
    connect(btnKorvane, &QPushButton::clicked, this, &TFConfigMonitor::btnKorvaneClick);
    connect(btnFuncion, &QPushButton::clicked, this, &TFConfigMonitor::btnFuncionClick);
    connect(btnImpresion, &QPushButton::clicked, this, &TFConfigMonitor::btnImpresionClick);
    connect(btnPersonalizacion, &QPushButton::clicked, this, &TFConfigMonitor::btnPersonalizacionClick);

    plPaginas = new QStackedWidget(pnMain);
    plPaginas->setObjectName("plPaginas");

    // Korvane: the system databases' server and the business database.
    plKorvane = Page(plPaginas, "plKorvane", QStringLiteral("Conexión con Korvane"));
    QWidget *sistema = Group(plKorvane, QStringLiteral("Acceso Base de Datos Sistema"), kCaptionHeight + 10);
    Label(sistema, QStringLiteral("IP:"), 12, 40);
    edIPSistema = new QLineEdit(sistema);
    edIPSistema->setObjectName("edIPSistema");
    edIPSistema->setGeometry(210, 40, 160, 26);
    // Four numbers of 0 to 255, or nothing (a local connection).
    edIPSistema->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(^\s*((25[0-5]|2[0-4]\d|1?\d?\d)(\.(25[0-5]|2[0-4]\d|1?\d?\d)){0,3}\.?)?\s*$)")),
        edIPSistema));
    Label(sistema, QStringLiteral("Puerto Servidor:"), 12, 76);
    edPort = new QSpinBox(sistema);
    edPort->setObjectName("edPort");
    // The spin box holds a value to this range, so a stored port of 70000 would show as 65535.
    edPort->setRange(0, 65535);
    edPort->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edPort->setGeometry(210, 76, 100, 26);
    Label(sistema, QStringLiteral("Ruta:"), 12, 112);
    edRutaBDSistema = new QLineEdit(sistema);
    edRutaBDSistema->setObjectName("edRutaBDSistema");
    edRutaBDSistema->setGeometry(210, 112, 560, 26);
    btnRutaBDSistema = new QPushButton(QStringLiteral("..."), sistema);
    btnRutaBDSistema->setObjectName("btnRutaBDSistema");
    btnRutaBDSistema->setGeometry(776, 112, 40, 26);
    btnRutaBDSistema->setAutoDefault(false);
    connect(btnRutaBDSistema, &QPushButton::clicked, this, [this] {
        // The chooser is looked up at the click, so one set after construction is used. An empty
        // answer keeps the path already in the edit.
        const std::string folder = ChooseFolder ? ChooseFolder(edRutaBDSistema->text().toStdString()) : "";
        if (!folder.empty()) edRutaBDSistema->setText(QString::fromStdString(folder));
    });

    QWidget *negocio = Group(plKorvane, QStringLiteral("Acceso Base de Datos"), kCaptionHeight + 170);
    Label(negocio, QStringLiteral("Seleccione base de datos:"), 12, 40);
    lcbBaseDatos = new QComboBox(negocio);
    lcbBaseDatos->setObjectName("lcbBaseDatos");
    lcbBaseDatos->setMaxVisibleItems(8);
    lcbBaseDatos->setGeometry(210, 40, 400, 28);
    // eventFilter watches this box for the loss of focus, which also takes over the database
    // chosen.
    lcbBaseDatos->installEventFilter(this);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the list does not run this. The key is stored first because lcbBaseDatosExit reads it from
    // the property.
    connect(lcbBaseDatos, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        lcbBaseDatos->setProperty(kKeyProperty, lcbBaseDatos->itemData(i));
        lcbBaseDatosExit();
    });
    btnReloadBDS = new QPushButton(QStringLiteral("Recargar"), negocio);
    btnReloadBDS->setObjectName("btnReloadBDS");
    btnReloadBDS->setGeometry(620, 38, 110, 32);
    btnReloadBDS->setAutoDefault(false);
    connect(btnReloadBDS, &QPushButton::clicked, this, &TFConfigMonitor::acReloadBDSExecute);
    Label(negocio, QStringLiteral("Monitor por defecto:"), 12, 86);
    lcbMonDefecto = new QComboBox(negocio);
    lcbMonDefecto->setObjectName("lcbMonDefecto");
    lcbMonDefecto->setMaxVisibleItems(8);
    lcbMonDefecto->setGeometry(210, 86, 400, 28);
    // Lets eventFilter catch the keys that clear the default monitor.
    lcbMonDefecto->installEventFilter(this);
    // Only the key is noted here; the setting is written by GuardarConfiguracion.
    connect(lcbMonDefecto, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { lcbMonDefecto->setProperty(kKeyProperty, lcbMonDefecto->itemData(i)); });

    // Funcionamiento: the board's behaviour.
    plFuncion = Page(plPaginas, "plFuncion", QStringLiteral("Opciones Generales de Funcionamiento"));
    // Rows 40 pixels apart: the first box uses y as it is and the following ones step it with "y
    // += 40" inside the call. LayoutFuncion places the boxes again once the page's width is known.
    int y = kCaptionHeight + 16;
    const int left = 16, right = 470;
    cbDblClickPlatos = Check(plFuncion, "cbDblClickPlatos",
                             QStringLiteral("Avanzar estado preparación al hacer doble click  sobre el plato"), left, y);
    cbDblClickPlatos->setToolTip(
        Hint("Avance del estado de la línea de comanda: Preparación -> Listo -> Finalizado (no se contempla "
             "servido)\rPara un correcto funcionamiento en entorno táctil es necesario deshabilitar la "
             "función Drag&Drop"));
    cbAgruparLineasMenus = Check(plFuncion, "cbAgruparLineasMenus",
                                 QStringLiteral("Agrupar líneas de menús (Modo Comanda con Orden)"), left, y += 40);
    cbMostrarTiempoLinea = Check(plFuncion, "cbMostrarTiempoLinea",
                                 QStringLiteral("Mostrar tiempo transc. por línea de comanda"), left, y += 40);
    cbCambioLoc = Check(plFuncion, "cbCambioLoc", QStringLiteral("Informar de cambio de localizador"), left, y += 40);
    cbMostrarPanelResumen = Check(plFuncion, "cbMostrarPanelResumen",
                                  QStringLiteral("Mostrar panel de resumen de platos"), left, y += 40);
    // Passes y without a step, so it shares the row of the summary option it depends on.
    cbResumenDesglosado = Check(plFuncion, "cbResumenDesglosado",
                                QStringLiteral("Resumen deslgosado por menú y carta"), left + 226, y);
    // Clicked is not emitted by setChecked, so CargarConfiguracion calls this handler itself after
    // setting the box.
    connect(cbMostrarPanelResumen, &QCheckBox::clicked, this, &TFConfigMonitor::cbMostrarPanelResumenClick);
    cbMostrarExtrasResumen = Check(plFuncion, "cbMostrarExtrasResumen",
                                   QStringLiteral("Mostrar extras en panel de resumen de platos"), left, y += 40);
    cbLineasCanceladas = Check(plFuncion, "cbLineasCanceladas",
                               QStringLiteral("Sólo visualizar y resaltar líneas canceladas"), left, y += 40);
    cbLineasCanceladas->setToolTip(Hint("Muestra las líneas canceladas tachadas y en rojo y no se "
                                        "visualizan las líneas que rectifican las primeras"));
    cbOrdenInverso = Check(plFuncion, "cbOrdenInverso",
                           QStringLiteral("Mostrar comandas en orden inverso (primero las más recientes)"), left,
                           y += 40);
    // Back to the first row for the right column.
    y = kCaptionHeight + 16;
    cbGestosTactiles = Check(plFuncion, "cbGestosTactiles", QStringLiteral("Activar gestos táctiles"), right, y);
    cbGestosTactiles->setToolTip(
        Hint("Habilita los gestos táctiles en cabecera de comanda:\r\rArrastrar hacia la derecha: finalizar todos los "
             "platos\rUn círculo: en preparación\rUn check: los platos pasan a estado listo"));
    cbRetrocederEstado = Check(plFuncion, "cbRetrocederEstado",
                               QStringLiteral("Permitir retroceder estado en líneas de comanda finalizadas"), right,
                               y += 40);
    // The doubled ampersand shows as one; a single one would turn the next character into a
    // shortcut.
    cbDragDropMenu = Check(plFuncion, "cbDragDropMenu",
                           QStringLiteral("Habilitar Drag&&Drop en el mismo grupo de platos de menú"), right, y += 40);
    cbDragDropMenu->setToolTip(
        Hint("Habilita el soltar y arrastrar para modificar la posición de los platos de menú en un mismo grupo"));
    cbMostrarReferenciaComanda = Check(plFuncion, "cbMostrarReferenciaComanda",
                                       QStringLiteral("Mostrar referencia en la cabecera de la comanda"), right,
                                       y += 40);
    cbMostrarCantidadIzqOrdenDcha = Check(
        plFuncion, "cbMostrarCantidadIzqOrdenDcha",
        QStringLiteral("Mostrar cantidad a la izquierda y orden a la derecha en líneas de comanda"), right, y += 40);

    // Impresión: printer, slip layout and copies.
    plImpresion = Page(plPaginas, "plImpresion", QStringLiteral("Opciones de Impresión"));
    Label(plImpresion, QStringLiteral("Impresora de sistema:"), 16, kCaptionHeight + 20);
    cbImpresoraSistema = new QComboBox(plImpresion);
    cbImpresoraSistema->setObjectName("cbImpresoraSistema");
    cbImpresoraSistema->setGeometry(210, kCaptionHeight + 18, 400, 28);
    Label(plImpresion, QStringLiteral("Formato Plato Listo:"), 16, kCaptionHeight + 64);
    EditFmtPlatoListo = new QLineEdit(plImpresion);
    EditFmtPlatoListo->setObjectName("EditFmtPlatoListo");
    EditFmtPlatoListo->setGeometry(210, kCaptionHeight + 62, 560, 28);
    btnFmtPlatoListo = new QPushButton(QStringLiteral("..."), plImpresion);
    btnFmtPlatoListo->setObjectName("btnFmtPlatoListo");
    btnFmtPlatoListo->setGeometry(776, kCaptionHeight + 62, 40, 28);
    btnFmtPlatoListo->setAutoDefault(false);
    connect(btnFmtPlatoListo, &QPushButton::clicked, this, [this] {
        // A chosen path goes through LayoutFileChosen, which also warns about report files the
        // monitor cannot print. An empty answer leaves the edit as it was.
        const std::string path = ChooseLayoutFile ? ChooseLayoutFile(EditFmtPlatoListo->text().toStdString()) : "";
        if (!path.empty()) LayoutFileChosen(path);
    });
    cbCopiasCantidad = Check(plImpresion, "cbCopiasCantidad", QStringLiteral("Nº de copias en base a cantidad de la línea"),
                             16, kCaptionHeight + 108);

    // Personalización: colours and highlight time.
    plPersonal = Page(plPaginas, "plPersonal", QStringLiteral("Personalización"));
    auto *colores = new QGroupBox(QStringLiteral(" Colores "), plPersonal);
    colores->setObjectName("gbColores");
    colores->setFont(PixelFont(QStringLiteral("Arial"), 11, true));
    colores->setGeometry(16, kCaptionHeight + 14, 520, 290);
    // Holds the address of a member pointer, so the loop below can make the box and store it in
    // the right member from one table row.
    struct Picker {
        TColorPickerBox **box;
        const char *name;
        const char *caption;
    };
    const Picker pickers[] = {
        {&colBackgroundPC, "colBackgroundPC", "Fondo panel comandas:"},
        {&colTxtExtras, "colTxtExtras", "Texto extras:"},
        {&colTxtCabMenu, "colTxtCabMenu", "Cabecera menú:"},
        {&colBackComent, "colBackComent", "Fondo comentarios:"},
        {&colTxtCantidad, "colTxtCantidad", "Texto cantidad:"},
        {&colTxtReferencia, "colTxtReferencia", "Texto referencia:"},
    };
    // Rows start at 32 and step by 42, so the sixth is at 242 and its box ends at 242 - 2 + 28 =
    // 268, inside the group's height of 290.
    int py = 32;
    for (const Picker &p : pickers) {
        Label(colores, QString::fromUtf8(p.caption), 16, py, 180);
        *p.box = new TColorPickerBox(colores);
        (*p.box)->setObjectName(p.name);
        (*p.box)->setFont(PixelFont(QStringLiteral("Arial"), 11));
        (*p.box)->setGeometry(200, py - 2, 300, 28);
        py += 42;
    }
    // Gives this one picker a "Por defecto" entry, and with it a rebuilt list. It runs before
    // CargarConfiguracion selects the stored colour.
    colBackgroundPC->SetDefaultColor(clWhite);
    Label(plPersonal, QStringLiteral("Tiempo resaltado líneas modificadas:"), 16, kCaptionHeight + 322, 260);
    edMinsComandaHL = new QSpinBox(plPersonal);
    edMinsComandaHL->setObjectName("edMinsComandaHL");
    // A stored time above 99 shows as 99, since the spin box limits what setValue gives it.
    edMinsComandaHL->setRange(0, 99);
    edMinsComandaHL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edMinsComandaHL->setGeometry(280, kCaptionHeight + 320, 70, 28);
    auto *minutos = new QLabel(QStringLiteral("(minutos)"), plPersonal);
    minutos->setFont(PixelFont(QStringLiteral("Arial"), 11));
    minutos->setGeometry(358, kCaptionHeight + 322, 100, 24);

    TouchKeyboard = new TTouchKeyboard(pnMain);
    TouchKeyboard->setObjectName("TouchKeyboard");
    TouchKeyboard->SetGradient(touch::VclColor(touch::clGray), touch::VclColor(touch::clSilver));
}

// The keyboard takes the bottom 300 pixels, and the page buttons and pages share what is above.
// With a height of 650 the split is at 350; with 250 it is at 0, and the keyboard shrinks to 250.
void TFConfigMonitor::LayoutMain()
{
    const int w = pnMain->width(), h = pnMain->height();
    const int top = std::max(0, h - kKeyboardHeight);
    pnBotonesPaginas->setGeometry(0, 0, kPageButtonsWidth, top);
    plPaginas->setGeometry(kPageButtonsWidth, 0, std::max(0, w - kPageButtonsWidth), top);
    TouchKeyboard->setGeometry(0, top, w, h - top);
    // Direct children only, so that a label deeper in the page is not taken for its caption bar.
    for (QWidget *page : {plKorvane, plFuncion, plImpresion, plPersonal})
        if (auto *caption = page->findChild<QLabel *>(QStringLiteral("caption"), Qt::FindDirectChildrenOnly))
            caption->setGeometry(0, 0, plPaginas->width(), kCaptionHeight);
    // Left of the exit button, which stands 7 pixels from the footer's right
    // edge (placed from the footer: the exit button may not have moved yet).
    if (btnAceptar) btnAceptar->setGeometry(pnPie->width() - 7 - 40 - 8 - 40, botonSalir->y(), 40, 40);
    // These two run after plPaginas has its geometry, because both work from its width.
    LayoutKorvane();
    LayoutFuncion();
}

// The connection page's two groups at their designed width (860), or the
// page's where it is narrower; the path's edit gives way to its button.
void TFConfigMonitor::LayoutKorvane()
{
    // Ten pixels are left free on both sides: pages 824 wide give groups of 804, and from 880 up
    // the groups stay at 860.
    const int width = std::clamp(plPaginas->width() - 2 * 10, 0, 860);
    // The groups are not kept as members, so they are reached as the parents of a control that
    // stands in them.
    for (QWidget *group : {edIPSistema->parentWidget(), lcbBaseDatos->parentWidget()}) {
        group->resize(width, group->height());
        if (auto *bar = group->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) bar->resize(width, bar->height());
    }
    const int button = 40, gap = 6, margin = 4;
    // What the group leaves after the edit's start, the gap, the button and the margin. For a
    // width of 804 that is 804 - 210 - 6 - 40 - 4 = 544, and the button moves to 760. At 860 the
    // result of 600 is cut to 560, which puts the button at its designed 776.
    const int edit = std::clamp(width - edRutaBDSistema->x() - gap - button - margin, 0, 560);
    edRutaBDSistema->resize(edit, edRutaBDSistema->height());
    btnRutaBDSistema->move(edRutaBDSistema->x() + edit + gap, btnRutaBDSistema->y());
}

// The options page in two columns of rows 40 pixels apart, every caption
// whole: the first nine options on the left (the breakdown of the summary
// beside the summary), the last five on the right, after the widest on the
// left. A caption wider than the room left breaks into lines.
void TFConfigMonitor::LayoutFuncion()
{
    const int left = 16, gap = 24, top = kCaptionHeight + 16, row = 40;
    const QCheckBox *leftColumn[] = {cbDblClickPlatos,   cbAgruparLineasMenus,   cbMostrarTiempoLinea,
                                     cbCambioLoc,        cbMostrarPanelResumen,  cbMostrarExtrasResumen,
                                     cbLineasCanceladas, cbOrdenInverso};
    // rightEdge gathers the furthest right edge of the left column, and the right column starts 24
    // pixels after it. Widths come from the size hints, so another font moves the second column
    // along.
    int y = top, rightEdge = 0;
    for (const QCheckBox *c : leftColumn) {
        auto *box = const_cast<QCheckBox *>(c);
        box->setGeometry(left, y, box->sizeHint().width(), 28);
        rightEdge = std::max(rightEdge, box->geometry().right());
        // The breakdown option is placed in the same row, and its edge counts too, or the right
        // column could cover it.
        if (box == cbMostrarPanelResumen) {
            cbResumenDesglosado->setGeometry(box->geometry().right() + gap, y, cbResumenDesglosado->sizeHint().width(), 28);
            rightEdge = std::max(rightEdge, cbResumenDesglosado->geometry().right());
        }
        y += row;
    }
    const int x = rightEdge + gap;
    // With rightEdge at 500 and pages 900 wide, x is 524 and the room is 900 - 524 - 16 = 360. The
    // lower limit of 120 keeps the wrapping width positive on a narrow page.
    const int room = std::max(120, plPaginas->width() - x - left);
    y = top;
    for (QCheckBox *box : {cbGestosTactiles, cbRetrocederEstado, cbDragDropMenu, cbMostrarReferenciaComanda,
                           cbMostrarCantidadIzqOrdenDcha}) {
        // The unbroken caption is kept in a property the first time. The box's own text gets line
        // breaks below, and a later, wider layout must start again from the whole caption.
        QString caption = box->property("caption").toString();
        if (caption.isEmpty()) {
            caption = box->text();
            box->setProperty("caption", caption);
        }
        box->setText(caption);
        // The hint for the caption on one line, less the width of its text, leaves the part taken
        // by the check mark and spacing. The caption must be put back unbroken before this is
        // measured.
        const int indicator = box->sizeHint().width() - box->fontMetrics().horizontalAdvance(caption);
        box->setText(Wrapped(box->fontMetrics(), caption, room - indicator));
        const QSize hint = box->sizeHint();
        // The height grows with the number of lines, but is at least the 28 pixels of a box with
        // one line.
        box->setGeometry(x, y, std::min(hint.width(), room), std::max(28, hint.height()));
        y += row;
    }
}

void TFConfigMonitor::resizeEvent(QResizeEvent *event)
{
    TFTouchBaseForm::resizeEvent(event);
    // Nothing can be placed until BuildPages has made the pages.
    if (plPaginas) LayoutMain();
}

void TFConfigMonitor::FillPrinters()
{
    cbImpresoraSistema->clear();
    for (const std::string &name : PrinterNames ? PrinterNames() : std::vector<std::string>{})
        cbImpresoraSistema->addItem(QString::fromStdString(name));
    // Adding the first item to an empty combo box selects it. This takes the selection away, so no
    // printer is chosen unless the settings name one.
    cbImpresoraSistema->setCurrentIndex(-1);
}

void TFConfigMonitor::LayoutFileChosen(const std::string &path)
{
    // The path is kept in the edit even when the warning follows; the user decides whether to
    // choose again.
    EditFmtPlatoListo->setText(QString::fromStdString(path));
    // Compared in lower case, so "PLATO.RPT" is recognised too.
    const QString lower = QString::fromStdString(path).toLower();
    if (lower.endsWith(QStringLiteral(".rpt")))
        ShowCustomMessage("El fichero " + path +
                              " es un informe de Crystal Reports.\n\nEl monitor imprime los platos listos con "
                              "formatos propios (*.zrl); elija uno de ellos.",
                          windowTitle().toStdString(), mb::IconWarning);
}

// Gives an empty string when no key has been set, which callers treat as no choice.
std::string TFConfigMonitor::LookupKey(const QComboBox *lookup)
{
    return lookup->property(kKeyProperty).toString().toStdString();
}

void TFConfigMonitor::SetLookupKey(QComboBox *lookup, const std::string &key)
{
    // The key stays even when no item carries it (the lookup then shows nothing).
    const QString k = QString::fromStdString(key);
    lookup->setProperty(kKeyProperty, k);
    // An empty key shows nothing without a search, and findData gives -1 for a key no item
    // carries.
    lookup->setCurrentIndex(k.isEmpty() ? -1 : lookup->findData(k));
}

// Used when the arguments bring no ReadLists. A list stays without a value when its transaction is
// null or its database is not connected, which ShowLists tells apart from a list that was read and
// has no rows.
TConfigMonitorArgs::Lists TFConfigMonitor::ReadOwnLists(db::Transaction *suite, db::Transaction *business)
{
    TConfigMonitorArgs::Lists lists;
    // Reads two columns as pairs of key and text; the read scope covers the query from opening to
    // closing.
    const auto read = [](db::Transaction &tr, const char *sql, const char *key, const char *text) {
        db::ReadScope scope(tr);
        db::Query q(tr);
        q.sql().add(sql);
        q.open();
        TConfigMonitorArgs::Items items;
        for (q.first(); !q.eof(); q.next()) items.emplace_back(q.field(key).asString(), q.field(text).asString());
        q.close();
        return items;
    };
    if (suite && suite->database().connected())
        lists.Conexiones = read(*suite, "SELECT ID, DESCRIPCION FROM CONEXIONBD ORDER BY ID", "ID", "DESCRIPCION");
    if (business && business->database().connected())
        lists.Monitores = read(*business, "SELECT CODMON_, DESCMON FROM ZELTORA ORDER BY CODMON_", "CODMON_", "DESCMON");
    return lists;
}

// Replaces both lists with what was read. Called with no lists, it empties the boxes and marks
// both as unread, which keeps GuardarConfiguracion from writing their settings.
void TFConfigMonitor::ShowLists(const TConfigMonitorArgs::Lists &lists)
{
    lcbBaseDatos->clear();
    lcbMonDefecto->clear();
    conexionesOpen_ = lists.Conexiones.has_value();
    monitoresOpen_ = lists.Monitores.has_value();
    if (lists.Conexiones) {
        for (const auto &[id, text] : *lists.Conexiones)
            lcbBaseDatos->addItem(QString::fromStdString(text), QString::fromStdString(id));
        // The selection comes from the settings, and idBD_ takes the same id before
        // CargarMonDefecto uses it below to look up the default monitor.
        const int id = args_.Settings->GetIDBDKorvane();
        SetLookupKey(lcbBaseDatos, std::to_string(id));
        idBD_ = id;
    }
    if (lists.Monitores)
        for (const auto &[code, text] : *lists.Monitores)
            lcbMonDefecto->addItem(QString::fromStdString(text), QString::fromStdString(code));
    CargarMonDefecto();
}

// Fills the controls from the settings at once, except for the two database lists, which follow
// when their read ends. It runs at construction and again after a reload, so what is in the
// controls and not yet stored is replaced.
void TFConfigMonitor::CargarConfiguracion()
{
    TConfigMonitor &s = *args_.Settings;
    edIPSistema->setText(QString::fromStdString(s.GetSistemaIPServidor()));
    edPort->setValue(s.GetPortServidor());
    edRutaBDSistema->setText(QString::fromStdString(s.GetRutaBD()));

    cbDblClickPlatos->setChecked(s.GetAvanEstDblClickPlatos());
    cbMostrarPanelResumen->setChecked(s.GetMostrarPanelResumen());
    cbResumenDesglosado->setChecked(s.GetResumenDesglosado());
    cbMostrarExtrasResumen->setChecked(s.GetMostrarExtrasResumen());
    cbMostrarTiempoLinea->setChecked(s.GetMostrarTiempoLinea());
    cbCambioLoc->setChecked(s.GetInformarCambioLoc());
    cbAgruparLineasMenus->setChecked(s.GetAgruparLineasMenus());
    cbLineasCanceladas->setChecked(s.GetResaltarLineasCanceladas());
    cbOrdenInverso->setChecked(s.GetOrdenInverso());
    cbGestosTactiles->setChecked(s.GetGestosTactiles());

    // The lists are read afresh, aside: a reload may have changed the suite
    // database, an outage may have taken the program's connections.
    ShowLists({});
    TConfigMonitorArgs::Lists none;
    // The fallback copies the two transaction pointers and not the dialog, so the read does not
    // touch the dialog's members.
    const std::function<TConfigMonitorArgs::Lists()> read =
        args_.ReadLists ? args_.ReadLists
                        : std::function<TConfigMonitorArgs::Lists()>(
                              [suite = args_.Suite, business = args_.Business] { return ReadOwnLists(suite, business); });
    // Numbers the reads. If a reload asks for read 2 while read 1 is still out, the answer to read
    // 1 finds 1 against 2 and is dropped, whichever comes first.
    const std::uint64_t asked = ++listsAsked_;
    TAside::Call(args_.Aside, this, args_.Uses, read, [this, asked](TAsideOutcome<TConfigMonitorArgs::Lists> lists) {
        // Only the newest read shows; one that failed leaves the lists empty.
        if (asked != listsAsked_) return;
        try {
            // Get throws when the read failed, so the lists are shown inside the try; the error is
            // logged and the dialog stays usable with empty lists.
            ShowLists(lists.Get());
        } catch (const std::exception &e) {
            framework::logError(std::string("Listas de la configuración: ") + e.what());
            ShowLists({});
        }
    });

    const QString printer = QString::fromStdString(s.GetImpresoraSistema());
    // A stored printer that is not in the box gives -1 from findText and shows as no choice.
    cbImpresoraSistema->setCurrentIndex(printer.isEmpty() ? -1 : cbImpresoraSistema->findText(printer));
    EditFmtPlatoListo->setText(QString::fromStdString(s.GetFormatoPlatoListo()));
    cbCopiasCantidad->setChecked(s.GetCopiasCantidad());

    // setChecked above does not emit clicked, so the breakdown option's visibility is brought into
    // line here.
    cbMostrarPanelResumenClick();

    // A stored colour missing from a picker's list gets an entry of its own there, so it is not
    // changed by opening and accepting the dialog.
    colBackgroundPC->SetSelectedColor(s.GetColorBackGroundPC());
    colTxtExtras->SetSelectedColor(s.GetColorExtras());
    colTxtCabMenu->SetSelectedColor(s.GetColorCabMenu());
    colBackComent->SetSelectedColor(s.GetColorBackComent());
    colTxtCantidad->SetSelectedColor(s.GetColorCantidad());
    colTxtReferencia->SetSelectedColor(s.GetColorReferencia());

    cbRetrocederEstado->setChecked(s.GetRetrocederEstado());
    cbDragDropMenu->setChecked(s.GetDragDropMenu());
    edMinsComandaHL->setValue(s.GetMinsComandaHL());
    cbMostrarReferenciaComanda->setChecked(s.GetMostrarReferenciaComanda());
    cbMostrarCantidadIzqOrdenDcha->setChecked(s.GetMostrarCantidadIzqOrdenDcha());
}

void TFConfigMonitor::CargarMonDefecto()
{
    // Without a monitor list there is nothing to select from; the lookup's key is left alone until
    // the list arrives.
    if (!monitoresOpen_) return;
    SetLookupKey(lcbMonDefecto, args_.Settings->GetMonDefecto(idBD_));
}

// Writes the controls to the settings object, both on accept and before a reload. The two lookups
// are written on condition, since their boxes may still be waiting for a read.
void TFConfigMonitor::GuardarConfiguracion()
{
    TConfigMonitor &s = *args_.Settings;
    s.SetSistemaIPServidor(edIPSistema->text().toStdString());
    s.SetPortServidor(edPort->value());
    s.SetRutaBD(edRutaBDSistema->text().toStdString());

    s.SetAvanEstDblClickPlatos(cbDblClickPlatos->isChecked());
    s.SetMostrarPanelResumen(cbMostrarPanelResumen->isChecked());
    s.SetResumenDesglosado(cbResumenDesglosado->isChecked());
    s.SetMostrarExtrasResumen(cbMostrarExtrasResumen->isChecked());
    s.SetMostrarTiempoLinea(cbMostrarTiempoLinea->isChecked());
    s.SetInformarCambioLoc(cbCambioLoc->isChecked());
    s.SetAgruparLineasMenus(cbAgruparLineasMenus->isChecked());
    s.SetResaltarLineasCanceladas(cbLineasCanceladas->isChecked());
    s.SetOrdenInverso(cbOrdenInverso->isChecked());
    s.SetGestosTactiles(cbGestosTactiles->isChecked());
    s.SetMostrarReferenciaComanda(cbMostrarReferenciaComanda->isChecked());
    s.SetMostrarCantidadIzqOrdenDcha(cbMostrarCantidadIzqOrdenDcha->isChecked());

    if (conexionesOpen_) {
        bool ok = false;
        // An empty key is not a number, so ok is false and the stored database id is kept.
        const int id = QString::fromStdString(LookupKey(lcbBaseDatos)).toInt(&ok);
        if (ok) s.SetIDBDKorvane(id);
    }
    // Stored under idBD_, so every database has a default monitor of its own. After a switch to
    // another database monitoresOpen_ is false, and this is skipped.
    if (monitoresOpen_) s.SetMonDefecto(idBD_, LookupKey(lcbMonDefecto));

    // No selection is stored as an empty name, which CargarConfiguracion turns back into no
    // selection.
    s.SetImpresoraSistema(cbImpresoraSistema->currentIndex() < 0 ? std::string()
                                                                 : cbImpresoraSistema->currentText().toStdString());
    s.SetFormatoPlatoListo(EditFmtPlatoListo->text().toStdString());
    s.SetCopiasCantidad(cbCopiasCantidad->isChecked());

    s.SetColorBackGroundPC(colBackgroundPC->SelectedColor());
    s.SetColorExtras(colTxtExtras->SelectedColor());
    s.SetColorCabMenu(colTxtCabMenu->SelectedColor());
    s.SetColorBackComent(colBackComent->SelectedColor());
    s.SetColorCantidad(colTxtCantidad->SelectedColor());
    s.SetColorReferencia(colTxtReferencia->SelectedColor());

    s.SetMinsComandaHL(edMinsComandaHL->value());
    s.SetRetrocederEstado(cbRetrocederEstado->isChecked());
    s.SetDragDropMenu(cbDragDropMenu->isChecked());
}

void TFConfigMonitor::btnAceptarClick()
{
    // Stored before the dialog ends, so the settings are up to date when the caller sees IdOk.
    GuardarConfiguracion();
    done(mb::IdOk);
}

void TFConfigMonitor::acReloadBDSExecute()
{
    // Saved first, because CargarConfiguracion fills the controls from the settings afterwards and
    // would otherwise discard what was just typed.
    GuardarConfiguracion();
    // With no way to reopen the suite database, the values and lists are simply loaded again.
    if (!args_.ReloadSuite) {
        CargarConfiguracion();
        return;
    }
    // The suite's database opened again aside; the lists follow it.
    TAside::Call(args_.Aside, this, args_.Uses, args_.ReloadSuite, [this](TAsideOutcome<void> reloaded) {
        try {
            reloaded.Get();
        } catch (const std::exception &e) {
            // A failure is reported if the caller gave a handler, and the lists are read
            // afterwards in either case.
            if (args_.ReloadFailed) args_.ReloadFailed(e);
        }
        CargarConfiguracion();
    });
}

// Takes over the database chosen, after a selection and when the box loses focus. With idBD_ at 3
// and a choice of 5, the monitor list is emptied and marked unread, idBD_ becomes 5 and
// CargarMonDefecto returns at once. Accepting then stores database 5 and leaves the default
// monitors as they were.
void TFConfigMonitor::lcbBaseDatosExit()
{
    bool ok = false;
    const int selected = QString::fromStdString(LookupKey(lcbBaseDatos)).toInt(&ok);
    // An empty or non-numeric key means no database is chosen, so the current one stays.
    if (!ok) return;
    if (selected != idBD_) {
        // The monitor list belongs to the database the program is connected to.
        lcbMonDefecto->clear();
        // clear() removes the items but not the property, so the old database's monitor key has to
        // be emptied separately.
        lcbMonDefecto->setProperty(kKeyProperty, QString());
        monitoresOpen_ = false;
    }
    idBD_ = selected;
    CargarMonDefecto();
}

void TFConfigMonitor::MarkPageButton(QPushButton *active)
{
    // The page shown stands out in white with green text.
    for (QPushButton *b : {btnKorvane, btnFuncion, btnImpresion, btnPersonalizacion}) {
        // Valid because PageButton makes all four as TBitBtnWithColor.
        auto *button = static_cast<TBitBtnWithColor *>(b);
        button->setChecked(b == active);
        button->SetFaceColor(b == active ? QColor(Qt::white) : QColor(0xDD, 0xE8, 0xE2));
        button->SetFontColor(b == active ? touch::ThemeColor().darker(130) : QColor(0x20, 0x20, 0x20));
    }
}

// The four page handlers work alike: they switch the stack and mark the matching button, and the
// two calls belong together so that the marked button agrees with the page shown.
void TFConfigMonitor::btnKorvaneClick()
{
    plPaginas->setCurrentWidget(plKorvane);
    MarkPageButton(btnKorvane);
}

void TFConfigMonitor::btnFuncionClick()
{
    plPaginas->setCurrentWidget(plFuncion);
    MarkPageButton(btnFuncion);
}

void TFConfigMonitor::btnImpresionClick()
{
    plPaginas->setCurrentWidget(plImpresion);
    MarkPageButton(btnImpresion);
}

void TFConfigMonitor::btnPersonalizacionClick()
{
    plPaginas->setCurrentWidget(plPersonal);
    MarkPageButton(btnPersonalizacion);
}

void TFConfigMonitor::cbMostrarPanelResumenClick()
{
    // Hiding the option does not uncheck it, so its value is still saved and is there again when
    // the summary is turned back on.
    cbResumenDesglosado->setVisible(cbMostrarPanelResumen->isChecked());
}

bool TFConfigMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lcbMonDefecto && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Space or Delete clears the default monitor; an empty key is then stored on accept. The
        // event is consumed, so Space does not open the drop-down as it normally would.
        if (key == Qt::Key_Space || key == Qt::Key_Delete) {
            SetLookupKey(lcbMonDefecto, "");
            return true;
        }
    }
    // The event is passed on after this, because the combo box needs it for its own focus
    // handling.
    if (watched == lcbBaseDatos && event->type() == QEvent::FocusOut) lcbBaseDatosExit();
    return TFTouchBaseForm::eventFilter(watched, event);
}
