#pragma once
// The full on-screen keyboard as a pop-up: a header, an edit box and the
// keyboard. It edits the caller's text, written back only on confirm (Enter):
// modal result 1 confirmed, 2 cancelled (Esc, a click on the header).
#include "touch/TouchPopup.h"

#include <optional>
#include <string>

class QLineEdit;
class TGPanel;
class TTouchKeyboard;

class TFTecladoEstandar : public TTouchPopup {
    Q_OBJECT
public:
    TFTecladoEstandar(QWidget *owner, std::optional<QPoint> offset, std::string *result);
    ~TFTecladoEstandar() override;

    QWidget *PanelTeclado;
    TGPanel *pnHeader;
    QLineEdit *EditTeclado;
    TTouchKeyboard *TouchKeyboard2;

    void SetHeader(const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The open keyboard, if any.
extern TFTecladoEstandar *FTecladoEstandar;
