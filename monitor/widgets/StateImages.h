#pragma once
// The state icons of the dish lines, 16 by 16: 0 in preparation, 1 ready,
// 3 incident, 4 finished, 5 served (2 is unused and left blank).
#include "touch/ImageList.h"

#include <memory>

std::unique_ptr<TImageList> MakeStateImageList(int size = 16);
