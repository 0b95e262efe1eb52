/*
 * Builds the full keyboard pop-up, a header, an edit box and a TTouchKeyboard stacked in one
 * panel, and decides how an edit ends. The box starts with the caller's text and is the target of
 * the touch keys. A filter on the box turns the release of Enter into Confirm with the box's text
 * and the release of Esc into Cancel, which a click on the header also calls. The constructor puts
 * the new instance in the global FTecladoEstandar, and its destructor takes it out again.
 */
#include "touch/TecladoEstandar.h"

#include "framework/MessageHook.h"
#include "touch/GPanel.h"
#include "touch/TouchKeyboard.h"
#include "touch/VclColor.h"

#include <QKeyEvent>
#include <QLineEdit>

TFTecladoEstandar *FTecladoEstandar = nullptr;

TFTecladoEstandar::TFTecladoEstandar(QWidget *owner, std::optional<QPoint> offset, std::string *result)
    : TTouchPopup(owner, QSize(800, 300), offset, result) {
    setObjectName("FTecladoEstandar");
    FTecladoEstandar = this;

    PanelTeclado = new QWidget(this);
    PanelTeclado->setObjectName("PanelTeclado");
    PanelTeclado->setGeometry(0, 0, 800, 300);
    PanelTeclado->setAutoFillBackground(true);
    QPalette panelPal = PanelTeclado->palette();
    panelPal.setColor(QPalette::Window, touch::VclColor(15329769));
    PanelTeclado->setPalette(panelPal);

    pnHeader = new TGPanel(PanelTeclado);
    pnHeader->setObjectName("pnHeader");
    pnHeader->setGeometry(0, 0, 800, 22);
    pnHeader->SetColor_1(touch::VclColor(12040119));
    pnHeader->SetColor_2(touch::VclColor(5592405));
    pnHeader->SetHorizontal(false);
    QFont hf("Arial");
    hf.setPixelSize(16);
    hf.setBold(true);
    pnHeader->setFont(hf);
    pnHeader->SetFontColor(Qt::white);
    pnHeader->SetCaption(QStringLiteral("TECLADO ALFANUMÉRICO"));
    connect(pnHeader, &TGPanel::clicked, this, &TFTecladoEstandar::Cancel);

    EditTeclado = new QLineEdit(PanelTeclado);
    EditTeclado->setObjectName("EditTeclado");
    EditTeclado->setGeometry(0, 22, 800, 30);
    EditTeclado->setProperty("tag", 666);
    QFont ef("Courier New");
    ef.setPixelSize(19);
    ef.setBold(true);
    EditTeclado->setFont(ef);
    EditTeclado->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: none; lineedit-password-character: 42; }")
                                   .arg(touch::VclColor(2960685).name()));
    // A null result opens the box empty.
    EditTeclado->setText(result_ ? QString::fromStdString(*result_) : QString());
    EditTeclado->installEventFilter(this);
    focusEdit_ = EditTeclado;

    TouchKeyboard2 = new TTouchKeyboard(PanelTeclado);
    TouchKeyboard2->setObjectName("TouchKeyboard2");
    // The three rows fill the panel's height exactly: 22 for the header, 30 for the box and 248
    // for the keys make 300. A change to one height has to be taken from another.
    TouchKeyboard2->setGeometry(0, 52, 800, 248);
    TouchKeyboard2->SetGradient(touch::VclColor(touch::clGray), touch::VclColor(touch::clSilver));
    TouchKeyboard2->SetTarget(EditTeclado);

}

TFTecladoEstandar::~TFTecladoEstandar() {
    // If a second keyboard was built before this one goes, the pointer is already the newer one's;
    // clearing it without the test would lose that one.
    if (FTecladoEstandar == this)
        FTecladoEstandar = nullptr;
}

void TFTecladoEstandar::SetHeader(const QString &caption) { pnHeader->SetCaption(caption); }

bool TFTecladoEstandar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == EditTeclado) {
        if (event->type() == QEvent::KeyPress) {
            // Enter and Esc act on release; the press must not reach the dialog.
            const int key = static_cast<QKeyEvent *>(event)->key();
            // QDialog's own key handling clicks a default button on Enter and rejects on Esc,
            // which would end the pop-up before the release is seen.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Confirm(EditTeclado->text());
                return true;
            }
            if (key == Qt::Key_Escape) {
                Cancel();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
