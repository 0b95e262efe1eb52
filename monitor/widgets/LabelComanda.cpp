/*
 * Ties the dish lines of the board to their selection, their painting and the writes that change
 * their state. A click toggles a dish, while a double click or ApplyState takes dishes from the
 * board, queues a change and finishes in the callback that gets the result of the write. That
 * callback lets the dishes go, copies the new state into the widgets shown by then and repaints
 * them. The list's SelectedCount links the parts: it must match the Selected flags, because Paint
 * holds back waiting refreshes until it is zero.
 */
#include "monitor/widgets/LabelComanda.h"

#include "monitor/board/BoardLayout.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/PanelMonitor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

TLabelComanda::TLabelComanda(TLineLabel *label) : Label(label)
{
    if (Label) Label->Widget = this;
}

TLabelComanda::~TLabelComanda() = default;

int TLabelComanda::GetStateImageIndex() const { return StateImageIndex(Data); }

void TLabelComanda::Paint()
{
    if (Label) {
        Label->SetIcons(Icons);
        LineLook look = ComputeLineLook(Data, Selected, BaseColor, Label->LabelColor());
        // A selected dish keeps its selection background even while it is being saved.
        if (Saving && !Selected) look.Back = LineLook::Background::Saving;
        Label->ApplyLook(look);
    }
    // Database events that arrived while lines were selected: one refresh for
    // all of them, now that the selection is empty.
    if (List && List->Board && List->SelectedCount == 0 && List->Board->PendingRefresh > 0) {
        // Reset before posting, so the next Paint finds 0: five waiting events end in one refresh.
        List->Board->PendingRefresh = 0;
        List->Board->PostFullRefresh(Label);
    }
}

void TLabelComanda::SetSelected(bool value)
{
    // Counts only real changes, so selecting a dish twice adds 1, not 2. Painting is left to the
    // caller.
    if (value != Selected && List) List->SelectedCount += value ? 1 : -1;
    Selected = value;
}

void TLabelComanda::LabelMouseDown()
{
    if (!Label) return;
    TLabelComanda *w = List ? List->GetItem(Label->Tag) : this;
    if (!w) return;
    w->SetSelected(!w->Selected);
    // Painted after the toggle: if this click emptied the selection, the count is already 0 and
    // Paint can post the waiting refresh.
    Paint();
    // What waits runs first (the touch is painted, an alert or a timer that
    // came meanwhile is not held back; rows read meanwhile wait for the end
    // of the handler), then the finger gets time to leave the screen.
    QCoreApplication::processEvents();
    const int pause = List && List->Board ? List->Board->MouseDownPauseMs : 0;
    // Tested before the cast, which would turn a negative pause into an enormous one.
    if (pause > 0) QThread::msleep(static_cast<unsigned long>(pause));
}

void TLabelComanda::LabelDblClick()
{
    if (!Label) return;
    TPanelMonitor *board = List ? List->Board : nullptr;
    TLabelComanda *w = List ? List->GetItem(Label->Tag) : this;
    if (!board) {
        if (w) w->SetSelected(false);
        Paint();
        return;
    }
    // The dish is the double-click's from now on: out of the selection (its
    // first click chose it), shown as being saved.
    const TakenDishes taken = board->Take({w ? w : this});
    // The label may be deleted before the write is answered; the QPointer then yields null instead
    // of a dangling pointer.
    QPointer<QObject> sender(Label);
    board->Change([board, taken, sender](TPanelMonitor::Turn turn) {
        board->Write(board->DishesNow(*taken),
                     [](TPanelMonitorData &data, std::vector<TLineaComandaData> &lines) {
                         return data.AdvanceState(lines.front());
                     },
                     [board, turn, taken, sender](TPanelMonitor::ChangeMade &made) {
                         // The callback also carries turn, though it never reads it, so that copy
                         // lasts until the callback itself is destroyed.
                         board->LetGo(*taken);
                         for (TLabelComanda *shown : board->WidgetsOf(made.Lines)) {
                             // One dish was taken, so the first row holds the new state for each
                             // widget found. After another result the rows stay as they were.
                             if (made.Result == WriteResult::Done) shown->Data.TakeStateOf(made.Lines.front());
                             shown->Paint();
                         }
                         board->PostRefresh(sender.data());
                     });
    });
}

// ---- TTakenDishes ------------------------------------------------------------

TTakenDishes::TTakenDishes(TPanelMonitor *board, std::uint64_t id) : Id(id), board_(board) {}

TTakenDishes::~TTakenDishes()
{
    // The last holder may be a call's answer dropped on another thread: the
    // board lets the dishes go on its own.
    QPointer<QObject> board = board_;
    // Copied because the queued call may run after this object is gone.
    const std::uint64_t id = Id;
    const bool giveBack = GiveBack;
    const auto release = [board, id, giveBack] {
        if (auto *b = static_cast<TPanelMonitor *>(board.data())) b->Release(id, giveBack);
    };
    // Without an application object, or already on its thread, the release runs before the
    // destructor returns.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        QMetaObject::invokeMethod(QCoreApplication::instance(), release, Qt::QueuedConnection);
    else
        release();
}

// ---- TListLabelComanda -----------------------------------------------------

TListLabelComanda::TListLabelComanda(TPanelMonitor *board) : Board(board) {}

TListLabelComanda::~TListLabelComanda() { Clear(); }

void TListLabelComanda::Clear()
{
    widgets_.clear();
    // The widgets were destroyed without SetSelected, so the count is reset here.
    SelectedCount = 0;
}

int TListLabelComanda::Add(std::unique_ptr<TLabelComanda> widget)
{
    // The index is the size before the insertion: with three widgets present the new one gets Tag
    // 3, and GetItem(3) finds it.
    const int index = GetCount();
    if (widget->Label) widget->Label->Tag = index;
    widget->List = this;
    widgets_.push_back(std::move(widget));
    return index;
}

std::vector<std::unique_ptr<TLabelComanda>> TListLabelComanda::Release()
{
    // The widgets leave with their Selected flags unchanged; Assign clears those when it takes
    // widgets in.
    SelectedCount = 0;
    std::vector<std::unique_ptr<TLabelComanda>> out;
    out.swap(widgets_);
    return out;
}

void TListLabelComanda::Assign(std::vector<std::unique_ptr<TLabelComanda>> widgets)
{
    Clear();
    widgets_.reserve(widgets.size());
    for (auto &w : widgets) {
        // Written directly because the count is already 0: SetSelected on two formerly selected
        // widgets of this list would bring it to -2.
        w->Selected = false;
        Add(std::move(w));
    }
}

TLabelComanda *TListLabelComanda::GetItem(int index) const
{
    // Also covers a label that was never added, whose Tag is still -1.
    if (index < 0 || index >= GetCount()) return nullptr;
    return widgets_[static_cast<std::size_t>(index)].get();
}

std::vector<TLabelComanda *> TListLabelComanda::SelectedWidgets() const
{
    std::vector<TLabelComanda *> out;
    for (const auto &w : widgets_)
        if (w->Selected) out.push_back(w.get());
    return out;
}

std::optional<WriteResult> TListLabelComanda::ApplyState(const std::string &state, const std::string &incident,
                                                         std::function<void(WriteResult)> answered)
{
    TPanelMonitor *board = Board;
    if (!board || !board->Data()) {
        for (TLabelComanda *w : SelectedWidgets()) {
            w->SetSelected(false);
            w->Paint();
        }
        if (answered) answered(WriteResult::Unchanged);
        return WriteResult::Unchanged;
    }
    return ApplyState(board->Take(SelectedWidgets()), state, incident, std::move(answered));
}

std::optional<WriteResult> TListLabelComanda::ApplyState(TakenDishes taken, const std::string &state,
                                                         const std::string &incident,
                                                         std::function<void(WriteResult)> answered)
{
    TPanelMonitor *board = Board;
    if (!taken || !board) return std::nullopt;
    // Handed to the change: let go without being chosen again, however it ends.
    taken->GiveBack = false;
    // Shared with the callback, which may run after this function has returned. The caller gets a
    // value only if the answer came before Change returned, otherwise nullopt, and the result
    // arrives through answered.
    auto result = std::make_shared<std::optional<WriteResult>>();
    board->Change([board, taken, state, incident, answered, result](TPanelMonitor::Turn turn) {
        board->Write(board->DishesNow(*taken),
                     [state, incident](TPanelMonitorData &data, std::vector<TLineaComandaData> &lines) {
                         std::vector<TLineaComandaData *> all;
                         for (TLineaComandaData &l : lines) all.push_back(&l);
                         return data.ApplyState(all, state, incident);
                     },
                     [board, turn, taken, answered, result](TPanelMonitor::ChangeMade &made) {
                         board->LetGo(*taken);
                         // Not reached, or not known to be stored: the lines are
                         // chosen again, to be applied once the database is back.
                         const bool again =
                             made.Result == WriteResult::OutOfReach || made.Result == WriteResult::Uncertain;
                         for (TLabelComanda *w : board->WidgetsOf(made.Lines)) {
                             if (made.Result == WriteResult::Done)
                                 for (const TLineaComandaData &l : made.Lines)
                                     if (l.SameDish(w->Data)) w->Data.TakeStateOf(l);
                             if (again && w->Label && w->Label->HasMouseDown) w->SetSelected(true);
                             // Painted after the reselection, so a dish chosen again already
                             // counts and keeps waiting refreshes back.
                             w->Paint();
                         }
                         *result = made.Result;
                         if (answered) answered(made.Result);
                     });
    });
    return *result;
}

void TLabelDragObject::SetImage(const QImage &image, TLineLabel *control, int x, int y)
{
    Control = control;
    Image = image;
    HotSpot = QPoint(x, y);
}
