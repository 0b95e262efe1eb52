#pragma once
#include "db/Database.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace db {

enum class Isolation { ReadCommitted, Snapshot, Consistency };

struct TransactionOptions {
    Isolation isolation = Isolation::ReadCommitted;
    bool recordVersion = true;  // read committed: read the latest committed version
    bool wait = false;          // no wait on lock conflicts
    bool readOnly = false;
    // Snapshot: start() first asks the database which transactions are
    // active (one more call to the engine), so that unseenWriters() knows
    // them one by one rather than from the oldest on.
    bool noteUnseenWriters = false;

    // Read only, read committed: what a read that ends at once needs. The
    // engine holds no old record versions back for such a transaction.
    static TransactionOptions ReadOnly()
    {
        TransactionOptions o;
        o.readOnly = true;
        return o;
    }
};

// The transactions whose writes a snapshot transaction cannot see: every one
// numbered `from` or later, and the older ones listed in `active` (ascending),
// which were still active when it started. A row whose RDB$RECORD_VERSION is
// none of them is the version the snapshot reads, unless it was written since.
struct UnseenWriters {
    std::int64_t from = 0;
    std::vector<std::int64_t> active;
    // Asked of the engine right before the start: those from `from` on began
    // after the question.
    bool askedAtStart = false;
    bool contains(std::int64_t transaction) const;
    // The oldest of them.
    std::int64_t oldest() const { return active.empty() ? from : std::min(from, active.front()); }
};

// A transaction on one connection. Queries and statements start it when it is
// not active, as the business objects expect; nothing commits implicitly.
// Destroying an active transaction, or disconnecting its database, rolls back.
// A Transaction may outlive its Database object (it is then inert), but not the
// other way round for its users: queries keep a reference to their transaction.
class Transaction {
public:
    explicit Transaction(Database &db, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Database &database() const { return *db_; }
    void setOptions(TransactionOptions o) { options_ = o; }
    const TransactionOptions &options() const { return options_; }

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // Started, on the attachment the connection holds now (one a close
    // left to another thread's call is not this transaction's any more).
    bool inTransaction() const { return tra_ != nullptr && db_ && db_->current(serial_); }
    void ensureStarted() {
        if (!live()) start();
    }

    Firebird::ITransaction *handle() const { return tra_; }

    // The oldest transaction that was still active when this one started:
    // whatever this one cannot see was written by it or a later one. Throws
    // Error when not started.
    std::int64_t oldestActiveAtStart();
    // The writers this transaction cannot see: as started with
    // noteUnseenWriters, those active just before it started and every
    // transaction from the next one then on; else (or when the engine's list
    // did not fit) every one from oldestActiveAtStart() on. Throws Error when
    // not started.
    UnseenWriters unseenWriters();

private:
    friend class Database;
    friend class Command;
    friend class ReadScope;
    friend class Savepoint;
    void release();  // the connection is going away: roll back quietly
    void finished();  // the engine released the handle (commit, rollback)
    // Whether the handle is one of the attachment open now; one left to
    // another thread's call (see Database::disconnect) is dropped here,
    // without the client library.
    bool live();
    // The connection's turn at the client library (none once it is gone).
    Database::EngineLock engine() const
    {
        return db_ ? db_->lockEngine() : Database::EngineLock();
    }
    Database *db_;    // null once the Database object is gone
    TransactionOptions options_;
    Firebird::ITransaction *tra_ = nullptr;
    std::uint64_t serial_ = 0;  // the connection's serial when tra_ was started
    std::optional<UnseenWriters> unseen_;  // noted before this start
    Transaction *next_ = nullptr;  // Database's list of live transactions
};

// Ends a read: when the transaction was idle as the scope began, the scope
// commits it as it ends (and rolls it back quietly when that fails), so that a
// read started on it does not leave it open. A transaction that was already
// running is left as it is.
class ReadScope {
public:
    explicit ReadScope(Transaction &tr) : tr_(tr), owned_(!tr.inTransaction()) {}
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    Transaction &tr_;
    bool owned_;
};

// Makes what runs in its scope all or nothing inside a transaction it does not
// own: it starts the transaction when idle and sets a savepoint; release()
// keeps what was written since, and leaving the scope without it (an
// exception) undoes it back to the savepoint, quietly. The transaction itself
// stays the caller's, to commit or roll back. Savepoints nest.
class Savepoint {
public:
    explicit Savepoint(Transaction &tr);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void release();   // keeps the writes since the savepoint
    void rollback();  // undoes them; throws Error when the engine refuses

private:
    void run(const std::string &sql);
    Transaction &tr_;
    std::string name_;
    bool open_ = false;
};

}  // namespace db
