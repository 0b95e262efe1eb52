#pragma once
// The order board on screen: the host widget that the main window places in
// its board area and that holds the course headers and order panels, column
// by column; scrolling moves the host's left edge inside its parent.
//
// The owner fills the members it provides (data, settings, monitor, images,
// balloon, callbacks), then calls Refresh whenever the filters change, the
// window is resized, the user asks for it or a database event arrives.
//
// The cook's changes (a state button, a header gesture, a double-click, a
// drop, a slip printed) are made aside (monitor/startup/Aside.h) while the
// board goes on taking touches: a press takes its dishes at once (Take), out
// of the selection and shown as being saved until its answer comes, so a
// later touch and press act only on what the cook chose since; a change
// asked for while another is under way follows it, in order, once that one
// has answered, on its own dishes as that answer left them.
//
// A refresh asks for the board's rows; with a reader (UseReader) they are
// read away from this thread and come back later, without one they are read
// at once. Rows that come back wait while the board's widgets or the window
// run a handler, while a line is dragged, while a modal box is open, and while
// the cook has lines selected (unless the refresh was asked with lines
// selected). Then the board is built from them: the panels whose content did
// not change keep their widgets (moved, renumbered and retimed), the others
// are built anew, hidden, in slices that leave the event loop free, and the
// board shows the new state at once when all are built. The first board (none
// on screen yet) shows as soon as the panels in sight are built; the panels
// out of sight follow in the next slices. A build of the rows on screen (those
// panels out of sight, or the rows laid out again for another size) keeps the
// lines the cook has selected; it waits for a handler, a drag or a modal box,
// but not for the selection. Every board shown keeps the dishes the cook has
// chosen chosen, and those being saved shown so, wherever the rows put them.
#include "monitor/board/BoardLayout.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/LabelTimer.h"
#include "monitor/board/PanelMonitorData.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TAside;
class TBalloonHint;
class TBoardConnection;
class TBoardPanel;
class TBoardReader;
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

    // ---- Refreshing ----
    enum class RefreshKind {
        // A newer state to show (a filter, a change made here, a refresh asked
        // for): the rows of a read still running, or waiting, are not shown.
        Reload,
        // Another station changed something: a read still running is shown,
        // and one more read follows it, however many events came meanwhile.
        Event,
        // The board was given another size: rows read or being read for the
        // same request are as new as ever and are laid out for the new size
        // when they are shown; with none, as Reload.
        Resize,
        // The database is back after an outage: as Reload, and shown as soon
        // as read, also while the cook has lines selected, which stay
        // selected on the same dishes wherever the rows read put them.
        Back,
        // Another station changed something while the return's rows are
        // still owed: a read running is shown, as after Event, and the rows
        // are shown as after Back.
        BackEvent,
    };
    // Reads the rows of the monitor's mode and filter, the summary, the chart
    // and, when asked, the course list, then builds the board from them.
    // Without a reader the read runs here and its errors reach the caller;
    // with one, its errors are reported (OnReadError) and the board keeps what
    // it shows.
    void Refresh(const BoardFilter &filter, RefreshKind kind = RefreshKind::Reload, bool withCourses = false);
    // The board's reads from now on run on a thread of their own, on this
    // connection, which is asked every ReaderCheckInterval while idle whether
    // it still answers (OnConnectionLost when it does not).
    void UseReader(std::unique_ptr<TBoardConnection> connection);
    std::chrono::milliseconds ReaderCheckInterval{1000};
    TBoardReader *Reader() const { return reader_.get(); }
    // No read asked for, running, waiting to be shown or being built.
    bool RefreshIdle() const;
    int RefreshesShown() const { return refreshesShown_; }
    // Reads asked for so far (of the reader, or made here without one).
    int ReadsAsked() const { return readsAsked_; }
    // After the board of a refresh is on screen; Data() holds what it read.
    std::function<void()> OnRefreshed;
    // A read that failed, on this thread; once until a read succeeds again.
    // Without it the error is shown with ShowCustomMessage.
    std::function<void(const std::string &message)> OnReadError;
    // The next failed read is reported again (OnReadError).
    void ForgetReadError() { errorReported_ = false; }
    // A read that found the database out of reach (instead of OnReadError),
    // every time; the board keeps what it shows.
    std::function<void()> OnConnectionLost;
    // What the last refresh shown took: its read (on the reader's thread) and
    // its build here (the slices and the swap, not the waits between them).
    struct RefreshTiming {
        double ReadMs = 0, BuildMs = 0;
    };
    const RefreshTiming &LastTiming() const { return timing_; }
    // A build yields to the event loop once a slice has taken this long.
    static constexpr int SliceMs = 12;

    // While one exists, a handler of the board's widgets or of the window
    // runs: rows that come back wait for its end.
    class Busy {
    public:
        explicit Busy(TPanelMonitor *board);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        QPointer<TPanelMonitor> board_;
    };

    // ---- Building ----
    // Builds the board from rows in board order, here and now (panels whose
    // content did not change keep their widgets).
    void BuildBoard(BoardRows rows);
    // Lays the rows on screen out again for the board's size, without reading
    // them again (the database may be out of reach); the selection stays.
    void Relayout();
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

    // ---- Changes ----
    // The aside the changes are made on (the data module's; not owned);
    // without one, here and now (the board's own tests).
    void SetAside(TAside *aside) { aside_ = aside; }
    TAside *Aside() const { return aside_; }
    // Whether the database is known to be out of reach (the window's
    // banner): a change then says so at once, without a call.
    std::function<bool()> OutOfReach;
    // A change's turn: while it is held, the changes asked after it wait.
    using Turn = std::shared_ptr<void>;
    // `start` runs once every change asked before it has answered (at once
    // when none is under way), with its turn, which it holds until its own
    // answer has been shown.
    void Change(std::function<void(Turn)> start);
    // No change under way or waiting.
    bool ChangesIdle() const { return !changing_ && changes_.empty(); }
    // What a change's write made.
    struct ChangeMade {
        WriteResult Result = WriteResult::Unchanged;
        std::vector<TLineaComandaData> Lines;  // as the write left them
        TBoardNotices Notices;
    };
    using ChangeWrite = std::function<WriteResult(TPanelMonitorData &, std::vector<TLineaComandaData> &)>;
    // A change's write: `write` aside on the board's data and `lines`
    // (copies), then `answered` here with what it made, its notices said
    // first (TPanelMonitorData::Replay). An error that escapes the write is
    // shown as a failed action. A board without data writes nothing: the
    // answer (Unchanged) comes at once.
    void Write(std::vector<TLineaComandaData> lines, ChangeWrite write, std::function<void(ChangeMade &)> answered);
    // The widgets of these dishes on the board now (TLineaComandaData::SameDish).
    std::vector<TLabelComanda *> WidgetsOf(const std::vector<TLineaComandaData> &dishes) const;
    // The dishes as the board holds them now (those no longer on it as they were).
    std::vector<TLineaComandaData> DishesNow(const std::vector<TLineaComandaData> &dishes) const;
    std::vector<TLineaComandaData> DishesNow(const TTakenDishes &taken) const;

    // ---- Presses ----
    // A press takes its dishes at its moment: each is unselected and shown as
    // being saved (TLabelComanda::Saving) until the change made with them
    // has answered (LetGo) or the last holder of the handle is gone.
    TakenDishes Take(const std::vector<TLabelComanda *> &widgets);
    // Their change has answered: no longer being saved.
    void LetGo(const TTakenDishes &taken) { Release(taken.Id, false); }
    // Nothing was asked with them (a picker cancelled): chosen again.
    void GiveBack(const TTakenDishes &taken) { Release(taken.Id, true); }
    void Release(std::uint64_t id, bool chooseAgain);
    // A press has taken the dish and its change has not answered yet.
    bool BeingSaved(const TLineaComandaData &dish) const;

    // ---- Touch ----
    // A click on an order header: inverts the selection of its dishes.
    void HeaderClick(TOrderHeader *header);
    void HeaderGesture(TOrderHeader *header, int gestureId);
    // Unselects every line, takes the order's dishes (Take) and applies the
    // state to them (a change); the board is read again once it has answered.
    void ApplyStateToPanel(TOrderHeader *header, const std::string &state);
    void HeaderMouseUp(TOrderHeader *header);
    bool ActionDone() const { return actionDone_; }
    void SelectAllLines(bool value);
    void ClearSelection() { SelectAllLines(false); }

    // Once the database is back: a change whose commit met it gone is read
    // again and the cook told what is stored (TPanelMonitorData::
    // CheckUncertain, a change); its lines are let go where it is stored,
    // and stay chosen where it is not.
    void CheckUncertainChange();

    // Dragging a menu dish onto another dish of its menu. Whether its parked
    // ticket is open on a terminal is asked as the drag starts (a change):
    // an answer that it is ends the drag, said so, and a drop made before
    // that answer moves nothing.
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

    // Runs a callback after the current event (and after every handler of
    // the board's widgets or of the window under way: a touch lets messages
    // run, and the reload must not run inside it).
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
    // A refresh asked for: what to read, when it was first asked, whether
    // lines were selected then (or it is shown over them all the same), and
    // whether the lines selected stay selected on its board.
    struct Ask {
        BoardRequest Request;
        std::int64_t AskedNs = 0;
        bool OverSelection = false;
        bool KeepSelection = false;
    };
    // Rows read, waiting to be built.
    struct Ready {
        BoardSnapshot Snapshot;
        Ask From;
        double ReadMs = 0;
    };
    struct Staged;

    void ReadSettings();
    void Send(const Ask &ask);
    // A resize that the rows read, being read or waiting answer.
    bool ServedByRowsUnderWay(const Ask &ask);
    void OnRead(std::uint64_t serial, std::optional<BoardSnapshot> snapshot, const std::string &error, bool lost,
                double readMs);
    void Deliver(Ready ready);
    bool Blocked(const Ask &from) const;
    // A handler of the board's widgets or of the window runs, a line is
    // dragged or a modal box is open.
    bool HandlerUnderWay() const;
    // The build under way waits before it is shown.
    bool Waits(const Staged &s) const;
    void CheckHeld();
    void Show(Ready ready);
    void ReportReadError(const std::string &message);
    // After the current event and any handler under way (Busy).
    void AfterHandlers(std::function<void()> f);
    // Building in slices; deferred, the first slice waits for the event loop too.
    // sameRows: the rows on screen, built again (the selection stays).
    void StartBuild(const BoardRows &rows, const std::optional<Ask> &from, bool sliced,
                    std::shared_ptr<PreparedLayout> prepared = nullptr, bool deferred = false,
                    bool sameRows = false);
    // The width of the board's part on screen (its parent's).
    int VisibleWidth() const;
    void ContinueBuild(bool sliced);
    // The next slice of the build under way, once the event loop had its turn.
    void ContinueLater();
    void CreatePanel(std::size_t index);
    void Swap();
    void CancelStaged();
    void BlinkTick();

    void StartNextChange();
    // The dishes of the presses not answered yet, by the handle's id.
    std::vector<std::pair<std::uint64_t, std::vector<TLineaComandaData>>> taken_;
    std::uint64_t takenSerial_ = 0;
    bool dying_ = false;
    TPanelMonitorData *data_ = nullptr;
    TAside *aside_ = nullptr;
    std::deque<std::function<void(Turn)>> changes_;
    bool changing_ = false;
    // What the ticket check of the drag under way answered.
    enum class DragCheck { Pending, Allowed, Locked, OutOfReach };
    std::shared_ptr<DragCheck> dragCheck_;
    TConfigMonitor *config_ = nullptr;
    const TZeltora *monitor_ = nullptr;
    const TImageList *stateImages_ = nullptr;
    TBalloonHint *balloonHint_ = nullptr;
    TBoardClock clock_;
    std::unique_ptr<TQtTextMetrics> metrics_;
    std::unique_ptr<TQtTextMetrics> readerMetrics_;  // the reader's thread lays boards out with these

    int columnWidth_ = 270;
    int headerHeight_ = 70;
    bool actionDone_ = false;
    bool headerDown_ = false;  // a gesture's finger not lifted yet

    // Refreshing.
    std::unique_ptr<TBoardReader> reader_;
    std::uint64_t serial_ = 0;
    std::uint64_t inFlight_ = 0;  // the serial at the reader; 0 for none
    Ask inFlightAsk_;
    bool inFlightDropped_ = false;  // a newer state was asked for meanwhile
    std::optional<Ask> next_;       // one more read after the running one
    std::optional<Ready> held_;     // rows waiting for the board to be free
    QTimer *heldTimer_;
    int busy_ = 0;
    std::vector<std::function<void()>> afterBusy_;  // waiting for busy_ to reach 0
    bool errorReported_ = false;
    int refreshesShown_ = 0;
    int readsAsked_ = 0;
    RefreshTiming timing_;
    std::unique_ptr<Staged> staged_;
    std::uint64_t buildGeneration_ = 0;

    // The board on screen: its layout, one widget and one key per panel, the
    // line widgets, and the elapsed-time timers (with each panel's, or none).
    TBoardLayout layout_;
    BoardRows shownRows_;  // what the layout was made of
    std::vector<TBoardPanel *> panels_;
    std::vector<std::string> keys_;
    std::vector<TLabelTimer *> timerOf_;
    std::unique_ptr<TListLabelComanda> widgets_;
    std::vector<std::unique_ptr<TLabelTimer>> timers_;
    std::unique_ptr<TLabelDragObject> dragObject_;

    QTimer *blinkTimer_;
    bool blinkOn_ = true;
    int blinkOnMs_ = 500, blinkOffMs_ = 500;
    std::vector<TOrderHeader *> blinking_;
};
