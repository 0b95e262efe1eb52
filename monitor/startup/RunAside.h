#pragma once
// Database calls of the GUI thread that may wait for a server (a connect, the
// start-up's reads, the sign-in's checks), made on a thread of their own while
// the GUI thread goes on with the window's events: the splash repaints and
// closes, timers tick, an end of the program asked for meanwhile is seen.
//
// Meanwhile the connections the calls use are asked, every kAsideCheckInterval,
// whether they still answer (db::Database::pingFromAnyThread, from a third
// thread): a server that takes the connection and then says nothing (its
// process hangs, its machine went off) is given up within its answer
// deadline, the connection abandoned, and the call waiting on it fails at
// once as a lost connection, which its caller answers as it answers any
// other (the start-up's question, the sign-in's outage); a long statement of
// a server that answers is left to run. A connect is bounded by its own
// timeout (db::Database::setConnectTimeout).
//
// The calls must show nothing themselves (a box is the GUI thread's: the
// program's message hook hands one asked for here over to it) and must not
// be made again while they run: what calls RunAside keeps its window from
// starting a second one (the window's events run, the person's touches too).
//
// An end of the program asked for while the calls run (QCoreApplication::
// exit, which the end signals make at start-up) ends the wait: the
// connections are abandoned, so that the calls end at once, and EAbort is
// thrown once they have. Once EndAsides() has been called, every later
// RunAside throws EAbort at once, making no call.
//
// Without an application object, or called from another thread, the calls
// are made at once on the calling thread.
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace db {
class Database;
}

inline constexpr std::chrono::milliseconds kAsideCheckInterval{500};

void RunAside(const std::vector<db::Database *> &watched, const std::function<void()> &work);
// The program is ending: no more calls aside (GUI thread).
void EndAsides();

// The same for a call that gives a value.
template <class Work>
auto RunAside(const std::vector<db::Database *> &watched, Work work) -> std::invoke_result_t<Work>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        RunAside(watched, std::function<void()>(std::move(work)));
    } else {
        std::optional<Result> result;
        RunAside(watched, std::function<void()>([&] { result.emplace(work()); }));
        return std::move(*result);
    }
}
