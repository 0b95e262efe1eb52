#pragma once
// The kit's own pictures, drawn rather than shipped: the page arrows of the
// touch grids, the message box icons and the glyphs of the coloured buttons.
#include "touch/ImageList.h"

#include <QColor>
#include <QImage>

#include <memory>

namespace touch {

enum class Glyph {
    Previous,     // left arrow
    Next,         // right arrow
    Accept,       // check mark
    No,           // "no" sign
    Cancel,       // cross
    Exit,         // door / cross for the footer exit button
    Keyboard,     // keyboard (the footer toggle)
    Erase,        // clear a text
    Enter,        // confirm on the PIN pad
    Close,        // small close cross of a pop-up header
    User,         // a person (the administrator's button)
    IconError,    // the four message box icons
    IconWarning,
    IconQuestion,
    IconInformation,
};

// The glyph drawn in the colour on a transparent square of the size.
QImage DrawGlyph(Glyph glyph, int size, const QColor &color = Qt::white);

// The navigation image lists of the touch grids (index 0 previous, 1 next),
// 32 and 48 pixels: the data module's imlBtnNav32 and imlBtnNav48.
std::unique_ptr<TImageList> MakeNavImageList(int size);
// The login's user picture list (imlUser): image 0 is the administrator.
std::unique_ptr<TImageList> MakeUserImageList(int size = 48);

}  // namespace touch
