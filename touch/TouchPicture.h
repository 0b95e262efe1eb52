#pragma once
// The Qt side of the business objects' pictures and fonts: TPicture bytes to
// QImage and back, TFont to QFont.
#include "framework/Font.h"
#include "framework/Picture.h"

#include <QFont>
#include <QImage>

#include <string>

namespace touch {

// Decodes the picture; an empty picture gives a null image. Throws
// std::runtime_error when the bytes cannot be decoded.
QImage ToQImage(const TPicture &picture);
// Encodes the image in the format (PNG, JPEG, BMP; others as PNG).
TPicture ToPicture(const QImage &image, PictureFormat format = PictureFormat::Png);

struct TLoadedPicture {
    QImage Image;
    bool IsPng = false;
    int PngColorType = 2;  // as the PNG header declares it (TPngImage::ColorType)
};
// A picture file read through LoadPictureFromBytes and decoded. Throws
// std::runtime_error when the file cannot be read or decoded.
TLoadedPicture LoadPictureFile(const std::string &path);

QFont ToQFont(const TFont &font);
QColor FontColor(const TFont &font);

}  // namespace touch
