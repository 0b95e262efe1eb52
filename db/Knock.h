#pragma once
// Whether a server takes connections, asked without attaching: a TCP
// connection to its port, closed at once.
#include <chrono>
#include <string>

namespace db {

// What a knock met.
enum class KnockAnswer {
    Taken,    // the connection was taken
    Refused,  // refused, or the name stands for no address
    Silent,   // nothing answered within the timeout
};

// How `host` (a name or an address, IPv6 with or without brackets) answers a
// TCP connection on `port` within `timeout`, at the first of the addresses
// the name stands for that takes it (silent when none took it and one did
// not answer).
KnockAnswer knockAnswer(const std::string &host, int port, std::chrono::milliseconds timeout);

// Whether it takes one.
inline bool knock(const std::string &host, int port, std::chrono::milliseconds timeout)
{
    return knockAnswer(host, port, timeout) == KnockAnswer::Taken;
}

}  // namespace db
