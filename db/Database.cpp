#include "db/Database.h"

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

#include <chrono>
#include <condition_variable>
#include <map>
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
    if (lower == "localhost") {
        addrinfo hints{};
        hints.ai_family = AF_INET6;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        localhostWithoutIpv6 = ::getaddrinfo("localhost", nullptr, &hints, &found) != 0;
        if (found) ::freeaddrinfo(found);
    }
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

// The answer deadlines of the calls under way on every connection, kept by
// one thread of the process: a deadline that passes abandons its connection,
// which ends the call waiting for it. Never destroyed (a deadline may be set
// while the process ends).
class Deadlines {
public:
    using Clock = std::chrono::steady_clock;
    static Deadlines &instance()
    {
        static Deadlines *d = new Deadlines;
        return *d;
    }
    std::uint64_t add(Database &db, Clock::time_point due)
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!started_) {
            std::thread([this] { run(); }).detach();
            started_ = true;
        }
        const std::uint64_t id = ++next_;
        entries_[id] = Entry{&db, due, false};
        cv_.notify_all();
        return id;
    }
    // Waits for an abandon under way (it runs under the lock): once this
    // returns, nothing reaches the connection any more.
    void remove(std::uint64_t id)
    {
        std::lock_guard<std::mutex> lock(m_);
        entries_.erase(id);
    }
    bool passed(std::uint64_t id)
    {
        std::lock_guard<std::mutex> lock(m_);
        const auto it = entries_.find(id);
        return it != entries_.end() && it->second.passed;
    }

private:
    struct Entry {
        Database *db;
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
            for (auto &[id, e] : entries_)
                if (!e.passed && e.due <= now) {
                    e.passed = true;
                    e.db->abandon();
                }
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t next_ = 0;
    bool started_ = false;
};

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
// What nobody waits for any more is let go by its thread. Never destroyed: a
// thread may end while the process does.
class Attachments {
public:
    using Clock = std::chrono::steady_clock;
    using Made = std::variant<IAttachment *, Error>;

    static Attachments &instance()
    {
        static Attachments *a = new Attachments;
        return *a;
    }

    // The engine's answer as it came; none when the server gave none before `bound`.
    std::optional<Made> attach(const Database::Address &server, const std::string &connectionString,
                               const std::vector<unsigned char> &dpb, std::chrono::milliseconds bound)
    {
        const Clock::time_point until = Clock::now() + bound;
        std::string key = connectionString;
        key.push_back('\0');
        key.append(dpb.begin(), dpb.end());
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            std::shared_ptr<Attaching> &slot = underWay_[key];
            if (slot && !slot->done && slot->until <= Clock::now())
                slot.reset();  // past its starter's bound: its thread goes on alone
            if (!slot) {
                slot = std::make_shared<Attaching>();
                slot->until = until;
                start(key, slot, server, connectionString, dpb);
            }
            const std::shared_ptr<Attaching> state = slot;
            ++state->waiting;
            const bool done = state->cv.wait_until(lock, std::min(until, state->until), [&] { return state->done; });
            --state->waiting;
            if (!done) {
                if (Clock::now() >= until)
                    return std::nullopt;
                // The one under way outlived its starter's bound: one of this connect's own.
                if (const auto it = underWay_.find(key); it != underWay_.end() && it->second == state)
                    underWay_.erase(it);
                continue;
            }
            // Judged by when the answer came, not by when this thread woke:
            // a loaded machine may wake it late.
            if (state->at >= until) {
                // Too late for this connect; the last one waiting lets it go.
                if (state->taken || state->waiting > 0)
                    return std::nullopt;
                state->taken = true;
                Made late = std::move(state->made);
                lock.unlock();
                letGo(late);
                return std::nullopt;
            }
            // A failure past its starter's bound is the client library
            // giving up on a silent server (a refusal of its own words), no
            // answer of the server's: tried anew within this bound.
            const bool answer = std::holds_alternative<IAttachment *>(state->made) || state->at < state->until;
            if (answer && !state->taken) {
                state->taken = true;
                return std::move(state->made);
            }
            // Another connect took that one: one of this connect's own.
        }
    }

private:
    struct Attaching {
        std::condition_variable cv;
        int waiting = 0;
        bool done = false, taken = false;
        Clock::time_point until;  // its starter's bound
        Clock::time_point at;     // when it ended
        Made made{nullptr};
    };

    void start(const std::string &key, std::shared_ptr<Attaching> state, const Database::Address &server,
               std::string connectionString, std::vector<unsigned char> dpb)
    {
        const Clock::time_point until = state->until;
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
                    detail::Status st;
                    IAttachment *att = provider()->attachDatabase(&st, connectionString.c_str(),
                                                                  static_cast<unsigned>(dpb.size()), dpb.data());
                    made = att;
                    if (st.failed()) {
                        if (att)
                            att->release();
                        made = st.error();
                    }
                } catch (...) {
                    // Nothing the client library throws ends the program.
                    made = Error("El servidor de datos no ha contestado a la conexión: " + connectionString,
                                 isc::network_error);
                }
            }
            std::unique_lock<std::mutex> lock(m_);
            if (const auto it = underWay_.find(key); it != underWay_.end() && it->second == state)
                underWay_.erase(it);
            state->at = Clock::now();
            state->done = true;
            if (state->waiting > 0) {
                state->made = std::move(made);
                state->cv.notify_all();
                return;
            }
            // Nobody waits for it any more.
            state->taken = true;
            lock.unlock();
            letGo(made);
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
    std::map<std::string, std::shared_ptr<Attaching>> underWay_;
};

}  // namespace

Database::AnswerDeadline::AnswerDeadline(Database &db)
{
    // A file of this machine has no server to fall silent.
    bool server = false;
    {
        std::lock_guard<std::mutex> lock(db.handle_);
        server = !db.serverHost_.empty();
    }
    if (server)
        id_ = Deadlines::instance().add(db, Deadlines::Clock::now() + db.answerDeadline());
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
    detail::forgetPool(*this);
    // Objects that outlive us must not reach back.
    for (Transaction *t = firstTransaction_; t;) {
        Transaction *next = t->next_;
        t->db_ = nullptr;
        t->next_ = nullptr;
        t = next;
    }
    firstTransaction_ = nullptr;
    while (firstCommand_)
        firstCommand_->unlink();
    for (EventAlerter *a : alerters_)
        a->db_ = nullptr;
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
        if (connectTimeout_ > 0)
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
        if (!create && bound.count() > 0 && !address.host.empty()) {
            // The client library's own timeout does not bound a handshake
            // that goes unanswered, nor a server whose kernel takes the
            // connection while its process does not answer.
            std::optional<Attachments::Made> made =
                Attachments::instance().attach(address, connectionString_, std::vector<unsigned char>(buf, buf + len), bound);
            if (!made)
                throw Error("El servidor de datos no ha contestado a la conexión en " + std::to_string(bound.count()) +
                                " ms: " + connectionString_,
                            isc::network_error);
            if (IAttachment **a = std::get_if<IAttachment *>(&*made))
                att = *a;
            else
                refused = std::get<Error>(*made);
        } else {
            att = create ? provider()->createDatabase(&st, connectionString_.c_str(), len, buf)
                         : provider()->attachDatabase(&st, connectionString_.c_str(), len, buf);
            if (st.failed()) {
                if (att)
                    att->release();
                refused = st.error();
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
        ++serial_;
        file_.reset();
        if (address.host.empty())
            if (const auto id = fileIdentity(address.path))
                file_ = FileId{address.path, id->first, id->second};
    } catch (...) {
        dpb->dispose();
        throw;
    }
    dpb->dispose();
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
    for (Transaction *t = firstTransaction_; t; t = t->next_)
        t->release();
}

void Database::releaseStatements(const Command *keep)
{
    for (Command *c = firstCommand_; c; c = c->nextCmd_)
        c->releaseHandles(c == keep);
    detail::releasePooledStatements(*this);
}

void Database::disconnect()
{
    if (!att_)
        return;
    // A server that no longer answers holds none of the goodbyes longer.
    const AnswerDeadline deadline(*this);
    // Events first (outside the turn: their worker may be waiting for it),
    // then the connection's turn, within the deadline.
    for (EventAlerter *a : std::vector<EventAlerter *>(alerters_))
        a->unregisterEvents();
    EngineLock lock(turn(), false);
    if (!lock.try_lock_for(answerDeadline())) {
        // Another thread's call has held the turn past the deadline, and
        // abandoning the connection (the deadline's doing) did not end it:
        // the attachment and its handles are left to it.
        abandon();
        forgetting_ = true;
        releaseStatements(nullptr);
        for (Transaction *t = firstTransaction_; t; t = t->next_)
            t->release();
        forgetting_ = false;
        {
            std::lock_guard<std::mutex> handle(handle_);
            turn_ = std::make_shared<EngineLock::Turn>();
        }
        {
            const EngineLock fresh = lockEngine();
            setHandle(nullptr);
        }
        lost_ = false;
        return;
    }
    releaseStatements(nullptr);
    for (Transaction *t = firstTransaction_; t; t = t->next_)
        t->release();
    detail::Status st;
    try {
        att_->detach(&st);
        if (st.failed())
            att_->release();  // the connection is already gone: just drop the handle
    } catch (...) {
        // Nothing the client library throws ends the program.
    }
    setHandle(nullptr);
    lost_ = false;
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
    serverHost_ = std::move(host);
    serverPort_ = port;
}

void Database::abandon()
{
    lost_ = true;
    IAttachment *att = nullptr;
    {
        std::lock_guard<std::mutex> lock(handle_);
        if (serverHost_.empty())
            return;  // a file of this machine: no server to wait for
        att = att_;
        if (att)
            att->addRef();  // alive through the cancel, whatever the owner does meanwhile
    }
    if (!att)
        return;
    // Takes no turn: the library closes the connection's socket under the call
    // that waits on it. Nothing the client library throws ends the program
    // (this runs on the deadline keeper's thread and the watch's).
    try {
        detail::Status st;
        att->cancelOperation(&st, fb_cancel_abort);
    } catch (...) {
    }
    try {
        att->release();
    } catch (...) {
    }
}

Error Database::lostError() const
{
    return Error("Se ha perdido la conexión con la base de datos " + connectionString_, isc::conn_lost);
}

namespace {

Error silentError(std::chrono::milliseconds deadline)
{
    return Error("El servidor de datos no ha contestado en " + std::to_string(deadline.count()) +
                     " ms: se da la conexión por perdida",
                 isc::conn_lost);
}

}  // namespace

bool Database::ping()
{
    return pingLocked(nullptr);
}

bool Database::pingLocked(Error *why)
{
    if (!att_ || lost_) {
        if (why)
            *why = lostError();
        return false;
    }
    const auto lock = lockEngine();
    IAttachment *att = att_;
    const std::uint64_t serial = serial_;
    detail::Status st;
    bool silent = false, failed = false;
    std::optional<Error> error;
    try {
        const AnswerDeadline deadline(*this);
        att->ping(&st);
        silent = deadline.passed();
        failed = st.failed();
        if (failed)
            error = st.error();
    } catch (...) {
        failed = true;  // nothing the client library throws ends the program
        error = lostError();
    }
    // A ping that outlived its connection (closed meanwhile without it, see
    // disconnect) says nothing of the one open now.
    if (serial != serial_) {
        if (why)
            *why = lostError();
        return false;
    }
    if (silent) {
        lost_ = true;
        if (why)
            *why = silentError(answerDeadline());
    } else if (failed) {
        lost_ = true;
        if (why)
            *why = *error;
    }
    return !lost_;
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
    ++serial_;
}

bool Database::pingFromAnyThread(Error *why)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds deadline = answerDeadline();
    const Clock::time_point until = Clock::now() + deadline;
    // Held through the ping, so it never meets the owner's calls, nor a
    // close. Not attached (yet, or closed by the owner) is no outage.
    auto pingInTurn = [&](EngineLock &lock) {
        const bool answers = att_ || lost_ ? pingLocked(why) : true;
        lock.unlock();
        return answers;
    };
    EngineLock lock(turn(), false);
    // A call of the owner's of a few milliseconds is simply waited for.
    if (lock.try_lock_for(std::min(deadline, std::chrono::milliseconds(100))))
        return pingInTurn(lock);
    std::string host;
    int port = 0;
    {
        std::lock_guard<std::mutex> handle(handle_);
        host = serverHost_;
        port = serverPort_;
    }
    if (host.empty()) {
        // A file of this machine: a call that takes long is a long statement.
        if (lock.try_lock_until(until))
            return pingInTurn(lock);
        return true;
    }
    // Another thread's call is under way: a long statement, or a server
    // that no longer answers. Whether the server program answers at all
    // tells them apart (its machine's kernel takes connections while the
    // program hangs, so a knock would not), asked at once beside the wait
    // for the turn, both within the deadline: one round trip, no
    // attachment, so a server that answers is never taken for a silent one
    // however slowly it attaches.
    struct Asked {
        std::mutex m;
        std::optional<KnockAnswer> answer;
    };
    const auto asked = std::make_shared<Asked>();
    std::thread([asked, host, port, left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now())] {
        const KnockAnswer a = greetAnswer(host, port, std::max(left, std::chrono::milliseconds(1)));
        std::lock_guard<std::mutex> l(asked->m);
        asked->answer = a;
    }).detach();
    std::optional<KnockAnswer> answer;
    for (;;) {
        if (lock.try_lock_for(std::chrono::milliseconds(20)))
            return pingInTurn(lock);  // the call ended: the ping has its turn
        std::lock_guard<std::mutex> l(asked->m);
        if (asked->answer || Clock::now() >= until) {
            answer = asked->answer;
            break;
        }
    }
    if (answer == KnockAnswer::Taken)
        return true;  // a long statement on a server that answers
    if (!lost_)
        abandon();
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
    att_->dropDatabase(&st);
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
