/*
 * Blocks the end signals and leaves a detached thread to take the first with sigwait, so the
 * callback runs as ordinary thread code.
 */
#include "framework/EndSignals.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace framework {

void HandleEndSignals(std::function<void()> onSignal, std::chrono::seconds grace)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, onSignal = std::move(onSignal), grace] {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) return;
        if (onSignal) onSignal();
        std::this_thread::sleep_for(grace);
        // Skips destructors and atexit handlers; SIGTERM, 15, gives status 143.
        std::_Exit(128 + signal);
    }).detach();
}

}  // namespace framework
