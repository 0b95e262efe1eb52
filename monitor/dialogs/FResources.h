#pragma once
// The program's shared image lists: the action images of the touch dialogs
// with their greyed copies, small images, and the page arrows of the touch
// button grids (login, selector, incident picker).
#include "touch/ImageList.h"

#include <memory>

class TFResources {
public:
    // Draws the lists and fills the disabled ones with greyed copies.
    TFResources();
    ~TFResources();
    TFResources(const TFResources &) = delete;
    TFResources &operator=(const TFResources &) = delete;

    std::unique_ptr<TImageList> imlBaseActions22px;  // image 0: close (the PIN pad's close button)
    std::unique_ptr<TImageList> imlBaseActions22px_disabled;
    std::unique_ptr<TImageList> imlBaseActions32px;
    std::unique_ptr<TImageList> imlBaseActions32px_disabled;
    std::unique_ptr<TImageList> iml16px;
    std::unique_ptr<TImageList> imlBtnNav32;  // 0 previous page, 1 next page
    std::unique_ptr<TImageList> imlBtnNav48;
};

// The one resource module, while it exists.
extern TFResources *FResources;
