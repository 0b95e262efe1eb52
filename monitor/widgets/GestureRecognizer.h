#pragma once
// Recognises the few standard gestures the board and the summary panel react
// to from one stroke of a finger or of the mouse with its button held down.
// The identifiers are those of the standard touch gestures the settings and
// the gesture table speak of: 1 left, 2 right, 3 up, 4 down, 24 check mark,
// 27 circle; 0 when the stroke is none of them (a tap, a scribble).
#include <QPointF>

#include <vector>

namespace gesture {

constexpr int None = 0;
constexpr int Left = 1;
constexpr int Right = 2;
constexpr int Up = 3;
constexpr int Down = 4;
constexpr int Check = 24;
constexpr int Circle = 27;

// The stroke's points in the order they were drawn, in any one coordinate
// system (y grows downwards, as on screen).
int Recognize(const std::vector<QPointF> &stroke);

// Collects the points of one stroke and tells whether it moved far enough to
// be a gesture rather than a click.
class StrokeTracker {
public:
    void Begin(const QPointF &p);
    void Move(const QPointF &p);
    // Ends the stroke and returns its gesture (None when no stroke was begun).
    int End(const QPointF &p);
    bool Active() const { return active_; }
    // Farther than a click from where it began.
    bool Moved() const;
    const std::vector<QPointF> &Points() const { return points_; }

private:
    std::vector<QPointF> points_;
    bool active_ = false;
};

}  // namespace gesture
