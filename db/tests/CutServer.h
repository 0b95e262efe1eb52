#pragma once
// A private server reached through a relay that closes every connection
// through it once the server has answered a given number of times, as the
// server's going away would, while the server goes on: connection after
// connection can be cut under whatever a test runs on it; or the relay
// falls silent, as a server whose machine lost its power.
#include "db/Database.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"

#include <atomic>
#include <csignal>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace dbtest {

class CutServer {
public:
    CutServer() : path_(server_.createDatabase("cut.fdb", testsupport::Schema::Empty)), relay_(server_.port()) {}

    // A connection through the relay, not made yet.
    std::unique_ptr<db::Database> database()
    {
        return std::make_unique<db::Database>("127.0.0.1/" + std::to_string(relay_.port()) + ":" + path_, "SYSDBA",
                                              server_.password());
    }
    // A new connection through the relay.
    std::unique_ptr<db::Database> connect()
    {
        auto d = database();
        d->connect();
        return d;
    }
    // Arms the cut: after `answers` more answers of the server.
    void cutAfter(int answers)
    {
        auto left = std::make_shared<std::atomic<int>>(answers);
        relay_.cutWhen([left] { return --*left < 0; }, [] {});
    }
    bool waitForCut() { return relay_.waitForCut(std::chrono::seconds(20)); }
    // The server falls silent behind the relay (nothing closed, nothing
    // answered; new connections meet the silence's kind, refused by
    // default), and answers again.
    void hold(testsupport::TcpRelay::Silence how = testsupport::TcpRelay::Silence::Refused) { relay_.hold(how); }
    void resume() { relay_.resume(); }
    // The next connection's exchange is lost once the server has answered
    // it `answers` times (relay's strandNext); how many were so far.
    void strandNext(int answers) { relay_.strandNext(answers); }
    int strandings() const { return relay_.strandings(); }
    // Every answer reaches the client that much later (a slow link).
    void delayAnswers(std::chrono::milliseconds delay) { relay_.delayAnswers(delay); }
    // Round trips through the relay so far (TcpRelay::roundTrips).
    int roundTrips() const { return relay_.roundTrips(); }
    // The server's process stopped, as one that hangs (a frozen disk): its
    // machine's kernel still takes connections, nothing answers them; and
    // let go on.
    void stopProcess() { Signal(SIGSTOP); }
    void continueProcess() { Signal(SIGCONT); }
    // A connection of the server's own, not through the relay.
    std::unique_ptr<db::Database> connectDirect() { return server_.connect(path_); }

private:
    void Signal(int signal)
    {
        for (const long pid : server_.processes()) ::kill(static_cast<pid_t>(pid), signal);
    }
    testsupport::PrivateServer server_;
    std::string path_;
    testsupport::TcpRelay relay_;
};

// A server that does not answer, in each of the ways one may not: how it
// falls quiet and how it answers again.
struct QuietServer {
    const char *what;
    void (*quiet)(CutServer &);
    void (*back)(CutServer &);
};

inline const std::vector<QuietServer> &QuietServers()
{
    static const std::vector<QuietServer> ways{
        {"a machine that answers no handshake (off, or its cable gone)",
         [](CutServer &s) { s.hold(testsupport::TcpRelay::Silence::Unanswered); }, [](CutServer &s) { s.resume(); }},
        {"a server whose kernel takes connections while its process does not answer",
         [](CutServer &s) { s.hold(testsupport::TcpRelay::Silence::Hung); }, [](CutServer &s) { s.resume(); }},
        {"a server process stopped", [](CutServer &s) { s.stopProcess(); }, [](CutServer &s) { s.continueProcess(); }},
    };
    return ways;
}

// The ways of a server that hangs: its kernel takes connections.
inline std::vector<QuietServer> HungServers()
{
    return {QuietServers()[1], QuietServers()[2]};
}

}  // namespace dbtest
