#pragma once
// A throw-away database in a temporary folder, created through the embedded engine.
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dbtest {

class LocalDb {
public:
    LocalDb()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zel-db-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        path_ = dir_ + "/test.fdb";
        db_ = std::make_unique<db::Database>(path_);
        db_->createDatabase();
        tr_ = std::make_unique<db::Transaction>(*db_);
    }
    ~LocalDb()
    {
        tr_.reset();
        db_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    db::Database &db() { return *db_; }
    db::Transaction &tr() { return *tr_; }
    const std::string &path() const { return path_; }
    const std::string &dir() const { return dir_; }

    // One statement in the fixture's transaction, committed.
    void exec(const std::string &sql)
    {
        db::Statement s(*tr_);
        s.sql().setText(sql);
        s.execute();
        tr_->commit();
    }

    std::unique_ptr<db::Database> connectAgain() const
    {
        auto d = std::make_unique<db::Database>(path_);
        d->connect();
        return d;
    }

private:
    std::string dir_, path_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Transaction> tr_;
};

// Statements the engine holds prepared for a connection, as its monitoring
// tables show them (a fresh snapshot per call; the counting query itself is
// one of them).
inline int engineStatements(db::Database &d)
{
    db::Transaction tr(d);
    db::Query q(tr);
    q.sql().add("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    q.open();
    const int n = q.field(0).asInteger();
    tr.commit();
    return n;
}

// A table FILA (ID, V) with `rows` (ID, V) in it, its creation's statements
// released before they are written.
inline void MakeFila(db::Database &d, const std::vector<std::pair<int, int>> &rows)
{
    {
        db::Transaction tr(d);
        db::Statement s(tr);
        s.sql().add("CREATE TABLE FILA (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
        s.execute();
        tr.commit();
    }
    d.releaseStatements();
    db::Transaction tr(d);
    for (const auto &[id, v] : rows) {
        db::Statement s(tr);
        s.sql().add("INSERT INTO FILA VALUES (" + std::to_string(id) + ", " + std::to_string(v) + ")");
        s.execute();
    }
    tr.commit();
}

}  // namespace dbtest
