// The kitchen monitor program: application, splash, shared images, data
// module (settings, databases, sign-in), main window, message loop.
#include "monitor/startup/ProgramEntry.h"

int main(int argc, char **argv) { return ZeltoraMain(argc, argv); }
