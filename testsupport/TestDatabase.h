#pragma once
// Database fixtures for tests. Nothing here uses the system's Firebird service
// or its SYSDBA password.
#include "db/Database.h"
#include "db/EngineRoot.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess;

// A fresh folder under the system temp folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

enum class Schema { Business, Suite, Monitor, Empty };

// A new database file built from one of the schema scripts, opened through the
// embedded engine, with a read-committed transaction. The schema is built once
// into a template that every instance copies, so a fixture costs a file copy
// and a connect. Templates are kept between test processes (ctest runs each
// test alone) in $TMPDIR/zeltora-db-templates-<uid>, named by a hash of the
// script, so a changed script builds a new one.
class TestDatabase {
public:
    explicit TestDatabase(Schema schema = Schema::Business);
    ~TestDatabase();

    db::Database &db() { return *db_; }
    db::Transaction &tr() { return *tr_; }
    const std::string &path() const { return path_; }
    const TempDir &dir() const { return dir_; }

    // A second, independent connection (and transaction) to the same file;
    // the embedded engine of one process shares the file between connections.
    std::unique_ptr<db::Database> connectAgain() const;

    // Runs one statement in its own transaction and commits (fixture data).
    void exec(const std::string &sql);
    // The first column of the first row of a query, in a fresh transaction.
    db::Value scalar(const std::string &sql);

private:
    TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Transaction> tr_;
};

// A private Firebird server on a free loopback port with its own configuration
// root and security database (SYSDBA's password is set by the fixture). For
// tests that need two processes or the network protocol. Starts in the
// constructor, stops in the destructor. Throws std::runtime_error when the
// server cannot be started.
class PrivateServer {
public:
    struct Options {
        db::ServerMode mode = db::ServerMode::Super;
        // Where it listens: "127.0.0.1", or "::1" (as Debian's server does
        // on a stock machine, where "localhost" is ::1 first).
        std::string bindAddress = "127.0.0.1";
    };
    // `classic`: ServerMode = Classic, one process of its own per connection,
    // else the engine's default (Super).
    explicit PrivateServer(bool classic = false);
    explicit PrivateServer(const Options &options);
    ~PrivateServer();
    // Stops the server under its connections (SIGTERM, or SIGKILL when
    // `kill`), the processes of its connections included, and returns once no
    // process of it holds a file of its folder (the database files among
    // them); throws when one still does 20 s later. start() starts it again
    // on the same port and files; it throws when the server does not come up
    // within 20 s.
    void stop(bool kill = false);
    void start();
    // Stops it and starts it on another free port (the same files).
    void moveToAnotherPort();
    // Classic mode: kills the listener alone (SIGKILL); the processes of the
    // connections made so far go on serving them, and no new connection is
    // taken until start().
    void killListener();
    // The processes of the server now (listener and connections), by pid.
    std::vector<long> processes() const;
    bool running() const { return server_ != nullptr; }
    int port() const { return port_; }
    // The server's process id (0 while it is stopped).
    long pid() const;
    // When it last began to take connections on its port (looked for every
    // 2 ms while it starts), on the monotonic clock.
    std::chrono::steady_clock::time_point listeningSince() const { return listening_; }
    const std::string &password() const { return password_; }
    // "127.0.0.1/<port>:<path>" (or "[::1]/<port>:<path>")
    std::string address(const std::string &path) const;
    const std::string &root() const { return dir_.path(); }
    // A new database file in the server's folder, returning its path: a copy
    // of the schema's template, or for Schema::Empty one created through the server.
    std::string createDatabase(const std::string &fileName, Schema schema = Schema::Business);
    // A new connection to a database of this server, as SYSDBA.
    std::unique_ptr<db::Database> connect(const std::string &path) const;

private:
    bool tryStart();  // false when the port was taken meanwhile
    void endStragglers(std::set<long> seen, bool kill);
    db::EngineRootSettings settings(int port) const;
    TempDir dir_;
    Options options_;
    std::string ipcName_;
    int port_ = 0;
    std::string password_;
    std::unique_ptr<ChildProcess> server_;
    std::chrono::steady_clock::time_point listening_{};
};

// The schema script text for a kind.
std::string schemaScript(Schema schema);

// Creates the database named by db's connection string (UTF8, 16 KB pages)
// and runs the schema script on it; leaves it connected.
void createSchemaDatabase(db::Database &db, Schema schema);

}  // namespace testsupport
