/*
 * Draws strokes much as a hand would and checks which gesture is read from them. Path and Circle
 * turn a few corners or a radius into closely spaced points, and the table test hands those lists
 * straight to gesture::Recognize. The tracker test goes in point by point instead, through Begin,
 * Move and End, where End both closes the stroke and returns its gesture.
 */
#include "monitor/widgets/GestureRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Points every few pixels along straight pieces joining the corners.
std::vector<QPointF> Path(const std::vector<QPointF> &corners, double step = 4)
{
    std::vector<QPointF> pts{corners.front()};
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const QPointF a = corners[i - 1], b = corners[i];
        // At least one step, so that a piece shorter than the step still reaches its end corner:
        // the tap from (100, 100) to (103, 102) is 3.6 long, 3.6 / 4 truncates to 0, and max makes
        // it 1.
        const int n = std::max(1, static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()) / step));
        for (int k = 1; k <= n; ++k) pts.push_back(a + (b - a) * (static_cast<double>(k) / n));
    }
    return pts;
}

// A circle drawn from its top; `turn` revolutions, clockwise on screen unless `back`.
std::vector<QPointF> Circle(double r, double turn, bool back, double wobble = 0)
{
    std::vector<QPointF> pts;
    const int n = 60;
    for (int i = 0; i <= n * turn; ++i) {
        // Screen y grows downwards, so -pi/2 is the top and a growing angle runs clockwise. Each i
        // is 6 degrees: a turn of 0.5 stops at i = 30, the bottom, and 1.08 at i = 64, 24 degrees
        // past the start.
        const double a = -std::numbers::pi / 2 + (back ? -1 : 1) * 2 * std::numbers::pi * i / n;
        const double rr = r + wobble * std::sin(5.0 * a);
        pts.emplace_back(200 + rr * std::cos(a), 200 + rr * std::sin(a));
    }
    return pts;
}

TEST(GestureRecognizer, StrokesAsACookDrawsThem)
{
    struct Case {
        std::string name;
        std::vector<QPointF> stroke;
        int gesture;
    };
    const Case cases[] = {
        {"swipe right", Path({{10, 100}, {200, 108}}), gesture::Right},
        {"swipe right, slightly bent", Path({{10, 100}, {100, 90}, {220, 104}}), gesture::Right},
        {"swipe left", Path({{300, 50}, {120, 40}}), gesture::Left},
        {"swipe down", Path({{50, 10}, {56, 160}}), gesture::Down},
        {"swipe up", Path({{50, 160}, {44, 20}}), gesture::Up},
        {"check mark", Path({{20, 60}, {45, 95}, {110, 10}}), gesture::Check},
        {"check mark with a short first stroke", Path({{30, 70}, {42, 88}, {100, 20}}), gesture::Check},
        {"circle clockwise", Circle(60, 1.0, false), gesture::Circle},
        {"circle anticlockwise, a little beyond the start", Circle(50, 1.08, true), gesture::Circle},
        {"wobbly circle", Circle(70, 0.95, false, 6), gesture::Circle},
        {"tap", Path({{100, 100}, {103, 102}}), gesture::None},
        {"short swipe", Path({{100, 100}, {140, 100}}), gesture::None},
        {"diagonal", Path({{0, 0}, {120, 120}}), gesture::None},
        {"zigzag", Path({{0, 0}, {60, 60}, {120, 0}, {180, 60}, {240, 0}}), gesture::None},
        {"half circle", Circle(60, 0.5, false), gesture::None},
        {"inverted check (up then down)", Path({{20, 60}, {45, 20}, {110, 100}}), gesture::None},
        {"single point", {QPointF(5, 5)}, gesture::None},
        {"nothing", {}, gesture::None},
    };
    for (const Case &c : cases) EXPECT_EQ(gesture::Recognize(c.stroke), c.gesture) << c.name;
}

TEST(GestureRecognizer, TheTrackerCollectsOneStrokeAtATime)
{
    gesture::StrokeTracker t;
    EXPECT_EQ(t.End({0, 0}), gesture::None) << "no stroke begun";
    t.Begin({10, 100});
    EXPECT_FALSE(t.Moved());
    for (const QPointF &p : Path({{10, 100}, {200, 100}})) t.Move(p);
    EXPECT_TRUE(t.Moved());
    EXPECT_EQ(t.End({205, 100}), gesture::Right);
    EXPECT_FALSE(t.Active());
    t.Move({400, 400});  // after the end: ignored
    t.Begin({0, 0});
    // Begin dropped the earlier stroke and the stray Move left nothing behind: the new start is
    // the one point held.
    EXPECT_EQ(t.Points().size(), 1u);
    EXPECT_EQ(t.End({2, 1}), gesture::None);
}

}  // namespace
