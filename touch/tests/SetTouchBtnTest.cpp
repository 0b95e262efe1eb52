/*
 * Checks a paged grid of touch buttons and the picture cache behind it. Buttons are added first;
 * Layout then sizes the cells from the parent widget, inserts the page buttons into the same list
 * of slots and prepares the pictures, and ShowPage makes one page visible and selects its first
 * item. Clicks then turn pages or move the selection. The picture tests write source files, lay
 * out a grid with a known cell size and compare the cached files, glyphs and message boxes.
 */
#include "touch/SetTouchBtn.h"
#include "touch/TouchImages.h"
#include "touch/VclColor.h"

#include "TouchTestEnv.h"
#include "testsupport/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// One paging example: items and perPage go in, the rest is expected. Each page break costs two
// slots, one for Next and one for Previous, so buttons is items + 2 * (pages - 1): 30 items on 3
// pages make 34.
struct PagingCase {
    int items, perPage;
    int buttons, pages;
    std::vector<int> perPageItems;
};

// Counts the real items on each page. Page buttons sit in the same list, so slot j belongs to page
// j / PerPage(): with 34 slots and 12 per page, slots 24 to 33 are page 2 and, less its Previous
// button, hold 9 items. An empty grid still has one page and gives {0}.
std::vector<int> itemsOnPages(const TSetTouchBtn &grid) {
    std::vector<int> out(static_cast<std::size_t>(grid.PageCount), 0);
    for (int j = 0; j < grid.Count; ++j)
        if (!grid.GetItem(j)->IsPageButton())
            ++out[static_cast<std::size_t>(j / grid.PerPage())];
    return out;
}

class Grid : public ::testing::Test {
protected:
    touchtest::ProgramFolders folders;
    QWidget parent;
    TSetTouchBtn grid;

    void SetUp() override {
        parent.resize(800, 600);
        grid.Parent = &parent;
        grid.Columns = 4;
        grid.Rows = 3;
        grid.Margin = 3;
    }
    void fill(int n) {
        for (int i = 0; i < n; ++i) {
            TTouchBtn *b = grid.Add();
            b->Key = std::to_string(i);
            b->Caption = "Item " + std::to_string(i);
        }
    }
    // Lists what the current page shows, in slot order: the Tag for a page button, the Key for an
    // item. It asks isHidden, not isVisible, because the parent widget is never shown and
    // isVisible would be false for every button.
    std::vector<std::string> visibleKeys() const {
        std::vector<std::string> keys;
        for (int j = 0; j < grid.Count; ++j) {
            const TTouchBtn *b = grid.GetItem(j);
            if (!b->Control->isHidden())
                keys.push_back(b->IsPageButton() ? b->Tag : b->Key);
        }
        return keys;
    }
};

TEST_F(Grid, PagesHoldTheItemsBetweenPageButtons) {
    // When there are several pages, the first and last lose one slot to a page button and those
    // between lose two. Seven items on pages of 4 thus split into 3, 2 and 2; thirteen on pages of
    // 12 need a second page, and the first then holds 11.
    const PagingCase cases[] = {
        {30, 12, 34, 3, {11, 10, 9}}, {12, 12, 12, 1, {12}}, {13, 12, 15, 2, {11, 2}},
        {22, 12, 24, 2, {11, 11}},    {0, 12, 0, 1, {0}},    {7, 4, 11, 3, {3, 2, 2}},
    };
    for (const PagingCase &c : cases) {
        grid.Clear();
        grid.Columns = c.perPage == 12 ? 4 : 2;
        grid.Rows = c.perPage / grid.Columns;
        fill(c.items);
        grid.Layout();
        EXPECT_EQ(grid.Count, c.buttons) << c.items;
        EXPECT_EQ(grid.PageCount, c.pages) << c.items;
        EXPECT_EQ(grid.GetItemCount(), c.items) << c.items;
        EXPECT_EQ(itemsOnPages(grid), c.perPageItems) << c.items;
        // A second layout replaces the page buttons instead of adding more.
        grid.Layout();
        EXPECT_EQ(grid.Count, c.buttons) << c.items;
    }
}

TEST_F(Grid, PageBorderSlotsHoldNextAndPrevious) {
    fill(30);
    grid.Layout();
    EXPECT_EQ(grid.GetItem(11)->Caption, "Next");
    EXPECT_EQ(grid.GetItem(11)->Tag, ">");
    EXPECT_EQ(grid.GetItem(12)->Caption, "Prev");
    EXPECT_EQ(grid.GetItem(12)->Tag, "<");
    EXPECT_EQ(grid.GetItem(23)->Caption, "Next");
    EXPECT_EQ(grid.GetItem(24)->Caption, "Prev");
    EXPECT_FALSE(grid.GetItem(0)->IsPageButton());
    EXPECT_FALSE(grid.GetItem(33)->IsPageButton());
}

TEST_F(Grid, CellsAreCentredOnTheParent) {
    fill(12);
    grid.Layout();
    // Width is (800 - 2 * 3) / 4 - 1 = 197 and height (600 - 2 * 3) / 3 - 1 = 197. Cells repeat
    // every 198 pixels, so four columns take 792 of 800, leaving 4 at the left, and three rows
    // take 594 of 600, leaving 3 at the top.
    EXPECT_EQ(grid.ButtonWidth, 197);
    EXPECT_EQ(grid.ButtonHeight, 197);
    EXPECT_EQ(grid.GetItem(0)->Control->geometry(), QRect(4, 3, 197, 197));
    EXPECT_EQ(grid.GetItem(5)->Control->geometry(), QRect(4 + 198, 3 + 198, 197, 197));
    EXPECT_EQ(grid.GetItem(11)->Control->geometry(), QRect(4 + 3 * 198, 3 + 2 * 198, 197, 197));
    grid.MarginFactor = 2.0;
    grid.Layout();
    EXPECT_EQ(grid.ButtonWidth, 196);  // (800 - 12) / 4 - 1
}

TEST_F(Grid, PageButtonsTurnPagesAndHideTheOldOne) {
    fill(30);
    grid.Layout();
    std::vector<QWidget *> pageChanges;
    // Set before ShowPage(0), yet just the four clicks below are counted: showing a page from code
    // does not run the handler. It receives the control of the pressed page button.
    grid.OnPageChange = [&](QWidget *w) { pageChanges.push_back(w); };
    for (int j = 0; j < grid.Count; ++j)
        EXPECT_TRUE(grid.GetItem(j)->Control->isHidden()) << "hidden until a page is shown";
    grid.ShowPage(0);
    EXPECT_EQ(grid.Selected, grid.GetItem(0));
    EXPECT_EQ(visibleKeys().front(), "0");
    EXPECT_EQ(visibleKeys().back(), ">");
    EXPECT_EQ(visibleKeys().size(), 12u);

    grid.GetItem(11)->Control->click();  // next
    EXPECT_EQ(grid.CurrentPage, 1);
    auto keys = visibleKeys();
    EXPECT_EQ(keys.front(), "<");
    EXPECT_EQ(keys[1], "11");
    EXPECT_EQ(keys.back(), ">");
    grid.GetItem(23)->Control->click();  // next: the last page
    EXPECT_EQ(grid.CurrentPage, 2);
    keys = visibleKeys();
    EXPECT_EQ(keys.size(), 10u);
    EXPECT_EQ(keys.front(), "<");
    EXPECT_EQ(keys.back(), "29");
    grid.GetItem(24)->Control->click();  // previous
    grid.GetItem(12)->Control->click();  // previous: page 0
    EXPECT_EQ(grid.CurrentPage, 0);
    EXPECT_EQ(visibleKeys().front(), "0");
    EXPECT_EQ(pageChanges.size(), 4u);
    EXPECT_EQ(pageChanges[0], grid.GetItem(11)->Control.data());
}

TEST_F(Grid, PageButtonsTakeTheNavigationPicturesBySize) {
    const auto nav32 = touch::MakeNavImageList(32), nav48 = touch::MakeNavImageList(48);
    grid.NavColor = touch::VclColor(8421504);
    fill(13);
    grid.Layout();
    EXPECT_EQ(grid.GetItem(11)->Control->text(), ">") << "no image lists: a caption";
    grid.NavImages = nav32.get();
    grid.NavImagesLarge = nav48.get();
    grid.Layout();
    // The cells are 197 pixels square here, which selects the 48 pixel list; after the resize
    // below, (300 - 6) / 4 - 1 = 72 by (200 - 6) / 3 - 1 = 63 selects the 32 pixel one.
    EXPECT_EQ(grid.GetItem(11)->Control->GlyphImage().size(), QSize(48, 48));
    EXPECT_EQ(grid.GetItem(11)->Control->FaceColor(), QColor(128, 128, 128));
    parent.resize(300, 200);  // cells of 72 x 63: the small list
    grid.Layout();
    EXPECT_EQ(grid.GetItem(11)->Control->GlyphImage().size(), QSize(32, 32));
    EXPECT_EQ(grid.GetItem(12)->Control->GlyphImage(), nav32->Get(0));
}

TEST_F(Grid, PressingSelectsPaintsAndRunsTheHandler) {
    fill(3);
    for (int i = 0; i < 3; ++i)
        grid.GetItem(i)->SelectedColor = QColor(Qt::yellow);
    std::vector<std::string> pressed;
    // The handler reads grid.Selected, so the selection must already have moved to the pressed
    // button when it runs; otherwise the recorded keys would lag one press behind.
    for (int i = 0; i < 3; ++i)
        grid.GetItem(i)->SetOnClick([&](QWidget *) { pressed.push_back(grid.Selected->Key); });
    grid.Layout();
    grid.ShowPage(0);
    EXPECT_EQ(grid.GetItem(2)->Control->FaceColor(), touch::ThemeColor()) << "no colour: the theme colour";
    grid.GetItem(2)->Control->click();
    EXPECT_EQ(grid.SelectedIndex, 2);
    EXPECT_EQ(grid.GetItem(2)->Control->FaceColor(), QColor(Qt::yellow));
    grid.GetItem(1)->Control->click();
    EXPECT_EQ(grid.GetItem(2)->Control->FaceColor(), touch::ThemeColor());
    grid.GetItem(1)->Control->click();  // again: stays selected, normal colour
    EXPECT_EQ(grid.Selected, grid.GetItem(1));
    EXPECT_EQ(grid.GetItem(1)->Control->FaceColor(), touch::ThemeColor());
    EXPECT_EQ(pressed, (std::vector<std::string>{"2", "1", "1"}));
    // Indexes 0 to 2 exist; one out of range clears the selection instead of keeping the last one.
    grid.SetSelected(7);
    EXPECT_EQ(grid.Selected, nullptr);
    EXPECT_EQ(grid.SelectedIndex, -1);
}

TEST_F(Grid, AButtonMayBeFreedFromItsOwnHandler) {
    fill(2);
    bool ran = false;
    // Clear destroys the button whose handler is running. Writing ran afterwards goes through the
    // lambda's captures, so the callable must stay alive until it returns, even though its button
    // is gone.
    grid.GetItem(0)->SetOnClick([&](QWidget *) {
        grid.Clear();
        ran = true;
    });
    grid.Layout();
    grid.ShowPage(0);
    // Taken before the click, since GetItem(0) no longer exists after it. The widget is still
    // inside its own click when the grid is cleared, so its deletion is deferred; the test sends
    // the posted delete by hand before it expects the QPointer to be null.
    QPointer<TBitBtnWithColor> control = grid.GetItem(0)->Control;
    control->click();
    EXPECT_TRUE(ran);
    EXPECT_EQ(grid.Count, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(control.isNull());
}

TEST_F(Grid, ChildGridShownWhileItsButtonIsSelected) {
    fill(2);
    for (int i = 0; i < 2; ++i) {
        TTouchBtn *b = grid.GetItem(i);
        b->ChildGrid = std::make_unique<TSetTouchBtn>(b);
        b->ChildGrid->Parent = &parent;
        b->ChildGrid->Columns = 2;
        b->ChildGrid->Rows = 1;
        b->ChildGrid->Add()->Key = "child" + std::to_string(i);
        b->ChildGrid->Layout();
    }
    grid.Layout();
    grid.ShowPage(0);  // selects button 0 without pressing it
    // Button 0 is already selected, so pressing button 1 is a real change of selection; going back
    // to 0 must then hide the child grid of 1.
    grid.GetItem(1)->Control->click();
    EXPECT_FALSE(grid.GetItem(1)->ChildGrid->GetItem(0)->Control->isHidden());
    grid.GetItem(0)->Control->click();
    EXPECT_TRUE(grid.GetItem(1)->ChildGrid->GetItem(0)->Control->isHidden());
    EXPECT_FALSE(grid.GetItem(0)->ChildGrid->GetItem(0)->Control->isHidden());
    EXPECT_EQ(grid.GetItem(0)->ChildGrid->ParentButton, grid.GetItem(0));
}

TEST(PictureCacheNames, HeightThenWidthAndTheExtensionKept) {
    using ::testing::MatchesRegex;
    // The name is the folder, the base name, eight hex digits, then _cached with height before
    // width, then the extension. The sizes are passed in the same order, height first.
    EXPECT_THAT(touch::CacheFileName("/c/", "/pics/pizza.png", 120, 180), MatchesRegex("/c/pizza_[0-9a-f]{8}_cached120_180\\.png"));
    EXPECT_THAT(touch::CacheFileName("/c/", "/pics/Tarta.Queso.JPG", 90, 60),
                MatchesRegex("/c/Tarta\\.Queso_[0-9a-f]{8}_cached90_60\\.JPG"));
    EXPECT_THAT(touch::CacheFileName("/c/", "noext", 1, 2), MatchesRegex("/c/noext_[0-9a-f]{8}_cached1_2"));
    // Every occurrence of the extension goes, as the cache has always named them.
    EXPECT_THAT(touch::CacheFileName("/c/", "a.gif.gif", 1, 2), MatchesRegex("/c/a_[0-9a-f]{8}_cached1_2\\.gif"));
}

// Every seller's photo may be called perfil.jpg: one copy per picture file,
// the same copy for the same file however it is named.
TEST(PictureCacheNames, SameNamedPicturesInTwoFoldersAreTwoCopies) {
    const std::string ana = touch::CacheFileName("/c/", "/fotos/ana/perfil.jpg", 120, 180);
    const std::string luis = touch::CacheFileName("/c/", "/fotos/luis/perfil.jpg", 120, 180);
    EXPECT_NE(ana, luis);
    EXPECT_EQ(ana, touch::CacheFileName("/c/", "/fotos/ana/perfil.jpg", 120, 180));
    EXPECT_EQ(ana, touch::CacheFileName("/c/", "/fotos/luis/../ana/./perfil.jpg", 120, 180));
    EXPECT_NE(ana, touch::CacheFileName("/c/", "/fotos/ana/perfil.jpg", 180, 120));
}

TEST(PictureFit, AspectKeptInsideTheBox) {
    // The tighter side of the box decides and the other is rounded: 100 x 50 in 195 x 164 takes
    // the full width, and 195 * 50 / 100 = 97.5 gives 98. A box height of 0 sets no limit, so 10 x
    // 10 grows to the width of 20.
    struct Case {
        int pw, ph, bw, bh;
        QSize fit;
    } cases[] = {{100, 50, 195, 164, QSize(195, 98)}, {50, 100, 195, 164, QSize(82, 164)}, {400, 400, 98, 40, QSize(40, 40)},
                 {10, 10, 20, 0, QSize(20, 20)}};
    for (const Case &c : cases)
        EXPECT_EQ(touch::FitPictureSize(c.pw, c.ph, c.bw, c.bh), c.fit) << c.pw << "x" << c.ph;
    // Halves round away from zero: 7.5 becomes 8 and -7.5 becomes -8. A zero divisor returns -1
    // instead of dividing.
    EXPECT_EQ(touch::MulDiv(3, 5, 2), 8);
    EXPECT_EQ(touch::MulDiv(-3, 5, 2), -8);
    EXPECT_EQ(touch::MulDiv(1, 1, 0), -1);
}

class PictureCache : public Grid {
protected:
    std::string pictures = folders.dir().file("pics");
    void SetUp() override {
        Grid::SetUp();
        QDir().mkpath(QString::fromStdString(pictures));
        grid.Columns = 2;
        grid.Rows = 1;
        parent.resize(400, 200);  // cells of 196 x 193
    }
    // Writes a source picture whose left half is blue and right half is colour, so the corner
    // gives a known background and a pixel at the right tells which picture was used. The format
    // is given apart from the name, so bytes and extension may differ. The temporary painter ends
    // with its statement, before the image is saved.
    std::string picture(const std::string &name, const char *format, QColor colour = QColor(200, 30, 30), QSize size = QSize(300, 150)) {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(colour);
        QPainter(&img).fillRect(0, 0, size.width() / 2, size.height(), Qt::blue);
        const std::string path = pictures + "/" + name;
        EXPECT_TRUE(img.save(QString::fromStdString(path), format)) << name;
        return path;
    }
    TTouchBtn *button(const std::string &path) {
        TTouchBtn *b = grid.Add();
        b->Caption = "Plato";
        b->SetPicturePath(path);
        return b;
    }
    std::vector<std::string> cacheFiles() const {
        std::vector<std::string> out;
        for (const QString &f : QDir(QString::fromStdString(TSetTouchBtn::CacheFolder())).entryList(QDir::Files))
            out.push_back(f.toStdString());
        return out;
    }
};

TEST_F(PictureCache, EachFormatIsCachedInItsOwnFormatAtTheScaledSize) {
    testsupport::MessageRecorder messages;
    TTouchBtn *png = button(picture("pizza.png", "PNG"));
    TTouchBtn *jpg = button(picture("tarta.jpg", "JPEG"));
    grid.Layout();
    TTouchBtn *gif = nullptr;
    TTouchBtn *bmp = nullptr;
    EXPECT_EQ(png->CachePath, touch::CacheFileName(TSetTouchBtn::CacheFolder(), png->PicturePath, 193, 196));
    EXPECT_EQ(jpg->CachePath, touch::CacheFileName(TSetTouchBtn::CacheFolder(), jpg->PicturePath, 193, 196));
    // A page holds two buttons, so the four formats go in two rounds. Clear frees png and jpg but
    // leaves their cache files, which is why four files are expected later.
    grid.Clear();
    gif = button(picture("flan.gif", "PNG"));  // written below as a real GIF
    bmp = button(picture("sopa.bmp", "BMP"));
    {
        // Qt cannot write GIF; a tiny hand-made one stands in as the source.
        static const unsigned char gif1x1[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
                                               0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0, 0x3B};
        QFile f(QString::fromStdString(gif->PicturePath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(gif1x1), sizeof gif1x1);
    }
    grid.Layout();
    EXPECT_TRUE(messages.empty()) << messages.last().message;

    const auto files = cacheFiles();
    ASSERT_EQ(files.size(), 4u);
    const auto cached = [&](const std::string &name) {
        return touch::CacheFileName(TSetTouchBtn::CacheFolder(), pictures + "/" + name, 193, 196);
    };
    // A 300 x 150 source scaled to 194 wide, two less than the cell, is 97 high.
    struct Expect {
        const char *file, *format;
        QSize size;
    } expected[] = {{"pizza.png", "png", QSize(194, 97)},
                    {"tarta.jpg", "jpeg", QSize(194, 97)},
                    {"flan.gif", "gif", QSize(194, 97)},
                    {"sopa.bmp", "bmp", QSize(194, 97)}};
    for (const Expect &e : expected) {
        QImageReader reader(QString::fromStdString(cached(e.file)));
        EXPECT_EQ(reader.format().toStdString(), e.format) << e.file;
        EXPECT_EQ(reader.size(), e.size) << e.file;
    }
    // The JPEG is baseline: a SOF0 frame, no progressive SOF2.
    QFile jpeg(QString::fromStdString(cached("tarta.jpg")));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray data = jpeg.readAll();
    EXPECT_TRUE(data.contains(QByteArray("\xFF\xC0", 2)));
    EXPECT_FALSE(data.contains(QByteArray("\xFF\xC2", 2)));
    // The glyph: the picture centred over its own top-left colour.
    const QImage glyph = bmp->Control->GlyphImage();
    // The glyph fills the whole cell while the picture is 97 high, so row 0 lies in the band above
    // it. That band is blue because the picture's own corner is.
    EXPECT_EQ(glyph.size(), QSize(196, 193));
    EXPECT_EQ(QColor(glyph.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(bmp->Control->Layout(), TBitBtnWithColor::GlyphLayout::Top);
    EXPECT_TRUE(bmp->Control->text().isEmpty()) << "captions only with ShowCaptions";
}

TEST_F(PictureCache, AnExistingCacheFileIsUsedAsItIs) {
    testsupport::MessageRecorder messages;
    const std::string path = picture("pizza.png", "PNG");
    button(path);
    grid.Layout();
    const std::string cached = touch::CacheFileName(TSetTouchBtn::CacheFolder(), path, 193, 196);
    const QDateTime written = QFileInfo(QString::fromStdString(cached)).lastModified();
    // The source changes but its path and the cell size do not, so the cache name stays the same
    // and the second layout finds the first copy.
    QFile::remove(QString::fromStdString(path));
    picture("pizza.png", "PNG", Qt::green);  // replaced by another picture of the same name
    grid.Clear();
    TTouchBtn *b = button(path);
    grid.Layout();
    EXPECT_EQ(QFileInfo(QString::fromStdString(cached)).lastModified(), written);
    const QImage glyph = b->Control->GlyphImage();
    // Column 150 lies in the right half and row 96 in the middle of the cell, where the fill
    // colour shows: red for the old picture, green for the new one.
    EXPECT_EQ(QColor(glyph.pixel(150, 96)).rgb(), QColor(200, 30, 30).rgb()) << "the old cached picture";
    EXPECT_TRUE(messages.empty());
}

TEST_F(PictureCache, OtherExtensionsAreScaledEveryTimeAndNeverCached) {
    testsupport::MessageRecorder messages;
    TTouchBtn *b = button(picture("icono.ico", "ICO", Qt::red, QSize(64, 64)));
    grid.Layout();
    EXPECT_FALSE(b->Control->GlyphImage().isNull());
    EXPECT_TRUE(cacheFiles().empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PictureCache, WithoutAPictureTheCaptionIsShownAndShowCaptionsAddsIt) {
    TTouchBtn *none = button(pictures + "/no-existe.png");
    grid.Layout();
    EXPECT_EQ(none->Control->text(), "Plato");
    EXPECT_TRUE(none->Control->GlyphImage().isNull());
    EXPECT_EQ(none->Control->toolTip(), "Plato");

    grid.Clear();
    grid.ShowCaptions = true;
    TTouchBtn *with = button(picture("pizza.png", "PNG"));
    QFont f("Arial");
    // Eight points at 96 dots per inch are 8 * 96 / 72 = 10.67, about 11 pixels, so the band is 33
    // high and the glyph gets 160 of the 193. The font is set before Layout, which sizes the
    // glyph.
    f.setPointSize(8);
    with->Font = f;
    grid.Layout();
    EXPECT_EQ(with->Control->text(), "Plato");
    // A text band of three font heights (11 pixels) under the picture.
    EXPECT_EQ(with->Control->GlyphImage().size(), QSize(196, 193 - 33));
}

TEST_F(PictureCache, PaletteAndGreyPngPicturesAreShownToo) {
    testsupport::MessageRecorder messages;
    // An 8-bit grey image has one channel and no alpha, unlike the ARGB sources above, so loading
    // and scaling must cope with other pixel formats.
    QImage grey(40, 20, QImage::Format_Grayscale8);
    grey.fill(90);
    const std::string path = pictures + "/gris.png";
    ASSERT_TRUE(grey.save(QString::fromStdString(path), "PNG"));
    TTouchBtn *b = button(path);
    grid.Layout();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(b->Control->GlyphImage().isNull());
    EXPECT_EQ(cacheFiles().size(), 1u);
}

TEST_F(PictureCache, LoadAndSaveFailuresAreReportedAndTheLayoutGoesOn) {
    testsupport::MessageRecorder messages;
    const std::string broken = pictures + "/roto.png";
    {
        // The PNG signature makes the file look right but no image follows, so decoding fails. The
        // block closes the file, which writes it out before Layout reads it.
        QFile f(QString::fromStdString(broken));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n garbage");
    }
    TTouchBtn *b = button(broken);
    TTouchBtn *fine = grid.Add();
    fine->Caption = "Sin foto";
    grid.Layout();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().caption, "Preparando imagen de botón");
    EXPECT_EQ(messages.last().flags, mb::IconError);
    EXPECT_EQ(messages.last().message.rfind("Problema cargando imagen:\n" + broken + "\n\n", 0), 0u) << messages.last().message;
    EXPECT_TRUE(b->Control->GlyphImage().isNull());
    EXPECT_EQ(fine->Control->text(), "Sin foto");

    // A cache folder that cannot be made: the save fails with its own box.
    messages.clear();
    grid.Clear();
    QDir().mkpath(QString::fromStdString(folders.programFolder()));
    // A plain file takes the name the cache folder needs, so the folder cannot be created and
    // saving fails after the picture has loaded. The grid was cleared first so the broken picture
    // does not report a second time.
    QFile blocker(QString::fromStdString(folders.programFolder() + "pics_cache"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string tarta = picture("tarta.jpg", "JPEG");
    button(tarta);
    grid.Layout();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().caption, "Error guardando imagen");
    const std::string saved = messages.last().message;
    const std::string head = "Error guardando caché " + touch::CacheFileName(TSetTouchBtn::CacheFolder(), tarta, 193, 196) + "\n";
    EXPECT_EQ(saved.rfind(head, 0), 0u) << saved;
    EXPECT_GT(saved.size(), head.size()) << "the error's own text follows the path";
    EXPECT_EQ(saved.find("\n\n"), std::string::npos) << "no blank line: " << saved;
    EXPECT_EQ(messages.last().flags, mb::IconError);
}

}  // namespace
