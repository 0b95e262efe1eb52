#include "testsupport/TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <set>
#include <string>
#include <stdexcept>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

constexpr int kBacklog = 16;

sockaddr_in Loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// Sends what it can without waiting (a client that is not reading holds
// nothing of the relay's); false when the connection is gone.
bool SendSome(int fd, std::string &pending)
{
    while (!pending.empty()) {
        const ssize_t w = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (w <= 0) return false;
        pending.erase(0, static_cast<std::size_t>(w));
    }
    return true;
}

// A client's connection and the relay's own to the server.
// What one side sent waits here until the other takes it; meanwhile that
// side is read no further.
struct Pair {
    int client = -1, server = -1;
    std::string toClient, toServer;
    // Answers read, waiting for their moment (a slow link).
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> late;
    int answers = 0;          // the server's answers read so far
    bool asked = false;       // the client sent something since the server's last answer
    int strandAfter = -1;     // stranded once it has had that many (-1: never)
    bool stranded = false;    // nothing passes on it any more
    void Close()
    {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
        client = server = -1;
        toClient.clear();
        toServer.clear();
        late.clear();
    }
};

}  // namespace

TcpRelay::TcpRelay(int serverPort) : serverPort_(serverPort)
{
    if (!Listen(0) || ::pipe(wake_) != 0) {
        if (listen_ >= 0) ::close(listen_);
        throw std::runtime_error("TcpRelay: cannot listen on a loopback port");
    }
    thread_ = std::thread([this] { Run(); });
}

int TcpRelay::Bound(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Two at once on the port: the listener and what keeps the port while it refuses.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    const sockaddr_in addr = Loopback(port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool TcpRelay::Listen(int port)
{
    listen_ = Bound(port);
    if (listen_ < 0) return false;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::listen(listen_, kBacklog) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(listen_);
        listen_ = -1;
        return false;
    }
    port_ = ntohs(addr.sin_port);
    return true;
}

TcpRelay::~TcpRelay()
{
    stop_ = true;
    Wake();
    thread_.join();
    if (listen_ >= 0) ::close(listen_);
    if (reserved_ >= 0) ::close(reserved_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void TcpRelay::Wake()
{
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
}

void TcpRelay::hold(Silence how)
{
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = true;
    how_ = how;
    Wake();
    cutDone_.wait(lock, [this] { return silent_; });
}

void TcpRelay::resume()
{
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = false;
    Wake();
    cutDone_.wait(lock, [this] { return !silent_; });
}

void TcpRelay::refuseNew(bool refusing)
{
    std::unique_lock<std::mutex> lock(mutex_);
    refusing_ = refusing;
    Wake();
    cutDone_.wait(lock, [this, refusing] { return refused_ == refusing; });
}

void TcpRelay::strandNext(int answers)
{
    strandAfter_ = answers;
}

void TcpRelay::cutWhen(std::function<bool()> cutHere, std::function<void()> onCut)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cutHere_ = std::move(cutHere);
    onCut_ = std::move(onCut);
    cutMade_ = false;
}

bool TcpRelay::waitForCut(std::chrono::milliseconds within)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return cutDone_.wait_for(lock, within, [this] { return cutMade_; });
}

void TcpRelay::FillQueue()
{
    // The smallest queue the kernel keeps (one connection, or as many as
    // were waiting already).
    ::listen(listen_, 0);
    const sockaddr_in addr = Loopback(port_);
    auto queued = [this](tcp_info &info) {
        socklen_t length = sizeof info;
        return ::getsockopt(listen_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0;
    };
    for (;;) {
        // A listening socket's tcp_info: its queue now, and how long it may grow.
        tcp_info info{};
        if (!queued(info) || info.tcpi_unacked > info.tcpi_sacked) return;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        fillers_.push_back(fd);
        const unsigned before = info.tcpi_unacked;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 && errno != EINPROGRESS)
            return;
        // Queued once the handshake is done on both sides.
        for (int waited = 0; waited < 2000 && queued(info) && info.tcpi_unacked == before; ++waited)
            ::usleep(1000);
        if (info.tcpi_unacked == before) return;
    }
}

void TcpRelay::DrainQueue(std::vector<int> &clients)
{
    std::set<int> own;
    for (const int fd : fillers_) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0) own.insert(ntohs(local.sin_port));
    }
    for (;;) {
        pollfd waiting{listen_, POLLIN, 0};
        if (::poll(&waiting, 1, 0) != 1) break;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int client = ::accept(listen_, reinterpret_cast<sockaddr *>(&peer), &length);
        if (client < 0) break;
        if (own.count(ntohs(peer.sin_port)))
            ::close(client);
        else {
            clients.push_back(client);
            ++accepted_;
        }
    }
    for (const int fd : fillers_) ::close(fd);
    fillers_.clear();
    ::listen(listen_, kBacklog);
}

void TcpRelay::Run()
{
    std::vector<Pair> pairs;
    // Taken while hung: passed on once the server answers again, with what
    // they sent meanwhile.
    std::vector<int> taken;
    std::vector<char> buffer(64 * 1024);
    auto passOn = [&](int client) {
        Pair p;
        p.client = client;
        p.strandAfter = strandAfter_;
        p.server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in server = Loopback(serverPort_);
        if (p.server < 0 || ::connect(p.server, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0) {
            // The server is away: the client meets a connection closed at once.
            p.Close();
            return;
        }
        pairs.push_back(p);
    };
    while (!stop_) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (held_ != silent_) {
                // Silent: nothing read nor written, the bytes wait in the
                // sockets; new connections meet the silence's kind. Back:
                // the port takes connections as before.
                bool listening = true;
                if (held_) {
                    kept_ = how_;
                    if (kept_ == Silence::Refused) {
                        // Bound without listening, the port refuses and stays
                        // the relay's: closed, any program's connect could
                        // take it as its own end meanwhile.
                        reserved_ = Bound(port_);
                        ::close(listen_);
                        listen_ = -1;
                    } else if (kept_ == Silence::Unanswered) {
                        FillQueue();
                    }
                } else if (kept_ == Silence::Refused) {
                    if (reserved_ >= 0 && ::listen(reserved_, kBacklog) == 0)
                        listen_ = reserved_;
                    else if (reserved_ >= 0)
                        ::close(reserved_);
                    reserved_ = -1;
                    listening = listen_ >= 0 || Listen(port_);
                } else if (kept_ == Silence::Unanswered) {
                    std::vector<int> clients;
                    DrainQueue(clients);
                    for (const int c : clients) passOn(c);
                } else {
                    for (const int c : taken) passOn(c);
                    taken.clear();
                }
                silent_ = held_;
                cutDone_.notify_all();
                if (!listening) break;
            }
            if (refusing_ != refused_) {
                if (refusing_) {
                    // Kept bound, as while silent and refusing.
                    reserved_ = Bound(port_);
                    ::close(listen_);
                    listen_ = -1;
                } else {
                    if (reserved_ >= 0 && ::listen(reserved_, kBacklog) == 0)
                        listen_ = reserved_;
                    else if (reserved_ >= 0)
                        ::close(reserved_);
                    reserved_ = -1;
                    if (listen_ < 0 && !Listen(port_)) break;
                }
                refused_ = refusing_;
                cutDone_.notify_all();
            }
        }
        const bool silent = silent_;  // written by this thread alone
        // Hung, the kernel's part goes on: connections are taken, and kept.
        const bool accepting = listen_ >= 0 && (!silent || kept_ == Silence::Hung);
        std::vector<pollfd> fds{{accepting ? listen_ : -1, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Late answers whose moment came go on; the next one's moment
        // bounds the wait.
        int timeout = -1;
        const auto now = std::chrono::steady_clock::now();
        for (Pair &p : pairs) {
            while (!p.late.empty() && p.late.front().first <= now) {
                p.toClient += p.late.front().second;
                p.late.pop_front();
            }
            if (!p.late.empty()) {
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(p.late.front().first - now).count();
                timeout = timeout < 0 ? static_cast<int>(ms) : std::min(timeout, static_cast<int>(ms));
            }
        }
        if (!silent)
            for (const Pair &p : pairs) {
                const auto events = [](const std::string &in, const std::string &out) {
                    return static_cast<short>((in.empty() ? POLLIN : 0) | (out.empty() ? 0 : POLLOUT));
                };
                // A stranded pair is not looked at any more.
                fds.push_back({p.stranded ? -1 : p.client, events(p.toServer, p.toClient), 0});
                fds.push_back({p.stranded ? -1 : p.server, events(p.toClient, p.toServer), 0});
            }
        if (!silent)
            for (const Pair &p : pairs)
                if (!p.stranded && !p.toClient.empty()) {
                    // Due now: sent below without waiting for the poll.
                    timeout = 0;
                    break;
                }
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (stop_) break;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            (void)!::read(wake_[0], drain, sizeof drain);
            continue;  // asked to hold, to resume or to stop
        }
        bool cut = false;
        for (std::size_t i = 0; i < pairs.size() && !cut && !silent; ++i) {
            Pair &p = pairs[i];
            if (p.stranded) continue;
            for (const bool fromServer : {false, true}) {
                const pollfd &f = fds[2 + 2 * i + (fromServer ? 1 : 0)];
                std::string &pending = fromServer ? p.toClient : p.toServer;
                if (p.client < 0 || p.stranded || !pending.empty() || !(f.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(fromServer ? p.server : p.client, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
                if (n <= 0) {
                    p.Close();
                    continue;
                }
                if (fromServer) {
                    std::function<void()> onCut;
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        if (cutHere_ && cutHere_()) {
                            onCut = std::move(onCut_);
                            cutHere_ = nullptr;
                        }
                    }
                    if (onCut) {
                        // The answer never reaches the client: its server is
                        // gone. Closed from this side first, the server's end
                        // of each connection holds no port once it stops.
                        for (Pair &other : pairs) other.Close();
                        onCut();
                        {
                            std::lock_guard<std::mutex> lock(mutex_);
                            cutMade_ = true;
                        }
                        cutDone_.notify_all();
                        cut = true;
                        break;
                    }
                }
                int armed = p.strandAfter;
                // The first connection made since it was armed that reaches its count.
                if (fromServer && armed >= 0 && p.answers >= armed && strandAfter_.compare_exchange_strong(armed, -1)) {
                    // The answer is lost, and the exchange with it.
                    p.stranded = true;
                    p.toClient.clear();
                    p.toServer.clear();
                    p.late.clear();
                    ++strandings_;
                    break;
                }
                if (fromServer) {
                    ++p.answers;
                    if (p.asked) ++roundTrips_;
                    p.asked = false;
                } else {
                    p.asked = true;
                }
                const std::chrono::milliseconds delay = delay_;
                if (fromServer && (delay.count() > 0 || !p.late.empty()))
                    p.late.emplace_back(std::chrono::steady_clock::now() + delay,
                                        std::string(buffer.data(), static_cast<std::size_t>(n)));
                else
                    pending.append(buffer.data(), static_cast<std::size_t>(n));
            }
            if (p.client >= 0 && !cut && !p.stranded &&
                (!SendSome(p.client, p.toClient) || !SendSome(p.server, p.toServer)))
                p.Close();
        }
        std::erase_if(pairs, [](const Pair &p) { return p.client < 0; });
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) continue;
            ++accepted_;
            if (silent)
                taken.push_back(client);
            else
                passOn(client);
        }
    }
    for (Pair &p : pairs) p.Close();
    for (const int c : taken) ::close(c);
    for (const int fd : fillers_) ::close(fd);
    fillers_.clear();
}

ResumeOnce::ResumeOnce(TcpRelay &relay, std::chrono::milliseconds patience) : relay_(relay)
{
    patience_ = std::thread([this, patience] {
        std::unique_lock<std::mutex> lock(m_);
        if (!resumedCv_.wait_for(lock, patience, [this] { return resumed_; })) {
            lock.unlock();
            resume();
        }
    });
}

ResumeOnce::~ResumeOnce()
{
    resume();
    patience_.join();
}

void ResumeOnce::resume()
{
    std::lock_guard<std::mutex> lock(m_);
    if (!resumed_) relay_.resume();
    resumed_ = true;
    resumedCv_.notify_all();
}

}  // namespace testsupport
