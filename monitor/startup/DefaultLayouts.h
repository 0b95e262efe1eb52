#pragma once
// The report layouts the program carries inside itself, so that a new
// installation (the demo) can write them out without the source tree.
#include <string>

// reports/layouts/PlatoListo.zrl: the ready-dish slip.
std::string DefaultReadyDishLayout();
