#pragma once
// Whether a server takes connections, asked without attaching: a TCP
// connection to its port, closed at once.
#include <chrono>
#include <string>

namespace db {

// A host's name is looked up within the timeout of the question asked (a
// kitchen network whose name server does not answer holds nobody longer:
// the question meets a silence); an address is taken as it stands.

// What a knock met.
enum class KnockAnswer {
    Taken,    // the connection was taken
    Refused,  // refused, or the name stands for no address
    Silent,   // nothing answered within the timeout
};

// How `host` (a name or an address, IPv6 with or without brackets) answers a
// TCP connection on `port` within `timeout`, at the first of the addresses
// the name stands for that takes it (silent when none took it and one did
// not answer, or when the name's lookup did not end in time).
KnockAnswer knockAnswer(const std::string &host, int port, std::chrono::milliseconds timeout);

// Whether `host` stands for an address of `family` (AF_INET6…), looked up
// within `timeout`.
bool hasAddress(const std::string &host, int family, std::chrono::milliseconds timeout);

// Whether it takes one.
inline bool knock(const std::string &host, int port, std::chrono::milliseconds timeout)
{
    return knockAnswer(host, port, timeout) == KnockAnswer::Taken;
}

// Whether the Firebird server program on `port` answers, not only its
// machine's kernel: a connection that greets it as a client does (the
// protocol's first packet, which the server answers before it opens any
// database or asks for a password) and waits for its first word, or for the
// server closing the connection, within `timeout` (in all, from the
// connect). Taken: the server answered; Silent: the connection was taken
// (or not) and nothing came (a process that hangs, a machine off); Refused:
// nothing listens there. One round trip, no attachment: a loaded server
// whose attachments take seconds answers it at once.
KnockAnswer greetAnswer(const std::string &host, int port, std::chrono::milliseconds timeout);

}  // namespace db
