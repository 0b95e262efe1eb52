#pragma once
// The dish-line widgets of the board and their list: selection, the selected
// count, the look of each state and the refresh that database events had to
// postpone while the cook had lines selected.
#include "framework/Color.h"
#include "monitor/board/LineaComanda.h"
#include "monitor/board/PanelMonitorData.h"

#include <QImage>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TLineLabel;
class TListLabelComanda;
class TImageList;

class TLabelComanda {
public:
    // label: the widget that shows the line, owned by its panel.
    explicit TLabelComanda(TLineLabel *label);
    ~TLabelComanda();
    TLabelComanda(const TLabelComanda &) = delete;
    TLabelComanda &operator=(const TLabelComanda &) = delete;

    TLineLabel *Label;
    const TImageList *Icons = nullptr;  // the board's state images, not owned
    TLineaComandaData Data;             // keys and state of the LINEACOMANDA row
    bool Selected = false;
    // A press took the dish and its change has not answered yet: shown as
    // being saved (unless chosen again meanwhile), and no press takes it
    // unless the cook chooses it again.
    bool Saving = false;
    TColor BaseColor = clWindowText;
    TListLabelComanda *List = nullptr;

    // Applies the look of the current fields (chosen, being saved); runs the
    // postponed refresh once the selection is empty.
    void Paint();
    int GetStateImageIndex() const;
    // Keeps the list's selected count.
    void SetSelected(bool value);

    // Handlers of the label: a touch toggles the selection; a double-click
    // advances the line's state (a change of the board's: the dish is taken
    // at once, out of the selection, and the board read again once it has
    // answered).
    void LabelMouseDown();
    void LabelDblClick();
};

class TPanelMonitor;

// The dishes a press took at its moment (TPanelMonitor::Take): out of the
// selection and shown as being saved from then until the change made with
// them has answered (TPanelMonitor::LetGo), or until the last holder lets
// them go, whatever happened (an error, a board gone). With GiveBack they
// are chosen again when let go that way (a picker cancelled, a read that
// failed before the change was asked for).
class TTakenDishes {
public:
    TTakenDishes(TPanelMonitor *board, std::uint64_t id);
    ~TTakenDishes();
    TTakenDishes(const TTakenDishes &) = delete;
    TTakenDishes &operator=(const TTakenDishes &) = delete;
    const std::uint64_t Id;
    bool GiveBack = false;

private:
    QPointer<QObject> board_;
};
using TakenDishes = std::shared_ptr<TTakenDishes>;

class TListLabelComanda {
public:
    explicit TListLabelComanda(TPanelMonitor *board);
    ~TListLabelComanda();

    TPanelMonitor *Board;
    int SelectedCount = 0;

    // Destroys the widgets (not their labels, which go with the panels).
    void Clear();
    // The widget's index, also put into its label's Tag.
    int Add(std::unique_ptr<TLabelComanda> widget);
    // Hands every widget over; the list is empty afterwards.
    std::vector<std::unique_ptr<TLabelComanda>> Release();
    // Holds these widgets in this order, none selected.
    void Assign(std::vector<std::unique_ptr<TLabelComanda>> widgets);
    int GetCount() const { return static_cast<int>(widgets_.size()); }
    TLabelComanda *GetItem(int index) const;

    // The selected widgets, in list order.
    std::vector<TLabelComanda *> SelectedWidgets() const;
    // Applies a state to every selected line (one transaction, through the
    // board's data: a change of the board's, TPanelMonitor::Change). The
    // lines are taken at the call (TPanelMonitor::Take): unselected and shown
    // as being saved at once, so a later press acts only on what the cook
    // chose since, and a press made while a change is on its way follows it
    // with its own lines. Once answered they show what is stored, unless the
    // database could not be reached (OutOfReach) or went away at the commit
    // (Uncertain): then they are chosen again, to be applied once it is back.
    // Lines chosen after the call are not its own and stay as they are.
    // `answered` follows with the result; the result is returned as well when
    // the change was made here and now (a board without an aside), nothing
    // when it is under way.
    std::optional<WriteResult> ApplyState(const std::string &state, const std::string &incident = "",
                                          std::function<void(WriteResult)> answered = {});
    // The same, on dishes taken before (an incident taken at its button,
    // applied once its text is chosen).
    std::optional<WriteResult> ApplyState(TakenDishes taken, const std::string &state, const std::string &incident,
                                          std::function<void(WriteResult)> answered = {});

private:
    std::vector<std::unique_ptr<TLabelComanda>> widgets_;
};

// What a dragged menu dish carries: the label and its drag picture.
class TLabelDragObject {
public:
    explicit TLabelDragObject(TLineLabel *control) : Control(control) {}
    TLineLabel *Control;
    QImage Image;
    QPoint HotSpot;
    void SetImage(const QImage &image, TLineLabel *control, int x, int y);
};
