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
        Label->ApplyLook(ComputeLineLook(Data, Selected, BaseColor, Label->LabelColor()));
    }
    // Database events that arrived while lines were selected: one refresh for
    // all of them, now that the selection is empty.
    if (List && List->Board && List->SelectedCount == 0 && List->Board->PendingRefresh > 0) {
        List->Board->PendingRefresh = 0;
        List->Board->PostFullRefresh(Label);
    }
}

void TLabelComanda::SetSelected(bool value)
{
    if (value != Selected && List) List->SelectedCount += value ? 1 : -1;
    Selected = value;
}

void TLabelComanda::LabelMouseDown()
{
    if (!Label) return;
    TLabelComanda *w = List ? List->GetItem(Label->Tag) : this;
    if (!w) return;
    w->SetSelected(!w->Selected);
    Paint();
    // What waits runs first (the touch is painted, an alert or a timer that
    // came meanwhile is not held back; rows read meanwhile wait for the end
    // of the handler), then the finger gets time to leave the screen.
    QCoreApplication::processEvents();
    const int pause = List && List->Board ? List->Board->MouseDownPauseMs : 0;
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
    const std::vector<TLineaComandaData> dish{w ? w->Data : Data};
    QPointer<QObject> sender(Label);
    board->Change([board, dish, sender](TPanelMonitor::Turn turn) {
        board->Write(board->DishesNow(dish),
                     [](TPanelMonitorData &data, std::vector<TLineaComandaData> &lines) {
                         return data.AdvanceState(lines.front());
                     },
                     [board, turn, sender](TPanelMonitor::ChangeMade &made) {
                         for (TLabelComanda *shown : board->WidgetsOf(made.Lines)) {
                             if (made.Result == WriteResult::Done) shown->Data.TakeStateOf(made.Lines.front());
                             shown->SetSelected(false);
                             shown->Paint();
                         }
                         board->PostRefresh(sender.data());
                     });
    });
}

// ---- TListLabelComanda -----------------------------------------------------

TListLabelComanda::TListLabelComanda(TPanelMonitor *board) : Board(board) {}

TListLabelComanda::~TListLabelComanda() { Clear(); }

void TListLabelComanda::Clear()
{
    widgets_.clear();
    SelectedCount = 0;
}

int TListLabelComanda::Add(std::unique_ptr<TLabelComanda> widget)
{
    const int index = GetCount();
    if (widget->Label) widget->Label->Tag = index;
    widget->List = this;
    widgets_.push_back(std::move(widget));
    return index;
}

std::vector<std::unique_ptr<TLabelComanda>> TListLabelComanda::Release()
{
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
        w->Selected = false;
        Add(std::move(w));
    }
}

TLabelComanda *TListLabelComanda::GetItem(int index) const
{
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
    std::vector<TLineaComandaData> chosen;
    for (TLabelComanda *w : SelectedWidgets()) chosen.push_back(w->Data);
    TPanelMonitor *board = Board;
    if (!board || !board->Data()) {
        for (TLabelComanda *w : SelectedWidgets()) {
            w->SetSelected(false);
            w->Paint();
        }
        if (answered) answered(WriteResult::Unchanged);
        return WriteResult::Unchanged;
    }
    auto result = std::make_shared<std::optional<WriteResult>>();
    board->Change([board, chosen, state, incident, answered, result](TPanelMonitor::Turn turn) {
        board->Write(board->DishesNow(chosen),
                     [state, incident](TPanelMonitorData &data, std::vector<TLineaComandaData> &lines) {
                         std::vector<TLineaComandaData *> all;
                         for (TLineaComandaData &l : lines) all.push_back(&l);
                         return data.ApplyState(all, state, incident);
                     },
                     [board, turn, answered, result](TPanelMonitor::ChangeMade &made) {
                         // Not reached, or not known to be stored: the lines stay
                         // chosen, to be applied again once the database is back.
                         const bool keep =
                             made.Result == WriteResult::OutOfReach || made.Result == WriteResult::Uncertain;
                         for (TLabelComanda *w : board->WidgetsOf(made.Lines)) {
                             if (made.Result == WriteResult::Done)
                                 for (const TLineaComandaData &l : made.Lines)
                                     if (l.SameDish(w->Data)) w->Data.TakeStateOf(l);
                             if (!keep) w->SetSelected(false);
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
