#pragma once
// The incident dialog: every incident text already stored on a kitchen line
// as a button, and a free-text box (at most 50 characters) with the on-screen
// keyboard. A button or the accept button writes the text to the caller's
// variable and ends with 1; cancelling ends with 2 and leaves it as it was.
//
//   std::string texto;
//   TFAddIncidencia dialog(owner, texto, TFAddIncidencia::ReadIncidents(businessTransaction), nav32, nav48);
//   if (dialog.exec() == 1) ... texto holds the incident
//
// The texts are read before the dialog is made (the program reads them aside,
// monitor/startup/Aside.h): it calls no database itself.
#include "touch/TouchBaseForm.h"

#include <QColor>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class TBitBtnWithColor;
class TGPanel;
class TImageList;
class TSetTouchBtn;
class TTouchKeyboard;
namespace db {
class Transaction;
}  // namespace db

class TFAddIncidencia : public TFTouchBaseForm {
    Q_OBJECT
public:
    // The incident texts stored on kitchen lines, as the buttons offer them
    // ("SELECT DISTINCT DESC_INCIDENCIA FROM LINEACOMANDA ORDER BY 1", NULL
    // left out), in a read of its own on `transaction` (on the business
    // database). An error of the query reaches the caller.
    static std::vector<std::string> ReadIncidents(db::Transaction &transaction);

    // `incidents`: the texts the buttons offer (ReadIncidents).
    TFAddIncidencia(QWidget *owner, std::string &incidencia, std::vector<std::string> incidents,
                    const TImageList *navImages = nullptr, const TImageList *navImagesLarge = nullptr,
                    const QColor &themeColor = QColor(8, 158, 95));
    ~TFAddIncidencia() override;

    TGPanel *pnBusqueda;
    QLabel *Label3;
    QLineEdit *edIncidencia;
    TBitBtnWithColor *botonBorraComentario;
    TGPanel *pnIncidencias;
    TTouchKeyboard *TouchKeyboard1;
    QLabel *Label2;
    QLabel *LBTotalIncidencias;
    TBitBtnWithColor *btnAceptar;

    void LoadIncidents();
    void IncidentButtonClick();
    void btnAceptarClick();
    void botonBorraComentarioClick();
    void botonSalirClick() override;
    void done(int result) override;

    TSetTouchBtn *Grid() const { return grid_.get(); }
    int Result() const { return result_; }

protected:
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutMain();
    int result_ = 2;
    std::string &incidencia_;
    std::vector<std::string> incidents_;
    std::unique_ptr<TSetTouchBtn> grid_;
    const TImageList *navImages_, *navImagesLarge_;
    QColor theme_;
};
