#pragma once
// A connection to one Firebird database through libfbclient.
//
// The connection string is a local path (opened by the embedded engine, or by
// the engine the client configuration points at) or "host/port:path" /
// "host:path" for a server. The connection charset is always UTF8: every text
// that crosses this layer is UTF-8.
#include "db/Error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
class IMaster;
class IUtil;
}  // namespace Firebird

namespace db {

class Database {
public:
    Database();
    explicit Database(std::string connectionString, std::string user = "SYSDBA",
                      std::string password = "masterkey");
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setConnectionString(std::string s) { connectionString_ = std::move(s); }
    const std::string &connectionString() const { return connectionString_; }
    void setUser(std::string u) { user_ = std::move(u); }
    const std::string &user() const { return user_; }
    void setPassword(std::string p) { password_ = std::move(p); }
    const std::string &password() const { return password_; }
    void setRole(std::string r) { role_ = std::move(r); }
    const std::string &role() const { return role_; }

    void connect();     // throws Error with the engine's code
    void disconnect();  // rolls back open transactions of this connection; never throws
    bool connected() const;

    // Creates the database file named by the connection string and leaves the
    // connection open. The default charset applies to columns declared without one.
    void createDatabase(int pageSize = 16384, const std::string &defaultCharset = "UTF8");
    // Drops the connected database (tests).
    void dropDatabase();

    // Internal handle for Transaction, Query, Statement and EventAlerter.
    Firebird::IAttachment *attachment() const;
    // Changes at every connect: statements prepared on an earlier connection are prepared again.
    std::uint64_t connectionSerial() const { return serial_; }

    // Splits "host/port:path" or "host:path" into its parts; a string without a
    // host gives an empty host and port 0 (a one-letter drive such as "C:\\x" is
    // a path). Throws Error (code isc::bad_conn_str) for an empty string, an
    // empty host or path, or a port that is not a number 1-65535; connect()
    // checks the string this way before the engine sees it.
    struct Address {
        std::string host;
        int port = 0;
        std::string path;
    };
    static Address parse(const std::string &connectionString);

private:
    friend class Transaction;
    friend class EventAlerter;
    void attach(bool create, int pageSize, const std::string &charset);
    void releaseChildren();
    std::string connectionString_;
    std::string user_ = "SYSDBA";
    std::string password_ = "masterkey";
    std::string role_;
    Firebird::IAttachment *att_ = nullptr;
    class Transaction *firstTransaction_ = nullptr;  // intrusive list of live transactions
    std::vector<class EventAlerter *> alerters_;     // unregistered before the connection closes
    std::uint64_t serial_ = 0;
};

// The process-wide client library objects.
Firebird::IMaster *master();
Firebird::IUtil *util();

}  // namespace db
