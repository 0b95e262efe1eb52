#pragma once
// The large coloured button of the touch screens: a face colour, a glyph
// (left of or above the caption) and a word-wrapped caption.
#include <QColor>
#include <QImage>
#include <QPushButton>

class TBitBtnWithColor : public QPushButton {
    Q_OBJECT
public:
    enum class GlyphLayout { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    explicit TBitBtnWithColor(QWidget *parent = nullptr);
    TBitBtnWithColor(const QString &caption, QWidget *parent = nullptr);

    QColor FaceColor() const { return faceColor_; }
    void SetFaceColor(const QColor &c);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor &c);
    const QImage &GlyphImage() const { return glyph_; }
    void SetGlyph(const QImage &glyph);
    GlyphLayout Layout() const { return layout_; }
    void SetLayout(GlyphLayout l);
    int Spacing() const { return spacing_; }
    void SetSpacing(int s);
    // Pixels between the left edge and a left glyph; -1 centres glyph and caption together.
    int GlyphMargin() const { return margin_; }
    void SetGlyphMargin(int m);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool w);
    // The modal result a click gives a dialog that honours it (0: none).
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor faceColor_, fontColor_;
    QImage glyph_;
    GlyphLayout layout_ = GlyphLayout::Left;
    int spacing_ = 4, margin_ = -1, modalResult_ = 0;
    bool wordWrap_ = false;
};
