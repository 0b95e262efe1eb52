/*
 * Decodes stored pictures into Qt images, encodes images back, and turns stored fonts into Qt
 * ones. File bytes and freshly encoded bytes both pass through LoadPictureFromBytes;
 * LoadPictureFile then decodes PNG with TPngImage and the rest with ToQImage. Failures detected
 * here are thrown as std::runtime_error.
 */
#include "touch/TouchPicture.h"

#include "touch/GPanel.h"
#include "touch/VclColor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <stdexcept>

namespace touch {

QImage ToQImage(const TPicture &picture) {
    if (picture.Empty())
        return QImage();
    const QByteArray bytes(reinterpret_cast<const char *>(picture.Data.data()), static_cast<qsizetype>(picture.Data.size()));
    QBuffer buffer;
    // setData has no effect on an open buffer, so it comes before open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The bytes choose the decoder; the picture's extension serves only the error text.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("No se puede leer la imagen (" + std::string(picture.Extension()) + "): " +
                                 reader.errorString().toStdString());
    return image;
}

TPicture ToPicture(const QImage &image, PictureFormat format) {
    const char *qtFormat = "PNG";
    if (format == PictureFormat::Jpeg)
        qtFormat = "JPEG";
    else if (format == PictureFormat::Bmp)
        qtFormat = "BMP";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, qtFormat))
        throw std::runtime_error("No se puede codificar la imagen");
    return LoadPictureFromBytes(db::Bytes(bytes.begin(), bytes.end()));
}

TLoadedPicture LoadPictureFile(const std::string &path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(f.errorString().toStdString());
    const QByteArray raw = f.readAll();
    const TPicture picture = LoadPictureFromBytes(db::Bytes(raw.begin(), raw.end()));
    if (picture.Format == PictureFormat::None)
        throw std::runtime_error("Formato de imagen no reconocido");
    TLoadedPicture out;
    if (picture.Format == PictureFormat::Png) {
        // TPngImage also reports the colour type, which the QImage alone would not carry. For
        // other formats PngColorType keeps its default 2, so it means something only with IsPng
        // set.
        const TPngImage png = TPngImage::FromBytes(raw);
        out.Image = png.Image;
        out.IsPng = true;
        out.PngColorType = png.ColorType;
    } else {
        out.Image = ToQImage(picture);
    }
    return out;
}

QFont ToQFont(const TFont &font) {
    QFont f(QString::fromStdString(font.Name));
    // Qt takes only point sizes above zero; otherwise the default size stays.
    if (font.Size > 0)
        f.setPointSize(font.Size);
    f.setBold(font.Has(fsBold));
    f.setItalic(font.Has(fsItalic));
    f.setUnderline(font.Has(fsUnderline));
    f.setStrikeOut(font.Has(fsStrikeOut));
    return f;
}

QColor FontColor(const TFont &font) {
    // clNone and clDefault come back invalid and turn into black.
    const QColor c = VclColor(font.Color);
    return c.isValid() ? c : QColor(Qt::black);
}

}  // namespace touch
