#include "db/EventAlerter.h"

#include "db/Status.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <firebird/Interface.h>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace db {

using namespace Firebird;

namespace {

constexpr std::size_t namesPerBlock = 15;
constexpr unsigned char epbVersion1 = 1;

// Event parameter block: version byte, then per name its length, the name and a
// 32-bit little-endian count.
std::vector<unsigned char> buildEpb(const std::vector<std::string> &names, const std::vector<std::uint32_t> &counts)
{
    std::vector<unsigned char> epb{epbVersion1};
    for (std::size_t i = 0; i < names.size(); ++i) {
        epb.push_back(static_cast<unsigned char>(names[i].size()));
        epb.insert(epb.end(), names[i].begin(), names[i].end());
        const std::uint32_t c = counts[i];
        for (int b = 0; b < 4; ++b)
            epb.push_back(static_cast<unsigned char>((c >> (8 * b)) & 0xFF));
    }
    return epb;
}

std::map<std::string, std::uint32_t> parseEpb(const unsigned char *p, unsigned length)
{
    std::map<std::string, std::uint32_t> counts;
    if (!p || length < 1)
        return counts;
    unsigned i = 1;
    while (i < length) {
        const unsigned n = p[i++];
        if (i + n + 4 > length)
            break;
        std::string name(reinterpret_cast<const char *>(p + i), n);
        i += n;
        std::uint32_t c = 0;
        for (int b = 0; b < 4; ++b)
            c |= static_cast<std::uint32_t>(p[i + b]) << (8 * b);
        i += 4;
        counts[name] = c;
    }
    return counts;
}

}  // namespace

struct EventAlerter::Impl : std::enable_shared_from_this<EventAlerter::Impl> {
    class Callback;

    struct Block {
        std::vector<std::string> names;
        std::vector<std::uint32_t> counts;
        IEvents *events = nullptr;
        Callback *callback = nullptr;
        bool first = true;  // the engine answers registration at once: not an event
        bool dead = false;
    };

    // A buffer of counts for a block, or (empty buffer) a call without data:
    // the connection is to be checked.
    struct Delivery {
        std::size_t block;
        std::vector<unsigned char> buffer;
    };

    // The engine holds references to this while events are queued; it keeps the
    // Impl alive, so a late callback never reaches freed memory.
    class Callback final : public IEventCallbackImpl<Callback, CheckStatusWrapper> {
    public:
        Callback(std::shared_ptr<Impl> impl, std::size_t block) : impl_(std::move(impl)), block_(block) {}
        void addRef() override { ++refs_; }
        int release() override
        {
            const int left = --refs_;
            if (left == 0)
                delete this;
            return left;
        }
        // Runs on the engine's thread: only hand the buffer over.
        void eventCallbackFunction(unsigned length, const unsigned char *events) override
        {
            impl_->deliver(block_, length, events);
        }

    private:
        std::shared_ptr<Impl> impl_;
        std::size_t block_;
        std::atomic<int> refs_{1};
    };

    IAttachment *att = nullptr;
    std::uint64_t serial = 0;  // the connection's while it holds att
    // The Database's flag and its turn at the client library: it outlives the worker.
    std::atomic<bool> *dbLost = nullptr;
    Database *db = nullptr;
    std::vector<Block> blocks;
    Handler handler;
    Dispatcher dispatcher;
    LostHandler lostHandler;
    std::chrono::milliseconds checkInterval{0};
    std::atomic<bool> active{false};
    std::atomic<bool> stopped{false};  // unregistered: nothing reaches the owner any more
    bool lost = false;                 // worker only

    // Guards only the queue; never held while calling the engine.
    std::mutex m;
    std::condition_variable cv;
    std::deque<Delivery> queue;
    bool ready = false;
    std::vector<bool> answered;  // per block: the engine's first answer came
    std::condition_variable answeredCv;
    bool stopping = false;
    bool exited = false;  // the worker's loop is over
    std::thread worker;

    void deliver(std::size_t block, unsigned length, const unsigned char *events)
    {
        // An empty call is the client library confirming a cancellation (it makes
        // one when a request is released) or telling that the server went away:
        // the worker checks the connection.
        Delivery d{block, {}};
        if (length > 0 && events)
            d.buffer.assign(events, events + length);
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(m);
            if (stopping)
                return;
            if (!d.buffer.empty() && block < answered.size() && !answered[block]) {
                answered[block] = true;
                first = true;
            }
            queue.push_back(std::move(d));
        }
        cv.notify_one();
        if (first)
            answeredCv.notify_all();
    }

    // Waits, at most `within`, until the engine has answered every block's
    // registration. The engine answers on a thread of its own with the
    // counts it holds then; a post it counted before answering would be
    // taken for the starting count and lost.
    void awaitAnswers(std::chrono::milliseconds within)
    {
        std::unique_lock<std::mutex> lock(m);
        answeredCv.wait_for(lock, within, [this] {
            return stopping || std::all_of(answered.begin(), answered.end(), [](bool a) { return a; });
        });
    }

    void run()
    {
        try {
            loop();
        } catch (...) {
            // Nothing thrown on this thread ends the program: the
            // connection is taken for gone, and nothing more is delivered.
            lost = true;
            active = false;
        }
        {
            std::lock_guard<std::mutex> lock(m);
            exited = true;
        }
        cv.notify_all();
    }

    void loop()
    {
        for (;;) {
            std::optional<Delivery> d;
            bool armed = false;
            {
                std::unique_lock<std::mutex> lock(m);
                auto due = [&] { return stopping || (ready && !queue.empty()); };
                if (checkInterval.count() > 0)
                    cv.wait_for(lock, checkInterval, due);
                else
                    cv.wait(lock, due);
                if (stopping)
                    return;
                armed = ready;
                if (ready && !queue.empty()) {
                    d = std::move(queue.front());
                    queue.pop_front();
                }
            }
            if (lost)
                continue;  // nothing more will come; wait for the unregistration
            if (!d || d->buffer.empty()) {
                if (armed)
                    check();
                continue;
            }
            handle(*d);
        }
    }

    // Pings the connection; a failure is a lost connection, and so is a
    // server that does not answer within the connection's deadline.
    void check()
    {
        Error why("");
        if (!db->pingFromAnyThread(&why))
            connectionLost(why);
    }

    void connectionLost(const Error &e)
    {
        lost = true;
        active = false;
        {
            std::lock_guard<std::mutex> lock(m);
            if (stopping)
                return;
        }
        if (dbLost)
            *dbLost = true;
        auto self = shared_from_this();
        auto call = [self, e] {
            if (!self->stopped && self->lostHandler)
                self->lostHandler(e);
        };
        if (dispatcher)
            dispatcher(std::move(call));
        else
            call();
    }

    void handle(const Delivery &d)
    {
        Block &b = blocks[d.block];
        if (b.dead)
            return;
        const auto received = parseEpb(d.buffer.data(), static_cast<unsigned>(d.buffer.size()));
        std::vector<std::pair<std::string, int>> fired;
        for (std::size_t i = 0; i < b.names.size(); ++i) {
            const auto it = received.find(b.names[i]);
            if (it == received.end())
                continue;
            if (!b.first && it->second > b.counts[i])
                fired.emplace_back(b.names[i], static_cast<int>(it->second - b.counts[i]));
            b.counts[i] = it->second;
        }
        b.first = false;
        // Re-arm with the counts just received before anything else, so posts that
        // arrive meanwhile are delivered next time instead of lost. The
        // delivered request is spent: dropped first. Both are calls on the
        // connection: they take their turn with the owner's, and a server
        // that does not answer them in time is a lost connection.
        detail::Status st;
        std::optional<Error> gone;
        if (db->lost()) {
            gone = db->lostError();  // found gone or silent meanwhile: nothing more is sent on it
        } else {
            const auto lock = db->lockEngine();
            if (stopped)
                return;  // unregistered while this waited for its turn: nothing more is sent
            try {
                {
                    const Database::AnswerDeadline deadline(*db, att);
                    if (b.events) {
                        IEvents *spent = b.events;
                        b.events = nullptr;
                        spent->release();
                    }
                }
                if (!arm(b, st))
                    gone = st.error("eventos");
            } catch (...) {
                // Nothing the client library throws ends the program: the
                // connection is taken for gone.
                gone = db->lostError();
            }
        }
        if (gone) {
            b.dead = true;  // the connection is gone: nothing more will come
            connectionLost(*gone);
        }
        for (auto &[name, count] : fired) {
            auto self = shared_from_this();
            auto call = [self, name = name, count = count] {
                if (self->active && self->handler)
                    self->handler(name, count);
            };
            if (dispatcher)
                dispatcher(std::move(call));
            else
                call();
        }
    }

    // Queues the block's names with the counts it last saw.
    bool arm(Block &b, detail::Status &st)
    {
        const std::vector<unsigned char> epb = buildEpb(b.names, b.counts);
        const auto lock = db->lockEngine();
        IEvents *ev = nullptr;
        {
            const Database::AnswerDeadline deadline(*db, att);
            ev = att->queEvents(&st, b.callback, static_cast<unsigned>(epb.size()), epb.data());
        }
        if (st.failed()) {
            if (ev)
                ev->release();
            return false;
        }
        b.events = ev;
        return true;
    }

    void stop()
    {
        active = false;
        stopped = true;
        {
            std::lock_guard<std::mutex> lock(m);
            stopping = true;
            queue.clear();
        }
        cv.notify_all();
        // A worker whose call into the client library does not end (past
        // the connection's deadline) is not waited for: it finds the
        // alerter stopped when it comes back.
        const std::chrono::milliseconds within = db->answerDeadline();
        if (worker.joinable()) {
            if (worker.get_id() == std::this_thread::get_id()) {
                worker.detach();  // unregistering from inside a handler: the loop ends on its own
            } else {
                bool ended = false;
                {
                    std::unique_lock<std::mutex> lock(m);
                    ended = cv.wait_for(lock, within, [this] { return exited; });
                }
                if (ended)
                    worker.join();
                else
                    worker.detach();
            }
        }
        const auto lock = db->lockEngineWithin(within);
        if (!lock.owns_lock() || !db->current(serial)) {
            // Another thread's call holds the connection's turn: the
            // requests are left to it (and the callbacks with them).
            for (Block &b : blocks) {
                b.events = nullptr;
                b.callback = nullptr;
            }
            return;
        }
        const Database::AnswerDeadline deadline(*db, att);
        for (Block &b : blocks) {
            // Nothing the client library throws ends the program.
            try {
                if (b.events) {
                    detail::Status st;
                    b.events->cancel(&st);
                    if (st.failed())
                        b.events->release();
                }
            } catch (...) {
            }
            b.events = nullptr;
            if (b.callback) {
                b.callback->release();
                b.callback = nullptr;
            }
        }
    }
};

EventAlerter::EventAlerter(Database &db) : db_(&db)
{
    db.alerters_.push_back(this);
}

EventAlerter::~EventAlerter()
{
    unregisterEvents();
    if (db_) {
        auto &list = db_->alerters_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void EventAlerter::setEvents(std::vector<std::string> names)
{
    if (registered())
        throw Error("No se pueden cambiar los eventos mientras están registrados");
    for (const std::string &n : names)
        if (n.empty() || n.size() > 255)
            throw Error("Nombre de evento no válido: '" + n + "'");
    names_ = std::move(names);
}

bool EventAlerter::registered() const
{
    return impl_ && impl_->active;
}

void EventAlerter::registerEvents()
{
    if (registered())
        return;
    if (!db_)
        throw Error("El receptor de eventos no tiene base de datos");
    IAttachment *att = db_->attachment();
    if (names_.empty())
        throw Error("No hay eventos que registrar");

    auto impl = std::make_shared<Impl>();
    impl->att = att;
    impl->serial = db_->connectionSerial();
    impl->dbLost = &db_->lost_;
    impl->db = db_;
    impl->handler = handler_;
    impl->dispatcher = dispatcher_;
    impl->lostHandler = lostHandler_;
    impl->checkInterval = checkInterval_;
    for (std::size_t i = 0; i < names_.size(); i += namesPerBlock) {
        Impl::Block b;
        b.names.assign(names_.begin() + static_cast<long>(i),
                       names_.begin() + static_cast<long>(std::min(names_.size(), i + namesPerBlock)));
        b.counts.assign(b.names.size(), 0);
        impl->blocks.push_back(std::move(b));
    }
    impl->answered.assign(impl->blocks.size(), false);
    impl->active = true;
    impl->worker = std::thread([impl] { impl->run(); });

    try {
        for (std::size_t k = 0; k < impl->blocks.size(); ++k) {
            Impl::Block &b = impl->blocks[k];
            b.callback = new Impl::Callback(impl, k);
            detail::Status st;
            if (!impl->arm(b, st))
                st.check();
        }
    } catch (...) {
        impl->stop();
        throw;
    }
    {
        std::lock_guard<std::mutex> lock(impl->m);
        impl->ready = true;
    }
    impl->cv.notify_all();
    // A change committed once this returns is delivered: the starting
    // counts are the engine's from before it.
    impl->awaitAnswers(db_->answerDeadline());
    impl_ = std::move(impl);
}

void EventAlerter::unregisterEvents()
{
    if (!impl_)
        return;
    std::shared_ptr<Impl> impl = std::move(impl_);
    impl->stop();
}

}  // namespace db
