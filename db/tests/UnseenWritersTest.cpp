// Which writers a snapshot transaction cannot see, one by one.
#include "db/Query.h"
#include "db/Transaction.h"
#include "db/tests/LocalDb.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::int64_t Number(db::Transaction &tr)
{
    db::Query q(tr);
    q.sql().add("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
    q.open();
    return q.field(0).asInt64();
}

void Write(db::Transaction &tr, int id, int v)
{
    db::Statement s(tr);
    s.sql().add("UPDATE OR INSERT INTO T (ID, V) VALUES (:ID, :V) MATCHING (ID)");
    s.param("ID").setInteger(id);
    s.param("V").setInteger(v);
    s.execute();
}

// Every row: its value and the transaction that wrote the version read.
std::map<int, std::pair<int, std::int64_t>> Rows(db::Transaction &tr)
{
    db::Query q(tr);
    q.sql().add("SELECT ID, V, RDB$RECORD_VERSION FROM T");
    q.open();
    std::map<int, std::pair<int, std::int64_t>> rows;
    for (; !q.eof(); q.next()) rows[q.field(0).asInteger()] = {q.field(1).asInteger(), q.field(2).asInt64()};
    q.close();
    return rows;
}

db::TransactionOptions Snapshot(bool note)
{
    db::TransactionOptions o = db::TransactionOptions::ReadOnly();
    o.isolation = db::Isolation::Snapshot;
    o.noteUnseenWriters = note;
    return o;
}

}  // namespace

TEST(UnseenWriters, ASnapshotNotesTheWritersActiveAtItsStartOneByOne)
{
    dbtest::LocalDb local;
    local.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
    local.exec("INSERT INTO T (ID, V) VALUES (1, 0)");
    local.exec("INSERT INTO T (ID, V) VALUES (2, 0)");
    local.exec("INSERT INTO T (ID, V) VALUES (3, 0)");
    local.exec("INSERT INTO T (ID, V) VALUES (4, 0)");
    auto c1 = local.connectAgain(), c2 = local.connectAgain(), c3 = local.connectAgain(), c4 = local.connectAgain();
    auto reader = local.connectAgain();

    // Committed before the one held began, then one held open across the
    // snapshot's start, one that began after it and committed before the
    // snapshot began, and one that began after the snapshot.
    db::Transaction before(*c1), held(*c2), between(*c3), after(*c4);
    Write(before, 1, 10);
    const std::int64_t beforeNo = Number(before);
    before.commit();
    Write(held, 2, 20);
    const std::int64_t heldNo = Number(held);
    Write(between, 3, 30);
    const std::int64_t betweenNo = Number(between);
    between.commit();

    struct Case {
        const char *name;
        bool note;
        bool seesBetween;  // what unseenWriters() says of `between`
    };
    const std::vector<Case> cases{{"noted one by one", true, true}, {"from the oldest active on", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction snap(*reader, Snapshot(c.note));
        snap.start();
        const db::UnseenWriters unseen = snap.unseenWriters();
        const std::int64_t own = Number(snap);
        EXPECT_FALSE(unseen.contains(beforeNo));
        EXPECT_TRUE(unseen.contains(heldNo)) << "active when the snapshot began";
        EXPECT_EQ(!unseen.contains(betweenNo), c.seesBetween);
        EXPECT_TRUE(unseen.contains(own + 1)) << "every transaction that begins later";
        EXPECT_EQ(unseen.oldest(), heldNo);
        EXPECT_EQ(unseen.askedAtStart, c.note);
        // Noted one by one, whatever the snapshot reads was written by none of
        // them; from the oldest on, `between`'s row counts as unseen too.
        for (const auto &[id, row] : Rows(snap))
            EXPECT_EQ(unseen.contains(row.second), id == 3 && !c.seesBetween) << "row " << id;
        snap.commit();
    }

    // Seen from a snapshot that began with `held` open: once everything is
    // committed, the rows it did not see are those written by its unseen writers.
    db::Transaction snap(*reader, Snapshot(true));
    snap.start();
    const db::UnseenWriters unseen = snap.unseenWriters();
    const auto seen = Rows(snap);
    Write(after, 4, 40);
    held.commit();
    after.commit();
    snap.commit();
    db::Transaction now(*reader, Snapshot(false));
    now.start();
    for (const auto &[id, row] : Rows(now)) {
        const bool changed = seen.at(id).first != row.first;
        EXPECT_EQ(unseen.contains(row.second), changed) << "row " << id;
    }
    now.commit();
}

TEST(UnseenWriters, AreAskedAnewAtEveryStartEmbeddedOrOnAServer)
{
    dbtest::LocalDb local;
    testsupport::PrivateServer server;
    const std::string path = server.root() + "/net.fdb";
    {
        db::Database d(server.address(path), "SYSDBA", server.password());
        d.createDatabase();
        db::Transaction tr(d);
        db::Statement s(tr);
        // A user who may only connect, as the monitors' own user is for this.
        s.sql().add("CREATE USER LECTOR PASSWORD 'lector1'");
        s.execute();
        tr.commit();
    }
    struct Case {
        const char *name;
        std::function<std::unique_ptr<db::Database>(bool reader)> connect;
    };
    const std::vector<Case> cases{
        {"embedded", [&](bool) { return local.connectAgain(); }},
        {"on a server, as a user with no rights",
         [&](bool reader) {
             auto d = reader ? std::make_unique<db::Database>(server.address(path), "LECTOR", "lector1")
                             : std::make_unique<db::Database>(server.address(path), "SYSDBA", server.password());
             d->connect();
             return d;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto other = c.connect(false), reader = c.connect(true);
        db::Transaction held(*other);
        held.start();
        const std::int64_t heldNo = Number(held);
        db::Transaction snap(*reader, Snapshot(true));
        snap.start();
        const std::int64_t own = Number(snap);
        const db::UnseenWriters unseen = snap.unseenWriters();
        EXPECT_EQ(unseen.active, std::vector<std::int64_t>{heldNo});
        EXPECT_LT(unseen.from, own) << "its own start came after the question";
        snap.commit();
        held.commit();
        snap.start();
        EXPECT_FALSE(snap.unseenWriters().contains(heldNo)) << "committed before this start";
        EXPECT_TRUE(snap.unseenWriters().active.empty());
        snap.commit();
        EXPECT_THROW(snap.unseenWriters(), db::Error) << "not started";
    }
}
