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
#include <chrono>
#include <memory>
#include <string>

namespace dbtest {

class CutServer {
public:
    CutServer() : path_(server_.createDatabase("cut.fdb", testsupport::Schema::Empty)), relay_(server_.port()) {}

    // A new connection through the relay.
    std::unique_ptr<db::Database> connect()
    {
        auto d = std::make_unique<db::Database>("127.0.0.1/" + std::to_string(relay_.port()) + ":" + path_, "SYSDBA",
                                                server_.password());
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
    // answered, its port taking no connection), and answers again.
    void hold() { relay_.hold(); }
    void resume() { relay_.resume(); }
    // A connection of the server's own, not through the relay.
    std::unique_ptr<db::Database> connectDirect() { return server_.connect(path_); }

private:
    testsupport::PrivateServer server_;
    std::string path_;
    testsupport::TcpRelay relay_;
};

}  // namespace dbtest
