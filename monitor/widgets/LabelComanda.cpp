#include "monitor/widgets/LabelComanda.h"

#include "monitor/board/BoardLayout.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/PanelMonitor.h"

#include <QCoreApplication>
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
    if (board && board->Data()) board->Data()->AdvanceState(Data);
    TLabelComanda *w = List ? List->GetItem(Label->Tag) : this;
    if (w) w->SetSelected(false);
    Paint();
    if (board) board->PostRefresh(Label);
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

WriteResult TListLabelComanda::ApplyState(const std::string &state, const std::string &incident)
{
    const std::vector<TLabelComanda *> selected = SelectedWidgets();
    WriteResult result = WriteResult::Unchanged;
    TPanelMonitorData *data = Board ? Board->Data() : nullptr;
    if (data) {
        std::vector<TLineaComandaData *> lines;
        lines.reserve(selected.size());
        for (TLabelComanda *w : selected) lines.push_back(&w->Data);
        result = data->ApplyState(lines, state, incident);
    }
    if (result == WriteResult::OutOfReach || result == WriteResult::Uncertain) return result;
    for (TLabelComanda *w : selected) {
        w->SetSelected(false);
        w->Paint();
    }
    SelectedCount = 0;
    return result;
}

void TLabelDragObject::SetImage(const QImage &image, TLineLabel *control, int x, int y)
{
    Control = control;
    Image = image;
    HotSpot = QPoint(x, y);
}
