#pragma once
// The gradient panel of title bars, footers and working areas, and the small
// image helpers: greyed colours, bitmaps and image lists, and the PNG resampler
// of the touch buttons' picture cache.
#include "touch/ImageList.h"

#include <QColor>
#include <QFrame>
#include <QImage>

#include <memory>
#include <string>

class TGPanel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Lowered, Raised };

    explicit TGPanel(QWidget *parent = nullptr);

    QColor Color_1() const { return color1_; }
    QColor Color_2() const { return color2_; }
    QColor Color_3() const { return color3_; }
    bool Horizontal() const { return horizontal_; }
    int Percent() const { return percent_; }
    bool Active() const { return active_; }
    void SetColor_1(const QColor &c);
    void SetColor_2(const QColor &c);
    void SetColor_3(const QColor &c);
    void SetHorizontal(bool h);
    void SetPercent(int p);  // kept within 1..100
    void SetActive(bool a);

    // The panel's own colour (the base of its frame).
    QColor Color() const { return color_; }
    void SetColor(const QColor &c);
    // Colour and the three gradient colours at once (the flat bars of the program).
    void SetAllColors(const QColor &c);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool show);
    Qt::Alignment CaptionAlignment() const { return captionAlignment_; }
    void SetCaptionAlignment(Qt::Alignment a);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor &c);

    Bevel BevelOuter() const { return bevelOuter_; }
    Bevel BevelInner() const { return bevelInner_; }
    int BevelWidth() const { return bevelWidth_; }
    int BorderWidth() const { return borderWidth_; }
    void SetBevelOuter(Bevel b);
    void SetBevelInner(Bevel b);
    void SetBevelWidth(int w);
    void SetBorderWidth(int w);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor color_, color1_, color2_, color3_, fontColor_;
    bool horizontal_ = true, active_ = true, showCaption_ = true;
    int percent_ = 100;
    QString caption_;
    Qt::Alignment captionAlignment_ = Qt::AlignCenter;
    Bevel bevelOuter_ = Bevel::None, bevelInner_ = Bevel::None;
    int bevelWidth_ = 1, borderWidth_ = 0;
};

// 128 + ((red + green + blue) div 3) div 2 in all three channels.
QColor GreyColor(const QColor &color);
// Replaces every pixel by its grey (alpha kept).
void GreyBitmap(QImage &image);
// A greyed copy of the list, each image drawn over clMedGray first.
std::unique_ptr<TImageList> GreyImageList(const TImageList &list);

// A PNG picture together with the colour type its header declares
// (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha).
struct TPngImage {
    enum ColorType { Grayscale = 0, RGB = 2, Palette = 3, GrayscaleAlpha = 4, RGBAlpha = 6 };
    QImage Image;   // ARGB32 (not premultiplied) for RGBAlpha, RGB32 for RGB
    int ColorType = RGB;

    // Decodes PNG bytes; throws std::runtime_error when they are not a PNG.
    static TPngImage FromBytes(const QByteArray &bytes);
    static TPngImage FromFile(const std::string &path);
    bool Save(const std::string &path) const;
};

// Replaces the image by a bilinear resampling to the new size. Only RGB and
// RGB with alpha are accepted: anything else throws std::runtime_error with
// "Only COLOR_RGBALPHA and COLOR_RGB formats are supported".
void ResizePng(TPngImage &png, int newWidth, int newHeight);
