#pragma once
// A paged grid of large touch buttons over a parent panel. Pages hold
// Columns × Rows slots; "previous" and "next" page buttons take slots at the
// page borders. Pictures are scaled to the buttons and kept in the disk cache
// "pics_cache", from which later layouts load the small copies directly.
//
//   TSetTouchBtn grid;
//   grid.Parent = panel; grid.Columns = 4; grid.Rows = 3; grid.Margin = 3;
//   grid.NavImages = nav32; grid.NavImagesLarge = nav48;
//   TTouchBtn *b = grid.Add(); b->Caption = "Pizza"; b->SetPicturePath(path);
//   b->SetOnClick([&](QWidget *) { use(grid.Selected); });
//   grid.Layout(); grid.ShowPage(0);
#include "touch/BitBtnWithColor.h"
#include "touch/ImageList.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDragMoveEvent;
class QDropEvent;
class TSetTouchBtn;

class TTouchBtn {
public:
    explicit TTouchBtn(TSetTouchBtn *grid);
    ~TTouchBtn();
    TTouchBtn(const TTouchBtn &) = delete;
    TTouchBtn &operator=(const TTouchBtn &) = delete;

    std::string Key;      // identifies the item
    std::string Caption;  // the text shown; "Next" and "Prev" mark page buttons
    QPointer<TBitBtnWithColor> Control;  // owned
    std::optional<QColor> Color;          // none: the theme colour
    std::optional<QColor> SelectedColor;  // none: the face does not change when selected
    QFont Font;
    QColor FontColor = Qt::black;
    std::string Tag;  // copied to the control's hint when not empty; ">" and "<" mark page buttons
    TBitBtnWithColor::GlyphLayout GlyphLayout = TBitBtnWithColor::GlyphLayout::Left;
    std::unique_ptr<TSetTouchBtn> ChildGrid;  // shown while this button is selected
    std::string PicturePath;
    std::string CachePath;
    std::function<void(QWidget *sender)> OnClick;
    std::optional<QImage> Glyph;  // a ready picture, used unchanged
    TSetTouchBtn *Grid;

    // Stores the path and rebuilds CachePath from the control's current size.
    void SetPicturePath(const std::string &path);
    void SetOnClick(std::function<void(QWidget *sender)> handler) { OnClick = std::move(handler); }
    // Face, hint, font and picture for the control's current size.
    void PreparePicture();
    // Writes the scaled picture to CachePath as its extension says (JPEG,
    // GIF, BMP; nothing for other extensions).
    void SaveCachedPicture(const QImage &bitmap);

    void Click();
    void NavClick();
    bool IsPageButton() const;
};

class TSetTouchBtn {
public:
    TSetTouchBtn();
    explicit TSetTouchBtn(TTouchBtn *parentButton);
    ~TSetTouchBtn();
    TSetTouchBtn(const TSetTouchBtn &) = delete;
    TSetTouchBtn &operator=(const TSetTouchBtn &) = delete;

    QPointer<QWidget> Parent;
    int Columns = 0, Rows = 0;
    std::uint16_t Margin = 0;
    double MarginFactor = 1.0;
    bool ShowCaptions = false;
    QColor NavColor;
    const TImageList *NavImages = nullptr;       // index 0 previous, 1 next; buttons up to 100 pixels
    const TImageList *NavImagesLarge = nullptr;  // buttons larger than 100 by 100
    bool CascadeHide = false;
    int ButtonWidth = 0, ButtonHeight = 0;
    int Count = 0;
    int SelectedIndex = -1;
    int CurrentPage = 0;
    TTouchBtn *Selected = nullptr;
    std::function<void(QWidget *sender)> OnPageChange;
    int PageCount = 1;
    int LastIndex = -1;
    std::function<void(QDragMoveEvent *, QWidget *control)> OnNavDragOver;
    std::function<void(QDropEvent *, QWidget *control)> OnNavDragDrop;
    TTouchBtn *ParentButton = nullptr;

    TTouchBtn *Add();
    TTouchBtn *InsertButton(int index);
    void Layout();
    void ShowPage(int page);
    void HidePage(int page);
    void Clear();

    TTouchBtn *GetItem(int index) const;
    int PerPage() const { return Columns * Rows; }
    int GetItemCount() const { return Count - 2 * PageCount + 2; }
    int IndexOf(const TTouchBtn *button) const;
    void SetSelected(int index);
    void SelectButton(TTouchBtn *button);

    // The picture cache folder, with its trailing "/".
    static std::string CacheFolder();

private:
    friend class TTouchBtn;
    std::unique_ptr<TTouchBtn> newButton();
    void setupNavButton(TTouchBtn *b, bool next);
    std::vector<std::unique_ptr<TTouchBtn>> buttons_;
};

namespace touch {

// The list indexes at which Layout inserts a "next" button (its "previous"
// follows at index + 1) for count item buttons and P slots a page.
std::vector<int> PageButtonIndexes(int itemCount, int perPage);

// The cache file of a picture on a button of h × w pixels: folder + name
// without extension + "_" + 8 hexadecimal digits of the SHA-1 of the
// picture's absolute path + "_cached" + h + "_" + w + extension.
std::string CacheFileName(const std::string &folder, const std::string &picturePath, int height, int width);

// The size a picture of pw × ph gets in a box of boxW × boxH (aspect kept).
QSize FitPictureSize(int pw, int ph, int boxW, int boxH);

// Windows' MulDiv: a × b / c rounded to the nearest integer; -1 when c is 0.
int MulDiv(int a, int b, int c);

}  // namespace touch
