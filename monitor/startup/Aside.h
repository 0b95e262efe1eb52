#pragma once
// The database calls of the window's thread, made on a thread of their own:
// the window never waits for a server. Every call a person's action makes
// (a tap's write, a drop, the incident list, the sign-in's and the user
// change's checks, the settings' lists, a ready-dish slip, the monitor's
// right) and every read and connect of the start is handed to the aside,
// which makes them one after the other, in the order they were asked, while
// the window goes on painting, ticking its timers and taking touches.
//
// Post: the call's outcome (what it gave, or what it threw) comes back to
// the window's thread through a queued call, `then`, which shows what the
// call changed; it is dropped when `owner` is gone by then. Whatever the
// call uses must outlive it: the data module's connections and
// transactions, or objects the call itself holds. The call shows nothing
// (a box is the window's thread's; the program's message hook hands over
// one asked for there).
//
// Wait: the start's steps follow one another, so the start asks and waits:
// the window's events run meanwhile in a loop of their own (the splash
// repaints and closes, timers tick, the sign-in answers), until the call
// has answered.
//
// The connections a call names are those it uses. While a call has taken
// longer than kCheckInterval, they are asked every kCheckInterval whether
// they still answer (db::Database::pingFromAnyThread, from a third thread,
// which judges a server by its own answer within the connection's answer
// deadline); one that does not has every connection the call names
// abandoned (they are one server's, as a kitchen's are), so the call fails
// at once as a lost connection, which its caller answers as it answers any
// other. A long statement of a server that answers is left to run.
//
// The end of the program (EndAll: an end signal) abandons the connections of
// the call under way; a Wait then throws EAbort once that call has ended,
// later calls are not made, and Wait throws EAbort at once. A call that even
// abandoning does not end within kEndBound (one stuck inside the client
// library) is not waited for: the process ends there with status 0, as the
// person asked, the server dropping its transactions (it may not be left
// running on objects that are being freed).
//
// Without an application object, or asked from another thread, the calls are
// made at once on the asking thread and `then` follows them there.
#include "framework/Abort.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace db {
class Database;
}

// What a call gave or threw.
template <class R>
struct TAsideOutcome {
    std::optional<R> Value;
    std::exception_ptr Error;
    bool Failed() const { return Error != nullptr; }
    // The value; rethrows what the call threw.
    R &Get()
    {
        if (Error) std::rethrow_exception(Error);
        return *Value;
    }
};
template <>
struct TAsideOutcome<void> {
    std::exception_ptr Error;
    bool Failed() const { return Error != nullptr; }
    void Get()
    {
        if (Error) std::rethrow_exception(Error);
    }
};

class TAside {
public:
    static constexpr std::chrono::milliseconds kCheckInterval{500};
    static constexpr std::chrono::milliseconds kEndBound{400};
    using Connections = std::vector<db::Database *>;

    TAside();
    // Close().
    ~TAside();
    TAside(const TAside &) = delete;
    TAside &operator=(const TAside &) = delete;

    // False when the call was not taken (the program is ending, the aside closed).
    template <class Work, class Then>
    bool Post(QObject *owner, Connections uses, Work work, Then then);
    template <class Work>
    auto Wait(Connections uses, Work work) -> std::invoke_result_t<Work>;
    // Post on `aside`; without one (a window made without the data module:
    // its own tests) the call is made here and now, `then` following it.
    template <class Work, class Then>
    static void Call(TAside *aside, QObject *owner, Connections uses, Work work, Then then);

    // The calls of `owner` not begun are dropped, and one under way is
    // waited for (its connections abandoned first): what it uses may be
    // freed after this returns (the owner's destructor calls it).
    void Forget(const QObject *owner);
    // Calls not begun are dropped, and the one under way is ended (its
    // connections abandoned) and waited for; later calls are not made.
    void Close();
    // Nothing asked, under way or waiting to be answered.
    bool Idle() const;

    // Whether two connections reach one server (the same host and port; a
    // connection string this does not read counts as the same).
    static bool SameServer(const db::Database &a, const db::Database &b);

    // The program is ending (an end signal; the window's thread).
    static void EndAll();
    static bool Ending();

private:
    struct Job {
        QPointer<QObject> Owner;
        const QObject *OwnerId = nullptr;
        Connections Uses;
        std::function<void()> Run;
    };
    // Runs at once without an application or off its thread.
    static bool Inline();
    bool Enqueue(Job job);
    // Hands `answer` to the window's thread (dropped when an owner had and is gone).
    void Answer(QPointer<QObject> owner, bool owned, std::function<void()> answer);
    void Loop();
    void CheckLoop();
    // The call under way ends (the program ends, its owner goes): its
    // connections abandoned, waited for; false when it did not end within `bound`.
    bool EndCallUnderWay(std::unique_lock<std::mutex> &lock, const QObject *owner,
                         std::optional<std::chrono::milliseconds> bound);
    static void AbandonAll(const Connections &uses);
    // The connections of the call under way abandoned (the program ends).
    void AbandonCallUnderWay();
    [[noreturn]] static void EndNow();

    // What the answers on their way to the window's thread count, which may
    // arrive once the aside is gone.
    struct Tally {
        std::mutex Mutex;
        int Unanswered = 0;  // asked and not yet answered (or dropped)
    };
    std::shared_ptr<Tally> tally_ = std::make_shared<Tally>();
    void Count(int unanswered);

    mutable std::mutex mutex_;
    std::condition_variable wake_, ended_;
    std::deque<Job> queue_;
    std::optional<Job> running_;  // under mutex_: the call under way
    std::uint64_t serial_ = 0;     // of the call under way
    bool stop_ = false;
    bool closed_ = false;
    bool pinging_ = false;  // the checker asks the servers
    std::thread thread_, checker_;
};

template <class Work, class Then>
bool TAside::Post(QObject *owner, Connections uses, Work work, Then then)
{
    using R = std::invoke_result_t<Work>;
    auto outcome = std::make_shared<TAsideOutcome<R>>();
    auto make = [work = std::move(work), outcome]() mutable {
        try {
            if constexpr (std::is_void_v<R>)
                work();
            else
                outcome->Value.emplace(work());
        } catch (...) {
            outcome->Error = std::current_exception();
        }
    };
    auto answer = [then = std::move(then), outcome]() mutable { then(std::move(*outcome)); };
    if (Inline()) {
        if (Ending()) return false;
        make();
        answer();
        return true;
    }
    QPointer<QObject> guard(owner);
    const bool owned = owner != nullptr;
    return Enqueue(Job{guard, owner, std::move(uses),
                 [this, make = std::move(make), answer = std::move(answer), guard, owned]() mutable {
                     make();
                     Answer(guard, owned, std::move(answer));
                 }});
}

template <class Work, class Then>
void TAside::Call(TAside *aside, QObject *owner, Connections uses, Work work, Then then)
{
    if (aside) {
        aside->Post(owner, std::move(uses), std::move(work), std::move(then));
        return;
    }
    using R = std::invoke_result_t<Work>;
    TAsideOutcome<R> outcome;
    try {
        if constexpr (std::is_void_v<R>)
            work();
        else
            outcome.Value.emplace(work());
    } catch (...) {
        outcome.Error = std::current_exception();
    }
    then(std::move(outcome));
}

template <class Work>
auto TAside::Wait(Connections uses, Work work) -> std::invoke_result_t<Work>
{
    using R = std::invoke_result_t<Work>;
    if (Ending()) throw EAbort{};
    if (Inline()) return work();
    // The answer is kept here; the loop ends with it, or with the program.
    struct State {
        TAsideOutcome<R> Outcome;
        bool Done = false;
    };
    auto state = std::make_shared<State>();
    QObject waiting;
    QEventLoop loop;
    QPointer<QEventLoop> wakes(&loop);
    if (!Post(&waiting, std::move(uses), std::move(work), [state, wakes](TAsideOutcome<R> o) {
            state->Outcome = std::move(o);
            state->Done = true;
            if (wakes) wakes->quit();
        }))
        throw EAbort{};
    // Ends with the answer, or earlier when the program is told to end
    // (QCoreApplication::exit ends every loop of the window's thread).
    if (!state->Done && !Ending()) loop.exec();
    if (!state->Done) {
        // The program ends: the call must not outlive the caller's objects.
        Forget(&waiting);
        throw EAbort{};
    }
    if constexpr (std::is_void_v<R>)
        state->Outcome.Get();
    else
        return std::move(state->Outcome.Get());
}
