#include "db/Knock.h"

#include <cerrno>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace db {

KnockAnswer knockAnswer(const std::string &host, int port, std::chrono::milliseconds timeout)
{
    std::string name = host;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return KnockAnswer::Refused;
    KnockAnswer answer = KnockAnswer::Refused;
    for (addrinfo *a = found; a && answer != KnockAnswer::Taken; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answer = KnockAnswer::Taken;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
            if (ready == 0)
                answer = KnockAnswer::Silent;
            else if (ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                answer = KnockAnswer::Taken;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answer;
}

}  // namespace db
