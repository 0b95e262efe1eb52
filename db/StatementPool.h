#pragma once
// A connection may keep the prepared statements of its commands that are
// gone, for the next command that runs the same text. Code that reads through
// short-lived auxiliary queries (a document read whole, one per delivery note
// of an invoice) then prepares each text once instead of once per query: the
// engine's parse and the memory it takes and hands back to the system at every
// free are saved. Off by default: statements are freed with their command.
//
// Kept statements hold the engine's lock on what they name, as a live
// command's do: Database::releaseStatements() (which DDL through a command or
// a Script calls first) and a disconnect free them.
#include <cstddef>

namespace db {
class Database;

// Keeps up to `count` freed statements for `db` (the least recently freed
// dropped first); 0 stops keeping them and frees those kept. Gives the count
// the connection kept before.
std::size_t keepFreedStatements(Database &db, std::size_t count);

// Keeps at least `count` freed statements of `db` for as long as it lives,
// then gives the connection back the keeping it had: for one operation that
// reads many objects through short-lived queries. When the connection kept
// none before, what the scope kept is freed at its end, so nothing outlives
// the operation.
class KeptStatementsScope {
public:
    KeptStatementsScope(Database &db, std::size_t count);
    ~KeptStatementsScope();
    KeptStatementsScope(const KeptStatementsScope &) = delete;
    KeptStatementsScope &operator=(const KeptStatementsScope &) = delete;

private:
    Database &db_;
    std::size_t before_;
};

namespace detail {
// Frees the statements kept for `db` (Database::releaseStatements).
void releasePooledStatements(const Database &db);
// Forgets `db` (its destructor).
void forgetPool(const Database &db);
}  // namespace detail
}  // namespace db
