/*
 * Runs a dialog that turns a collection into a paged grid of buttons and returns the item whose
 * button was pressed. Select loads the collection and hands it to Choose, which fills the grid and
 * blocks in exec. A press goes through the grid's own selection first and then reaches ItemClick,
 * which reads the item's index from the button's tag and closes the dialog. The choice is kept as
 * an index into the collection, so it outlives the buttons.
 */
#include "touch/SelectorConjunto.h"

#include "db/Query.h"
#include "touch/EventLog.h"
#include "touch/GPanel.h"
#include "touch/SetTouchBtn.h"
#include "touch/VclColor.h"
#include "touch/WaitCursor.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

TFSelectorConjunto *FSelectorConjunto = nullptr;

TFSelectorConjunto::TFSelectorConjunto(QWidget *owner, db::Transaction &transaction, const TImageList *navImages,
                                       const TImageList *navImagesLarge)
    : TFTouchBaseForm(owner, QStringLiteral("FSelectorConjunto"), QSize(598, 498)),
      Query(std::make_unique<db::Query>(transaction)),
      ThemeColor(touch::ThemeColor()),
      navImages_(navImages),
      navImagesLarge_(navImagesLarge) {
    FSelectorConjunto = this;
    spTouchKB->hide();
}

TFSelectorConjunto::~TFSelectorConjunto() {
    grid_.reset();
    collection_.reset();
    // A selector created later may have taken over the global pointer, so it is cleared only if it
    // still points here.
    if (FSelectorConjunto == this)
        FSelectorConjunto = nullptr;
}

TObjetoGestion *TFSelectorConjunto::Select(const QString &title, std::unique_ptr<TConjuntoBaseClass> collection,
                                           const std::optional<TSelectorLayout> &layout) {
    if (collection)
        collection->Cargar(*Query);
    return Choose(title, std::move(collection), layout);
}

// The dialog keeps the collection, and a further call replaces it, so a pointer returned earlier
// must not be used after that.
TObjetoGestion *TFSelectorConjunto::Choose(const QString &title, std::unique_ptr<TConjuntoBaseClass> loaded,
                                           const std::optional<TSelectorLayout> &layout) {
    SetTitle(title);
    setWindowTitle(title);
    collection_ = std::move(loaded);
    grid_ = std::make_unique<TSetTouchBtn>();
    // Without a layout the members keep their present values, 4 by 3 at first; a layout that is
    // given also stays in force for later calls.
    if (layout) {
        columns_ = layout->Columns;
        rows_ = layout->Rows;
        margin_ = layout->Margin;
        fontSize_ = layout->FontSize;
        resize(layout->Width, layout->Height);
    }
    BuildButtons();
    grid_->ShowPage(0);
    result_ = exec();
    if (collection_ && chosen_ >= 0 && chosen_ < collection_->GetCount())
        return collection_->GetItem(chosen_);
    return nullptr;
}

void TFSelectorConjunto::BuildButtons() {
    touch::WaitCursor wait;
    grid_->NavColor = touch::VclColor(8421504);
    grid_->NavImages = navImages_;
    grid_->NavImagesLarge = navImagesLarge_;
    grid_->Parent = pnMain;
    grid_->Columns = columns_;
    grid_->Rows = rows_;
    // The grid's margin is unsigned: -1 would arrive as 65535 and leave no room for buttons.
    grid_->Margin = static_cast<std::uint16_t>(std::max<std::int16_t>(margin_, 0));
    const int count = collection_ ? collection_->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        TObjetoGestion *item = collection_->GetItem(i);
        TTouchBtn *b = grid_->Add();
        b->Key = item->GetKeyValue().toString();
        b->Caption = item->GetDescripcion();
        b->SetPicturePath(item->GetDescripcionAux());
        QFont f("Arial");
        f.setPointSize(fontSize_);
        f.setBold(true);
        b->Font = f;
        b->FontColor = Qt::white;
        b->Color = ThemeColor;
        b->SetOnClick([this](QWidget *) { ItemClick(); });
        // The tag holds the collection index because page buttons shift positions in the grid.
        // With 13 items on 4 by 3 slots, item 11 sits at grid position 13 but still has the tag
        // "I11".
        b->Tag = "I" + std::to_string(i);
    }
    grid_->Layout();
}

void TFSelectorConjunto::ItemClick() {
    if (!grid_ || !grid_->Selected)
        return;
    try {
        const TTouchBtn *b = grid_->Selected;
        chosen_ = std::stoi(b->Tag.substr(1));
        result_ = 1;
        TObjetoGestion *item = collection_->GetItem(chosen_);
        touch::LogEvent("SELEC", item->TipoObjeto, "Seleccionar " + item->NombreObjeto + ": " + b->Key + " - " + b->Caption, 1);
    } catch (const std::exception &) {
        result_ = 2;
    }
    // Kept last, since closing may free the grid and with it the button whose click is still
    // running.
    done(result_);
}

void TFSelectorConjunto::botonSalirClick() {
    result_ = 2;
    done(result_);
}

// The argument is ignored: a close that arrives with another code still ends with result_, which
// starts at 2 and which ItemClick sets to 1.
void TFSelectorConjunto::done(int) { TFTouchBaseForm::done(result_); }

void TFSelectorConjunto::FormClose() { grid_.reset(); }
