#include "monitor/widgets/GestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gesture {

namespace {

// Below this size a stroke is a touch or a shaky click.
constexpr double kMinSize = 40.0;
// A straight swipe covers at least this much.
constexpr double kMinSwipe = 60.0;

double Length(const QPointF &v) { return std::hypot(v.x(), v.y()); }

double PathLength(const std::vector<QPointF> &s, std::size_t from, std::size_t to)
{
    double total = 0;
    for (std::size_t i = from + 1; i <= to; ++i) total += Length(s[i] - s[i - 1]);
    return total;
}

// Nearly a straight line: the path is not much longer than the chord.
bool Straight(const std::vector<QPointF> &s, std::size_t from, std::size_t to, double slack)
{
    const double chord = Length(s[to] - s[from]);
    return chord > 0 && PathLength(s, from, to) <= chord * slack;
}

int Swipe(const QPointF &d)
{
    const double ax = std::abs(d.x()), ay = std::abs(d.y());
    if (ax >= 2 * ay) return d.x() > 0 ? Right : Left;
    if (ay >= 2 * ax) return d.y() > 0 ? Down : Up;
    return None;
}

bool IsCircle(const std::vector<QPointF> &s, double w, double h)
{
    if (std::min(w, h) < kMinSize || std::min(w, h) / std::max(w, h) < 0.4) return false;
    if (Length(s.back() - s.front()) > 0.35 * std::max(w, h)) return false;
    double minX = s[0].x(), minY = s[0].y();
    for (const QPointF &p : s) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
    }
    const QPointF centre(minX + w / 2, minY + h / 2);
    // Winding around the centre: a circle turns (almost) a whole revolution.
    double turned = 0;
    double previous = std::atan2(s[0].y() - centre.y(), s[0].x() - centre.x());
    for (std::size_t i = 1; i < s.size(); ++i) {
        const double a = std::atan2(s[i].y() - centre.y(), s[i].x() - centre.x());
        double step = a - previous;
        while (step > std::numbers::pi) step -= 2 * std::numbers::pi;
        while (step < -std::numbers::pi) step += 2 * std::numbers::pi;
        turned += step;
        previous = a;
    }
    return std::abs(turned) >= 1.6 * std::numbers::pi;
}

// A short stroke down (and to the right), then a longer one up and to the right.
bool IsCheck(const std::vector<QPointF> &s)
{
    std::size_t low = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i].y() > s[low].y()) low = i;
    if (low == 0 || low == s.size() - 1) return false;
    const QPointF down = s[low] - s.front();
    const QPointF up = s.back() - s[low];
    if (down.y() < 15 || up.x() <= 0 || -up.y() < 0.8 * down.y()) return false;
    if (down.x() < -0.3 * Length(down)) return false;
    if (Length(up) < Length(down)) return false;
    // The rising stroke leans right rather than going straight up.
    if (up.x() < 0.25 * -up.y()) return false;
    return Straight(s, 0, low, 1.4) && Straight(s, low, s.size() - 1, 1.3);
}

}  // namespace

int Recognize(const std::vector<QPointF> &input)
{
    // Repeated points (a finger resting) carry nothing.
    std::vector<QPointF> s;
    s.reserve(input.size());
    for (const QPointF &p : input)
        if (s.empty() || Length(p - s.back()) >= 0.5) s.push_back(p);
    if (s.size() < 2) return None;

    double minX = s[0].x(), maxX = minX, minY = s[0].y(), maxY = minY;
    for (const QPointF &p : s) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const double w = maxX - minX, h = maxY - minY;
    if (std::max(w, h) < kMinSize) return None;

    const QPointF d = s.back() - s.front();
    if (Length(d) >= kMinSwipe && Straight(s, 0, s.size() - 1, 1.25)) return Swipe(d);
    if (IsCircle(s, w, h)) return Circle;
    if (IsCheck(s)) return Check;
    return None;
}

void StrokeTracker::Begin(const QPointF &p)
{
    points_.clear();
    points_.push_back(p);
    active_ = true;
}

void StrokeTracker::Move(const QPointF &p)
{
    if (active_) points_.push_back(p);
}

int StrokeTracker::End(const QPointF &p)
{
    if (!active_) return None;
    points_.push_back(p);
    active_ = false;
    return Recognize(points_);
}

bool StrokeTracker::Moved() const
{
    if (points_.size() < 2) return false;
    for (const QPointF &p : points_)
        if (Length(p - points_.front()) >= 10) return true;
    return false;
}

}  // namespace gesture
