/*
 * Resizes a picture with two one-dimensional passes instead of one two-dimensional filter. A table
 * built beforehand tells, for a target column or row, which source pixels count and how much. The
 * first pass writes floats into a buffer as wide as the target and as high as the source; the
 * second reads that buffer by columns and rounds to 8 bits, so rounding happens once. The columns
 * have to be done first, because the second pass indexes the buffer by the target width.
 */
#include "touch/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace touch {

// Symmetric in x. The two cubic pieces meet at 1/18 when x is 1; the centre gives 8/9, and from 2
// outwards the value is 0. Between 1 and 2 it dips below zero, about -0.035 at 1.5. The support
// radius plays no part here: contributions applies that cut.
double MitchellFilter(double x) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    x = std::fabs(x);
    const double x2 = x * x;
    if (x < 1.0)
        return ((12 - 9 * B - 6 * C) * x * x2 + (-18 + 12 * B + 6 * C) * x2 + (6 - 2 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x2 + (6 * B + 30 * C) * x2 + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
    return 0.0;
}

namespace {

struct Contribution {
    int first = 0;
    std::vector<double> weights;
};

// For each target index, the source indexes and normalised weights.
std::vector<Contribution> contributions(int srcSize, int dstSize, double support) {
    std::vector<Contribution> out(static_cast<std::size_t>(dstSize));
    const double scale = static_cast<double>(dstSize) / srcSize;
    // Shrinking stretches the filter so that no source pixel is stepped over. From 8 to 4 pixels
    // the scale is 0.5, widen is 2 and, with support 1, the radius is 2: target 1 has its centre
    // at 2.5 and uses source pixels 1 to 4.
    const double widen = scale < 1.0 ? 1.0 / scale : 1.0;
    const double radius = support * widen;
    for (int i = 0; i < dstSize; ++i) {
        // The half-pixel shifts line up pixel centres rather than left edges; without them the
        // result would drift sideways.
        const double center = (i + 0.5) / scale - 0.5;
        const int left = static_cast<int>(std::floor(center - radius));
        const int right = static_cast<int>(std::ceil(center + radius));
        Contribution &c = out[static_cast<std::size_t>(i)];
        std::vector<double> w;
        int first = -1;
        double sum = 0;
        for (int j = left; j <= right; ++j) {
            const double d = (center - j) / widen;
            if (std::fabs(d) > support)
                continue;
            const double weight = MitchellFilter(d);
            if (first < 0)
                first = j;
            w.push_back(weight);
            sum += weight;
        }
        if (first < 0 || sum == 0.0) {
            // Nothing inside the window: take the nearest pixel.
            c.first = std::clamp(static_cast<int>(std::lround(center)), 0, srcSize - 1);
            c.weights = {1.0};
            continue;
        }
        // Cutting the filter at the support and sampling it at whole pixels leaves a sum other
        // than 1; dividing by it keeps flat areas at their brightness.
        for (double &x : w)
            x /= sum;
        c.first = first;
        c.weights = std::move(w);
    }
    return out;
}

}  // namespace

QImage ResampleMitchell(const QImage &source, int width, int height, double support) {
    if (source.isNull() || width <= 0 || height <= 0)
        return QImage();
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height();
    const auto cx = contributions(sw, width, support);
    const auto cy = contributions(sh, height, support);
    // Horizontal pass into floating rows, then vertical.
    std::vector<float> tmp(static_cast<std::size_t>(width) * sh * 3);
    for (int y = 0; y < sh; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const Contribution &c = cx[static_cast<std::size_t>(x)];
            double r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const int sx = std::clamp(c.first + static_cast<int>(k), 0, sw - 1);
                const QRgb p = line[sx];
                r += qRed(p) * c.weights[k];
                g += qGreen(p) * c.weights[k];
                b += qBlue(p) * c.weights[k];
            }
            float *t = &tmp[(static_cast<std::size_t>(y) * width + x) * 3];
            t[0] = static_cast<float>(r), t[1] = static_cast<float>(g), t[2] = static_cast<float>(b);
        }
    }
    QImage dst(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const Contribution &c = cy[static_cast<std::size_t>(y)];
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const int sy = std::clamp(c.first + static_cast<int>(k), 0, sh - 1);
                const float *t = &tmp[(static_cast<std::size_t>(sy) * width + x) * 3];
                r += t[0] * c.weights[k];
                g += t[1] * c.weights[k];
                b += t[2] * c.weights[k];
            }
            // With a support above 1 the negative weights can push a sum below 0 or above 255, and
            // qRgb would keep only the low 8 bits.
            auto clamp8 = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
            out[x] = qRgb(clamp8(r), clamp8(g), clamp8(b));
        }
    }
    return dst;
}

}  // namespace touch
