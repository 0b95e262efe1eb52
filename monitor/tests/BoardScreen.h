#pragma once
// Finding the widgets of a built board by what they show.
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/PanelMonitor.h"

#include <gtest/gtest.h>

#include <string>

namespace boardscreen {

inline TLabelComanda *LineNamed(TPanelMonitor &board, const std::string &text)
{
    for (int i = 0; i < board.Widgets().GetCount(); ++i) {
        TLabelComanda *w = board.Widgets().GetItem(i);
        if (w->Label->Text().toStdString() == text) return w;
    }
    ADD_FAILURE() << "no line " << text;
    return nullptr;
}

// The header of an order panel, or nothing for a panel continued without one.
inline TOrderHeader *HeaderOf(TPanelMonitor &board, int panelNumber)
{
    for (TBoardPanel *p : board.Panels())
        if (p->Tag() == TBoardPanel::Order && p->Number == panelNumber) return p->Header;
    return nullptr;
}

// The point in the middle of a line's text, in the line widget's coordinates.
inline QPoint TextCentre(const TLabelComanda &w)
{
    return w.Label->LabelGeometry().translated(0, -w.Label->y()).center();
}

}  // namespace boardscreen
