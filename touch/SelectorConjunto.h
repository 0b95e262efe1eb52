#pragma once
// A touch dialog that lets the user pick one business object of a collection
// by pressing its button:
//
//   TFSelectorConjunto selector(owner, businessTransaction, nav32, nav48);
//   if (TObjetoGestion *item = selector.Select("MONITORES", std::make_unique<TConjuntoMonitores>()))
//       copy what is needed from *item;   // the item dies with the selector
#include "framework/ConjuntoBaseClass.h"
#include "touch/TouchBaseForm.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <optional>

namespace db {
class Query;
class Transaction;
}  // namespace db
class TImageList;
class TSetTouchBtn;

struct TSelectorLayout {
    std::int16_t Columns = 4, Rows = 3, Margin = 3, FontSize = 8;
    std::int32_t Height = 0, Width = 0;  // the dialog's size
};

class TFSelectorConjunto : public TFTouchBaseForm {
    Q_OBJECT
public:
    // transaction: on the business database; the collection loads through it.
    TFSelectorConjunto(QWidget *owner, db::Transaction &transaction, const TImageList *navImages = nullptr,
                       const TImageList *navImagesLarge = nullptr);
    ~TFSelectorConjunto() override;

    // Loads the collection, shows one button per item and returns the chosen
    // item (owned by the dialog) or nothing.
    TObjetoGestion *Select(const QString &title, std::unique_ptr<TConjuntoBaseClass> collection,
                           const std::optional<TSelectorLayout> &layout = std::nullopt);
    // The same for a collection already loaded (a caller that reads it away
    // from the window's thread).
    TObjetoGestion *Choose(const QString &title, std::unique_ptr<TConjuntoBaseClass> loaded,
                           const std::optional<TSelectorLayout> &layout = std::nullopt);
    void BuildButtons();
    void ItemClick();

    std::unique_ptr<db::Query> Query;
    QColor ThemeColor;
    TSetTouchBtn *Grid() const { return grid_.get(); }
    int ChosenIndex() const { return chosen_; }
    int Result() const { return result_; }

    void botonSalirClick() override;
    void done(int result) override;

protected:
    void FormClose() override;

private:
    std::unique_ptr<TConjuntoBaseClass> collection_;
    std::unique_ptr<TSetTouchBtn> grid_;
    const TImageList *navImages_, *navImagesLarge_;
    int chosen_ = -1;
    int result_ = 2;
    std::int16_t columns_ = 4, rows_ = 3, margin_ = 3, fontSize_ = 8;
};

// The open selector, if any.
extern TFSelectorConjunto *FSelectorConjunto;
