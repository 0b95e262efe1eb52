#include "db/Database.h"

#include "db/EngineProbe.h"
#include "db/EventAlerter.h"
#include "db/Knock.h"
#include "db/Query.h"
#include "db/StatementPool.h"
#include "db/Status.h"
#include "db/Transaction.h"

#include <cctype>
#include <firebird/Interface.h>
#include <ibase.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

namespace db {

using namespace Firebird;

IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

IUtil *util()
{
    static IUtil *u = master()->getUtilInterface();
    return u;
}

namespace {

IProvider *provider()
{
    static IProvider *p = master()->getDispatcher();
    return p;
}

[[noreturn]] void malformed(const std::string &s, const char *why)
{
    // The engine's own code for a connection string it cannot use.
    throw Error("Cadena de conexión no válida (" + std::string(why) + "): \"" + s + "\"", isc::bad_conn_str);
}

// The device and inode a local path names now.
std::optional<std::pair<unsigned long long, unsigned long long>> fileIdentity(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return std::make_pair(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
}

// Debian's Firebird server listens on "localhost" (RemoteBindAddress), which
// a stock machine resolves to ::1 first: it then listens on [::1] alone, and
// 127.0.0.1 is refused. When a loopback address of this machine is refused
// while the same port answers on ::1, the refusal says so and what works;
// else nothing (a server that is not running is the engine's own text).
std::string loopbackRefusalCause(const Database::Address &a)
{
    in_addr v4{};
    const bool ipv4Loopback = ::inet_pton(AF_INET, a.host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
    std::string lower = a.host;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "localhost" that reaches ::1 was refused for another reason.
    bool localhostWithoutIpv6 = false;
    if (lower == "localhost")
        localhostWithoutIpv6 = !hasAddress("localhost", AF_INET6, std::chrono::milliseconds(250));
    if (!ipv4Loopback && !localhostWithoutIpv6) return {};
    const int port = a.port ? a.port : 3050;
    if (!knock("::1", port, std::chrono::milliseconds(250))) return {};
    const std::string use = ipv4Loopback ? "localhost" : "[::1]";
    return "El servidor Firebird de este equipo no atiende en " + a.host +
           (ipv4Loopback ? "" : " (que aquí es sólo 127.0.0.1)") +
           ", sino sólo en ::1 (IPv6): así queda el servidor de Debian, cuyo «RemoteBindAddress = localhost» "
           "(/etc/firebird/3.0/firebird.conf) es ::1 en un equipo recién instalado. Use " + use +
           " como dirección del servidor (" + use + "/" + std::to_string(port) + ":" + a.path +
           "; en los ajustes del monitor, «IP:» " + use +
           "), o deje RemoteBindAddress vacío y reinicie el servidor (systemctl restart firebird3.0).";
}

// A cancel (cancelAside) and a detach of one attachment never meet. The
// client library frees an attachment's connection as its detach ends, under
// a cancel that reads it meanwhile (the reference a cancel holds keeps the
// handle, not the connection behind it): a detach waits for the cancels
// under way on its attachment, and a cancel that comes while a detach is
// under way waits for it to end (the attachment is closed then: nothing
// left to cancel, the cancel is withdrawn), unless the detach has waited
// its deadline for a server that does not answer: then the cancel is what
// ends it, and goes ahead. Never destroyed (a cancel may end while the
// process does).
class Closes {
public:
    using Clock = std::chrono::steady_clock;
    static Closes &instance()
    {
        static Closes *c = new Closes;
        return *c;
    }
    // False: withdrawn (the attachment was detached meanwhile).
    bool beginCancel(IAttachment *att)
    {
        std::unique_lock<std::mutex> lock(m_);
        if (const auto it = states_.find(att); it != states_.end() && it->second.detaching) {
            const std::uint64_t detach = it->second.detach;
            const Clock::time_point stuckAt = it->second.stuckAt;
            const auto ended = [&] {
                const auto now = states_.find(att);
                return now == states_.end() || !now->second.detaching || now->second.detach != detach;
            };
            if (changed_.wait_until(lock, stuckAt, ended))
                return false;  // detached meanwhile
        }
        ++states_[att].cancels;
        return true;
    }
    void endCancel(IAttachment *att)
    {
        std::lock_guard<std::mutex> lock(m_);
        const auto it = states_.find(att);
        if (it != states_.end() && --it->second.cancels <= 0 && !it->second.detaching)
            states_.erase(it);
        changed_.notify_all();
    }
    // Around a detach that a cancel ends once `stuckAt` has passed (its deadline).
    void beginDetach(IAttachment *att, Clock::time_point stuckAt)
    {
        std::unique_lock<std::mutex> lock(m_);
        State &s = states_[att];
        s.detaching = true;
        s.detach = ++detaches_;
        s.stuckAt = stuckAt;
        // The cancels under way end at once (they only close a socket).
        changed_.wait_until(lock, stuckAt, [&] { return states_[att].cancels <= 0; });
    }
    // A detach under way, from its start to its end.
    class Detaching {
    public:
        Detaching(IAttachment *att, Clock::time_point stuckAt) : att_(att) { instance().beginDetach(att, stuckAt); }
        ~Detaching() { instance().endDetach(att_); }
        Detaching(const Detaching &) = delete;
        Detaching &operator=(const Detaching &) = delete;

    private:
        IAttachment *att_;
    };
    void endDetach(IAttachment *att)
    {
        std::lock_guard<std::mutex> lock(m_);
        const auto it = states_.find(att);
        if (it != states_.end()) {
            it->second.detaching = false;
            if (it->second.cancels <= 0)
                states_.erase(it);
        }
        changed_.notify_all();
    }

private:
    struct State {
        int cancels = 0;
        bool detaching = false;
        std::uint64_t detach = 0;  // which detach
        Clock::time_point stuckAt;
    };
    std::mutex m_;
    std::condition_variable changed_;
    std::map<IAttachment *, State> states_;
    std::uint64_t detaches_ = 0;
};

// Closes an attachment on this side (the client library's cancel with
// fb_cancel_abort) unless its detach is under way, and lets go of the
// reference given. Nothing the client library throws ends the program.
void cancelAndRelease(IAttachment *att)
{
    if (Closes::instance().beginCancel(att)) {
        try {
            detail::Status st;
            att->cancelOperation(&st, fb_cancel_abort);
        } catch (...) {
        }
        Closes::instance().endCancel(att);
    }
    try {
        att->release();
    } catch (...) {
    }
}

// cancelAndRelease on a thread of its own: a cancel may wait on the library
// (for a call that holds the connection's socket), and nobody waits for it.
// Takes over the references it is given.
void cancelAside(std::vector<IAttachment *> atts)
{
    if (atts.empty())
        return;
    auto cancel = [](const std::vector<IAttachment *> &atts) {
        for (IAttachment *att : atts)
            cancelAndRelease(att);
    };
    auto shared = std::make_shared<std::vector<IAttachment *>>(std::move(atts));
    try {
        std::thread([cancel, shared] { cancel(*shared); }).detach();
    } catch (...) {
        cancel(*shared);  // no thread to be had: on this one
    }
}

// The answer deadlines of the calls under way on every connection, kept by
// one thread of the process: a deadline that passes closes the attachment
// its call is on (cancelAside), which ends the call waiting for it, and marks
// the connection lost while it still holds that attachment. Never destroyed
// (a deadline may be set while the process ends).
class Deadlines {
public:
    using Clock = std::chrono::steady_clock;
    static Deadlines &instance()
    {
        static Deadlines *d = new Deadlines;
        return *d;
    }
    // `att`: the attachment the calls are on (a reference is taken);
    // `serial`: the connection's serial while it holds it. The connection is
    // kept as what a call keeps of it (Database::Life): one destroyed before
    // the deadline passes is not reached.
    std::uint64_t add(std::shared_ptr<Database::Life> life, IAttachment *att, std::uint64_t serial,
                      Clock::time_point due)
    {
        att->addRef();
        std::lock_guard<std::mutex> lock(m_);
        if (!started_) {
            std::thread([this] { run(); }).detach();
            started_ = true;
        }
        const std::uint64_t id = ++next_;
        entries_[id] = Entry{std::move(life), att, serial, due, false};
        cv_.notify_all();
        return id;
    }
    void remove(std::uint64_t id)
    {
        IAttachment *att = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_);
            const auto it = entries_.find(id);
            if (it == entries_.end())
                return;
            att = it->second.att;
            entries_.erase(it);
        }
        try {
            att->release();
        } catch (...) {
        }
    }
    bool passed(std::uint64_t id)
    {
        std::lock_guard<std::mutex> lock(m_);
        const auto it = entries_.find(id);
        return it != entries_.end() && it->second.passed;
    }

private:
    struct Entry {
        std::shared_ptr<Database::Life> life;
        IAttachment *att;
        std::uint64_t serial;
        Clock::time_point due;
        bool passed;
    };
    void run()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            std::optional<Clock::time_point> next;
            for (const auto &[id, e] : entries_)
                if (!e.passed && (!next || e.due < *next)) next = e.due;
            if (next)
                cv_.wait_until(lock, *next);
            else
                cv_.wait(lock);
            const Clock::time_point now = Clock::now();
            std::vector<IAttachment *> cancel;
            std::vector<std::pair<std::shared_ptr<Database::Life>, std::uint64_t>> lost;
            for (auto &[id, e] : entries_)
                if (!e.passed && e.due <= now) {
                    e.passed = true;
                    lost.emplace_back(e.life, e.serial);
                    e.att->addRef();
                    cancel.push_back(e.att);
                }
            // Not under the lock: nothing the library does holds the keeper,
            // and a connection's life is never taken under it.
            lock.unlock();
            for (const auto &[life, serial] : lost) {
                std::lock_guard<std::mutex> alive(life->m);
                if (life->db && life->db->connectionSerial() == serial)
                    life->db->markLost();
            }
            cancelAside(std::move(cancel));
            lock.lock();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t next_ = 0;
    bool started_ = false;
};

// The client library's attachment with these parameters, or its refusal.
// A handshake the connection broke off (a read that found it closed, or a
// reply that was no acceptance) is no refusal of the server's: it has been
// seen on a server answering again at once, as an attachment given up on
// that server was being torn down in the client library at the same moment,
// and the next handshake went through. Tried once more while `stillDue`.
std::variant<IAttachment *, Error> attachByLibrary(const std::string &connectionString, const unsigned char *dpb,
                                                   unsigned length, const std::function<bool()> &stillDue)
{
    for (int attempt = 0;; ++attempt) {
        detail::Status st;
        IAttachment *att = provider()->attachDatabase(&st, connectionString.c_str(), length, dpb);
        if (!st.failed())
            return att;
        if (att)
            att->release();
        const Error refused = st.error();
        const long code = refused.code();
        constexpr long connectReject = 335544421;  // connection rejected by remote interface
        const bool brokenOff = code == isc::net_read_err || code == isc::net_write_err || code == connectReject;
        if (attempt > 0 || !brokenOff || !stillDue())
            return refused;
    }
}

// Attachments to a server made on a thread of their own, each waited for at
// most its bound. A thread that is waited for no longer goes on only as long
// as the server makes it: its port is knocked at first until it answers
// (within the bound: the client library's own connect would wait minutes for
// a handshake unanswered), and a server that takes the connection and then
// says nothing is given up by the client library at the connect timeout.
// One whose server's answer was lost half-way (a power cut or a reset
// landing inside it) may wait for ever: nothing ends it, and its thread is
// left behind. There is at most one under way at a time for a connection
// string and its parameters while its starter's bound lasts: a connect that
// finds one waits for it, within its own bound and no longer than that one's,
// and takes what it makes, instead of starting another; past the starter's
// bound it is nobody's any more, and the next connect starts one of its own.
// A connect that only checks that the server answers (and is closed at
// once), and an engine probe's, wait instead for one under way past its
// starter's bound, until the client library's usual limit on it (twice that
// bound and a second from when it began): asked again and again, a server
// too starved to attach within a bound is not made to fork and attach one
// more each time; one lost inside its attachment holds them no longer than
// that. A check leaves what it took to the next connect (leave).
// The client library gives up on an attachment whose server has not given
// its first answer (in Classic mode, the answer of the process the listener
// forks for it) at that limit. A server starved of the processor may take
// longer than that for every attachment begun once a few are under way:
// given up and begun again, each costs the server a process's start once
// more and none ever comes. So the first attachment under way to a database
// (its parameters) is given kAnsweredLateBounds bounds instead: it comes
// when the server makes it, and is handed on. Those begun while it is under
// way keep the usual limit (a server that answers nothing leaves at most
// that one thread waiting longer).
// An attachment that comes after every connect waiting for it gave up (a
// server too loaded to attach within a connect's bound) is handed on: the
// next connect with the same parameters takes it, even one waiting for an
// attachment of its own meanwhile; one that nobody takes within
// kHandedOnFor is let go by its thread. A connect that yields (an engine
// probe's, made beside the program's) takes neither while a connect of the
// program's waits for it too: the program's never waits for a second
// attachment because a probe took its first. Never destroyed: a thread may
// end while the process does.
class Attachments {
public:
    using Clock = std::chrono::steady_clock;
    using Made = std::variant<IAttachment *, Error>;
    static constexpr std::chrono::seconds kHandedOnFor{30};
    // Connect bounds the first attachment under way to a database is given
    // for the server's first answer.
    static constexpr int kAnsweredLateBounds = 12;
    // The parameters of an attachment (a DPB), with the client library's
    // limit on the server's first answer: the usual one, and the first
    // attachment's under way (kAnsweredLateBounds).
    struct Dpbs {
        std::vector<unsigned char> usual, first;
    };

    static Attachments &instance()
    {
        static Attachments *a = new Attachments;
        return *a;
    }

    // A question to the server's engine about what it does now, asked on an
    // attachment of the program's to the same database (none without one).
    using Judge = std::function<std::shared_ptr<EngineProbe::Question>()>;

    // The engine's answer as it came; none when the server gave none before `bound`.
    // `key`: what makes two attachments the same (the connection string,
    // the user and role; not the connect timeout).
    // A server that is slow to attach is told from one whose engine hangs
    // behind its listener (which answers a greeting all the same) by what
    // its engine does meanwhile: the bound passed with the attachment still
    // under way, the connect waits one more bound for it when, within the
    // bound just passed, the server made another attachment of this
    // process's to the same database or `judge`'s question was answered
    // (asked a fifth into the first bound, so a quick connect asks nothing,
    // and as each further one begins: a starved engine's answer may take
    // seconds); and so on, up to the client library's own limit on such an
    // attachment (twice the bound and a second). An engine hung on the
    // database does neither: its connect is refused at the bound, as before.
    // `kept`: the attachment was made before this connect began (kept for
    // the next one): its server may have been started again since.
    std::optional<Made> attach(const std::string &key, const Database::Address &server,
                               const std::string &connectionString, const Dpbs &dpb,
                               std::chrono::milliseconds bound, bool yields, bool checksOnly, const Judge &judge,
                               bool &kept)
    {
        kept = false;
        // A check and a probe join the attachment under way (see above).
        const bool joins = checksOnly || yields;
        const Clock::time_point began = Clock::now();
        const Clock::time_point limit = began + 2 * bound + std::chrono::seconds(1);
        Clock::time_point since = began, until = began + bound;
        Clock::time_point askAt = judge ? began + bound / 5 : Clock::time_point::max();
        std::shared_ptr<EngineProbe::Question> question;
        std::unique_lock<std::mutex> lock(m_);
        // While it waits, a program's connect is first to what comes.
        const Waiting counted(programWaiting_, changed_, key, !yields);
        for (;;) {
            if (!yields || programWaiting_.count(key) == 0)
                if (IAttachment *late = takeHandedOn(key, began, kept))
                    return Made{late};
            // (A probe's connect with a program's waiting starts its own, or waits for the one under way.)
            std::shared_ptr<Attaching> &slot = underWay_[key];
            const Clock::time_point now = Clock::now();
            if (slot && !slot->done && slot->until <= now && !(joins && now < slot->limit))
                slot.reset();  // past its starter's bound: its thread goes on alone
            else if (slot && slot->done && slot->taken)
                slot.reset();  // one that never had a thread (start), already told
            if (!slot) {
                slot = std::make_shared<Attaching>();
                slot->until = until;
                slot->limit = now + 2 * bound + std::chrono::seconds(1);
                start(key, slot, server, connectionString, dpb);
            }
            const std::shared_ptr<Attaching> state = slot;
            ++state->waiting;
            const Clock::time_point joined = joins ? state->limit : state->until;
            const bool ended = changed_.wait_until(lock, std::min({until, joined, askAt}), [&] {
                return state->done || (handedOn_.count(key) > 0 && (!yields || programWaiting_.count(key) == 0));
            });
            --state->waiting;
            if (ended && !state->done)
                continue;  // one handed on: taken above
            if (!state->done) {
                const Clock::time_point now = Clock::now();
                if (now >= askAt && now < until) {
                    askAt = Clock::time_point::max();
                    lock.unlock();
                    question = judge();
                    lock.lock();
                    continue;
                }
                if (now >= until) {
                    const auto made = lastMade_.find(connectionString);
                    const bool works = (made != lastMade_.end() && made->second >= since) ||
                                       (question && question->answered());
                    if (!works || now >= limit)
                        return std::nullopt;
                    // The server works, slowly: the same attachment waited for.
                    since = until;
                    until = std::min(until + bound, limit);
                    state->until = std::max(state->until, until);
                    question.reset();
                    if (judge)
                        askAt = now;
                    continue;
                }
                // The one under way outlived its starter's bound (a check's: its limit): one of this connect's own.
                if (const auto it = underWay_.find(key); it != underWay_.end() && it->second == state)
                    underWay_.erase(it);
                continue;
            }
            // Judged by when the answer came, not by when this thread woke:
            // a loaded machine may wake it late.
            if (state->at >= until) {
                // Too late for this connect: the last one waiting hands it on.
                if (!state->taken && state->waiting == 0) {
                    state->taken = true;
                    handOn(key, std::move(state->made), state->at);
                }
                return std::nullopt;
            }
            // A failure past its starter's bound is the client library
            // giving up on a silent server (a refusal of its own words), no
            // answer of the server's: tried anew within this bound.
            const bool answer = std::holds_alternative<IAttachment *>(state->made) || state->at < state->until;
            const bool attached = std::holds_alternative<IAttachment *>(state->made);
            if (attached && !state->taken && yields && programWaiting_.count(key) > 0) {
                // A program's connect waits for one: handed on to it. One of this connect's own.
                state->taken = true;
                handOn(key, std::move(state->made), state->at);
                continue;
            }
            if (answer && !state->taken) {
                state->taken = true;
                return std::move(state->made);
            }
            // Another connect took that one: one of this connect's own.
        }
    }

    // An attachment a connect took, unused, left to the next connect with the
    // same parameters as one that came too late is (handOn).
    void leave(const std::string &key, IAttachment *att)
    {
        std::lock_guard<std::mutex> lock(m_);
        handOn(key, Made{att}, Clock::now());
    }

private:
    struct Attaching {
        int waiting = 0;
        bool done = false, taken = false;
        Clock::time_point until;  // its starter's bound
        Clock::time_point limit;  // the client library's own on it
        Clock::time_point at;     // when it ended
        Made made{nullptr};
    };
    struct HandedOn {
        std::uint64_t id;
        IAttachment *att;
        Clock::time_point made;  // when it came (or was left), known to answer
    };
    // Counts, while it lives, a connect of the program's waiting for `key` (under m_).
    class Waiting {
    public:
        Waiting(std::map<std::string, int> &counts, std::condition_variable &changed, const std::string &key,
                bool counted)
            : counts_(counts), changed_(changed), key_(key), counted_(counted)
        {
            if (counted_)
                ++counts_[key_];
        }
        ~Waiting()
        {
            if (counted_ && --counts_[key_] == 0) {
                counts_.erase(key_);
                changed_.notify_all();  // a probe's connect may take what it left
            }
        }
        Waiting(const Waiting &) = delete;
        Waiting &operator=(const Waiting &) = delete;

    private:
        std::map<std::string, int> &counts_;
        std::condition_variable &changed_;
        const std::string key_;
        const bool counted_;
    };

    // Under m_.
    // `before`: the one taken came before `since`.
    IAttachment *takeHandedOn(const std::string &key, Clock::time_point since, bool &before)
    {
        const auto it = handedOn_.find(key);
        if (it == handedOn_.end())
            return nullptr;
        IAttachment *att = it->second.front().att;
        before = it->second.front().made < since;
        it->second.pop_front();
        if (it->second.empty())
            handedOn_.erase(it);
        return att;
    }

    // Under m_: an attachment made for a connect that gave up on it waits
    // for the next one, on a thread of its own that lets it go when nobody
    // took it in time. A refusal is nobody's.
    void handOn(const std::string &key, Made made, Clock::time_point at)
    {
        IAttachment **att = std::get_if<IAttachment *>(&made);
        if (!att || !*att)
            return;
        const std::uint64_t id = ++handedOnSerial_;
        handedOn_[key].push_back(HandedOn{id, *att, at});
        changed_.notify_all();
        std::thread([this, key, id] {
            std::unique_lock<std::mutex> lock(m_);
            auto here = [&]() -> std::optional<IAttachment *> {
                const auto it = handedOn_.find(key);
                if (it == handedOn_.end())
                    return std::nullopt;
                for (const HandedOn &h : it->second)
                    if (h.id == id)
                        return h.att;
                return std::nullopt;
            };
            changed_.wait_for(lock, kHandedOnFor, [&] { return !here(); });
            const std::optional<IAttachment *> left = here();
            if (!left)
                return;
            auto &list = handedOn_[key];
            std::erase_if(list, [&](const HandedOn &h) { return h.id == id; });
            if (list.empty())
                handedOn_.erase(key);
            lock.unlock();
            Made gone{*left};
            letGo(gone);
        }).detach();
    }

    // Under m_.
    void start(const std::string &key, std::shared_ptr<Attaching> state, const Database::Address &server,
               std::string connectionString, const Dpbs &dpbs)
    {
        const Clock::time_point until = state->until;
        std::shared_ptr<Attaching> &first = firstUnderWay_[key];
        if (first && first->done)
            first.reset();
        std::vector<unsigned char> dpb = first ? dpbs.usual : dpbs.first;
        if (!first)
            first = state;
        try {
            attachAside(key, state, until, server, connectionString, std::move(dpb));
        } catch (const std::system_error &e) {
            // No thread to be had (the process at its limit): the connects
            // waiting for it fail with the reason, and the next one tries
            // anew (attach drops the slot once told).
            if (const auto it = firstUnderWay_.find(key); it != firstUnderWay_.end() && it->second == state)
                firstUnderWay_.erase(it);
            state->at = Clock::now();
            state->made = Error("No se ha podido conectar con " + connectionString + ": " + e.what(),
                                isc::network_error);
            state->done = true;
        }
    }

    // The attachment's own thread (start).
    void attachAside(const std::string &key, std::shared_ptr<Attaching> state, Clock::time_point until,
                     const Database::Address &server, std::string connectionString, std::vector<unsigned char> dpb)
    {
        std::thread([this, key, state, until, host = server.host, port = server.port ? server.port : 3050,
                     connectionString = std::move(connectionString), dpb = std::move(dpb)] {
            Made made{nullptr};
            bool answers = false;
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
                if (left.count() <= 0)
                    break;
                if (knockAnswer(host, port, std::min(left, std::chrono::milliseconds(250))) != KnockAnswer::Silent) {
                    answers = true;
                    break;
                }
            }
            if (!answers) {
                made = Error("El servidor de datos no ha contestado a la conexión: " + connectionString, isc::network_error);
            } else {
                try {
                    made = attachByLibrary(connectionString, dpb.data(), static_cast<unsigned>(dpb.size()),
                                           [&] { return Clock::now() < until; });
                } catch (...) {
                    // Nothing the client library throws ends the program.
                    made = Error("El servidor de datos no ha contestado a la conexión: " + connectionString,
                                 isc::network_error);
                }
            }
            std::unique_lock<std::mutex> lock(m_);
            if (const auto it = underWay_.find(key); it != underWay_.end() && it->second == state)
                underWay_.erase(it);
            if (const auto it = firstUnderWay_.find(key); it != firstUnderWay_.end() && it->second == state)
                firstUnderWay_.erase(it);
            state->at = Clock::now();
            if (std::holds_alternative<IAttachment *>(made))
                lastMade_[connectionString] = state->at;
            state->done = true;
            if (state->waiting > 0) {
                state->made = std::move(made);
                changed_.notify_all();
                return;
            }
            // Nobody waits for it any more: the next connect's.
            state->taken = true;
            handOn(key, std::move(made), state->at);
        }).detach();
    }

    static void letGo(Made &made)
    {
        if (IAttachment **a = std::get_if<IAttachment *>(&made); a && *a) {
            try {
                detail::Status gone;
                (*a)->detach(&gone);
                if (gone.failed())
                    (*a)->release();
            } catch (...) {
                // Nothing the client library throws ends the program.
            }
            *a = nullptr;
        }
    }

    std::mutex m_;
    std::condition_variable changed_;
    std::map<std::string, std::shared_ptr<Attaching>> underWay_;
    // The one under way with the longer limit on the server's first answer, by key.
    std::map<std::string, std::shared_ptr<Attaching>> firstUnderWay_;
    std::map<std::string, std::deque<HandedOn>> handedOn_;
    std::map<std::string, int> programWaiting_;  // connects of the program's waiting, by key
    std::map<std::string, Clock::time_point> lastMade_;  // the last attachment made, by database
    std::uint64_t handedOnSerial_ = 0;
};

}  // namespace

Database::AnswerDeadline::AnswerDeadline(Database &db, IAttachment *on, std::optional<std::chrono::milliseconds> within)
{
    // A file of this machine has no server to fall silent.
    bool server = false;
    IAttachment *att = on;
    std::uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(db.handle_);
        server = !db.serverHost_.empty();
        if (!att)
            att = db.att_;
        // Marked lost only while it holds the attachment the calls are on.
        serial = att == db.att_ ? db.serial_.load() : ~std::uint64_t{0};
    }
    if (server && att)
        id_ = Deadlines::instance().add(db.life_, att, serial,
                                        Deadlines::Clock::now() + within.value_or(db.answerDeadline()));
}

Database::AnswerDeadline::~AnswerDeadline()
{
    if (id_)
        Deadlines::instance().remove(id_);
}

bool Database::AnswerDeadline::passed() const
{
    return id_ && Deadlines::instance().passed(id_);
}

Database::Database() = default;

Database::Database(std::string connectionString, std::string user, std::string password)
    : connectionString_(std::move(connectionString)), user_(std::move(user)), password_(std::move(password))
{
}

Database::~Database()
{
    disconnect();
    {
        // A call left behind (in the client library still) reaches nothing
        // of this connection from now on.
        std::lock_guard<std::mutex> alive(life_->m);
        life_->db = nullptr;
    }
    detail::forgetPool(*this);
    // Objects that outlive us must not reach back.
    {
        std::lock_guard<std::mutex> children(children_);
        for (Transaction *t = firstTransaction_; t;) {
            Transaction *next = t->next_;
            t->db_ = nullptr;
            t->next_ = nullptr;
            t = next;
        }
        firstTransaction_ = nullptr;
        while (firstCommand_)
            firstCommand_->forgetDatabase();
    }
    for (EventAlerter *a : alerters_)
        a->db_ = nullptr;
    std::vector<Left> left;
    {
        std::lock_guard<std::mutex> handle(handle_);
        left.swap(left_);
    }
    for (Left &l : left) {
        const std::shared_ptr<EngineLock::Turn> turn = l.turn.lock();
        const bool mine = turn && turn->try_lock() && (turn->depth() == 1 || (turn->unlock(), false));
        if (turn && !mine) {
            // Its call is still under way: what was kept for it stays
            // unreleased, with the attachment, for good.
            l.releases.clear();
            letGoLeft(l);
            continue;
        }
        letGoLeft(l);
        if (turn)
            turn->unlock();
    }
}

Database::Address Database::parse(const std::string &s)
{
    Address a;
    if (s.empty())
        malformed(s, "vacía");
    // A one-letter prefix is a drive of a Windows path, not a host.
    std::size_t colon = std::string::npos;
    if (s[0] == '[') {  // [IPv6]
        const std::size_t close = s.find(']');
        if (close == std::string::npos)
            malformed(s, "dirección IPv6 sin cerrar");
        colon = s.find(':', close);
    } else {
        colon = s.find(':');
        if (colon == 1 && std::isalpha(static_cast<unsigned char>(s[0])) && s.size() > 2 &&
            (s[2] == '\\' || s[2] == '/'))
            colon = std::string::npos;
    }
    if (colon == std::string::npos) {
        a.path = s;
        return a;
    }
    std::string host = s.substr(0, colon);
    a.path = s.substr(colon + 1);
    const std::size_t slash = host.rfind('/');
    if (slash != std::string::npos && (host[0] != '[' || slash > host.find(']'))) {
        const std::string port = host.substr(slash + 1);
        host.resize(slash);
        if (port.empty() || port.size() > 5)
            malformed(s, "puerto");
        int n = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                malformed(s, "puerto");
            n = n * 10 + (c - '0');
        }
        if (n < 1 || n > 65535)
            malformed(s, "puerto");
        a.port = n;
    }
    if (host.empty())
        malformed(s, "servidor vacío");
    if (a.path.empty())
        malformed(s, "ruta vacía");
    a.host = host;
    return a;
}

void Database::attach(bool create, int pageSize, const std::string &charset, std::chrono::milliseconds bound)
{
    const auto began = std::chrono::steady_clock::now();
    const auto notAnswered = [this, bound] {
        return Error("El servidor de datos no ha contestado a la conexión en " + std::to_string(bound.count()) +
                         " ms: " + connectionString_,
                     isc::network_error);
    };
    bool kept = false;  // an attachment kept from before this connect (Attachments::attach)
    if (att_ && lost_)
        disconnect();
    if (att_)
        throw Error("La base de datos ya está conectada: " + connectionString_);
    const Address address = parse(connectionString_);

    detail::Status st;
    IXpbBuilder *dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    try {
        dpb->insertString(&st, isc_dpb_user_name, user_.c_str());
        dpb->insertString(&st, isc_dpb_password, password_.c_str());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        if (!role_.empty())
            dpb->insertString(&st, isc_dpb_sql_role_name, role_.c_str());
        // An attachment made on a thread of its own (below) may go on past
        // the connect's bound, to be handed on to the next connect: the
        // client library gives up on the server's first answer only at twice
        // the bound and a second, or, for the first of them under way to
        // the database, at Attachments::kAnsweredLateBounds bounds (see
        // Attachments), set below.
        const bool aside = !create && bound.count() > 0 && !address.host.empty();
        if (connectTimeout_ > 0 && !aside)
            dpb->insertInt(&st, isc_dpb_connect_timeout, connectTimeout_);
        if (create) {
            dpb->insertInt(&st, isc_dpb_page_size, pageSize);
            dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            if (!charset.empty())
                dpb->insertString(&st, isc_dpb_set_db_charset, charset.c_str());
        }
        st.check();
        const unsigned len = dpb->getBufferLength(&st);
        const unsigned char *buf = dpb->getBuffer(&st);
        st.check();
        IAttachment *att = nullptr;
        std::optional<Error> refused;
        if (aside) {
            // The client library's own timeout does not bound a handshake
            // that goes unanswered, nor a server whose kernel takes the
            // connection while its process does not answer.
            const std::string key = attachmentKey();
            // The judge: this connection's probe, while attached to the same database.
            std::shared_ptr<EngineProbe> probe;
            {
                std::lock_guard<std::mutex> handle(handle_);
                probe = probe_;
            }
            Attachments::Judge judge;
            if (probe)
                judge = [probe, on = connectionString_]() -> std::shared_ptr<EngineProbe::Question> {
                    return probe->attachedTo() == on ? probe->ask() : nullptr;
                };
            // The same parameters, with the client library's limit on the
            // server's first answer.
            const auto limited = [&](int seconds) {
                detail::Status ls;
                IXpbBuilder *b = util()->getXpbBuilder(&ls, IXpbBuilder::DPB, buf, len);
                ls.check();
                std::vector<unsigned char> out;
                try {
                    if (seconds > 0)
                        b->insertInt(&ls, isc_dpb_connect_timeout, seconds);
                    const unsigned n = b->getBufferLength(&ls);
                    const unsigned char *bytes = b->getBuffer(&ls);
                    ls.check();
                    out.assign(bytes, bytes + n);
                } catch (...) {
                    b->dispose();
                    throw;
                }
                b->dispose();
                return out;
            };
            // A connection whose attachments are its own (one made beside
            // another) keeps the usual limit: its parameters are its own
            // at each connect, so each of its attachments would be a first.
            const Attachments::Dpbs dpbs{limited(2 * connectTimeout_ + 1),
                                         limited((own_ ? 2 : Attachments::kAnsweredLateBounds) * connectTimeout_ +
                                                 (own_ ? 1 : 0))};
            std::optional<Attachments::Made> made = Attachments::instance().attach(
                key, address, connectionString_, dpbs, bound, yields_, checksOnly_, judge, kept);
            if (!made)
                throw notAnswered();
            if (IAttachment **a = std::get_if<IAttachment *>(&*made))
                att = *a;
            else
                refused = std::get<Error>(*made);
        } else {
            if (create) {
                att = provider()->createDatabase(&st, connectionString_.c_str(), len, buf);
                if (st.failed()) {
                    if (att)
                        att->release();
                    refused = st.error();
                }
            } else {
                Attachments::Made m = attachByLibrary(connectionString_, buf, len, [] { return true; });
                if (IAttachment **a = std::get_if<IAttachment *>(&m))
                    att = *a;
                else
                    refused = std::get<Error>(m);
            }
        }
        if (refused) {
            const Error &e = *refused;
            if (e.code() == isc::network_error && !address.host.empty()) {
                if (const std::string why = loopbackRefusalCause(address); !why.empty()) {
                    Error explained(std::string(e.what()) + "\n\n" + why, e.code(), e.sqlCode());
                    for (long c : e.codes())
                        explained.addCode(c);
                    throw explained;
                }
            }
            throw e;
        }
        {
            const auto lock = lockEngine();
            setHandle(att);
        }
        lost_ = false;
        file_.reset();
        if (address.host.empty())
            if (const auto id = fileIdentity(address.path))
                file_ = FileId{address.path, id->first, id->second};
    } catch (...) {
        dpb->dispose();
        throw;
    }
    dpb->dispose();
    if (kept) {
        // Made before this connect began: its server may have been stopped
        // and started again since, the attachment gone with its process.
        // Asked once, within what is left of the bound; one that does not
        // answer is let go, and the connect begins anew.
        const auto left = [&] {
            return bound - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        };
        bool answers = false;
        if (left().count() > 0) {
            const AnswerDeadline answer(*this, nullptr, std::min(left(), answerDeadline()));
            answers = ping() && !answer.passed();
        }
        if (!answers) {
            disconnect();
            if (left().count() <= 0)
                throw notAnswered();
            attach(create, pageSize, charset, left());
            return;
        }
    }
    followProbe();
}

std::string Database::attachmentKey() const
{
    std::string key = connectionString_;
    for (const std::string *part : {&user_, &password_, &role_}) {
        key.push_back('\0');
        key += *part;
    }
    if (own_) {
        key.push_back('\0');
        key += std::to_string(reinterpret_cast<std::uintptr_t>(this));
    }
    return key;
}

void Database::connect()
{
    attach(false, 0, {}, std::chrono::seconds(connectTimeout_));
}

void Database::createDatabase(int pageSize, const std::string &defaultCharset)
{
    attach(true, pageSize, defaultCharset, {});
}

void Database::releaseChildren()
{
    // Events first: their cancellation needs the connection.
    const std::vector<EventAlerter *> alerters = alerters_;
    for (EventAlerter *a : alerters)
        a->unregisterEvents();
    releaseStatements(nullptr);
    releaseTransactions();
}

void Database::releaseTransactions()
{
    const auto lock = lockEngine();
    std::lock_guard<std::mutex> children(children_);
    for (Transaction *t = firstTransaction_; t; t = t->next_)
        t->release();
}

void Database::releaseStatements(const Command *keep)
{
    {
        // The turn first, then the list (the order every thread takes them in).
        const auto lock = lockEngine();
        std::lock_guard<std::mutex> children(children_);
        for (Command *c = firstCommand_; c; c = c->nextCmd_)
            c->releaseHandles(c == keep);
    }
    detail::releasePooledStatements(*this);
}

void Database::disconnect()
{
    if (!att_)
        return;
    // A server that no longer answers holds none of the goodbyes longer.
    const auto due = Closes::Clock::now() + answerDeadline();
    const AnswerDeadline deadline(*this);
    // Events first (outside the turn: their worker may be waiting for it),
    // then the connection's turn, within the deadline.
    for (EventAlerter *a : std::vector<EventAlerter *>(alerters_))
        a->unregisterEvents();
    IAttachment *cancelNow = nullptr;
    EngineLock lock(turn(), false);
    if (!lock.try_lock_for(answerDeadline())) {
        // Another thread's call has held the turn past the deadline, and
        // abandoning the connection (the deadline's doing) did not end it:
        // the attachment, its turn and every handle made on it are left to
        // that call, untouched. Their owners drop them as they find them
        // made on an earlier serial.
        abandon();
        const std::uint64_t leftSerial = serial_;
        auto keptFor = [this, leftSerial](Left &l) {
            for (auto it = kept_.begin(); it != kept_.end();) {
                if (it->serial == leftSerial) {
                    l.releases.push_back(std::move(it->release));
                    it = kept_.erase(it);
                } else {
                    ++it;
                }
            }
        };
        {
            std::lock_guard<std::mutex> handle(handle_);
            if (!serverHost_.empty()) {
                att_->addRef();
                left_.push_back(Left{att_, turn_, leftSerial, {}});
                keptFor(left_.back());
            } else {
                kept_.clear();  // a file of this machine: dropped, as its attachment is
            }
            turn_ = std::make_shared<EngineLock::Turn>();
        }
        {
            const EngineLock fresh = lockEngine();
            setHandle(nullptr);
        }
        {
            // Kept while the serial was still this attachment's: with it too.
            std::lock_guard<std::mutex> handle(handle_);
            for (Left &l : left_)
                if (l.serial == leftSerial)
                    keptFor(l);
            std::erase_if(kept_, [&](const Kept &k) { return k.serial == leftSerial; });
        }
        lost_ = false;
        return;
    }
    {
        // Given up on (abandon): its socket is closed here and now, before
        // anything is said to the server. The give-up's own cancel runs on a
        // thread of its own and may come after the goodbye has gone out, to
        // a server that does not answer it.
        std::lock_guard<std::mutex> handle(handle_);
        if (lost_ && !serverHost_.empty()) {
            att_->addRef();
            cancelNow = att_;
        }
    }
    if (cancelNow)
        cancelAndRelease(cancelNow);
    releaseStatements(nullptr);
    releaseTransactions();
    runKeptReleases();
    if (checksOnly_ && !lost_ && !serverHost_.empty() && connectTimeout_ > 0) {
        // Made through Attachments (attach): left there for the next connect.
        Attachments::instance().leave(attachmentKey(), att_);
        setHandle(nullptr);
        return;
    }
    detail::Status st;
    {
        IAttachment *const att = att_;
        const Closes::Detaching detaching(att, due);
        try {
            att->detach(&st);
            if (st.failed())
                att->release();  // the connection is already gone: just drop the handle
        } catch (...) {
            // Nothing the client library throws ends the program.
        }
    }
    setHandle(nullptr);
    lost_ = false;
}

// Had, the turn may be another attachment's by then (closed and attached
// again meanwhile): releaseOn asks current() again.
Database::EngineLock Database::lockEngineToRelease() const
{
    const std::shared_ptr<EngineLock::Turn> waitedOn = turn();
    EngineLock lock(waitedOn, false);
    while (!lock.try_lock_for(std::chrono::milliseconds(100))) {
        // Closed meanwhile without the turn (disconnect): the attachment, and
        // whatever was made on it, was left to the call that holds it.
        if (turn() != waitedOn)
            break;
        if (lost_) {
            lock.try_lock_for(answerDeadline());
            break;
        }
    }
    return lock;
}

void Database::releaseOn(std::uint64_t serial, std::function<void()> release) const
{
    if (current(serial)) {
        const EngineLock lock = lockEngineToRelease();
        if (lock.owns_lock() && current(serial)) {
            // Nothing the client library throws ends the program (this runs
            // from destructors and a close).
            try {
                release();
            } catch (...) {
            }
            return;
        }
    }
    // Kept with the attachment it was made on: the one open now, whose
    // turn a call the library has not given back holds, or one left to
    // such a call. One let go already, or closed, takes nothing more: the
    // handles are only forgotten.
    std::lock_guard<std::mutex> handle(handle_);
    if (serial == serial_ && att_) {
        kept_.push_back(Kept{serial, std::move(release)});
        return;
    }
    for (Left &l : left_)
        if (l.serial == serial) {
            l.releases.push_back(std::move(release));
            return;
        }
}

std::size_t Database::releasesKeptForTests() const
{
    std::lock_guard<std::mutex> handle(handle_);
    std::size_t n = kept_.size();
    for (const Left &l : left_)
        n += l.releases.size();
    return n;
}

void Database::runKeptReleases()
{
    std::vector<Kept> kept;
    {
        std::lock_guard<std::mutex> handle(handle_);
        kept.swap(kept_);
    }
    for (Kept &k : kept) {
        if (!current(k.serial))
            continue;
        try {
            k.release();
        } catch (...) {
        }
    }
}

void Database::letGoLeft(Left &left)
{
    for (std::function<void()> &release : left.releases) {
        try {
            release();
        } catch (...) {
        }
    }
    left.releases.clear();
    try {
        left.att->release();
    } catch (...) {
    }
}

void Database::setHandle(IAttachment *att)
{
    std::string host;
    int port = 0;
    if (att) {
        try {
            const Address a = parse(connectionString_);
            host = a.host;
            port = a.port ? a.port : 3050;
        } catch (const Error &) {
        }
    }
    std::lock_guard<std::mutex> lock(handle_);
    att_ = att;
    attachmentId_ = 0;  // learnt at the next ping
    serverHost_ = std::move(host);
    serverPort_ = port;
    // A new attachment, or none after one left to another thread's call:
    // whatever was made on the one before is not this connection's.
    ++serial_;
}

void Database::abandon()
{
    lost_ = true;
    std::vector<IAttachment *> cancel;
    // Let go with their turn held (none once gone): their kept releases run under it.
    std::vector<std::pair<Left, std::shared_ptr<EngineLock::Turn>>> released;
    {
        std::lock_guard<std::mutex> lock(handle_);
        if (serverHost_.empty() && left_.empty())
            return;  // a file of this machine: no server to wait for
        if (att_ && !serverHost_.empty()) {
            att_->addRef();  // alive through the cancel, whatever the owner does meanwhile
            cancel.push_back(att_);
        }
        // Those left to a call still under way (this thread's own included);
        // the others are let go.
        for (auto it = left_.begin(); it != left_.end();) {
            std::shared_ptr<EngineLock::Turn> turn = it->turn.lock();
            bool held = turn && !turn->try_lock();
            if (turn && !held && turn->depth() > 1) {
                turn->unlock();
                held = true;
            }
            if (held) {
                it->att->addRef();
                cancel.push_back(it->att);
                ++it;
            } else {
                released.emplace_back(std::move(*it), std::move(turn));
                it = left_.erase(it);
            }
        }
    }
    for (auto &[left, turn] : released) {
        letGoLeft(left);
        if (turn)
            turn->unlock();
    }
    // Takes no turn: the library closes the connection's socket under the
    // call that waits on it.
    cancelAside(std::move(cancel));
}

void Database::setEngineProbe(std::shared_ptr<EngineProbe> probe)
{
    {
        std::lock_guard<std::mutex> lock(handle_);
        probe_ = std::move(probe);
    }
    followProbe();
}

std::shared_ptr<EngineProbe> Database::engineProbe() const
{
    std::lock_guard<std::mutex> lock(handle_);
    return probe_;
}

void Database::followProbe()
{
    std::shared_ptr<EngineProbe> probe;
    {
        // A file of this machine has no server to fall silent.
        std::lock_guard<std::mutex> lock(handle_);
        if (att_ && !serverHost_.empty())
            probe = probe_;
    }
    if (probe)
        probe->follow(*this);
}

Error Database::lostError() const
{
    return Error("Se ha perdido la conexión con la base de datos " + connectionString_, isc::conn_lost);
}

namespace {

// How often a question about a call is asked again while the engine's
// answers do not show the call at work.
constexpr std::chrono::milliseconds kAskAgainAfter{100};

Error silentError(std::chrono::milliseconds deadline)
{
    return Error("El servidor de datos no ha contestado en " + std::to_string(deadline.count()) +
                     " ms: se da la conexión por perdida",
                 isc::conn_lost);
}

}  // namespace

namespace {

std::mutex heldMutex;
std::function<void()> heldPings;  // under heldMutex (tests)

void holdPing()
{
    std::function<void()> hold;
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        hold = heldPings;
    }
    if (hold)
        hold();
}

}  // namespace

void Database::holdPingsForTests(std::function<void()> hold)
{
    std::lock_guard<std::mutex> lock(heldMutex);
    heldPings = std::move(hold);
}

bool Database::ping()
{
    return pingOn(life_, nullptr, false);
}

bool Database::pingOn(std::shared_ptr<Life> life, Error *why, bool unattached)
{
    // The turn first (not under the life: its holder may be waiting for
    // it), then what the call uses, taken while the connection lives and
    // kept by the call: the attachment (a reference of the call's own) and
    // its answer deadline. Once in the library, the call touches the
    // connection only through `life` again.
    EngineLock lock;
    {
        std::shared_ptr<EngineLock::Turn> turn;
        {
            std::lock_guard<std::mutex> alive(life->m);
            if (!life->db)
                return true;  // destroyed by its owner: nothing of this check's to judge
            turn = life->db->turn();
        }
        lock = EngineLock(std::move(turn), true);
    }
    IAttachment *att = nullptr;
    std::uint64_t serial = 0;
    std::optional<AnswerDeadline> deadline;
    {
        std::lock_guard<std::mutex> alive(life->m);
        Database *const db = life->db;
        if (!db)
            return true;
        if (!db->att_ && !db->lost_ && unattached)
            return true;
        if (!db->att_ || db->lost_) {
            if (why)
                *why = db->lostError();
            return false;
        }
        att = db->att_;
        att->addRef();
        serial = db->serial_;
        deadline.emplace(*db);
    }
    detail::Status st;
    bool silent = false, failed = false;
    std::int64_t id = 0;
    std::optional<Error> error;
    try {
        // The round trip is a question about the attachment, its number on
        // the server (what the engine's probe is asked about while a call
        // of this connection's waits), never the client library's own
        // ping: a ping that fails lets go of the connection beneath the
        // attachment inside the library, one reference more than it holds,
        // while a cancel of ours (the one that made it fail, or another)
        // still uses it: the library then frees that memory twice and ends
        // the process. A question that fails leaves the attachment whole,
        // to be closed by its owner (disconnect).
        const unsigned char items[] = {isc_info_attachment_id, isc_info_end};
        unsigned char info[32] = {};
        att->getInfo(&st, sizeof items, items, sizeof info, info);
        if (!st.failed() && info[0] == isc_info_attachment_id) {
            const unsigned length = info[1] | (info[2] << 8);
            for (unsigned i = 0; i < length && i < 8 && 3 + i < sizeof info; ++i)
                id |= static_cast<std::int64_t>(info[3 + i]) << (8 * i);
        }
        holdPing();
        silent = deadline->passed();
        failed = st.failed();
        if (failed)
            error = st.error();
    } catch (...) {
        failed = true;  // nothing the client library throws ends the program
    }
    deadline.reset();
    try {
        att->release();
    } catch (...) {
    }
    std::lock_guard<std::mutex> alive(life->m);
    Database *const db = life->db;
    if (!db)
        return !silent && !failed;  // its owner destroyed it meanwhile: nothing of it touched
    if (id != 0) {
        std::lock_guard<std::mutex> handle(db->handle_);
        if (att == db->att_)
            db->attachmentId_ = id;
    }
    // A ping that outlived its connection (closed meanwhile without it, see
    // disconnect) says nothing of the one open now.
    if (serial != db->serial_) {
        if (why)
            *why = db->lostError();
        return false;
    }
    if (silent) {
        db->lost_ = true;
        if (why)
            *why = silentError(db->answerDeadline());
    } else if (failed) {
        db->lost_ = true;
        if (why)
            *why = error ? *error : db->lostError();
    }
    return !db->lost_;
}

void Database::takeOver(Database &other)
{
    if (&other == this)
        return;
    disconnect();
    other.releaseChildren();
    IAttachment *att = nullptr;
    {
        const auto lock = other.lockEngine();
        att = other.att_;
        other.setHandle(nullptr);
    }
    connectionString_ = other.connectionString_;
    user_ = other.user_;
    password_ = other.password_;
    role_ = other.role_;
    file_ = other.file_;
    lost_ = other.lost_.load();
    other.lost_ = false;
    {
        const auto lock = lockEngine();
        setHandle(att);
    }
    followProbe();
}

bool Database::pingFromAnyThread(Error *why)
{
    return pingFromAnyThread(life_, why);
}

void Database::abandon(std::shared_ptr<Life> life)
{
    std::lock_guard<std::mutex> alive(life->m);
    if (life->db)
        life->db->abandon();
}

bool Database::pingFromAnyThread(std::shared_ptr<Life> life, Error *why)
{
    using Clock = std::chrono::steady_clock;
    // What the check uses, taken while the connection lives: it may be left
    // behind by its caller, and the connection destroyed, while it waits.
    std::chrono::milliseconds deadline{0};
    std::shared_ptr<EngineLock::Turn> turn;
    std::string host;
    int port = 0;
    std::shared_ptr<EngineProbe> probe;
    std::int64_t attachmentId = 0;
    std::uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> alive(life->m);
        Database *const db = life->db;
        if (!db)
            return true;  // destroyed by its owner: nothing of this check's to judge
        deadline = db->answerDeadline();
        serial = db->serial_;
        std::lock_guard<std::mutex> handle(db->handle_);
        turn = db->turn_;
        host = db->serverHost_;
        port = db->serverPort_;
        probe = db->probe_;
        attachmentId = db->attachmentId_;
    }
    const Clock::time_point start = Clock::now();
    const Clock::time_point until = start + deadline;
    EngineLock lock(turn, false);
    const std::uint64_t takenAtStart = turn->taken();
    // Held through the ping, so it never meets the owner's calls, nor a
    // close. Not attached (yet, or closed by the owner) is no outage.
    auto pingInTurn = [&](EngineLock &lock) {
        const bool answers = pingOn(life, why, true);
        lock.unlock();
        return answers;
    };
    if (lock.try_lock_for(std::chrono::milliseconds(0)))
        return pingInTurn(lock);
    // The turn was held when the check began: once its holder has let go,
    // the call it was in has ended, answered unless the connection was
    // found lost by it (or made anew meanwhile: then the new one is asked).
    // Not asked again: a round trip of the check's between two of the
    // owner's calls would hold the next one up (on a slow link, a round
    // trip's whole time).
    const auto stillAnswered = [&] {
        std::lock_guard<std::mutex> alive(life->m);
        return life->db && life->db->att_ && !life->db->lost_ && life->db->serial_ == serial;
    };
    auto heldCallEnded = [&](EngineLock &lock) {
        if (!stillAnswered())
            return pingInTurn(lock);  // what became of the connection, and why
        lock.unlock();
        return true;
    };
    // A call of the owner's of a few milliseconds is simply waited for, and
    // so is its end when the owner's next call takes the turn at once.
    for (const Clock::time_point quick = start + std::min(deadline, std::chrono::milliseconds(100));;) {
        if (lock.try_lock_for(std::chrono::milliseconds(5)))
            return heldCallEnded(lock);
        if (turn->taken() != takenAtStart && stillAnswered())
            return true;
        if (Clock::now() >= quick)
            break;
    }
    if (host.empty()) {
        // A file of this machine: a call that takes long is a long statement.
        if (lock.try_lock_until(until))
            return heldCallEnded(lock);
        return true;
    }
    // Another thread's call is under way: a long statement, or a server
    // that no longer answers. The engine tells them apart: the probe's
    // statement (EngineProbe), asked at once, is answered at once by an
    // engine that runs a long statement, never by one held up, and its
    // answer shows this connection's attachment at work on the call; an
    // answer that does not (the call not there yet, or the report of a
    // process stopped since it gave it) asks again. The call is silence
    // once it has waited the deadline and the probe, given half of it at
    // least (twice what its answers take on a slow link), has not been
    // answered so, and the owner has taken no turn since the ping began: a
    // call of many round trips on a slow link shows its attachment idle
    // between them, but its calls go on.
    const std::int64_t since = turn->since();
    const Clock::time_point callSince = since > 0 ? Clock::time_point(Clock::duration(since)) : start;
    std::shared_ptr<EngineProbe::Question> question;
    Clock::time_point judgeAt = until;
    // Without a probe ready, whether the server program answers at all:
    // its machine's kernel takes connections while the program hangs, so a
    // knock would not tell; one round trip, no attachment.
    struct Asked {
        std::mutex m;
        std::optional<KnockAnswer> answer;
    };
    std::shared_ptr<Asked> greeted;
    bool asked = false;
    // A question still on its way when the connection is found lost met the
    // same outage: answered once the outage is over, it would tell what the
    // outage took, not what the engine takes (the allowance below). Its
    // attachment is given up with it.
    const auto lostWithQuestion = [&] {
        if (question && !question->cameBack())
            probe->abandon();
        return false;
    };
    for (;;) {
        if (lock.try_lock_for(std::chrono::milliseconds(20)))  // the call ended
            return heldCallEnded(lock) || lostWithQuestion();
        const Clock::time_point now = Clock::now();
        if (!asked) {
            asked = true;
            if (probe)
                question = probe->ask(callSince, attachmentId);
            if (question) {
                // Half the deadline, or twice what the probe's answers take
                // on a slow link, within the ping's own deadline; past it
                // only for an engine whose answers were slow already (starved
                // of the processor, it answers all the same): twice their
                // time, never past twice the deadline from the call.
                const auto allowance = std::max<Clock::duration>(deadline / 2, 2 * question->took());
                const Clock::time_point slowest =
                    std::max(until, std::min(callSince + 2 * deadline, question->askedAt() + 2 * question->took()));
                judgeAt = std::min(slowest, std::max(callSince + deadline, question->askedAt() + allowance));
            } else {
                greeted = std::make_shared<Asked>();
                std::thread([greeted, host, port, left = std::chrono::ceil<std::chrono::milliseconds>(until - now)] {
                    const KnockAnswer a = greetAnswer(host, port, std::max(left, std::chrono::milliseconds(1)));
                    std::lock_guard<std::mutex> l(greeted->m);
                    greeted->answer = a;
                }).detach();
            }
        }
        bool foundLost = false;
        {
            // Found lost meanwhile by the owner's own call (its answer
            // deadline, or a failure): the calls it goes on to make are no
            // slow link's round trips.
            std::lock_guard<std::mutex> alive(life->m);
            if (life->db && life->db->lost_) {
                foundLost = true;
                if (why)
                    *why = life->db->lostError();
            }
        }
        if (foundLost)
            return lostWithQuestion();
        if (question && question->answered())
            return true;  // a long statement on an engine that answers
        if (turn->taken() != takenAtStart)
            return true;  // the owner's calls go on, one after another: a slow link
        if (question && question->cameBack() && now >= question->askedAt() + kAskAgainAfter) {
            // Answered without the call at work: asked again, within the
            // same time.
            if (std::shared_ptr<EngineProbe::Question> again = probe->ask(callSince, attachmentId))
                question = std::move(again);
        }
        if (greeted) {
            std::lock_guard<std::mutex> l(greeted->m);
            if (greeted->answer == KnockAnswer::Taken)
                return true;  // a long statement on a server that answers
            if (greeted->answer)
                break;
        }
        if (asked && now >= judgeAt)
            break;
    }
    // Silent: the attachment the call is on is given up (the Database's own,
    // or one a close left to that call), and the probe's, which met the
    // same silence.
    abandon(life);
    if (question)
        probe->abandon();
    if (why)
        *why = silentError(deadline);
    return false;
}

void Database::dropDatabase()
{
    if (!att_)
        throw Error("La base de datos no está conectada: " + connectionString_);
    releaseChildren();
    const auto lock = lockEngine();
    detail::Status st;
    {
        const Closes::Detaching detaching(att_, Closes::Clock::now() + answerDeadline());
        att_->dropDatabase(&st);
    }
    if (st.failed()) {
        Error e = st.error();
        throw e;
    }
    setHandle(nullptr);
}

bool Database::fileInPlace() const
{
    if (!att_ || !file_)
        return true;
    const auto id = fileIdentity(file_->path);
    return id && id->first == file_->device && id->second == file_->inode;
}

bool Database::connected() const
{
    return att_ != nullptr && !lost_;
}

IAttachment *Database::attachment() const
{
    if (!att_)
        throw Error("La base de datos no está conectada: " + connectionString_);
    if (lost_)
        throw lostError();
    return att_;
}

}  // namespace db
