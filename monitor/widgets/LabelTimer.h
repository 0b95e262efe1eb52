#pragma once
// The 10-second timers of the board: the elapsed time of each order header
// (which also ends the grey of a new order and marks a late one), and those of
// a dish line: its elapsed-time label with the preparation-time warning, or
// the end of its "recently changed" highlight.
#include "db/DateTime.h"
#include "framework/Color.h"

#include <functional>

class TOrderHeader;
class TLineLabel;
class TLabelComanda;
class TBalloonHint;
class TZeltora;
class QTimer;

// The time the board reads; tests give their own.
using TBoardClock = std::function<db::DateTime()>;

class TLabelTimer {
public:
    static constexpr int IntervalMs = 10000;
    // Shows its text on the header's elapsed-time label and ticks with a
    // timer owned by the header.
    TLabelTimer(TOrderHeader *host, TBoardClock clock);

    const TZeltora *Monitor = nullptr;  // MAXTIEMPOPREPARACION
    db::DateTime Start;                 // HORAENVIO of the order
    TOrderHeader *Host;
    QTimer *Timer;
    int Elapsed = 0;  // whole minutes at the last tick

    void UpdateElapsed();
    void TimerTimer() { UpdateElapsed(); }

private:
    TBoardClock clock_;
};

class TLineaComandaTimer {
public:
    static constexpr int IntervalMs = 10000;
    enum class Kind { ElapsedLabel, HighlightedDish };

    // The timer is owned by the label.
    TLineaComandaTimer(TLineLabel *label, TBoardClock clock);

    TLineLabel *Label;
    TLabelComanda *Widget = nullptr;
    const TZeltora *Monitor = nullptr;  // content-font colour
    db::DateTime Start;                 // HORAENVIO, or LASTUPDATE of a highlighted dish
    int Allowance = 0;                  // minutes: |TIEMPOPREPLATO × CANTIDAD|
    TBalloonHint *BalloonHint = nullptr;
    QTimer *Timer;
    int Elapsed = 0;
    Kind TimerKind = Kind::ElapsedLabel;
    int MinsComandaHL = 1;  // [Personalizacion] MinsComandaHL

    void UpdateElapsed();
    void TimerTimer() { UpdateElapsed(); }
    // Click on an overdue time: the balloon with the excess minutes.
    void LabelClick();

private:
    TBoardClock clock_;
};
