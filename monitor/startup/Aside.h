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
// PostYielding: as Post, for the program's own upkeep (a right read again
// once the server is back): a call a person asks later (Post, Wait) is made
// before it while it has not begun, so a tap never waits for it. Yielding
// calls keep their order among themselves, as the others do.
//
// Wait: the start's steps follow one another, so the start asks and waits:
// the window's events run meanwhile in a loop of their own (the splash
// repaints and closes, timers tick, the sign-in answers), until the call
// has answered. It gives the call up only when the program ends (below), so
// its work may use the caller's objects by reference.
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
// What a call holds (the work and what it captured: a statement's, a
// transaction's, an event alerter's handles) is the aside's: it is freed on
// the aside's thread, whether the call was made, dropped (Forget, Close) or
// refused, never on the window's thread. So are the handles the aside is
// made with (a data module's connections, transactions and statements, which
// its calls use by reference): they are the aside's from then on, and go on
// its thread once its last call is over, one left behind included, so that a
// call the library gives back late never finds them freed. A call refused (the aside closed,
// the program ending) is answered with EAbort, like one dropped by Close
// whose owner is still there.
//
// Forget and Close give up the connections of a call under way and wait for
// it at most their answer deadline (kAnswerDeadline for a call that names
// none): a call that even abandoning does not end (one stuck inside the
// client library) is left behind, as db::Database::disconnect leaves one,
// with the aside's thread, what the call holds and the aside's handles; it
// finishes when the library gives it back, its answer dropped once its owner
// is gone. A call left behind once is not waited for again (a Close after a
// Forget, the aside's end after its Close).
//
// The end of the program (EndAll: an end signal, the exit) abandons the
// connections of the call under way; a Wait then throws EAbort once that
// call has ended, later calls are not made, and Wait throws EAbort at once.
// A call that even abandoning does not end within kEndBound is not waited
// for: the process ends there with status 0, as the person asked, the
// server dropping its transactions (it may not be left running on objects
// that are being freed).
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
    // How long Forget and Close wait for a call that names no connection.
    static constexpr std::chrono::milliseconds kAnswerDeadline{3000};
    using Connections = std::vector<db::Database *>;

    TAside();
    // `handles`: what its calls use by reference, the aside's from now on
    // (see above).
    template <class T>
    explicit TAside(std::unique_ptr<T> handles) : TAside(std::shared_ptr<void>(std::move(handles)))
    {
    }
    explicit TAside(std::shared_ptr<void> handles);
    // Close(); the handles go on the aside's thread (waited for unless a call
    // is left behind).
    ~TAside();
    TAside(const TAside &) = delete;
    TAside &operator=(const TAside &) = delete;

    // False when the call was not taken (the program is ending, the aside
    // closed): `then` is answered with EAbort.
    template <class Work, class Then>
    bool Post(QObject *owner, Connections uses, Work work, Then then);
    template <class Work, class Then>
    bool PostYielding(QObject *owner, Connections uses, Work work, Then then);
    template <class Work>
    auto Wait(Connections uses, Work work) -> std::invoke_result_t<Work>;
    // Lets go of `held` (what a window made on the connections `uses`: its
    // statements, transactions, event alerter) on the aside's thread, after
    // the calls asked before it (yielding ones included), which may still
    // use it.
    template <class T>
    void Release(Connections uses, T held);
    // Post on `aside`; without one (a window made without the data module:
    // its own tests) the call is made here and now, `then` following it.
    template <class Work, class Then>
    static void Call(TAside *aside, QObject *owner, Connections uses, Work work, Then then);

    // The calls of `owner` not begun are dropped, and one under way is
    // waited for (its connections abandoned first), at most their answer
    // deadline: what it uses may be freed after this returns (the owner's
    // destructor calls it). A call still stuck then is left behind inside
    // the client library, on connections given up (see above).
    void Forget(const QObject *owner);
    // Calls not begun are dropped (answered with EAbort), and the one under
    // way is ended (its connections abandoned) and waited for, at most their
    // answer deadline; later calls are refused.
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
    // What a call keeps of the connections it names (made as it is asked):
    // a thread the aside leaves behind reaches none its owner destroyed.
    struct Reach;
    struct Job {
        const QObject *OwnerId = nullptr;
        Connections Uses;  // as asked; the aside's threads go through Reached
        // The call, and what it holds: made and freed on the aside's thread.
        std::function<void()> Make;
        // Hands the outcome to the window's thread; `made` false: EAbort.
        std::function<void(bool made)> Answer;
        bool Yields = false;  // PostYielding's
        std::shared_ptr<const Reach> Reached;  // made from Uses as it is asked
    };
    template <class Work, class Then>
    bool PostJob(QObject *owner, Connections uses, Work work, Then then, bool yields);
    // What the answers on their way to the window's thread count, which may
    // arrive once the aside is gone.
    struct Tally {
        std::mutex Mutex;
        int Unanswered = 0;  // asked and not yet answered (or dropped)
    };
    // What the aside's threads share with it: a call left behind keeps it.
    struct Core;
    // Runs at once without an application or off its thread.
    static bool Inline();
    // False when refused: the job then answered with EAbort.
    bool Enqueue(Job job);
    // Hands `answer` to the window's thread (dropped when an owner had and is gone).
    static void Deliver(const std::shared_ptr<Tally> &tally, QPointer<QObject> owner, bool owned,
                       std::function<void()> answer);
    static void Loop(const std::shared_ptr<Core> &core);
    static void CheckLoop(const std::shared_ptr<Core> &core);
    // Let go of on the aside's thread (under the core's mutex); answered
    // with EAbort first when `refuse`.
    void Drop(std::deque<Job> jobs, bool refuse);
    // The call under way ends (the program ends, its owner goes): its
    // connections abandoned, waited for at most their deadline (kEndBound
    // when the program ends, which then ends the process); false when it did
    // not end by then (left behind), at once for one left behind before.
    bool EndCallUnderWay(std::unique_lock<std::mutex> &lock);
    static void AbandonAll(const Reach &uses);
    static std::chrono::milliseconds DeadlineOf(const Reach &uses);
    // The connections of the call under way abandoned (the program ends).
    void AbandonCallUnderWay();
    [[noreturn]] static void EndNow();

    std::shared_ptr<Tally> tally_ = std::make_shared<Tally>();
    void Count(int unanswered);
    std::shared_ptr<Core> core_;
    std::thread thread_, checker_;
};

template <class Work, class Then>
bool TAside::Post(QObject *owner, Connections uses, Work work, Then then)
{
    return PostJob(owner, std::move(uses), std::move(work), std::move(then), false);
}

template <class Work, class Then>
bool TAside::PostYielding(QObject *owner, Connections uses, Work work, Then then)
{
    return PostJob(owner, std::move(uses), std::move(work), std::move(then), true);
}

template <class Work, class Then>
bool TAside::PostJob(QObject *owner, Connections uses, Work work, Then then, bool yields)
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
    if (Inline()) {
        if (Ending()) {
            outcome->Error = std::make_exception_ptr(EAbort{});
            then(std::move(*outcome));
            return false;
        }
        make();
        then(std::move(*outcome));
        return true;
    }
    const QPointer<QObject> guard(owner);
    const bool owned = owner != nullptr;
    auto answer = [tally = tally_, then = std::move(then), outcome, guard, owned](bool made) mutable {
        if (!made) outcome->Error = std::make_exception_ptr(EAbort{});
        Deliver(tally, guard, owned, [then = std::move(then), outcome]() mutable { then(std::move(*outcome)); });
    };
    return Enqueue(Job{owner, std::move(uses), std::move(make), std::move(answer), yields, nullptr});
}

template <class T>
void TAside::Release(Connections uses, T held)
{
    auto holder = std::make_shared<T>(std::move(held));
    // Behind every call asked before it, the yielding ones too.
    PostJob(nullptr, std::move(uses), [holder] { *holder = T{}; }, [](TAsideOutcome<void>) {}, true);
}

template <class Work, class Then>
void TAside::Call(TAside *aside, QObject *owner, Connections uses, Work work, Then then)
{
    if (aside) {
        aside->Post(owner, std::move(uses), std::move(work), std::move(then));  // refused: answered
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
    // Ends with the answer, or earlier when the program is told to end.
    if (!state->Done && !Ending()) loop.exec();
    // QCoreApplication::exit ends every loop of the window's thread, and
    // every later one at once: without the program ending (an end signal,
    // the exit, EndAll), that is no reason to give the call up, whose work
    // may use the caller's objects: its answer is waited for still.
    while (!state->Done && !Ending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
