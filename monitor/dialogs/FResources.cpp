/*
 * Draws the shared pictures once, when the resource object is built, so the dialogs can borrow
 * them by size and index for as long as it lives.
 */
#include "monitor/dialogs/FResources.h"

#include "touch/GPanel.h"
#include "touch/TouchImages.h"

#include <QColor>

TFResources *FResources = nullptr;

namespace {

// The action images, in list order.
constexpr touch::Glyph kAcciones[] = {touch::Glyph::Close,  touch::Glyph::Accept,   touch::Glyph::Cancel,
                                      touch::Glyph::Exit,   touch::Glyph::Keyboard, touch::Glyph::Erase,
                                      touch::Glyph::Enter,  touch::Glyph::Previous, touch::Glyph::Next,
                                      touch::Glyph::User};

std::unique_ptr<TImageList> Acciones(int size)
{
    auto list = std::make_unique<TImageList>(size, size);
    // The position in kAcciones is the image index at each size: Close is 0, Accept 1, User 9.
    for (touch::Glyph g : kAcciones) list->Add(touch::DrawGlyph(g, size, QColor(64, 64, 64)));
    return list;
}

}  // namespace

TFResources::TFResources()
    : imlBaseActions22px(Acciones(22)),
      imlBaseActions32px(Acciones(32)),
      iml16px(Acciones(16)),
      imlBtnNav32(touch::MakeNavImageList(32)),
      imlBtnNav48(touch::MakeNavImageList(48))
{
    imlBaseActions22px_disabled = GreyImageList(*imlBaseActions22px);
    imlBaseActions32px_disabled = GreyImageList(*imlBaseActions32px);
    // The first instance alone takes the global pointer; the destructor clears it only for that
    // holder.
    if (!FResources) FResources = this;
}

TFResources::~TFResources()
{
    if (FResources == this) FResources = nullptr;
}
