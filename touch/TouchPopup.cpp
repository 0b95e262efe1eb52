/*
 * Sets up a pad window and handles its closing. Confirm writes the text before done ends the
 * dialog, so the caller finds it in place when exec returns. Cancel, and reject as Qt calls it on
 * Esc, leave the caller's text alone and give mb::IdCancel.
 */
#include "touch/TouchPopup.h"

#include "framework/MessageHook.h"
#include "touch/PopupPlacement.h"
#include "touch/VclColor.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

TTouchPopup::TTouchPopup(QWidget *owner, QSize size, std::optional<QPoint> offset, std::string *result)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), result_(result) {
    resize(size);
    setWindowOpacity(250.0 / 255.0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, touch::VclColor(9557415));
    setPalette(pal);
    setCursor(Qt::BlankCursor);
    QSize screenSize(1024, 768);
    QPoint screenOrigin;
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        screenSize = s->geometry().size();
        screenOrigin = s->geometry().topLeft();
    }
    // PlacePopup is given only the screen's size, so the screen's origin is added here.
    move(screenOrigin + touch::PlacePopup(screenSize, size, offset));
}

void TTouchPopup::Confirm(const QString &text) {
    if (result_)
        *result_ = text.toStdString();
    done(mb::IdOk);
}

void TTouchPopup::Cancel() { done(mb::IdCancel); }

void TTouchPopup::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // exec() sets WA_ShowModal before showing. The answer is kept for done, which must not delete
    // a dialog that the caller of exec still owns.
    shownModeless_ = !testAttribute(Qt::WA_ShowModal);
    if (focusEdit_) {
        focusEdit_->setFocus();
        // The caller's text comes selected: the first key typed replaces it.
        if (selectOnShow_)
            focusEdit_->selectAll();
        else
            focusEdit_->deselect();
    }
}

void TTouchPopup::reject() { Cancel(); }

void TTouchPopup::done(int result) {
    QDialog::done(result);
    // Shown without a modal loop: nobody else frees it.
    if (shownModeless_)
        deleteLater();
}
