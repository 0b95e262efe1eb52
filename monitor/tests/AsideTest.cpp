// The aside's contract, with no server: calls are made and answered in the
// order asked; an answer whose owner is gone is dropped; Forget and Close
// wait for a call under way at most its connections' answer deadline and
// leave a stuck one behind; a call the aside refuses is answered with
// EAbort; and what a call holds is freed on the aside's thread, whether the
// call was made, dropped or refused. A Wait ends with its answer, or with
// the program.
#include "monitor/startup/Aside.h"

#include "db/Database.h"
#include "framework/Abort.h"
#include "testsupport/QtTestApp.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A call that does not end until the test lets it (a statement the client
// library does not give back, even abandoned).
class Gate {
public:
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void Pass()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            entered_ = true;
        }
        cv_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }
    bool Entered()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entered_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false, entered_ = false;
};

// Opens the gate `after` from now, on a thread of its own (joined at the end).
class OpenLater {
public:
    OpenLater(Gate &gate, milliseconds after)
        : thread_([&gate, after] {
              std::this_thread::sleep_for(after);
              gate.Open();
          })
    {
    }
    ~OpenLater() { thread_.join(); }

private:
    std::thread thread_;
};

// What a call holds (a statement's, a transaction's handle): says on which
// thread it was freed.
struct Handle {
    std::shared_ptr<std::thread::id> freedOn;
    explicit Handle(std::shared_ptr<std::thread::id> on) : freedOn(std::move(on)) {}
    ~Handle() { *freedOn = std::this_thread::get_id(); }
};

// An answer as the window's thread got it.
struct Answers {
    std::vector<std::string> made;      // on the aside's thread, in order
    std::vector<std::string> answered;  // on the window's thread, in order
    std::vector<std::string> aborted;   // answered with EAbort
    std::mutex mutex;
    void Made(const std::string &what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        made.push_back(what);
    }
};

class Aside : public ::testing::Test {
protected:
    void SetUp() override { testsupport::qtApp(); }
    // The window's events run until `done`, at most `ms`.
    static bool Pump(const std::function<bool()> &done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return done();
    }
    // Events for a while, so that an answer on its way would have come.
    static void Settle() { Pump([] { return false; }, 200); }

    // Posts a call named `what` that records itself, and whose answer does.
    static bool PostNamed(TAside &aside, QObject *owner, Answers &a, const std::string &what,
                          TAside::Connections uses = {}, bool yielding = false)
    {
        auto work = [&a, what] {
            a.Made(what);
            return what;
        };
        auto then = [&a](TAsideOutcome<std::string> o) {
            try {
                a.answered.push_back(o.Get());
            } catch (const EAbort &) {
                a.aborted.push_back("aborted");
            }
        };
        return yielding ? aside.PostYielding(owner, std::move(uses), work, then)
                        : aside.Post(owner, std::move(uses), work, then);
    }
};

// ---- Order -------------------------------------------------------------------

struct OrderRow {
    const char *name;
    // Per call: its owner (0: none; 1 and 2: two objects of the window's).
    std::vector<int> owners;
    // Per call, when set: asked with PostYielding ('y') or Post ('.'); and
    // the order the calls are made in, by their place (none: as asked).
    std::string yields = {};
    std::vector<int> order = {};
};
void PrintTo(const OrderRow &row, std::ostream *out) { *out << row.name; }

class AsideOrder : public Aside, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(AsideOrder, CallsAreMadeAndAnsweredInTheOrderAsked)
{
    const OrderRow &row = GetParam();
    TAside aside;
    QObject one, two;
    Answers a;
    Gate gate;
    // The first call holds the aside, so that every other is asked while it waits.
    aside.Post(nullptr, {}, [&gate] { gate.Pass(); }, [](TAsideOutcome<void>) {});
    ASSERT_TRUE(Pump([&] { return gate.Entered(); }));
    std::vector<std::string> asked;
    for (std::size_t i = 0; i < row.owners.size(); ++i) {
        QObject *owner = row.owners[i] == 1 ? &one : row.owners[i] == 2 ? &two : nullptr;
        asked.push_back("call " + std::to_string(i) + " of " + std::to_string(row.owners[i]));
        ASSERT_TRUE(PostNamed(aside, owner, a, asked.back(), {}, i < row.yields.size() && row.yields[i] == 'y'));
    }
    std::vector<std::string> expected = asked;
    if (!row.order.empty()) {
        expected.clear();
        for (const int i : row.order) expected.push_back(asked.at(static_cast<std::size_t>(i)));
    }
    gate.Open();
    ASSERT_TRUE(Pump([&] { return aside.Idle(); }));
    EXPECT_EQ(a.made, expected);
    EXPECT_EQ(a.answered, expected);
    EXPECT_TRUE(a.aborted.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, AsideOrder,
                         ::testing::Values(OrderRow{"OneOwner", {1, 1, 1, 1}},
                                           OrderRow{"TwoOwnersInterleaved", {1, 2, 1, 2, 2, 1}},
                                           OrderRow{"OwnerlessAmongOwned", {0, 1, 0, 2, 0}},
                                           // Upkeep waiting lets a person's calls asked later go first;
                                           // each kind keeps its own order.
                                           OrderRow{"UpkeepBehindLaterCalls", {1, 1, 2, 1, 0}, "yy.y.", {2, 4, 0, 1, 3}},
                                           OrderRow{"UpkeepAfterCallsAskedBefore", {1, 2, 1}, "..y", {0, 1, 2}},
                                           OrderRow{"UpkeepOnly", {1, 2, 1}, "yyy", {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<OrderRow> &info) { return std::string(info.param.name); });

// ---- An answer after its owner --------------------------------------------------

enum class OwnerFate {
    Lives,                 // answered
    NoOwner,               // answered
    GoneBeforeTheAnswer,   // the call made, the answer dropped
    ForgottenBeforeBegun,  // Forget drops the call: not made, not answered
};
struct OwnerRow {
    const char *name;
    OwnerFate fate;
    bool made, answered;
};
void PrintTo(const OwnerRow &row, std::ostream *out) { *out << row.name; }

class AsideOwner : public Aside, public ::testing::WithParamInterface<OwnerRow> {};

TEST_P(AsideOwner, AnAnswerGoesOnlyToAnOwnerStillThere)
{
    const OwnerRow &row = GetParam();
    TAside aside;
    auto owner = row.fate == OwnerFate::NoOwner ? nullptr : std::make_unique<QObject>();
    Answers a;
    Gate gate;
    aside.Post(nullptr, {}, [&gate] { gate.Pass(); }, [](TAsideOutcome<void>) {});
    ASSERT_TRUE(Pump([&] { return gate.Entered(); }));
    ASSERT_TRUE(PostNamed(aside, owner.get(), a, "the call"));
    if (row.fate == OwnerFate::ForgottenBeforeBegun) {
        aside.Forget(owner.get());
        owner.reset();
    }
    gate.Open();
    if (row.fate == OwnerFate::GoneBeforeTheAnswer) {
        // Made, its answer on its way: the owner goes before the window's
        // thread takes it (no event runs meanwhile).
        const auto until = Clock::now() + std::chrono::seconds(5);
        const auto made = [&] {
            std::lock_guard<std::mutex> lock(a.mutex);
            return !a.made.empty();
        };
        while (!made() && Clock::now() < until) std::this_thread::sleep_for(milliseconds(1));
        ASSERT_TRUE(made());
        std::this_thread::sleep_for(milliseconds(50));
        owner.reset();
    }
    ASSERT_TRUE(Pump([&] { return aside.Idle(); }));
    Settle();
    EXPECT_EQ(a.made.size(), row.made ? 1u : 0u);
    EXPECT_EQ(a.answered.size(), row.answered ? 1u : 0u);
    EXPECT_TRUE(a.aborted.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AsideOwner,
    ::testing::Values(OwnerRow{"OwnerLives", OwnerFate::Lives, true, true},
                      OwnerRow{"NoOwner", OwnerFate::NoOwner, true, true},
                      OwnerRow{"OwnerGoneBeforeTheAnswer", OwnerFate::GoneBeforeTheAnswer, true, false},
                      OwnerRow{"OwnerForgottenBeforeTheCallBegun", OwnerFate::ForgottenBeforeBegun, false, false}),
    [](const ::testing::TestParamInfo<OwnerRow> &info) { return std::string(info.param.name); });

// ---- Forget and Close with a stuck call ---------------------------------------------

// A connection's answer deadline, short so the table is quick; the stuck call
// is let go far past it.
constexpr milliseconds kDeadline{300};
constexpr milliseconds kStuckFor{2500};
// Room for a loaded machine, well short of the stuck call.
constexpr milliseconds kBound = kDeadline + milliseconds(1200);

enum class Ender { Forget, Close, Destroy };
struct StuckRow {
    const char *name;
    Ender ender;
};
void PrintTo(const StuckRow &row, std::ostream *out) { *out << row.name; }

class AsideStuck : public Aside, public ::testing::WithParamInterface<StuckRow> {};

TEST_P(AsideStuck, AStuckCallIsLeftBehindWithinTheAnswerDeadline)
{
    const StuckRow &row = GetParam();
    Gate gate;
    Answers a;
    db::Database connection;
    connection.setAnswerDeadline(kDeadline);
    auto aside = std::make_unique<TAside>();
    auto owner = std::make_unique<QObject>();
    aside->Post(
        owner.get(), {&connection},
        [&gate, &a] {
            gate.Pass();
            a.Made("stuck");
        },
        [&a](TAsideOutcome<void>) { a.answered.push_back("stuck"); });
    ASSERT_TRUE(Pump([&] { return gate.Entered(); }));
    {
        const OpenLater release(gate, kStuckFor);
        const auto began = Clock::now();
        switch (row.ender) {
        case Ender::Forget:
            aside->Forget(owner.get());
            owner.reset();
            break;
        case Ender::Close:
            aside->Close();
            break;
        case Ender::Destroy:
            aside.reset();
            break;
        }
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - began);
        EXPECT_LT(took, kBound) << "it waited " << took.count() << " ms for a call stuck " << kStuckFor.count()
                                << " ms, the answer deadline being " << kDeadline.count() << " ms";
        EXPECT_TRUE(a.made.empty()) << "it waited for the stuck call to end";
        owner.reset();
    }
    // Let go, the stuck call ends behind; its owner is gone, so is its answer.
    ASSERT_TRUE(Pump([&] {
        std::lock_guard<std::mutex> lock(a.mutex);
        return !a.made.empty();
    }));
    Settle();
    EXPECT_TRUE(a.answered.empty());
    aside.reset();
}

INSTANTIATE_TEST_SUITE_P(Rows, AsideStuck,
                         ::testing::Values(StuckRow{"Forget", Ender::Forget}, StuckRow{"Close", Ender::Close},
                                           StuckRow{"TheAsideDestroyed", Ender::Destroy}),
                         [](const ::testing::TestParamInfo<StuckRow> &info) { return std::string(info.param.name); });

// A call left behind once is not waited for again: a Close after the Forget
// that left it (the window's end, then the data module's), the aside's end
// after its Close.
enum class Second { CloseAfterForget, EndAfterForget, EndAfterClose };
struct OnceRow {
    const char *name;
    Second second;
};
void PrintTo(const OnceRow &row, std::ostream *out) { *out << row.name; }

class AsideStuckOnce : public Aside, public ::testing::WithParamInterface<OnceRow> {};

TEST_P(AsideStuckOnce, ACallLeftBehindIsNotWaitedForAgain)
{
    const OnceRow &row = GetParam();
    constexpr milliseconds kLongDeadline{1000};
    // The call's thread is left behind: what it touches once let go is its own.
    const auto gate = std::make_shared<Gate>();
    const auto passed = std::make_shared<std::atomic<bool>>(false);
    db::Database connection;
    connection.setAnswerDeadline(kLongDeadline);
    auto aside = std::make_unique<TAside>();
    auto owner = std::make_unique<QObject>();
    aside->Post(
        owner.get(), {&connection},
        [gate, passed] {
            gate->Pass();
            *passed = true;
        },
        [](TAsideOutcome<void>) {});
    ASSERT_TRUE(Pump([&] { return gate->Entered(); }));
    if (row.second == Second::EndAfterClose) {
        aside->Close();
    } else {
        aside->Forget(owner.get());
        owner.reset();
    }
    const auto began = Clock::now();
    if (row.second == Second::CloseAfterForget)
        aside->Close();
    else
        aside.reset();
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - began);
    EXPECT_LT(took, kLongDeadline / 2) << "the call left behind was waited for again, " << took.count() << " ms";
    gate->Open();
    EXPECT_TRUE(Pump([&] { return passed->load(); })) << "the call left behind did not end once let go";
    aside.reset();
}

INSTANTIATE_TEST_SUITE_P(Rows, AsideStuckOnce,
                         ::testing::Values(OnceRow{"CloseAfterForget", Second::CloseAfterForget},
                                           OnceRow{"TheEndAfterForget", Second::EndAfterForget},
                                           OnceRow{"TheEndAfterClose", Second::EndAfterClose}),
                         [](const ::testing::TestParamInfo<OnceRow> &info) { return std::string(info.param.name); });

// ---- Refused calls are answered ------------------------------------------------------

enum class Refusal {
    PostAfterClose,       // Post once closed
    CallAfterClose,       // TAside::Call once closed
    NotBegunWhenClosed,   // asked before Close, not begun when it came
};
struct RefusedRow {
    const char *name;
    Refusal refusal;
};
void PrintTo(const RefusedRow &row, std::ostream *out) { *out << row.name; }

class AsideRefused : public Aside, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(AsideRefused, ACallNotMadeIsAnsweredWithAnAbort)
{
    const RefusedRow &row = GetParam();
    TAside aside;
    QObject owner;
    Answers a;
    Gate gate;
    if (row.refusal == Refusal::NotBegunWhenClosed) {
        aside.Post(nullptr, {}, [&gate] { gate.Pass(); }, [](TAsideOutcome<void>) {});
        ASSERT_TRUE(Pump([&] { return gate.Entered(); }));
        ASSERT_TRUE(PostNamed(aside, &owner, a, "the call"));
        const OpenLater release(gate, milliseconds(100));
        aside.Close();
    } else {
        aside.Close();
        if (row.refusal == Refusal::PostAfterClose) {
            EXPECT_FALSE(PostNamed(aside, &owner, a, "the call")) << "taken once closed";
        } else {
            TAside::Call(
                &aside, &owner, {},
                [&a] {
                    a.Made("the call");
                    return std::string("the call");
                },
                [&a](TAsideOutcome<std::string> o) {
                    try {
                        a.answered.push_back(o.Get());
                    } catch (const EAbort &) {
                        a.aborted.push_back("aborted");
                    }
                });
        }
    }
    ASSERT_TRUE(Pump([&] { return !a.aborted.empty() || !a.answered.empty(); }, 2000))
        << "the call was neither made nor answered";
    Settle();
    EXPECT_TRUE(a.made.empty());
    EXPECT_TRUE(a.answered.empty());
    EXPECT_EQ(a.aborted.size(), 1u);
    EXPECT_TRUE(aside.Idle());
}

INSTANTIATE_TEST_SUITE_P(Rows, AsideRefused,
                         ::testing::Values(RefusedRow{"PostAfterClose", Refusal::PostAfterClose},
                                           RefusedRow{"CallAfterClose", Refusal::CallAfterClose},
                                           RefusedRow{"NotBegunWhenClosed", Refusal::NotBegunWhenClosed}),
                         [](const ::testing::TestParamInfo<RefusedRow> &info) { return std::string(info.param.name); });

// ---- The thread that frees what a call holds -------------------------------------------

enum class Fate {
    Made,                // made and answered
    DroppedByForget,     // its owner forgotten before it began
    DroppedByClose,      // the aside closed before it began
    RefusedAfterClose,   // asked once closed
};
struct FreeRow {
    const char *name;
    Fate fate;
};
void PrintTo(const FreeRow &row, std::ostream *out) { *out << row.name; }

class AsideFrees : public Aside, public ::testing::WithParamInterface<FreeRow> {};

TEST_P(AsideFrees, WhatACallHoldsIsFreedOnTheAsidesThread)
{
    const FreeRow &row = GetParam();
    TAside aside;
    auto owner = std::make_unique<QObject>();
    Gate gate;
    std::thread::id asideThread;
    aside.Post(
        nullptr, {},
        [&gate, &asideThread] {
            asideThread = std::this_thread::get_id();
            gate.Pass();
        },
        [](TAsideOutcome<void>) {});
    ASSERT_TRUE(Pump([&] { return gate.Entered(); }));
    auto freedOn = std::make_shared<std::thread::id>();
    {
        auto handle = std::make_shared<Handle>(freedOn);
        if (row.fate == Fate::RefusedAfterClose) {
            gate.Open();
            aside.Close();
        }
        // The call holds the only hold on it.
        aside.Post(owner.get(), {}, [handle = std::move(handle)] { return handle != nullptr; },
                   [](TAsideOutcome<bool>) {});
    }
    switch (row.fate) {
    case Fate::Made:
    case Fate::RefusedAfterClose:
        gate.Open();
        break;
    case Fate::DroppedByForget: {
        aside.Forget(owner.get());
        owner.reset();
        gate.Open();
        break;
    }
    case Fate::DroppedByClose: {
        const OpenLater release(gate, milliseconds(100));
        aside.Close();
        break;
    }
    }
    ASSERT_TRUE(Pump([&] { return *freedOn != std::thread::id() && aside.Idle(); }));
    EXPECT_NE(*freedOn, std::this_thread::get_id()) << "freed on the window's thread";
    EXPECT_EQ(*freedOn, asideThread) << "freed on another thread than the aside's";
}

INSTANTIATE_TEST_SUITE_P(Rows, AsideFrees,
                         ::testing::Values(FreeRow{"Made", Fate::Made}, FreeRow{"DroppedByForget", Fate::DroppedByForget},
                                           FreeRow{"DroppedByClose", Fate::DroppedByClose},
                                           FreeRow{"RefusedAfterClose", Fate::RefusedAfterClose}),
                         [](const ::testing::TestParamInfo<FreeRow> &info) { return std::string(info.param.name); });

// The handles an aside is made with (a data module's connections and
// statements) are its own: freed on its thread at its end, after the call
// under way, even one left behind.
struct HandlesRow {
    const char *name;
    bool leftBehind;  // a call stuck at the aside's end
};
void PrintTo(const HandlesRow &row, std::ostream *out) { *out << row.name; }

class AsideHandles : public Aside, public ::testing::WithParamInterface<HandlesRow> {};

TEST_P(AsideHandles, AreFreedOnItsThreadAfterItsLastCall)
{
    const HandlesRow &row = GetParam();
    // Read here while the aside's thread may free it.
    struct Kept {
        std::shared_ptr<std::atomic<std::thread::id>> freedOn;
        ~Kept() { freedOn->store(std::this_thread::get_id()); }
    };
    auto freedOn = std::make_shared<std::atomic<std::thread::id>>();
    const auto freed = [&] { return freedOn->load(); };
    auto kept = std::make_unique<Kept>();
    kept->freedOn = freedOn;
    auto aside = std::make_unique<TAside>(std::move(kept));
    Gate gate;
    std::mutex m;
    std::thread::id asideThread;
    db::Database connection;
    connection.setAnswerDeadline(kDeadline);
    aside->Post(
        nullptr, {&connection},
        [&gate, &asideThread, &m, row] {
            {
                std::lock_guard<std::mutex> lock(m);
                asideThread = std::this_thread::get_id();
            }
            if (row.leftBehind) gate.Pass();
        },
        [](TAsideOutcome<void>) {});
    if (row.leftBehind) {
        ASSERT_TRUE(Pump([&] { return gate.Entered(); }));
    } else {
        ASSERT_TRUE(Pump([&] { return aside->Idle(); }));
    }
    aside.reset();
    if (row.leftBehind) {
        std::this_thread::sleep_for(milliseconds(100));
        EXPECT_EQ(freed(), std::thread::id()) << "freed while the call left behind may still use them";
        gate.Open();
        ASSERT_TRUE(Pump([&] { return freed() != std::thread::id(); }));
    }
    EXPECT_NE(freed(), std::thread::id()) << "not freed by the aside's end";
    EXPECT_NE(freed(), std::this_thread::get_id()) << "freed on the window's thread";
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(freed(), asideThread) << "freed on another thread than the aside's";
}

INSTANTIATE_TEST_SUITE_P(Rows, AsideHandles,
                         ::testing::Values(HandlesRow{"NoCallUnderWay", false},
                                           HandlesRow{"ACallLeftBehind", true}),
                         [](const ::testing::TestParamInfo<HandlesRow> &info) { return std::string(info.param.name); });

// ---- Wait ------------------------------------------------------------------

// The window's loops ended by someone else (QCoreApplication::exit) while a
// Wait's call runs: the program is not ending, the call writes into the
// caller's frame, and the Wait still gives its answer, not an abort that
// unwinds that frame under the call.
TEST_F(Aside, AWaitEndsWithItsAnswerThoughTheWindowsLoopsEnd)
{
    TAside aside;
    Gate gate;
    int inTheFrame = 0;  // the caller's, which the call writes
    std::optional<int> got;
    bool aborted = false;
    QTimer::singleShot(0, qApp, [&] {
        OpenLater later(gate, milliseconds(400));
        QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(1); });
        try {
            got = aside.Wait({}, [&gate, &inTheFrame] {
                gate.Pass();
                inTheFrame = 7;
                return inTheFrame;
            });
        } catch (const EAbort &) {
            aborted = true;
        }
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_FALSE(aborted) << "the Wait gave up with the program still going";
    EXPECT_EQ(got, std::optional<int>(7));
    EXPECT_EQ(inTheFrame, 7);
    EXPECT_FALSE(TAside::Ending());
}

}  // namespace
