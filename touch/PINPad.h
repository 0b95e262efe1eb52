#pragma once
// The numeric pop-up pad for a PIN of up to six digits. It edits the caller's
// text, written back only on confirm: modal result 1 confirmed, 2 cancelled
// (Esc, the close button, a click on the header).
#include "touch/TouchPopup.h"

#include <optional>
#include <string>

class QLineEdit;
class QPushButton;
class TBitBtnWithColor;
class TGPanel;

class TFPINPad : public TTouchPopup {
    Q_OBJECT
public:
    TFPINPad(QWidget *owner, std::optional<QPoint> offset, std::string *result);
    ~TFPINPad() override;

    QWidget *PanelTeclado;
    TGPanel *gpHeader;
    QPushButton *btnClose;
    QLineEdit *EditTeclado;
    TBitBtnWithColor *b0, *b1, *b2, *b3, *b4, *b5, *b6, *b7, *b8, *b9;
    TBitBtnWithColor *bClear, *bDel, *bEnter;

    void SetHeader(const QString &caption);
    // The digits typed on the pad's buttons so far (emptied by every new pad).
    static const std::string &TypedDigits();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void digitClick(TBitBtnWithColor *button);
    void clearClick();
    void delClick();
    void enterClick();
};

// The open pad, if any.
extern TFPINPad *FPINPad;
