/*
 * Builds the touch version of the catalogue editor on top of TFTouchBaseForm, filling the base
 * form's main and footer panels with large controls. As in the desktop form, the slots only
 * collect the field texts and hand the work to a TEditorCatalogoCR bound to the tree, the category
 * box and the accept button. What it adds is the on-screen keyboard: an event filter catches taps
 * on the description and category fields and, when the keyboard toggle is down, runs a modal
 * keyboard whose text is written back to the field.
 */
#include "reports/ConfiguracionCR_Tactil.h"

#include "reports/ConfiguracionCR.h"
#include "reports/ReportLayout.h"
#include "touch/Anchor.h"
#include "touch/BitBtnWithColor.h"
#include "touch/GPanel.h"
#include "touch/TecladoEstandar.h"
#include "touch/TouchImages.h"
#include "touch/VclColor.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTransform>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Side of the square footer buttons in pixels, also used as the least height of the input fields
// so that they are as easy to hit.
constexpr int kFooterButton = 40;

// Draws at 32 pixels to match the tool bar's icon size. The rotation is in degrees, clockwise when
// positive, which lets one glyph serve two actions: -90 for "Subir" and 90 for "Bajar". Zero skips
// the transform.
QIcon glyphIcon(touch::Glyph glyph, int rotation = 0) {
    QImage image = touch::DrawGlyph(glyph, 32, QColor(40, 40, 40));
    if (rotation) image = image.transformed(QTransform().rotate(rotation));
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

// pnMain, pnPie, botonSalir and the keyboard toggle come from the base form, so its constructor
// must have run before the controls here are placed on them. The editor object is made last, when
// every widget it receives exists.
TFConfiguracionCR_Tactil::TFConfiguracionCR_Tactil(QWidget *owner, const std::string &iniFileName)
    : TFTouchBaseForm(owner, QStringLiteral("FConfiguracionCR_Tactil"), QSize(802, 532)) {
    setWindowTitle(QStringLiteral("Configuración listados CR"));
    SetTitle(QStringLiteral("CONFIGURACIÓN LISTADOS CR"));
    // Centred on the owner's window rather than on the screen.
    if (owner) {
        // Takes the top-level window that holds owner, so a nested widget may be passed as well.
        // With that frame centred on (960, 540) and a form of 802 by 532, the top left corner
        // lands on (559, 274). Without an owner the position is left alone.
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }

    QFont fuente = font();
    fuente.setPointSize(13);

    // The report being added.
    gbInformes = new QGroupBox(QStringLiteral("  Informes  "), pnMain);
    gbInformes->setObjectName(QStringLiteral("gbInformes"));
    gbInformes->setFont(fuente);
    nombreInforme = new QLineEdit(gbInformes);
    nombreInforme->setObjectName(QStringLiteral("nombreInforme"));
    nombreInforme->setMinimumHeight(kFooterButton);
    botonBuscarInforme = new QToolButton(gbInformes);
    botonBuscarInforme->setObjectName(QStringLiteral("botonBuscarInforme"));
    botonBuscarInforme->setText(QStringLiteral("…"));
    botonBuscarInforme->setFixedSize(kFooterButton, kFooterButton);
    descripcionInforme = new QLineEdit(gbInformes);
    descripcionInforme->setObjectName(QStringLiteral("descripcionInforme"));
    descripcionInforme->setMinimumHeight(kFooterButton);
    cboCategoria = new QComboBox(gbInformes);
    cboCategoria->setObjectName(QStringLiteral("cboCategoria"));
    // Editable, because typing an unknown name is how a category is made in this form.
    cboCategoria->setEditable(true);
    // Pressing Enter in the box must not put the typed text into its list; a name goes further
    // only when botonAddInformeClick passes it to the editor.
    cboCategoria->setInsertPolicy(QComboBox::NoInsert);
    cboCategoria->setMinimumHeight(kFooterButton);
    botonAddInforme = new TBitBtnWithColor(QStringLiteral("Añadir"), gbInformes);
    botonAddInforme->setObjectName(QStringLiteral("botonAddInforme"));
    botonAddInforme->SetFaceColor(touch::ThemeColor());
    botonAddInforme->SetFontColor(Qt::white);
    botonAddInforme->setMinimumSize(110, kFooterButton);
    botonAddInforme->setAutoDefault(false);
    // Taking no focus means a tap on the button leaves the cursor in the field being filled in.
    // The two footer buttons below are set up likewise.
    botonAddInforme->setFocusPolicy(Qt::NoFocus);

    auto *lyRuta = new QHBoxLayout;
    lyRuta->addWidget(nombreInforme);
    lyRuta->addWidget(botonBuscarInforme);
    auto *lyInformes = new QGridLayout(gbInformes);
    lyInformes->addWidget(new QLabel(QStringLiteral("Ruta"), gbInformes), 0, 0);
    lyInformes->addLayout(lyRuta, 0, 1, 1, 2);
    lyInformes->addWidget(new QLabel(QStringLiteral("Descripción"), gbInformes), 1, 0);
    lyInformes->addWidget(descripcionInforme, 1, 1, 1, 2);
    lyInformes->addWidget(new QLabel(QStringLiteral("Añadir a categoría"), gbInformes), 2, 0);
    lyInformes->addWidget(cboCategoria, 2, 1);
    lyInformes->addWidget(botonAddInforme, 2, 2);
    lyInformes->setColumnStretch(1, 1);

    // The tree and its tool bar.
    TreeConfiguracion = new QTreeWidget(pnMain);
    TreeConfiguracion->setObjectName(QStringLiteral("TreeConfiguracion"));
    TreeConfiguracion->setHeaderHidden(true);
    TreeConfiguracion->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeConfiguracion->setFont(fuente);
    tbAcciones = new QToolBar(pnMain);
    tbAcciones->setObjectName(QStringLiteral("tbAcciones"));
    tbAcciones->setOrientation(Qt::Vertical);
    tbAcciones->setIconSize(QSize(32, 32));
    tbAcciones->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The tool bar creates and owns these actions; the members only point at them.
    acSubirNivel = tbAcciones->addAction(glyphIcon(touch::Glyph::Next, -90), QStringLiteral("Subir"));
    acSubirNivel->setObjectName(QStringLiteral("acSubirNivel"));
    acBajarNivel = tbAcciones->addAction(glyphIcon(touch::Glyph::Next, 90), QStringLiteral("Bajar"));
    acBajarNivel->setObjectName(QStringLiteral("acBajarNivel"));
    acBorrar = tbAcciones->addAction(glyphIcon(touch::Glyph::Erase), QStringLiteral("Borrar"));
    acBorrar->setObjectName(QStringLiteral("acBorrar"));
    acBorrarTodo = tbAcciones->addAction(glyphIcon(touch::Glyph::Cancel), QStringLiteral("Borrar todo"));
    acBorrarTodo->setObjectName(QStringLiteral("acBorrarTodo"));

    auto *lyArbol = new QHBoxLayout;
    lyArbol->addWidget(TreeConfiguracion, 1);
    lyArbol->addWidget(tbAcciones);
    auto *lyMain = new QVBoxLayout(pnMain);
    lyMain->setContentsMargins(8, 6, 8, 6);
    lyMain->addWidget(gbInformes);
    lyMain->addLayout(lyArbol, 1);

    // Footer: keyboard toggle, reload, then accept beside the exit button.
    btnReload = new TBitBtnWithColor(pnPie);
    btnReload->setObjectName(QStringLiteral("btnReload"));
    btnReload->SetFaceColor(touch::ThemeColor());
    btnReload->SetGlyph(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(26, 26).toImage());
    btnReload->setToolTip(QStringLiteral("Recargar"));
    // Leaves room for one 40-pixel button at the left with gaps of 7, so x is 7 + 40 + 7 = 54.
    btnReload->setGeometry(7 + kFooterButton + 7, 3, kFooterButton, kFooterButton);
    btnAceptar = new TBitBtnWithColor(pnPie);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnAceptar->SetFaceColor(touch::VclColor(touch::clGreen));
    btnAceptar->SetGlyph(touch::DrawGlyph(touch::Glyph::Accept, 26));
    btnAceptar->setToolTip(QStringLiteral("Guardar"));
    // Placed once from where botonSalir stands now, 7 pixels to its left: with the exit button at
    // x = 750 this one starts at 703. The anchor below is for later size changes, as no layout
    // manages this panel's buttons here.
    btnAceptar->setGeometry(botonSalir->x() - 7 - kFooterButton, 3, kFooterButton, kFooterButton);
    touch::Anchor(btnAceptar, Qt::RightEdge | Qt::BottomEdge);
    for (TBitBtnWithColor *b : {btnReload, btnAceptar}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }

    connect(botonAddInforme, &QPushButton::clicked, this, &TFConfiguracionCR_Tactil::botonAddInformeClick);
    connect(acSubirNivel, &QAction::triggered, this, &TFConfiguracionCR_Tactil::botonSubirUnNivelClick);
    connect(acBajarNivel, &QAction::triggered, this, &TFConfiguracionCR_Tactil::botonBajarUnNivelClick);
    connect(acBorrar, &QAction::triggered, this, &TFConfiguracionCR_Tactil::botonEliminarItemClick);
    connect(acBorrarTodo, &QAction::triggered, this, &TFConfiguracionCR_Tactil::acBorrarTodoExecute);
    connect(btnReload, &QPushButton::clicked, this, &TFConfiguracionCR_Tactil::botonUpdateClick);
    connect(btnAceptar, &QPushButton::clicked, this, &TFConfiguracionCR_Tactil::botonGuardarClick);
    connect(botonBuscarInforme, &QToolButton::clicked, this, &TFConfiguracionCR_Tactil::botonBuscarInformeClick);
    descripcionInforme->installEventFilter(this);
    // Taps land on the line edit inside the combo box, not on the box itself, so that is what must
    // be watched. It exists only because setEditable(true) ran above; before that lineEdit()
    // returns null.
    cboCategoria->lineEdit()->installEventFilter(this);

    // A virtual call made while the base constructor runs cannot reach this class's override, so
    // the colours are applied again here, once the object is of this type.
    ApplyColourScheme();
    // The slots use editor_ unchecked, so it is set before Abrir and before the form can receive
    // any tap.
    editor_ = new TEditorCatalogoCR(FicheroCatalogoCR(iniFileName), TreeConfiguracion, cboCategoria, btnAceptar, this);
    editor_->Abrir();
}

TFConfiguracionCR_Tactil::~TFConfiguracionCR_Tactil() = default;

// The base scheme goes first; in the opposite order it could paint over the red title.
void TFConfiguracionCR_Tactil::ApplyColourScheme() {
    TFTouchBaseForm::ApplyColourScheme();
    pnTitulo->SetAllColors(touch::VclColor(touch::clRed));
}

// Calls AddInformeTactil where the desktop form calls AddInforme, because the category text may be
// a name that is not in the list yet.
void TFConfiguracionCR_Tactil::botonAddInformeClick() {
    editor_->AddInformeTactil(cboCategoria->currentText().toStdString(), nombreInforme->text().toStdString(),
                              descripcionInforme->text().toStdString());
}

void TFConfiguracionCR_Tactil::botonSubirUnNivelClick() { editor_->Subir(); }
void TFConfiguracionCR_Tactil::botonBajarUnNivelClick() { editor_->Bajar(); }
void TFConfiguracionCR_Tactil::botonEliminarItemClick() { editor_->Eliminar(); }
// Asks nothing here before clearing; the tap goes straight to the editor.
void TFConfiguracionCR_Tactil::acBorrarTodoExecute() { editor_->BorrarTodo(); }
void TFConfiguracionCR_Tactil::botonUpdateClick() { editor_->CargarArbol(); }
void TFConfiguracionCR_Tactil::botonGuardarClick() { editor_->Guardar(); }

void TFConfiguracionCR_Tactil::botonBuscarInformeClick() {
    const QString inicio = nombreInforme->text().isEmpty() ? QString() : QFileInfo(nombreInforme->text()).absolutePath();
    const QString ruta = QFileDialog::getOpenFileName(
        this, QStringLiteral("Seleccione formato de ticket"), inicio,
        QString::fromUtf8(kReportLayoutFilter) + QStringLiteral(";;Todos los archivos (*)"));
    if (!ruta.isEmpty()) nombreInforme->setText(ruta);
}

// Shared by both fields, which differ only in how their text is read and written. The keyboard
// gets the address of a local string, and that string is written back once the modal run ends,
// whatever result exec returned. With the toggle up nothing is read or written.
void TFConfiguracionCR_Tactil::teclado(const std::function<QString()> &leer,
                                       const std::function<void(const QString &)> &escribir) {
    if (!spTouchKB->isChecked()) return;
    std::string texto = leer().toStdString();
    try {
        auto keyboard = std::make_unique<TFTecladoEstandar>(this, std::nullopt, &texto);
        keyboard->SetStayOnTop(true);
        keyboard->exec();
    } catch (const std::exception &) {
        // A text the keyboard cannot take leaves the field as it was.
    }
    escribir(QString::fromStdString(texto));
}

void TFConfiguracionCR_Tactil::descripcionInformeClick(QObject *sender) {
    auto *edit = qobject_cast<QLineEdit *>(sender);
    // A null sender or one that is not a line edit is ignored.
    if (!edit) return;
    teclado([edit] { return edit->text(); }, [edit](const QString &t) { edit->setText(t); });
}

void TFConfiguracionCR_Tactil::cboCategoriaClick(QObject *) {
    // setEditText changes only the text shown, not the list, so a name that is no category yet can
    // be entered.
    teclado([this] { return cboCategoria->currentText(); }, [this](const QString &t) { cboCategoria->setEditText(t); });
}

// Acts on the release of the left button, and the event type is tested first because the cast to
// QMouseEvent is valid only for mouse events. The event is not consumed: the keyboard runs to its
// end inside this call, and only then does the field get the release.
bool TFConfiguracionCR_Tactil::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == descripcionInforme) descripcionInformeClick(descripcionInforme);
        else if (watched == cboCategoria->lineEdit()) cboCategoriaClick(cboCategoria);
    }
    return TFTouchBaseForm::eventFilter(watched, event);
}
