#pragma once
// The end signals (SIGTERM, SIGINT, SIGHUP) of a program that holds database
// connections. The database engine catches SIGTERM and SIGINT for itself and
// shuts every connection down under the program, which then fails in the
// middle of its work (or ignores "kill" and Ctrl-C altogether). Instead the
// signals are blocked in every thread (the engine's threads inherit the mask,
// so this is called first thing in main, before any other thread exists) and
// one thread of ours waits for them: it calls onSignal, which asks the program
// to finish its work and close its connections, and if the process is still
// there after the grace time it ends it anyway with status 128 + the signal.
#include <chrono>
#include <functional>

namespace framework {

void HandleEndSignals(std::function<void()> onSignal, std::chrono::seconds grace);

}  // namespace framework
