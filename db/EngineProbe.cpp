#include "db/EngineProbe.h"

#include "db/Database.h"
#include "db/Status.h"
#include "db/Transaction.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace db {

using namespace Firebird;

namespace {

// The probe's statement on one attachment: prepared once, run in a read-only
// transaction started ahead of each question, so a question is one round
// trip to the server (the statement run with its one row in the answer),
// however slow the link.
class Asking {
public:
    explicit Asking(Database &d) : db_(d), tr_(d, TransactionOptions::ReadOnly())
    {
        const auto lock = db_.lockEngine();
        IAttachment *att = db_.attachment();
        tr_.start();
        detail::Status st;
        stmt_ = att->prepare(&st, tr_.handle(), 0, EngineProbe::kProbeStatement, 3,
                             IStatement::PREPARE_PREFETCH_METADATA);
        if (!st.failed())
            out_ = stmt_->getOutputMetadata(&st);
        if (!st.failed())
            row_.resize(out_->getMessageLength(&st));
        if (!st.failed())
            text_ = out_->getOffset(&st, 0);
        if (!st.failed())
            null_ = out_->getNullOffset(&st, 0);
        if (st.failed()) {
            const Error e = st.error();
            db_.noteError(e);
            drop();
            throw e;
        }
    }
    ~Asking() { drop(); }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;

    // Whether the engine answered (`lost`: the connection was found lost),
    // and the attachments it showed at work (`atWork`; none known when it
    // answered with an error: `known` false).
    bool ask(bool &lost, std::vector<std::int64_t> &atWork, bool &known)
    {
        lost = false;
        known = false;
        atWork.clear();
        bool answered = false;
        try {
            const auto lock = db_.lockEngine();
            if (!tr_.inTransaction())
                tr_.start();
            detail::Status st;
            stmt_->execute(&st, tr_.handle(), nullptr, nullptr, out_, row_.data());
            answered = !st.failed();
            if (answered)
                known = read(atWork);
            if (st.failed()) {
                // Any answer of the engine's is an answer; a connection lost is none.
                const Error e = st.error();
                db_.noteError(e);
                lost = e.connectionLost();
                answered = !lost;
            }
        } catch (const Error &e) {
            lost = e.connectionLost();
            answered = !lost;
        } catch (...) {
            lost = true;  // nothing the client library throws ends the program
        }
        return answered;
    }

    // Ends the question's transaction and starts the next one's (each
    // question reads what the engine gathers anew).
    void renew()
    {
        try {
            if (tr_.inTransaction())
                tr_.commit();
            tr_.start();
        } catch (...) {
            try {
                if (tr_.inTransaction())
                    tr_.rollback();
            } catch (...) {
            }
        }
    }

private:
    // The numbers in the row's text ("5,11,17"); false for a row it cannot read.
    bool read(std::vector<std::int64_t> &ids) const
    {
        if (row_.size() < null_ + sizeof(short) || row_.size() < text_ + sizeof(unsigned short))
            return false;
        short isNull = 0;
        std::memcpy(&isNull, row_.data() + null_, sizeof isNull);
        if (isNull)
            return true;  // none at work
        unsigned short length = 0;
        std::memcpy(&length, row_.data() + text_, sizeof length);
        const unsigned char *c = row_.data() + text_ + sizeof length;
        if (row_.size() < text_ + sizeof length + length)
            return false;
        std::int64_t id = 0;
        bool digits = false;
        for (unsigned short i = 0; i <= length; ++i) {
            if (i < length && c[i] >= '0' && c[i] <= '9') {
                id = id * 10 + (c[i] - '0');
                digits = true;
            } else if (i == length || c[i] == ',') {
                if (!digits)
                    return false;
                ids.push_back(id);
                id = 0;
                digits = false;
            } else {
                return false;
            }
        }
        return true;
    }

    void drop()
    {
        // Nothing the client library throws ends the program.
        try {
            const auto lock = db_.lockEngine();
            if (out_)
                out_->release();
            if (stmt_) {
                detail::Status st;
                if (db_.current(serial_))
                    stmt_->free(&st);
                if (st.failed() || !db_.current(serial_))
                    stmt_->release();
            }
        } catch (...) {
        }
        out_ = nullptr;
        stmt_ = nullptr;
    }
    Database &db_;
    Transaction tr_;
    std::uint64_t serial_ = db_.connectionSerial();
    IStatement *stmt_ = nullptr;
    IMessageMetadata *out_ = nullptr;
    std::vector<unsigned char> row_;
    unsigned text_ = 0, null_ = 0;  // the row's field and its null flag
};

}  // namespace

// The attachment and its thread. A worker given up (abandoned, or told of
// another place) ends once its call does; a new one takes its place.
struct EngineProbeWorker {
    using Clock = EngineProbe::Clock;
    static constexpr std::chrono::seconds kRetryPause{1};
    struct Place {
        std::array<std::string, 4> names;  // connection string, user, password, role
        int connectTimeout = 0;
        std::chrono::milliseconds answerDeadline{0};
        bool operator==(const Place &) const = default;
    };

    std::mutex m;
    std::condition_variable cv;
    Place place;             // under m
    bool placed = false;     // under m: told where
    bool attachWanted = false;
    bool attaching = false;
    bool attached = false;
    bool renewing = false;  // the question's transaction ended, the next one's started
    bool stop = false;
    // Given up in the middle of a call of its own (attaching, a statement,
    // a renewal): the call was cut short, its socket closed under it.
    bool cut = false;
    std::uint64_t asked = 0, answered = 0;  // questions, numbered
    std::uint64_t running = 0;              // the question whose statement is under way
    Clock::time_point startedAt;            // when that statement began
    Clock::time_point askedAt;              // of the statement under way
    // What the last answer's statement took from its start (not the wait
    // for an attachment, nor for an earlier statement): the engine's time
    // and the link's. And what a question is told it takes: the quicker of
    // the last two answers (of the attachment's first alone, at first). An
    // engine starved of the processor, or a slow link, answers late every
    // time; one answer held up once, by a silence it waited through (whose
    // answer comes when the silence ends) or anything else, is no measure.
    Clock::duration last{0};
    Clock::duration took{0};
    // The attachments the answers showed at work: the number of the last
    // statement that showed each (those not shown for a while forgotten),
    // and of the last that answered with no list (every question answered).
    std::map<std::int64_t, std::uint64_t> atWork;
    std::uint64_t answeredAll = 0;
    static constexpr std::uint64_t kForgetAfter = 64;  // statements
    int attachments = 0;
    Database db;  // the worker's thread's; other threads only abandon it

    static std::shared_ptr<EngineProbeWorker> start(std::optional<Place> at)
    {
        auto w = std::make_shared<EngineProbeWorker>();
        if (at) {
            w->place = *at;
            w->placed = true;
        }
        std::thread([w] { w->run(); }).detach();
        return w;
    }

    void run()
    {
        std::unique_ptr<Asking> asking;
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            cv.wait(lock, [this] { return stop || (!attached && attachWanted) || (attached && asked > answered); });
            if (stop)
                break;
            if (!attached) {
                const Place p = place;
                attachWanted = false;
                attaching = true;
                lock.unlock();
                bool made = false;
                Clock::duration first{0};
                try {
                    asking.reset();
                    db.disconnect();
                    db.setConnectionString(p.names[0]);
                    db.setUser(p.names[1]);
                    db.setPassword(p.names[2]);
                    db.setRole(p.names[3]);
                    db.setConnectTimeout(p.connectTimeout);
                    db.setAnswerDeadline(p.answerDeadline);
                    db.setYieldsAttachments(true);
                    db.connect();
                    asking = std::make_unique<Asking>(db);
                    // A first question: how long one takes on this link.
                    const Clock::time_point t = Clock::now();
                    bool lost = false, known = false;
                    std::vector<std::int64_t> shown;
                    made = asking->ask(lost, shown, known);
                    first = Clock::now() - t;
                    asking->renew();
                } catch (...) {
                    // Nothing thrown on this thread ends the program: tried again.
                    made = false;
                }
                lock.lock();
                attaching = false;
                if (made && !stop) {
                    attached = true;
                    last = took = first;
                    ++attachments;
                    // Told of another place meanwhile: attached there next.
                    if (!(place == p)) {
                        attached = false;
                        attachWanted = true;
                    }
                }
                cv.notify_all();
                if (!made && !stop) {
                    // Refused, or slower than the connect's bound (a loaded
                    // server, a slow link): tried again after a pause, so a
                    // probe is ready before a call needs it.
                    cv.wait_for(lock, kRetryPause, [this] { return stop || attachWanted; });
                    if (!attached && !attaching) attachWanted = true;
                }
                continue;
            }
            const std::uint64_t number = asked;
            running = number;
            startedAt = Clock::now();
            const Clock::time_point t = startedAt;
            lock.unlock();
            bool lost = false, known = false;
            std::vector<std::int64_t> shown;
            const bool answer = asking->ask(lost, shown, known);
            const Clock::time_point at = Clock::now();
            lock.lock();
            running = 0;
            if (answer && answered < number) {
                answered = number;
                took = std::min(last, at - t);
                last = at - t;
                if (!known)
                    answeredAll = number;
                for (const std::int64_t id : shown)
                    atWork[id] = number;
                std::erase_if(atWork, [number](const auto &e) { return e.second + kForgetAfter < number; });
            }
            if (lost) {
                // Attached again at once: the question waits for it.
                attached = false;
                attachWanted = true;
            }
            cv.notify_all();
            if (answer && !stop) {
                renewing = true;
                lock.unlock();
                asking->renew();
                lock.lock();
                renewing = false;
            }
        }
        const bool wasCut = cut;
        lock.unlock();
        // The attachment closed before its statement and transaction are let
        // go, within the connection's answer deadline. One cut short has its
        // socket closed first, before anything more is said to the server
        // (the cut itself runs on another thread and may come later).
        if (wasCut)
            db.abandon();
        db.disconnect();
        asking.reset();
    }
};

namespace {

EngineProbeWorker::Place PlaceOf(const Database &like)
{
    EngineProbeWorker::Place p;
    p.names = {like.connectionString(), like.user(), like.password(), like.role()};
    p.connectTimeout = like.connectTimeout();
    p.answerDeadline = like.answerDeadline();
    return p;
}

void Stop(const std::shared_ptr<EngineProbeWorker> &w)
{
    {
        std::lock_guard<std::mutex> lock(w->m);
        w->stop = true;
    }
    w->cv.notify_all();
}

}  // namespace

EngineProbe::EngineProbe() : worker_(EngineProbeWorker::start(std::nullopt)) {}

EngineProbe::~EngineProbe()
{
    Stop(current());
}

std::shared_ptr<EngineProbeWorker> EngineProbe::current() const
{
    std::lock_guard<std::mutex> lock(m_);
    return worker_;
}

void EngineProbe::follow(const Database &like)
{
    const EngineProbeWorker::Place p = PlaceOf(like);
    std::shared_ptr<EngineProbeWorker> gone;
    {
        std::lock_guard<std::mutex> lock(m_);
        std::shared_ptr<EngineProbeWorker> w = worker_;
        std::unique_lock<std::mutex> wl(w->m);
        if (w->placed && !(w->place == p) && (w->attached || w->attaching)) {
            // Another place: its attachment is let go of by its own thread.
            wl.unlock();
            gone = w;
            worker_ = EngineProbeWorker::start(p);
            w = worker_;
            wl = std::unique_lock<std::mutex>(w->m);
        }
        w->place = p;
        w->placed = true;
        if (!w->attached && !w->attaching)
            w->attachWanted = true;
        wl.unlock();
        w->cv.notify_all();
    }
    if (gone)
        Stop(gone);
}

std::shared_ptr<EngineProbe::Question> EngineProbe::ask(Clock::time_point since, std::int64_t attachment)
{
    const std::shared_ptr<EngineProbeWorker> w = current();
    std::unique_lock<std::mutex> lock(w->m);
    if (!w->attached) {
        // For the next question.
        if (w->placed && !w->attaching) {
            w->attachWanted = true;
            lock.unlock();
            w->cv.notify_all();
        }
        return nullptr;
    }
    // A statement begun before `since` may have had its answer from every
    // process before one of them stopped: the question waits for the next
    // statement, run once that one ends. One begun since, or one still to
    // begin, is shared.
    if (w->asked == w->answered || (w->asked == w->running && w->startedAt < since)) {
        ++w->asked;
        w->askedAt = Clock::now();
    }
    auto q = std::make_shared<Question>();
    q->worker_ = w;
    q->number_ = w->asked;
    q->attachment_ = attachment;
    q->askedAt_ = w->askedAt;
    q->took_ = w->took;
    lock.unlock();
    w->cv.notify_all();
    return q;
}

namespace {

// Under w.m.
bool Answers(const EngineProbeWorker &w, std::uint64_t number, std::int64_t attachment)
{
    if (w.answered < number)
        return false;
    if (attachment == 0 || w.answeredAll >= number)
        return true;
    const auto it = w.atWork.find(attachment);
    return it != w.atWork.end() && it->second >= number;
}

}  // namespace

bool EngineProbe::Question::answered() const
{
    std::lock_guard<std::mutex> lock(worker_->m);
    return Answers(*worker_, number_, attachment_);
}

bool EngineProbe::Question::cameBack() const
{
    std::lock_guard<std::mutex> lock(worker_->m);
    return worker_->answered >= number_;
}

bool EngineProbe::Question::waitUntil(Clock::time_point until) const
{
    std::unique_lock<std::mutex> lock(worker_->m);
    return worker_->cv.wait_until(lock, until, [this] { return Answers(*worker_, number_, attachment_); });
}

void EngineProbe::abandon()
{
    std::shared_ptr<EngineProbeWorker> gone;
    {
        std::lock_guard<std::mutex> lock(m_);
        gone = worker_;
        std::optional<EngineProbeWorker::Place> at;
        {
            std::lock_guard<std::mutex> wl(gone->m);
            if (gone->placed)
                at = gone->place;
        }
        worker_ = EngineProbeWorker::start(at);
    }
    // A call of the worker's under way may wait on a server that does not
    // answer: it is cut short (the attachment's socket closed under it). An
    // idle worker is only stopped: its thread says goodbye itself. A socket
    // closed while the server still works on one of the connection's
    // requests has been seen to take a Firebird 3 server in Super mode down
    // (a segmentation fault in its engine), every terminal's with it.
    bool cut = false;
    {
        std::lock_guard<std::mutex> wl(gone->m);
        gone->stop = true;
        cut = gone->attaching || gone->running != 0 || gone->renewing;
        gone->cut = cut;
    }
    gone->cv.notify_all();
    if (cut)
        gone->db.abandon();
}

bool EngineProbe::answersOn(Database &d, std::chrono::milliseconds within)
{
    const Database::AnswerDeadline deadline(d, nullptr, within);
    // Asked once: the statement sent with its execution and answered with
    // its row (nothing prepared to keep), in a transaction of its own.
    IMessageMetadata *out = nullptr;
    bool answered = false;
    try {
        const auto lock = d.lockEngine();
        detail::Status st;
        IMetadataBuilder *b = master()->getMetadataBuilder(&st, 1);
        if (!st.failed()) {
            b->setType(&st, 0, SQL_VARYING + 1);
            if (!st.failed())
                b->setLength(&st, 0, 8000);
            if (!st.failed())
                b->setCharSet(&st, 0, 2);  // ASCII
            if (!st.failed())
                out = b->getMetadata(&st);
            b->release();
        }
        if (st.failed() || !out)
            throw st.error();
        std::vector<unsigned char> row(out->getMessageLength(&st));
        if (st.failed())
            throw st.error();
        Transaction tr(d, TransactionOptions::ReadOnly());
        tr.start();
        IAttachment *att = d.attachment();
        if (!att)
            throw d.lostError();
        att->execute(&st, tr.handle(), 0, kProbeStatement, 3, nullptr, nullptr, out, row.data());
        if (st.failed()) {
            // Any answer of the engine's is an answer; a connection lost is none.
            const Error e = st.error();
            d.noteError(e);
            answered = !e.connectionLost();
        } else {
            answered = true;
        }
        if (answered)
            tr.rollback();
    } catch (const Error &e) {
        answered = answered && !e.connectionLost();
    } catch (...) {
        answered = false;
    }
    if (out)
        out->release();
    return answered && !deadline.passed();
}

std::string EngineProbe::attachedTo() const
{
    const std::shared_ptr<EngineProbeWorker> w = current();
    std::lock_guard<std::mutex> lock(w->m);
    return w->attached ? w->place.names[0] : std::string();
}

int EngineProbe::attachments() const
{
    const std::shared_ptr<EngineProbeWorker> w = current();
    std::lock_guard<std::mutex> lock(w->m);
    return w->attachments;
}

}  // namespace db
