// The kitchen monitor program: application, splash, shared images, data
// module (settings, databases, sign-in), main window, message loop.
#include "db/EndProcess.h"
#include "monitor/startup/ProgramEntry.h"

// Its connections closed, the program ends without the client library's
// exit handlers (db::endProcess): a call given up on a server that does not
// answer holds no end, and nothing is unloaded under a thread still inside
// the library.
int main(int argc, char **argv) { db::endProcess(ZeltoraMain(argc, argv)); }
