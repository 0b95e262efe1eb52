#pragma once
// A list of equally sized pictures (toolbar and navigation images).
#include <QImage>
#include <QPixmap>

#include <vector>

class TImageList {
public:
    TImageList(int width, int height) : Width(width), Height(height) {}

    int Width, Height;
    std::vector<QImage> Images;

    int Count() const { return static_cast<int>(Images.size()); }
    void Add(const QImage &image) { Images.push_back(image); }
    void Clear() { Images.clear(); }
    // The picture at the index, or a null image when out of range.
    QImage Get(int index) const;
    QPixmap Pixmap(int index) const { return QPixmap::fromImage(Get(index)); }
};
