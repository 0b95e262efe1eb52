#pragma once
// The order board on screen: the host widget that the main window places in
// its board area and that holds the course headers and order panels, column
// by column. A refresh runs the board query through the board's data
// (TPanelMonitorData) and rebuilds every panel from its rows; scrolling moves
// the host's left edge inside its parent.
//
// The owner fills the members it provides (data, settings, monitor, images,
// balloon, callbacks), then calls Refresh whenever the filters change, the
// window is resized, the user asks for it or a database event arrives.
#include "monitor/board/BoardLayout.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/LabelTimer.h"
#include "monitor/board/PanelMonitorData.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBalloonHint;
class TBoardPanel;
class TConfigMonitor;
class TImageList;
class TLineLabel;
class TOrderHeader;
class TQtTextMetrics;
class TZeltora;
class QTimer;

class TPanelMonitor : public QWidget {
public:
    explicit TPanelMonitor(QWidget *parent = nullptr);
    ~TPanelMonitor() override;

    // ---- What the owner provides (none of it owned) ----
    // The board's queries, statement, permissions and what the last refresh
    // read. The board shows the data's messages after the event that caused
    // them (ShowAfterEvent).
    void SetData(TPanelMonitorData *data);
    TPanelMonitorData *Data() const { return data_; }
    // The settings file; read at every refresh. Without one the board uses
    // Settings as they are.
    void SetConfig(TConfigMonitor *config) { config_ = config; }
    // Mode, column width, fonts, MAXTIEMPOPREPARACION, code, room, hours.
    void SetMonitor(const TZeltora &monitor);
    const TZeltora *Monitor() const { return monitor_; }
    // ANCHOCOMANDA from 250 to 400, else 250.
    void SetColumnWidth(int width);
    void SetStateImages(const TImageList *images) { stateImages_ = images; }
    const TImageList *StateImages() const { return stateImages_; }
    void SetBalloonHint(TBalloonHint *hint) { balloonHint_ = hint; }
    TBalloonHint *BalloonHint() const { return balloonHint_; }
    void SetClock(TBoardClock clock) { clock_ = std::move(clock); }
    db::DateTime Now() const { return clock_(); }

    // Copies of the settings the window hands over (ResaltarLineasCanceladas,
    // AvanEstDblClickPlatos, InformarCambioLoc), and those read from the
    // settings file at each refresh.
    BoardLayoutSettings Settings;
    // GestosTactiles: order headers take strokes and hand them to the recognizer,
    // which answers a gesture id (2 swipe right, 24 check mark, 27 circle) or 0.
    bool GestosTactiles = false;
    std::function<int(const std::vector<QPointF> &stroke)> GestureRecognizer;
    // Database events counted while lines were selected; the refresh they wait
    // for runs once the selection is empty.
    int PendingRefresh = 0;
    // Full refresh (alert, reload, course list, pending count back to 0): after a
    // drop and for the postponed refresh. Reload with the current filters: after
    // a gesture, a double-click. Both run after the event that asks for them,
    // never inside a handler of a widget the reload destroys.
    std::function<void(QObject *sender)> OnFullRefresh;
    std::function<void(QObject *sender)> OnRefresh;
    // After a touch selects a line, the screen shows it and the board waits
    // this long before taking the next touch.
    int MouseDownPauseMs = 200;

    // ---- Building ----
    // The query of the monitor's mode and filters, the board, the summary and
    // the chart. Errors of the queries reach the caller; the host is shown
    // again in any case.
    void Refresh(const BoardFilter &filter);
    // Builds the board from rows in board order (the rows of the last query).
    void BuildBoard(const std::vector<BoardRow> &rows);
    void ClearBoard();

    int ColumnWidth() const { return columnWidth_; }
    int HeaderHeight() const { return headerHeight_; }
    int OrderPanelCount() const { return layout_.OrderPanelCount; }  // "%d comandas"
    double DishTotal() const { return layout_.DishTotal; }           // "#,##0.## platos"
    const TBoardLayout &Layout() const { return layout_; }
    BoardLayoutParams LayoutParams() const;
    TListLabelComanda &Widgets() { return *widgets_; }
    int SelectedCount() const { return widgets_->SelectedCount; }
    // Panels and course headers in creation order.
    const std::vector<TBoardPanel *> &Panels() const { return panels_; }
    const std::vector<std::unique_ptr<TLabelTimer>> &Timers() const { return timers_; }
    // The widgets of the lines of one panel number (empty for 0).
    std::vector<TLabelComanda *> LinesOfPanel(const QString &hint) const;
    // The metrics the layout measures with.
    const TTextMetrics &Metrics() const;

    // ---- Touch ----
    // A click on an order header: inverts the selection of its dishes.
    void HeaderClick(TOrderHeader *header);
    void HeaderGesture(TOrderHeader *header, int gestureId);
    void ApplyStateToPanel(TOrderHeader *header, const std::string &state);
    void HeaderMouseUp(TOrderHeader *header);
    bool ActionDone() const { return actionDone_; }
    void SelectAllLines(bool value);
    void ClearSelection() { SelectAllLines(false); }

    // Dragging a menu dish onto another dish of its menu.
    bool LineStartDrag(TLineLabel *label);
    bool LineDragOver(TLineLabel *target, const TLabelDragObject &source) const;
    void LineDragDrop(TLineLabel *target);
    void LineEndDrag(TLineLabel *label);
    TLabelDragObject *DragObject() const { return dragObject_.get(); }

    // Scrolling by columns (one step = column width + 30).
    void ScrollHome();
    void ScrollLeft();
    void ScrollRight();
    void ScrollEnd();

    // Runs a callback after the current event.
    void PostFullRefresh(QObject *sender);
    void PostRefresh(QObject *sender);
    // A message box after the current event: its event loop may run a
    // queued rebuild, which must not free the widget whose handler is running.
    void ShowAfterEvent(const framework::MessageRequest &message);

    // Blinking labels share one rhythm: 500 ms in the blink colour and 500 ms
    // in the font colour, 1000 and 2000 once a place change has been shown.
    bool BlinkPhase() const { return blinkOn_; }
    int BlinkOnMs() const { return blinkOnMs_; }
    int BlinkOffMs() const { return blinkOffMs_; }
    void SetBlinkRhythm(int onMs, int offMs);
    void AddBlinking(TOrderHeader *header);
    void RemoveBlinking(TOrderHeader *header);

private:
    void ReadSettings();
    void CreateWidgets();
    void BlinkTick();

    TPanelMonitorData *data_ = nullptr;
    TConfigMonitor *config_ = nullptr;
    const TZeltora *monitor_ = nullptr;
    const TImageList *stateImages_ = nullptr;
    TBalloonHint *balloonHint_ = nullptr;
    TBoardClock clock_;
    std::unique_ptr<TQtTextMetrics> metrics_;

    int columnWidth_ = 270;
    int headerHeight_ = 70;
    bool actionDone_ = false;
    std::optional<BoardFilter> refreshAfterDrag_;

    TBoardLayout layout_;
    std::vector<TBoardPanel *> panels_;
    std::unique_ptr<TListLabelComanda> widgets_;
    std::vector<std::unique_ptr<TLabelTimer>> timers_;
    std::unique_ptr<TLabelDragObject> dragObject_;

    QTimer *blinkTimer_;
    bool blinkOn_ = true;
    int blinkOnMs_ = 500, blinkOffMs_ = 500;
    std::vector<TOrderHeader *> blinking_;
};
