/*
 * Builds the desktop dialog that edits the report catalogue and registers both catalogue editors
 * with the report launcher. The dialog holds widgets and layout only: its slots read the fields
 * and pass the work to a TEditorCatalogoCR, which is given the tree, the category box and the save
 * button. The launcher reaches the dialog through runConfigForm, which is installed during static
 * initialisation and picks the desktop or the touch form. Each run builds a new form, shows it
 * modally and destroys it afterwards.
 */
#include "reports/ConfiguracionCR.h"

#include "framework/VistaPaths.h"
#include "reports/CR_Report.h"
#include "reports/ConfiguracionCR_Tactil.h"
#include "reports/ReportLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Expects the name without its extension: "listados" gives "listados.ini", while "listados.ini"
// would give "listados.ini.ini". The touch editor calls it too, so both forms work on the same
// file for the same base name.
std::string FicheroCatalogoCR(const std::string &iniFileName) { return GetVistaPaths().CommonFile(iniFileName + ".ini"); }

// Creates the widgets first, then the layouts, the signal connections and last the editor object,
// which needs the finished widgets. Every widget gets a parent on creation, so Qt deletes them
// together with the dialog.
TFConfiguracionCR::TFConfiguracionCR(QWidget *owner, const std::string &iniFileName)
    : QDialog(owner) {
    setObjectName(QStringLiteral("FConfiguracionCR"));
    setWindowTitle(QStringLiteral("Configuración de Informes"));
    setMinimumSize(792, 395);
    resize(792, 395);

    auto *cabecera = new QLabel(windowTitle(), this);
    cabecera->setObjectName(QStringLiteral("lbCabecera"));
    QFont fuente = cabecera->font();
    fuente.setPointSize(12);
    fuente.setBold(true);
    cabecera->setFont(fuente);
    cabecera->setStyleSheet(QStringLiteral("background: #1f4e79; color: white; padding: 6px;"));

    // Categories.
    auto *grupoCategorias = new QGroupBox(QStringLiteral("Categorías de Informes"), this);
    nombreCategoria = new QLineEdit(grupoCategorias);
    nombreCategoria->setObjectName(QStringLiteral("nombreCategoria"));
    botonAddCategoria = new QPushButton(QStringLiteral("Añadir categoría"), grupoCategorias);
    botonAddCategoria->setObjectName(QStringLiteral("botonAddCategoria"));
    botonAddCategoria->setAutoDefault(false);
    auto *lyCategorias = new QGridLayout(grupoCategorias);
    lyCategorias->addWidget(new QLabel(QStringLiteral("Nombre de la Categoría:"), grupoCategorias), 0, 0);
    lyCategorias->addWidget(nombreCategoria, 0, 1);
    lyCategorias->addWidget(botonAddCategoria, 1, 1, Qt::AlignRight);

    // Reports.
    auto *grupoInformes = new QGroupBox(QStringLiteral("Informes"), this);
    nombreInforme = new QLineEdit(grupoInformes);
    nombreInforme->setObjectName(QStringLiteral("nombreInforme"));
    // Read-only, so the path can only come from botonBuscarInformeClick and is shown exactly as
    // the file dialog returned it.
    nombreInforme->setReadOnly(true);
    botonBuscarInforme = new QToolButton(grupoInformes);
    botonBuscarInforme->setObjectName(QStringLiteral("botonBuscarInforme"));
    botonBuscarInforme->setText(QStringLiteral("…"));
    descripcionInforme = new QLineEdit(grupoInformes);
    descripcionInforme->setObjectName(QStringLiteral("descripcionInforme"));
    cboCategoria = new QComboBox(grupoInformes);
    cboCategoria->setObjectName(QStringLiteral("cboCategoria"));
    // Only existing categories can be picked here; a new one has to be made with botonAddCategoria
    // first. The touch form differs in this, as its box takes free text.
    cboCategoria->setEditable(false);
    botonAddInforme = new QPushButton(QStringLiteral("Añadir informe"), grupoInformes);
    botonAddInforme->setObjectName(QStringLiteral("botonAddInforme"));
    botonAddInforme->setAutoDefault(false);
    auto *lyRuta = new QHBoxLayout;
    lyRuta->addWidget(nombreInforme);
    lyRuta->addWidget(botonBuscarInforme);
    auto *lyInformes = new QGridLayout(grupoInformes);
    lyInformes->addWidget(new QLabel(QStringLiteral("Ruta del Informe:"), grupoInformes), 0, 0);
    lyInformes->addLayout(lyRuta, 0, 1);
    lyInformes->addWidget(new QLabel(QStringLiteral("Descripción del Informe:"), grupoInformes), 1, 0);
    lyInformes->addWidget(descripcionInforme, 1, 1);
    lyInformes->addWidget(new QLabel(QStringLiteral("Agregar a Categoría:"), grupoInformes), 2, 0);
    lyInformes->addWidget(cboCategoria, 2, 1);
    lyInformes->addWidget(botonAddInforme, 3, 1, Qt::AlignRight);

    // Commands.
    botonEliminarItem = new QPushButton(QStringLiteral("Eliminar"), this);
    botonEliminarItem->setObjectName(QStringLiteral("botonEliminarItem"));
    botonEliminarItem->setToolTip(QStringLiteral("Eliminar el elemento seleccionado"));
    botonUpdate = new QPushButton(QStringLiteral("Refrescar"), this);
    botonUpdate->setObjectName(QStringLiteral("botonUpdate"));
    botonUpdate->setToolTip(QStringLiteral("Refrescar Configuración"));
    botonGuardar = new QPushButton(QStringLiteral("&GUARDAR"), this);
    botonGuardar->setObjectName(QStringLiteral("botonGuardar"));
    botonGuardar->setToolTip(QStringLiteral("Guardar Cambios"));
    botonGuardar->setDefault(true);
    botonCancelar = new QPushButton(QStringLiteral("&SALIR"), this);
    botonCancelar->setObjectName(QStringLiteral("botonCancelar"));
    botonCancelar->setToolTip(QStringLiteral("Salir sin Cambios"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // then take Enter in place of botonGuardar. The two add buttons are switched off in the same
    // way above.
    for (QPushButton *b : {botonEliminarItem, botonUpdate, botonCancelar}) b->setAutoDefault(false);
    auto *lyComandos = new QHBoxLayout;
    lyComandos->addWidget(botonEliminarItem);
    lyComandos->addWidget(botonUpdate);
    lyComandos->addStretch();
    lyComandos->addWidget(botonGuardar);
    lyComandos->addWidget(botonCancelar);

    auto *izquierda = new QVBoxLayout;
    izquierda->addWidget(grupoCategorias);
    izquierda->addWidget(grupoInformes);
    izquierda->addStretch();
    izquierda->addLayout(lyComandos);

    // The tree, on the right, grows with the form.
    TreeConfiguracion = new QTreeWidget(this);
    TreeConfiguracion->setObjectName(QStringLiteral("TreeConfiguracion"));
    TreeConfiguracion->setHeaderHidden(true);
    TreeConfiguracion->setSelectionMode(QAbstractItemView::SingleSelection);
    botonSubirUnNivel = new QToolButton(this);
    botonSubirUnNivel->setObjectName(QStringLiteral("botonSubirUnNivel"));
    botonSubirUnNivel->setArrowType(Qt::UpArrow);
    botonSubirUnNivel->setToolTip(QStringLiteral("Subir"));
    botonBajarUnNivel = new QToolButton(this);
    botonBajarUnNivel->setObjectName(QStringLiteral("botonBajarUnNivel"));
    botonBajarUnNivel->setArrowType(Qt::DownArrow);
    botonBajarUnNivel->setToolTip(QStringLiteral("Bajar"));
    auto *lyMover = new QVBoxLayout;
    lyMover->addStretch();
    lyMover->addWidget(botonSubirUnNivel);
    lyMover->addWidget(botonBajarUnNivel);
    lyMover->addStretch();
    auto *lyArbol = new QGridLayout;
    lyArbol->addWidget(new QLabel(QStringLiteral("Configuración"), this), 0, 0);
    lyArbol->addWidget(TreeConfiguracion, 1, 0);
    lyArbol->addLayout(lyMover, 1, 1);

    auto *cuerpo = new QHBoxLayout;
    cuerpo->addLayout(izquierda, 0);
    cuerpo->addLayout(lyArbol, 1);
    auto *raiz = new QVBoxLayout(this);
    // No side margins on the outer layout, so that the coloured header reaches both edges of the
    // window; the nested layout below gives the rest of the form its margins.
    raiz->setContentsMargins(0, 0, 0, 6);
    raiz->addWidget(cabecera);
    auto *margen = new QVBoxLayout;
    margen->setContentsMargins(8, 4, 8, 0);
    margen->addLayout(cuerpo);
    raiz->addLayout(margen, 1);

    connect(botonAddCategoria, &QPushButton::clicked, this, &TFConfiguracionCR::botonAddCategoriaClick);
    connect(botonAddInforme, &QPushButton::clicked, this, &TFConfiguracionCR::botonAddInformeClick);
    connect(botonEliminarItem, &QPushButton::clicked, this, &TFConfiguracionCR::botonEliminarItemClick);
    connect(botonSubirUnNivel, &QToolButton::clicked, this, &TFConfiguracionCR::botonSubirUnNivelClick);
    connect(botonBajarUnNivel, &QToolButton::clicked, this, &TFConfiguracionCR::botonBajarUnNivelClick);
    connect(botonUpdate, &QPushButton::clicked, this, &TFConfiguracionCR::botonUpdateClick);
    connect(botonGuardar, &QPushButton::clicked, this, &TFConfiguracionCR::botonGuardarClick);
    connect(botonCancelar, &QPushButton::clicked, this, &TFConfiguracionCR::botonCancelarClick);
    connect(botonBuscarInforme, &QToolButton::clicked, this, &TFConfiguracionCR::botonBuscarInformeClick);
    // The element type is spelled out because the list mixes line edits and a combo box, from
    // which the compiler could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{nombreCategoria, descripcionInforme, cboCategoria, nombreInforme})
        w->installEventFilter(this);

    // Must come after the tree, the combo box and the save button exist, since their pointers are
    // handed over here. The slots use editor_ without testing it, so nothing may call them before
    // this point; Abrir runs only once the member is set.
    editor_ = new TEditorCatalogoCR(FicheroCatalogoCR(iniFileName), TreeConfiguracion, cboCategoria, botonGuardar, this);
    editor_->Abrir();
}

TFConfiguracionCR::~TFConfiguracionCR() = default;

// The name goes over as UTF-8 exactly as typed, without trimming or an empty check, so what is
// accepted is up to the editor. The field keeps its text afterwards.
void TFConfiguracionCR::botonAddCategoriaClick() { editor_->AddCategoria(nombreCategoria->text().toStdString()); }

// The category is passed by its text, not by its index in the box. With nothing selected the text
// is empty and is still passed on, as are an empty path or description.
void TFConfiguracionCR::botonAddInformeClick() {
    editor_->AddInforme(cboCategoria->currentText().toStdString(), nombreInforme->text().toStdString(),
                        descripcionInforme->text().toStdString());
}

void TFConfiguracionCR::botonEliminarItemClick() { editor_->Eliminar(); }
void TFConfiguracionCR::botonSubirUnNivelClick() { editor_->Subir(); }
void TFConfiguracionCR::botonBajarUnNivelClick() { editor_->Bajar(); }
void TFConfiguracionCR::botonUpdateClick() { editor_->CargarArbol(); }
void TFConfiguracionCR::botonGuardarClick() { editor_->Guardar(); }
// Closes the dialog without calling Guardar, which in this form is reached only through
// botonGuardarClick.
void TFConfiguracionCR::botonCancelarClick() { reject(); }

void TFConfiguracionCR::botonBuscarInformeClick() {
    // Opens the dialog in the folder of the report already chosen: with "/datos/ticket.rpt" in the
    // field it starts in "/datos". An empty field gives an empty start folder, which leaves the
    // choice to Qt.
    const QString inicio = nombreInforme->text().isEmpty() ? QString() : QFileInfo(nombreInforme->text()).absolutePath();
    const QString ruta = QFileDialog::getOpenFileName(this, QStringLiteral("Seleccionar informe"), inicio,
                                                      QString::fromUtf8(kReportLayoutFilter));
    // Cancelling returns an empty string, and the earlier choice then stays in the field.
    if (!ruta.isEmpty()) nombreInforme->setText(ruta);
}

// Sees the keys of the four fields that installed it in the constructor. Returning true swallows
// the key; otherwise Enter would travel up to the dialog and press the default button, saving the
// catalogue, and Escape would close the form. Elsewhere, for example in the tree, both keys keep
// their usual dialog meaning.
bool TFConfiguracionCR::eventFilter(QObject *watched, QEvent *event) {
    // Enter moves on to the next field, Escape back to the previous one.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // The argument is the direction: true for Return and Enter moves forward, false for
            // Escape moves back.
            focusNextPrevChild(key != Qt::Key_Escape);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- how the report launcher opens the editors ----------------------------

namespace {

// Runs one editor to its end for the launcher. TCR_Report need not belong directly to a widget, so
// the loop climbs its parents, starting above owner itself, and stops at the first widget. If none
// is found the active window serves, and if that is null too the form opens without a parent.
void runConfigForm(TCR_Report &owner, const std::string &iniFileName, bool touch) {
    QWidget *parent = nullptr;
    for (QObject *o = owner.parent(); o && !parent; o = o->parent()) parent = qobject_cast<QWidget *>(o);
    if (!parent) parent = QApplication::activeWindow();
    std::unique_ptr<QDialog> form;
    if (touch) form = std::make_unique<TFConfiguracionCR_Tactil>(parent, iniFileName);
    else form = std::make_unique<TFConfiguracionCR>(parent, iniFileName);
    // Blocks until the form closes. The result is ignored, and the unique_ptr deletes the form on
    // return, so no pointer to it may be kept.
    form->exec();
}

// Exists for its initialiser, which registers the editors when this object file's statics are set
// up. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool editorsInstalled = [] {
    InstallCatalogueEditors();
    return true;
}();

}  // namespace

// Sets one runner for both forms; its touch argument decides which is built. Calling it again
// merely sets the same function once more.
void InstallCatalogueEditors() { TCR_Report::SetConfigFormRunner(runConfigForm); }

// Named by the library's link options so that programs which never mention
// the editors still link them (and so install them).
extern "C" void zel_reports_catalogue_editors() {}
