/*
 * Lays out buttons in pages over a parent panel, scales their pictures to the cell size and
 * switches pages. Item and page buttons share one list, so a button's position in it gives its
 * page and cell. Layout rebuilds the page buttons, sets the geometry and then prepares the
 * pictures, whose cache names depend on that geometry; ShowPage makes the controls visible
 * afterwards. Clicks arrive through one connection per control and go either to the item's
 * selection and handler or to a page change. The parent, columns and rows must be set before
 * buttons are added and laid out.
 */
#include "touch/SetTouchBtn.h"

#include "framework/MessageHook.h"
#include "framework/VistaPaths.h"
#include "touch/GPanel.h"
#include "touch/PictureWriters.h"
#include "touch/Resample.h"
#include "touch/TouchPicture.h"
#include "touch/VclColor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace touch {

// The indexes refer to the list as it grows, which is why count rises by 2 with each pair. For 30
// items and 12 slots the result is 11 and 23: pages of 11 items and "next", then "previous", 10
// items and "next", then "previous" and 9 items. A last slot that holds the final item gets no
// "next", so 12 items give an empty result and 22 items give only 11.
std::vector<int> PageButtonIndexes(int itemCount, int perPage) {
    std::vector<int> out;
    // Fewer than three slots leave no room for "previous", an item and "next".
    if (perPage < 3)
        return out;
    int count = itemCount;
    for (int i = 1; i < count; ++i) {
        if ((i == perPage - 1 && perPage < count) || ((i + 1) % perPage == 0 && i + 1 < count && i > perPage)) {
            out.push_back(i);
            count += 2;
        }
    }
    return out;
}

// The button size is part of the name, so one picture has a separate copy for each size it is
// shown at. A pizza.jpg on a button 90 high and 120 wide ends in "_cached90_120.jpg". The
// extension is kept because SaveCachedPicture chooses the format by it.
std::string CacheFileName(const std::string &folder, const std::string &picturePath, int height, int width) {
    const QFileInfo info(QString::fromStdString(picturePath));
    QString name = info.fileName();
    const int dot = name.lastIndexOf('.');
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    if (!ext.isEmpty())
        name.replace(ext, QString());
    // Two pictures of one name in two folders (every seller's "perfil.jpg")
    // are two pictures: the start of a hash of the whole path tells them apart.
    const QByteArray tag =
        QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return folder + name.toStdString() + "_" + tag.toStdString() + "_cached" + std::to_string(height) + "_" +
           std::to_string(width) + ext.toStdString();
}

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // The product is taken in 64 bits so that it cannot overflow. Doubling both sides rounds
    // halves away from zero: 100 × 3 / 8 becomes (600 + 8) / 16 = 38, and -100 gives -38.
    const long long num = static_cast<long long>(a) * b;
    const long long q = (std::llabs(num) * 2 + std::llabs(c)) / (2 * std::llabs(static_cast<long long>(c)));
    return static_cast<int>(((num < 0) != (c < 0)) ? -q : q);
}

QSize FitPictureSize(int pw, int ph, int boxW, int boxH) {
    if (pw <= 0 || ph <= 0)
        return QSize(0, 0);
    int tw, th;
    // Both ratios are whole-number divisions, so this is only a first guess and the steps below
    // correct it. A 100 × 100 picture in a 150 × 100 box compares 1 with 1, starts as 150 × 150
    // and is then cut by 1.5 to 100 × 100. Small pictures are enlarged to the box as well.
    if (boxH > 0 && boxW > 0 && (pw / ph) < (boxW / boxH)) {
        tw = MulDiv(boxH, pw, ph);
        th = boxH;
    } else {
        tw = boxW;
        th = MulDiv(boxW, ph, pw);
    }
    if (tw > boxW && boxW > 0) {
        const float f = static_cast<float>(tw) / static_cast<float>(boxW);
        tw = static_cast<int>(static_cast<float>(tw) / f);
        th = static_cast<int>(static_cast<float>(th) / f);
    }
    if (th > boxH && boxH > 0) {
        const float f = static_cast<float>(th) / static_cast<float>(boxH);
        tw = static_cast<int>(static_cast<float>(tw) / f);
        th = static_cast<int>(static_cast<float>(th) / f);
    }
    return QSize(tw, th);
}

}  // namespace touch

namespace {

// Hands drag events of a page button to the grid's handlers.
class NavDragFilter : public QObject {
public:
    // The control owns the filter, so the two go together; the grid is only referenced.
    NavDragFilter(QWidget *control, TSetTouchBtn *grid) : QObject(control), control_(control), grid_(grid) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) && grid_->OnNavDragOver) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            // Returning true keeps the control from handling the event itself.
            grid_->OnNavDragOver(static_cast<QDragMoveEvent *>(event), control_);
            return true;
        }
        if (event->type() == QEvent::Drop && grid_->OnNavDragDrop) {
            grid_->OnNavDragDrop(static_cast<QDropEvent *>(event), control_);
            return true;
        }
        return false;
    }

private:
    QWidget *control_;
    TSetTouchBtn *grid_;
};

int fontPixelHeight(const QFont &font) {
    // A font set in points reports a pixel size of -1 and is converted below: 12 points become 16
    // pixels.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // The suite's screens are laid out at 96 pixels per inch.
    return static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
}

// Calls are not counted: in nested pairs on one widget, the first resume already turns painting
// back on.
void suspendUpdates(QWidget *w) {
    if (w)
        w->setUpdatesEnabled(false);
}

void resumeUpdates(QWidget *w) {
    if (w) {
        w->setUpdatesEnabled(true);
        w->update();
    }
}

}  // namespace

// ---- TTouchBtn ----

TTouchBtn::TTouchBtn(TSetTouchBtn *grid) : Grid(grid) {}

TTouchBtn::~TTouchBtn() {
    if (ChildGrid)
        ChildGrid->Clear();
    ChildGrid.reset();
    // The control may already be gone with its parent panel, in which case the QPointer is null.
    // Disconnecting matters because the click connection holds a raw pointer to this button, while
    // the control lives on until deleteLater takes effect.
    if (Control) {
        // The button may be freed from inside its own click: the control goes once the click is over.
        Control->disconnect();
        Control->SetGlyph(QImage());
        Control->hide();
        Control->deleteLater();
    }
}

// Tag and caption must both match, so an item that is merely captioned "Next" is still an item.
bool TTouchBtn::IsPageButton() const { return (Tag == ">" && Caption == "Next") || (Tag == "<" && Caption == "Prev"); }

void TTouchBtn::SetPicturePath(const std::string &path) {
    PicturePath = path;
    if (PicturePath.empty()) {
        CachePath.clear();
        return;
    }
    // Before Layout has set the geometry this size is provisional; PreparePicture calls the method
    // again to get the final name.
    const int h = Control ? Control->height() : 0, w = Control ? Control->width() : 0;
    CachePath = touch::CacheFileName(TSetTouchBtn::CacheFolder(), PicturePath, h, w);
}

void TTouchBtn::PreparePicture() {
    if (!Control)
        return;
    const int W = Control->width(), H = Control->height();
    Control->SetFaceColor(Color.value_or(touch::ThemeColor()));
    Control->setToolTip(QString::fromStdString(!Tag.empty() ? Tag : Caption));
    Control->setFont(Font);
    Control->SetFontColor(FontColor);

    // The cache name carries the control's size, which Layout has just changed.
    SetPicturePath(PicturePath);
    std::string source;
    bool cached = false;
    if (!CachePath.empty() && QFileInfo::exists(QString::fromStdString(CachePath))) {
        source = CachePath;
        cached = true;
    } else if (!PicturePath.empty() && QFileInfo::exists(QString::fromStdString(PicturePath))) {
        source = PicturePath;
    }

    // A ready glyph wins over files. Otherwise the cached copy is preferred to the original, and
    // with neither on disk the button shows its caption.
    if (Glyph) {
        Control->SetGlyph(*Glyph);
        Control->SetLayout(GlyphLayout);
        return;
    }
    if (source.empty()) {
        Control->setText(QString::fromStdString(Caption));
        return;
    }
    try {
        if (Grid->ShowCaptions)
            Control->setText(QString::fromStdString(Caption));
        const touch::TLoadedPicture picture = touch::LoadPictureFile(source);
        // A text keeps three font heights free below the picture, at most the whole button: 8
        // points are 11 pixels, so 33 are reserved. Without text the picture gets the full height.
        const int a = Control->text().trimmed().isEmpty() ? 0 : std::min(3 * fontPixelHeight(Control->font()), H);
        Control->SetLayout(TBitBtnWithColor::GlyphLayout::Top);
        const int boxW = W - 2, boxH = H - a;
        const QSize target = touch::FitPictureSize(picture.Image.width(), picture.Image.height(), boxW, boxH);
        const int offX = (W - target.width()) / 2, offY = (H - a - target.height()) / 2;
        QImage glyph;
        // PNG pictures keep their transparency over a clear background; other formats are
        // flattened to RGB32. A cached copy skips the resampling on both paths.
        if (picture.IsPng) {
            TPngImage png{picture.Image, picture.PngColorType};
            if (!cached) {
                // Palette and grey pictures are widened to RGB(A) first: the resampler takes only those.
                if (png.ColorType != TPngImage::RGB && png.ColorType != TPngImage::RGBAlpha) {
                    png.ColorType = png.Image.hasAlphaChannel() ? TPngImage::RGBAlpha : TPngImage::RGB;
                    png.Image = png.Image.convertToFormat(png.Image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
                }
                ResizePng(png, target.width(), target.height());
                QDir().mkpath(QString::fromStdString(TSetTouchBtn::CacheFolder()));
                // A failed save is reported, but the resized picture in memory is still shown.
                if (!png.Save(CachePath))
                    ShowCustomMessage("Error guardando caché " + CachePath, "Error guardando imagen", mb::IconError);
            }
            glyph = QImage(std::max(W, 1), std::max(H - a, 1), QImage::Format_ARGB32_Premultiplied);
            glyph.fill(Qt::transparent);
            QPainter p(&glyph);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(offX, offY, target.width(), target.height()), png.Image);
        } else {
            QImage scratch;
            if (cached) {
                scratch = picture.Image.convertToFormat(QImage::Format_RGB32);
            } else {
                scratch = touch::ResampleMitchell(picture.Image, std::max(target.width(), 1), std::max(target.height(), 1), 1.0);
                SaveCachedPicture(scratch);
            }
            glyph = QImage(std::max(W, 1), std::max(H - a, 1), QImage::Format_RGB32);
            // RGB32 has no transparency, so the space around the picture takes the colour of its
            // top left pixel and blends with an evenly coloured border.
            glyph.fill(scratch.isNull() ? QColor(Qt::white) : QColor(scratch.pixel(0, 0)));
            QPainter p(&glyph);
            p.drawImage(offX, offY, scratch);
        }
        Control->SetGlyph(glyph);
    } catch (const std::exception &e) {
        char buffer[4096];
        std::snprintf(buffer, sizeof buffer, "Problema cargando imagen:\n%s\n\n%s", source.c_str(), e.what());
        // The exception ends here, so one unreadable picture does not stop Layout from placing the
        // remaining buttons.
        ShowCustomMessage(buffer, "Preparando imagen de botón", mb::IconError);
    }
}

void TTouchBtn::SaveCachedPicture(const QImage &bitmap) {
    QString ext = QFileInfo(QString::fromStdString(CachePath)).suffix().toUpper();
    ext.remove('.');
    // Errors are shown and not passed on, because the caller can still display the bitmap. For an
    // extension that is not listed nothing is stored, and the picture is resampled at the next
    // layout.
    try {
        if (ext == "JPG" || ext == "JPE" || ext == "JPEG" || ext == "GIF" || ext == "BMP" || ext == "DIB") {
            const QString folder = QString::fromStdString(TSetTouchBtn::CacheFolder());
            if (!QDir(folder).exists() && !QDir().mkpath(folder))
                throw std::runtime_error("No se puede crear la carpeta " + folder.toStdString());
        }
        if (ext == "JPG" || ext == "JPE" || ext == "JPEG")
            touch::WriteJpeg(bitmap, CachePath, 90);
        else if (ext == "GIF")
            touch::WriteGif(bitmap, CachePath);
        else if (ext == "BMP" || ext == "DIB")
            touch::WriteBmp(bitmap, CachePath);
    } catch (const std::exception &e) {
        ShowCustomMessage("Error guardando caché " + CachePath + "\n" + e.what(), "Error guardando imagen", mb::IconError);
    }
}

void TTouchBtn::Click() {
    // The previous selection is read up front: its face and child page must be put back before
    // SelectButton overwrites it.
    TSetTouchBtn *grid = Grid;
    TTouchBtn *selected = grid->Selected;
    if (selected && selected->Control)
        selected->Control->SetFaceColor(selected->Color.value_or(touch::ThemeColor()));
    if (ChildGrid && selected != this) {
        if (selected && selected->ChildGrid)
            selected->ChildGrid->HidePage(selected->ChildGrid->CurrentPage);
        ChildGrid->ShowPage(0);
    }
    if (selected != this) {
        grid->SelectButton(this);
        if (SelectedColor && Control)
            Control->SetFaceColor(*SelectedColor);
    }
    if (grid->Parent)
        grid->Parent->repaint();
    // The handler may free this button (a dialog that closes): run a copy.
    if (OnClick) {
        const auto handler = OnClick;
        QWidget *sender = Control;
        // Nothing of this button may be used after this call, since the handler may have destroyed
        // it.
        handler(sender);
    }
}

void TTouchBtn::NavClick() {
    TSetTouchBtn *grid = Grid;
    QWidget *sender = Control;
    if (Tag == "<") {
        grid->HidePage(grid->CurrentPage);
        if (grid->CurrentPage > 0)
            grid->ShowPage(grid->CurrentPage - 1);
    } else if (Tag == ">") {
        // HidePage leaves CurrentPage alone, so the next line can still count from it. There is no
        // upper check because Layout places a "next" button only where more buttons follow.
        grid->HidePage(grid->CurrentPage);
        grid->ShowPage(grid->CurrentPage + 1);
    }
    if (grid->OnPageChange) {
        const auto handler = grid->OnPageChange;
        handler(sender);
    }
}

// ---- TSetTouchBtn ----

TSetTouchBtn::TSetTouchBtn() : NavColor(touch::VclColor(clBtnFace)) {}

TSetTouchBtn::TSetTouchBtn(TTouchBtn *parentButton) : TSetTouchBtn() { ParentButton = parentButton; }

TSetTouchBtn::~TSetTouchBtn() { Clear(); }

std::string TSetTouchBtn::CacheFolder() { return GetVistaPaths().CommonFile("pics_cache") + "/"; }

std::unique_ptr<TTouchBtn> TSetTouchBtn::newButton() {
    auto b = std::make_unique<TTouchBtn>(this);
    // The control takes its parent here, so Parent must be set before buttons are added. It stays
    // hidden until ShowPage reaches its page.
    auto *control = new TBitBtnWithColor(Parent);
    control->hide();
    control->SetLayout(TBitBtnWithColor::GlyphLayout::Right);
    control->SetSpacing(0);
    control->SetWordWrap(true);
    control->setFocusPolicy(Qt::NoFocus);
    control->setAutoDefault(false);
    b->Control = control;
    TTouchBtn *raw = b.get();
    // The kind of button is decided at click time, because caption and tag are filled in only
    // after this connection is made.
    QObject::connect(control, &QPushButton::clicked, control, [raw] { raw->IsPageButton() ? raw->NavClick() : raw->Click(); });
    return b;
}

TTouchBtn *TSetTouchBtn::Add() {
    // The list holds owning pointers, so the returned address stays valid when the list grows or
    // Layout shifts positions.
    buttons_.push_back(newButton());
    Count = static_cast<int>(buttons_.size());
    return buttons_.back().get();
}

// An index out of range is moved to the nearest end. SelectedIndex may be out of step after an
// insertion until the next Layout looks it up again.
TTouchBtn *TSetTouchBtn::InsertButton(int index) {
    index = std::clamp(index, 0, static_cast<int>(buttons_.size()));
    auto it = buttons_.insert(buttons_.begin() + index, newButton());
    Count = static_cast<int>(buttons_.size());
    return it->get();
}

void TSetTouchBtn::setupNavButton(TTouchBtn *b, bool next) {
    b->Caption = next ? "Next" : "Prev";
    b->Tag = next ? ">" : "<";
    b->Control->setToolTip(QString::fromStdString(b->Tag));
    b->Control->hide();
    b->Control->SetFaceColor(NavColor);
    QFont f = b->Control->font();
    f.setPointSize(18);
    f.setBold(true);
    b->Control->setFont(f);
    // Drag handlers have to be assigned before Layout runs; page buttons made without them accept
    // no drops.
    if (OnNavDragOver || OnNavDragDrop) {
        b->Control->setAcceptDrops(true);
        b->Control->installEventFilter(new NavDragFilter(b->Control, this));
    }
}

TTouchBtn *TSetTouchBtn::GetItem(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size()))
        return nullptr;
    return buttons_[static_cast<std::size_t>(index)].get();
}

int TSetTouchBtn::IndexOf(const TTouchBtn *button) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].get() == button)
            return static_cast<int>(i);
    return -1;
}

void TSetTouchBtn::Layout() {
    QWidget *parent = Parent;
    suspendUpdates(parent);
    // 1. Page buttons of an earlier layout go.
    if (Selected && Selected->IsPageButton()) {
        // A selected page button is about to be destroyed, and the pointer would dangle.
        Selected = nullptr;
        SelectedIndex = -1;
    }
    std::erase_if(buttons_, [](const std::unique_ptr<TTouchBtn> &b) { return b->IsPageButton(); });
    if (Selected)
        SelectedIndex = IndexOf(Selected);
    Count = static_cast<int>(buttons_.size());

    // 2. Page buttons at the page borders.
    const int P = PerPage();
    // The pairs must go in from front to back, because each index already counts the pairs before
    // it.
    for (int i : touch::PageButtonIndexes(Count, P)) {
        buttons_.insert(buttons_.begin() + i, newButton());
        setupNavButton(buttons_[static_cast<std::size_t>(i)].get(), true);
        buttons_.insert(buttons_.begin() + i + 1, newButton());
        setupNavButton(buttons_[static_cast<std::size_t>(i) + 1].get(), false);
    }
    Count = static_cast<int>(buttons_.size());
    if (Selected)
        SelectedIndex = IndexOf(Selected);

    // 3. Cell size; the grid is centred on the parent.
    const int pw = parent ? parent->width() : 0, ph = parent ? parent->height() : 0;
    // For a panel 600 wide with 4 columns and margin 3, the margin takes 6, (600 - 6) / 4 - 1
    // gives buttons of 147, and with one-pixel gaps the row is 591 wide and starts at 4.
    const double margin = Margin * MarginFactor * 2;
    ButtonWidth = Columns > 0 ? static_cast<int>((pw - margin) / Columns - 1) : 0;
    ButtonHeight = Rows > 0 ? static_cast<int>((ph - margin) / Rows - 1) : 0;
    const int top0 = (ph - (ButtonHeight * Rows + Rows - 1)) / 2;
    const int left0 = (pw - (ButtonWidth * Columns + Columns - 1)) / 2;

    // 4. Place every button.
    for (int j = 0; j < Count; ++j) {
        TTouchBtn *b = buttons_[static_cast<std::size_t>(j)].get();
        if (!b->Control)
            continue;
        // With 12 slots in 4 columns, button 17 is on page 1 in slot 5, which is row 1, column 1.
        const int page = P > 0 ? j / P : 0;
        const int slot = j - P * page;
        const int row = Columns > 0 ? slot / Columns : 0, column = Columns > 0 ? slot % Columns : 0;
        b->Control->setGeometry(left0 + column * (ButtonWidth + 1), top0 + row * (ButtonHeight + 1), std::max(ButtonWidth, 0),
                                std::max(ButtonHeight, 0));
        if (b->IsPageButton()) {
            const bool next = b->Tag == ">";
            const TImageList *list = (b->Control->width() > 100 && b->Control->height() > 100) ? NavImagesLarge : NavImages;
            if (list && list->Count() > (next ? 1 : 0)) {
                b->Control->setText(QString());
                b->Control->SetGlyph(list->Get(next ? 1 : 0));
                b->Control->SetLayout(TBitBtnWithColor::GlyphLayout::Left);
            } else {
                b->Control->SetGlyph(QImage());
                b->Control->setText(QString::fromLatin1(next ? ">" : "<"));
            }
        } else {
            // Must follow setGeometry: the picture is scaled to the control's size.
            b->PreparePicture();
        }
    }

    // 5. Pages.
    PageCount = P > 0 ? Count / P + (Count % P > 0 ? 1 : 0) : 1;
    // An empty grid still counts as one page, which also makes GetItemCount come out as 0 - 2 + 2
    // = 0.
    if (PageCount < 1)
        PageCount = 1;
    resumeUpdates(parent);
}

// Only shows controls; a page already visible has to be hidden first, as NavClick does. It is also
// needed after Layout, whose new page buttons start hidden.
void TSetTouchBtn::ShowPage(int page) {
    QWidget *parent = Parent;
    suspendUpdates(parent);
    const int P = PerPage();
    for (int j = page * P; j < page * P + P && j < Count; ++j) {
        if (j < 0)
            continue;
        if (TTouchBtn *b = GetItem(j); b && b->Control)
            b->Control->show();
    }
    resumeUpdates(parent);
    if (parent)
        parent->repaint();
    CurrentPage = page;
    // The first page shown selects button 0 without running its click handler or changing its
    // face.
    if (!Selected)
        SetSelected(Count > 0 ? 0 : -1);
}

void TSetTouchBtn::HidePage(int page) {
    QWidget *parent = Parent;
    suspendUpdates(parent);
    const int P = PerPage();
    for (int j = page * P; j < page * P + P && j < Count; ++j) {
        if (j < 0)
            continue;
        TTouchBtn *b = GetItem(j);
        if (!b)
            continue;
        if (b->Control)
            b->Control->hide();
        // With CascadeHide, child grids of the buttons on this page hide the page number that the
        // selected button's child grid is on.
        if (CascadeHide && Selected && Selected->ChildGrid && b->ChildGrid)
            b->ChildGrid->HidePage(Selected->ChildGrid->CurrentPage);
    }
    resumeUpdates(parent);
}

void TSetTouchBtn::Clear() {
    QWidget *parent = Parent;
    suspendUpdates(parent);
    // Destroys the buttons, so the selection is reset below. Parent, dimensions and handlers stay,
    // and the grid can be filled and laid out again.
    buttons_.clear();
    Count = 0;
    CurrentPage = 0;
    Selected = nullptr;
    SelectedIndex = -1;
    resumeUpdates(parent);
}

// Keeps the index and the pointer in step; an index out of range clears both. Faces and handlers
// are left to Click.
void TSetTouchBtn::SetSelected(int index) {
    if (index < 0 || index >= Count) {
        SelectedIndex = -1;
        Selected = nullptr;
        return;
    }
    SelectedIndex = index;
    Selected = GetItem(index);
}

// A button that is not in this grid has index -1 and so clears the selection.
void TSetTouchBtn::SelectButton(TTouchBtn *button) { SetSelected(IndexOf(button)); }
