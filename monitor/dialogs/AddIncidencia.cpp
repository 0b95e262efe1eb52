/*
 * Offers a list of incident texts as a grid of touch buttons next to an edit with an on-screen
 * keyboard, and hands the chosen text back through the string reference given to the constructor.
 * ReadIncidents runs first and its result is passed in. A grid button and the accept button both
 * write the string, set result_ and call done, which ends the dialog with result_ and not with its
 * argument. The form is fitted to the screen and its panels are placed before the grid is filled.
 */
#include "monitor/dialogs/AddIncidencia.h"

#include "db/Query.h"
#include "framework/MessageHook.h"
#include "touch/Anchor.h"
#include "touch/BitBtnWithColor.h"
#include "touch/GPanel.h"
#include "touch/SetTouchBtn.h"
#include "touch/TouchImages.h"
#include "touch/TouchKeyboard.h"
#include "touch/VclColor.h"
#include "touch/WaitCursor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr int kSearchHeight = 71;
constexpr int kKeyboardHeight = 245;


QLabel *footerLabel(QWidget *parent, const QString &text, bool bold) {
    auto *label = new QLabel(text, parent);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

}  // namespace

std::vector<std::string> TFAddIncidencia::ReadIncidents(db::Transaction &transaction) {
    db::ReadScope read(transaction);
    db::Query query(transaction);
    query.sql().add("SELECT DISTINCT DESC_INCIDENCIA FROM LINEACOMANDA ORDER BY 1");
    query.open();
    std::vector<std::string> texts;
    for (query.first(); !query.eof(); query.next()) {
        const db::Field text = query.field("DESC_INCIDENCIA");
        // DISTINCT still returns one row for the lines without an incident; it is dropped here so
        // that no button stands for NULL.
        if (!text.isNull())
            texts.push_back(text.asString());
    }
    query.close();
    return texts;
}

// The dialog keeps a reference to the caller's string and plain pointers to the image lists, so
// these must outlive it. The texts are moved in and belong to the dialog.
TFAddIncidencia::TFAddIncidencia(QWidget *owner, std::string &incidencia, std::vector<std::string> incidents,
                                 const TImageList *navImages, const TImageList *navImagesLarge, const QColor &themeColor)
    : TFTouchBaseForm(owner, QStringLiteral("FAddIncidencia"), QSize(1018, 794)),
      incidencia_(incidencia),
      incidents_(std::move(incidents)),
      navImages_(navImages),
      navImagesLarge_(navImagesLarge),
      theme_(themeColor) {
    setWindowTitle(QStringLiteral("Añadir Incidencia"));
    SetTitle(QStringLiteral("INCIDENCIAS"));
    SetBorderWidth(3);
    SetFormColor(touch::VclColor(0xE1F1ED));
    spTouchKB->hide();

    pnBusqueda = new TGPanel(pnMain);
    pnBusqueda->setObjectName("pnBusqueda");
    pnBusqueda->setGeometry(0, 0, pnMain->width(), kSearchHeight);
    Label3 = new QLabel(QStringLiteral("Incidencia:"), pnBusqueda);
    QFont labelFont("MS Sans Serif");
    labelFont.setPixelSize(13);
    labelFont.setBold(true);
    Label3->setFont(labelFont);
    Label3->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label3->move(12, 9);
    Label3->adjustSize();
    edIncidencia = new QLineEdit(pnBusqueda);
    edIncidencia->setObjectName("edIncidencia");
    QFont editFont("MS Sans Serif");
    editFont.setPixelSize(13);
    edIncidencia->setFont(editFont);
    edIncidencia->setMaxLength(50);
    // Key presses in the edit reach eventFilter first, which is how Enter there accepts the
    // dialog.
    edIncidencia->installEventFilter(this);
    botonBorraComentario = new TBitBtnWithColor(pnBusqueda);
    botonBorraComentario->setObjectName("botonBorraComentario");
    botonBorraComentario->SetFaceColor(touch::VclColor(0xFE4A16));
    botonBorraComentario->SetGlyph(touch::DrawGlyph(touch::Glyph::Erase, 28));
    // Without focus of its own the button leaves the cursor in the edit while it is tapped.
    botonBorraComentario->setFocusPolicy(Qt::NoFocus);
    botonBorraComentario->setAutoDefault(false);
    connect(botonBorraComentario, &QPushButton::clicked, this, &TFAddIncidencia::botonBorraComentarioClick);

    pnIncidencias = new TGPanel(pnMain);
    pnIncidencias->setObjectName("pnIncidencias");
    pnIncidencias->SetColor_1(touch::VclColor(touch::clSilver));
    pnIncidencias->SetColor_2(touch::VclColor(touch::clGray));
    pnIncidencias->SetColor_3(Qt::white);
    pnIncidencias->SetHorizontal(false);

    TouchKeyboard1 = new TTouchKeyboard(pnMain);
    TouchKeyboard1->setObjectName("TouchKeyboard1");
    TouchKeyboard1->SetGradient(touch::VclColor(touch::clGray), touch::VclColor(touch::clSilver));
    TouchKeyboard1->SetTarget(edIncidencia);

    Label2 = footerLabel(pnPie, QStringLiteral("Número Total de Incidencias Registradas: "), true);
    Label2->move(50, 28);
    Label2->adjustSize();
    LBTotalIncidencias = footerLabel(pnPie, QStringLiteral("0"), false);
    LBTotalIncidencias->setObjectName("LBTotalIncidencias");
    // The count starts at 296 or 4 pixels after the caption, whichever is further right: a caption
    // whose right edge is 310 puts it at 314, so a wide font cannot run into the number.
    LBTotalIncidencias->move(std::max(296, Label2->geometry().right() + 4), 28);
    LBTotalIncidencias->resize(80, Label2->height());

    btnAceptar = new TBitBtnWithColor(pnPie);
    btnAceptar->setObjectName("btnAceptar");
    btnAceptar->SetFaceColor(touch::VclColor(0x009300));
    btnAceptar->SetGlyph(touch::DrawGlyph(touch::Glyph::Accept, 28));
    btnAceptar->SetModalResult(mb::IdOk);
    btnAceptar->setFocusPolicy(Qt::NoFocus);
    btnAceptar->setAutoDefault(false);
    // Left of the exit button, whatever the window's width.
    btnAceptar->setGeometry(std::min(928, botonSalir->x() - 44), 3, 40, 40);
    touch::Anchor(btnAceptar, Qt::RightEdge | Qt::BottomEdge);
    connect(btnAceptar, &QPushButton::clicked, this, &TFAddIncidencia::btnAceptarClick);

    // On a screen smaller than the design (a 1024 x 768 touch screen) the
    // dialog takes the screen's size: its title, total line, accept and exit
    // buttons stay whole; the incidents' grid is laid out in what is left.
    FitToScreen(ScreenArea());
    layoutMain();
    ApplyColourScheme();

    // Made after the form has its size. Until then grid_ is null, and resizeEvent skips the grid.
    grid_ = std::make_unique<TSetTouchBtn>();
    LoadIncidents();
    grid_->ShowPage(0);
    edIncidencia->setText(QString::fromStdString(incidencia_));
    pnBusqueda->SetAllColors(theme_);
}

TFAddIncidencia::~TFAddIncidencia() = default;

// The search panel keeps 71 pixels at the top and the keyboard 245 at the bottom; the grid's panel
// gets the rest. With a main panel 600 high that is 600 - 71 - 245 = 284, and below 316 it is 0
// rather than negative.
void TFAddIncidencia::layoutMain() {
    const int w = pnMain->width(), h = pnMain->height();
    pnBusqueda->setGeometry(0, 0, w, kSearchHeight);
    edIncidencia->setGeometry(12, 29, std::max(40, w - 12 - 75), 24);
    botonBorraComentario->setGeometry(w - 59, 21, 40, 40);
    TouchKeyboard1->setGeometry(0, h - kKeyboardHeight, w, kKeyboardHeight);
    pnIncidencias->setGeometry(0, kSearchHeight, w, std::max(0, h - kSearchHeight - kKeyboardHeight));
}

void TFAddIncidencia::resizeEvent(QResizeEvent *event) {
    TFTouchBaseForm::resizeEvent(event);
    layoutMain();
    // Before the constructor makes the grid and after FormClose drops it there is nothing to lay
    // out. Otherwise the page being shown is kept across the resize.
    if (grid_ && grid_->Count > 0 && isVisible()) {
        grid_->Layout();
        grid_->ShowPage(grid_->CurrentPage);
    }
}

// The grid's shape, images and parent are set and the buttons added before Layout is called. It is
// laid out as 3 columns by 5 rows, and the total in the footer counts the texts on all pages, not
// those on the page shown.
void TFAddIncidencia::LoadIncidents() {
    touch::WaitCursor wait;
    grid_->NavColor = touch::VclColor(0x808080);
    grid_->NavImages = navImages_;
    grid_->NavImagesLarge = navImagesLarge_;
    grid_->Parent = pnIncidencias;
    grid_->ShowCaptions = true;
    grid_->Columns = 3;
    grid_->Rows = 5;
    grid_->Margin = 3;
    int count = 0;
    QFont font("Arial");
    font.setPointSize(8);
    font.setBold(true);
    for (const std::string &text : incidents_) {
        TTouchBtn *b = grid_->Add();
        b->Caption = text;
        b->Font = font;
        b->FontColor = Qt::white;
        b->Color = theme_;
        // The handler takes no text along: IncidentButtonClick reads the caption of the grid's
        // selected button.
        b->SetOnClick([this](QWidget *) { IncidentButtonClick(); });
        ++count;
    }
    LBTotalIncidencias->setText(QString::asprintf("%d", count));
    grid_->Layout();
}

void TFAddIncidencia::IncidentButtonClick() {
    if (!grid_ || !grid_->Selected)
        return;
    // Copied before done, because FormClose destroys the grid and its buttons with it.
    incidencia_ = grid_->Selected->Caption;
    result_ = mb::IdOk;
    done(result_);
}

// Takes the edit's text as it stands, so an empty box stores an empty string and still ends with
// IdOk.
void TFAddIncidencia::btnAceptarClick() {
    incidencia_ = edIncidencia->text().toStdString();
    result_ = mb::IdOk;
    done(result_);
}

void TFAddIncidencia::botonSalirClick() {
    result_ = mb::IdCancel;
    done(result_);
}

void TFAddIncidencia::botonBorraComentarioClick() {
    edIncidencia->clear();
    // Typing can go on at once after the text is cleared.
    edIncidencia->setFocus();
}

// The argument is ignored. result_ starts as 2, so a close that no handler prepared counts as
// cancelled.
void TFAddIncidencia::done(int) { TFTouchBaseForm::done(result_); }

void TFAddIncidencia::FormClose() { grid_.reset(); }

bool TFAddIncidencia::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edIncidencia && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            result_ = mb::IdCancel;
            return true;
        }
        // Both Enter keys accept the typed text. The event is consumed, so the dialog's own Enter
        // handling does not run as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnAceptarClick();
            return true;
        }
    }
    return TFTouchBaseForm::eventFilter(watched, event);
}
