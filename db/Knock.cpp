#include "db/Knock.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace db {

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point until)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A name's lookup, shared by the thread that makes it and the one that
// waits for it (which may stop waiting first).
struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, waited = true;
    int rc = 0;
    addrinfo *found = nullptr;
};

// The addresses `host` (a name or an address) stands for: an address at once,
// a name looked up on a thread of its own and waited for until `until` (a
// name server that does not answer holds nobody longer). Null and `silent`
// when the lookup did not end in time, null alone when the name stands for
// nothing.
addrinfo *Addresses(const std::string &host, int port, int family, Clock::time_point until, bool &silent)
{
    silent = false;
    std::string name = host;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *found = nullptr;
    if (::getaddrinfo(name.c_str(), service.c_str(), &hints, &found) == 0) return found;
    hints.ai_flags = 0;
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, name, service, hints] {
        addrinfo *list = nullptr;
        const int rc = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &list);
        std::lock_guard<std::mutex> lock(lookup->m);
        if (!lookup->waited) {
            if (rc == 0) ::freeaddrinfo(list);
            return;
        }
        lookup->rc = rc;
        lookup->found = rc == 0 ? list : nullptr;
        lookup->done = true;
        lookup->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->m);
    if (!lookup->cv.wait_until(lock, until, [&] { return lookup->done; })) {
        lookup->waited = false;  // the lookup's thread lets go of what it finds
        silent = true;
        return nullptr;
    }
    return lookup->found;
}

// A connection to `host`'s `port` taken by the first of its addresses that
// takes one before `until` (its socket, non-blocking), or -1 and why not.
int Connected(const std::string &host, int port, Clock::time_point until, KnockAnswer &why)
{
    why = KnockAnswer::Refused;
    bool silent = false;
    addrinfo *found = Addresses(host, port, AF_UNSPEC, until, silent);
    if (silent) why = KnockAnswer::Silent;
    if (!found) return -1;
    int taken = -1;
    for (addrinfo *a = found; a && taken < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            taken = fd;
            continue;
        }
        if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            const int ready = ::poll(&p, 1, MsLeft(until));
            if (ready == 0)
                why = KnockAnswer::Silent;
            else if (ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                taken = fd;
                continue;
            }
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return taken;
}

// The protocol's numbers, each sent as 4 bytes in network order.
void Put(std::vector<unsigned char> &packet, std::uint32_t value)
{
    const std::uint32_t n = htonl(value);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&n);
    packet.insert(packet.end(), bytes, bytes + 4);
}

// A counted text, padded to 4 bytes.
void PutText(std::vector<unsigned char> &packet, const std::string &text)
{
    Put(packet, static_cast<std::uint32_t>(text.size()));
    packet.insert(packet.end(), text.begin(), text.end());
    while (packet.size() % 4) packet.push_back(0);
}

// A client's first packet (op_connect): it asks to attach, names no
// database, and offers the protocol of Firebird 3 in its generic form.
std::vector<unsigned char> Greeting()
{
    constexpr std::uint32_t opConnect = 1, opAttach = 19, connectVersion3 = 3, archGeneric = 1;
    constexpr std::uint32_t protocol13 = 0x8000 | 13, ptypeRpc = 2, ptypeLazySend = 5;
    std::vector<unsigned char> packet;
    Put(packet, opConnect);
    Put(packet, opAttach);
    Put(packet, connectVersion3);
    Put(packet, archGeneric);
    PutText(packet, "");
    Put(packet, 1);  // one protocol offered
    // The user's identification: CNCT_user.
    PutText(packet, std::string("\x01\x07zeltora", 9));
    Put(packet, protocol13);
    Put(packet, archGeneric);
    Put(packet, ptypeRpc);
    Put(packet, ptypeLazySend);
    Put(packet, 1);  // its weight
    return packet;
}

}  // namespace

bool hasAddress(const std::string &host, int family, std::chrono::milliseconds timeout)
{
    bool silent = false;
    addrinfo *found = Addresses(host, 0, family, Clock::now() + timeout, silent);
    if (found) ::freeaddrinfo(found);
    return found != nullptr;
}

KnockAnswer knockAnswer(const std::string &host, int port, std::chrono::milliseconds timeout)
{
    KnockAnswer why = KnockAnswer::Refused;
    const int fd = Connected(host, port, Clock::now() + timeout, why);
    if (fd < 0) return why;
    ::close(fd);
    return KnockAnswer::Taken;
}

KnockAnswer greetAnswer(const std::string &host, int port, std::chrono::milliseconds timeout)
{
    const Clock::time_point until = Clock::now() + timeout;
    KnockAnswer why = KnockAnswer::Refused;
    const int fd = Connected(host, port, until, why);
    if (fd < 0) return why;
    const std::vector<unsigned char> packet = Greeting();
    std::size_t sent = 0;
    KnockAnswer answer = KnockAnswer::Silent;
    for (;;) {
        pollfd p{fd, static_cast<short>(POLLIN | (sent < packet.size() ? POLLOUT : 0)), 0};
        const int ready = ::poll(&p, 1, MsLeft(until));
        if (ready <= 0) {
            if (ready < 0 && errno == EINTR) continue;
            break;  // nothing within the timeout
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            unsigned char word[64];
            const ssize_t n = ::recv(fd, word, sizeof word, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // Its first word, or the server closing the connection (a reset
            // too: the program let it go): the server program is there.
            answer = KnockAnswer::Taken;
            break;
        }
        if (p.revents & POLLOUT) {
            const ssize_t w = ::send(fd, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w > 0) sent += static_cast<std::size_t>(w);
            else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                answer = KnockAnswer::Taken;  // reset by the server's side
                break;
            }
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace db
