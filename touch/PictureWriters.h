#pragma once
// Writers of the picture cache: baseline JPEG through libjpeg, GIF through
// giflib (Qt reads GIF but cannot write it) and Windows BMP. Each throws
// std::runtime_error with the reason when the file cannot be written.
#include <QImage>

#include <string>

namespace touch {

void WriteJpeg(const QImage &image, const std::string &path, int quality = 90);
void WriteGif(const QImage &image, const std::string &path);
void WriteBmp(const QImage &image, const std::string &path);

}  // namespace touch
