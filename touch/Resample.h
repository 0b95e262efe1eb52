#pragma once
// Our picture resampler: separable filtering with the Mitchell–Netravali
// filter (B = C = 1/3), widened by the scale factor when shrinking.
#include <QImage>

namespace touch {

// Mitchell filter value at x for the given support radius (0 outside it).
double MitchellFilter(double x);

// The image resampled to the size (RGB32 result; alpha is dropped).
// support: the filter's radius in source pixels at scale 1.
QImage ResampleMitchell(const QImage &source, int width, int height, double support = 1.0);

}  // namespace touch
