#pragma once
// The base of the pop-up pads: a borderless, almost opaque window without a
// mouse pointer, placed at an offset or centred on the screen, that edits one
// text of its caller and writes it back only on confirm. Modal results:
// 1 confirmed, 2 cancelled. Shown without a modal loop, it frees itself on closing.
#include "touch/WindowFront.h"

#include <QDialog>
#include <QPoint>

#include <optional>
#include <string>

class QLineEdit;

class TTouchPopup : public QDialog {
    Q_OBJECT
public:
    void SetStayOnTop(bool onTop) { touch::SetStaysOnTop(this, onTop); }
    void done(int result) override;
    void reject() override;

protected:
    TTouchPopup(QWidget *owner, QSize size, std::optional<QPoint> offset, std::string *result);
    // Writes the text to the caller's result and closes with 1.
    void Confirm(const QString &text);
    void Cancel();
    void showEvent(QShowEvent *event) override;
    // The edit to focus when shown, and whether its text comes selected.
    QLineEdit *focusEdit_ = nullptr;
    bool selectOnShow_ = true;
    std::string *result_;

private:
    bool shownModeless_ = false;
};
