#include "db/Transaction.h"

#include "db/Status.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace db {

using namespace Firebird;

namespace {

// A number of an information answer: `length` bytes, little-endian.
std::int64_t infoNumber(const unsigned char *p, unsigned length)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < length && i < 8; ++i) value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return static_cast<std::int64_t>(value);
}

// The transactions active now, after the number the engine gave last (its
// "next transaction"), asked in that order: whatever starts after the
// answer began is numbered `from` or later. Nothing when the list does not
// fit the buffer.
std::optional<UnseenWriters> activeTransactions(IAttachment *att, Database &db)
{
    const unsigned char items[] = {isc_info_next_transaction, isc_info_active_transactions, isc_info_end};
    std::vector<unsigned char> buffer(4096);
    detail::Status st;
    att->getInfo(&st, sizeof items, items, static_cast<unsigned>(buffer.size()), buffer.data());
    if (st.failed()) {
        const Error e = st.error();
        db.noteError(e);
        throw e;
    }
    UnseenWriters w;
    bool next = false;
    for (std::size_t at = 0; at + 3 <= buffer.size();) {
        const unsigned char item = buffer[at];
        if (item == isc_info_end) break;
        if (item == isc_info_truncated) return std::nullopt;
        const unsigned length = buffer[at + 1] | (buffer[at + 2] << 8);
        if (at + 3 + length > buffer.size()) return std::nullopt;
        const std::int64_t value = infoNumber(&buffer[at + 3], length);
        if (item == isc_info_next_transaction) {
            w.from = value + 1;
            next = true;
        } else if (item == isc_info_active_transactions) {
            w.active.push_back(value);
        }
        at += 3 + length;
    }
    if (!next) return std::nullopt;
    w.askedAtStart = true;
    std::sort(w.active.begin(), w.active.end());
    // Those that started after the next number was read are counted from it on.
    w.active.erase(std::lower_bound(w.active.begin(), w.active.end(), w.from), w.active.end());
    return w;
}

}  // namespace

bool UnseenWriters::contains(std::int64_t transaction) const
{
    return transaction >= from || std::binary_search(active.begin(), active.end(), transaction);
}

Transaction::Transaction(Database &db, TransactionOptions options) : db_(&db), options_(options)
{
    std::lock_guard<std::mutex> children(db.children_);
    next_ = db.firstTransaction_;
    db.firstTransaction_ = this;
}

Transaction::~Transaction()
{
    release();
    if (db_) {
        std::lock_guard<std::mutex> children(db_->children_);
        for (Transaction **p = &db_->firstTransaction_; *p; p = &(*p)->next_) {
            if (*p == this) {
                *p = next_;
                break;
            }
        }
    }
}

bool Transaction::live()
{
    if (tra_ && !(db_ && db_->current(serial_)))
        release();  // left with the attachment it was made on (no wait)
    return tra_ != nullptr;
}

void Transaction::start()
{
    if (live())
        throw Error("La transacción ya está activa");
    if (!db_)
        throw Error("La transacción no tiene base de datos");
    IAttachment *att = db_->attachment();
    const auto lock = db_->lockEngine();
    // Asked before the start: a transaction active at the start was active
    // then or began after, with a higher number.
    std::optional<UnseenWriters> unseen;
    if (options_.isolation == Isolation::Snapshot && options_.noteUnseenWriters)
        unseen = activeTransactions(att, *db_);

    detail::Status st;
    IXpbBuilder *tpb = util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    switch (options_.isolation) {
    case Isolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, options_.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
        break;
    case Isolation::Snapshot:
        tpb->insertTag(&st, isc_tpb_concurrency);
        break;
    case Isolation::Consistency:
        tpb->insertTag(&st, isc_tpb_consistency);
        break;
    }
    tpb->insertTag(&st, options_.wait ? isc_tpb_wait : isc_tpb_nowait);
    tpb->insertTag(&st, options_.readOnly ? isc_tpb_read : isc_tpb_write);
    const unsigned len = tpb->getBufferLength(&st);
    const unsigned char *buf = tpb->getBuffer(&st);
    ITransaction *tra = nullptr;
    if (!st.failed())
        tra = att->startTransaction(&st, len, buf);
    tpb->dispose();
    if (st.failed()) {
        if (tra)
            tra->release();
        const Error e = st.error();
        db_->noteError(e);
        throw e;
    }
    tra_ = tra;
    serial_ = db_->connectionSerial();
    unseen_ = std::move(unseen);
}

UnseenWriters Transaction::unseenWriters()
{
    if (unseen_) return *unseen_;
    UnseenWriters all;
    all.from = oldestActiveAtStart();
    return all;
}

std::int64_t Transaction::oldestActiveAtStart()
{
    if (!live())
        throw Error("La transacción no está activa");
    const unsigned char items[] = {isc_info_tra_oldest_active, isc_info_end};
    unsigned char buffer[32] = {};
    const auto lock = engine();
    detail::Status st;
    tra_->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
    if (st.failed()) {
        const Error e = st.error();
        if (db_)
            db_->noteError(e);
        throw e;
    }
    // The item, its length in two bytes, then the number, both little-endian.
    const unsigned length = buffer[1] | (buffer[2] << 8);
    if (buffer[0] != isc_info_tra_oldest_active || length == 0 || length > 8)
        throw Error("Respuesta no válida del servidor a isc_info_tra_oldest_active");
    std::uint64_t value = 0;
    for (unsigned i = 0; i < length; ++i)
        value |= static_cast<std::uint64_t>(buffer[3 + i]) << (8 * i);
    return static_cast<std::int64_t>(value);
}

void Transaction::finished()
{
    tra_ = nullptr;
    unseen_.reset();
}

void Transaction::commit()
{
    if (!live())
        throw Error("No hay ninguna transacción activa que confirmar");
    const auto lock = engine();
    // Not sent on a connection found gone or silent (the transaction stays
    // open: the caller may roll back).
    if (db_ && db_->lost())
        throw db_->lostError();
    detail::Status st;
    tra_->commit(&st);
    if (st.failed()) {  // the transaction stays open: the caller may roll back
        const Error e = st.error();
        if (db_)
            db_->noteError(e);
        throw e;
    }
    finished();
}

void Transaction::commitRetaining()
{
    if (!live())
        throw Error("No hay ninguna transacción activa que confirmar");
    const auto lock = engine();
    detail::Status st;
    tra_->commitRetaining(&st);
    st.check();
    unseen_.reset();
}

void Transaction::rollback()
{
    if (!live())
        throw Error("No hay ninguna transacción activa que deshacer");
    const auto lock = engine();
    detail::Status st;
    tra_->rollback(&st);
    if (st.failed()) {
        // The connection is gone or the engine refused: the transaction is dead either way.
        tra_->release();
        finished();
        const Error e = st.error();
        if (db_)
            db_->noteError(e);
        throw e;
    }
    finished();
}

void Transaction::rollbackRetaining()
{
    if (!live())
        throw Error("No hay ninguna transacción activa que deshacer");
    const auto lock = engine();
    detail::Status st;
    tra_->rollbackRetaining(&st);
    st.check();
    unseen_.reset();
}

ReadScope::~ReadScope()
{
    if (!owned_ || !tr_.inTransaction())
        return;
    try {
        tr_.commit();
    } catch (const Error &) {
        tr_.release();
    }
}

void Transaction::release()
{
    if (!tra_)
        return;
    if (db_) {
        ITransaction *const tra = tra_;
        db_->releaseOn(serial_, [tra] {
            detail::Status st;
            tra->rollback(&st);
            if (st.failed())
                tra->release();
        });
    }
    finished();
}

Savepoint::Savepoint(Transaction &tr) : tr_(tr)
{
    static std::atomic<unsigned long> serial{0};
    name_ = "ZEL_SP_" + std::to_string(++serial);
    tr_.ensureStarted();
    run("SAVEPOINT " + name_);
    open_ = true;
}

Savepoint::~Savepoint()
{
    if (!open_)
        return;
    try {
        rollback();
    } catch (const Error &) {
        // The connection is gone or the transaction ended: nothing to undo here.
    }
}

void Savepoint::release()
{
    if (!open_)
        return;
    open_ = false;
    run("RELEASE SAVEPOINT " + name_ + " ONLY");
}

void Savepoint::rollback()
{
    if (!open_)
        return;
    open_ = false;
    if (!tr_.inTransaction())
        return;  // the caller's transaction ended: whatever it wrote went with it
    run("ROLLBACK TO SAVEPOINT " + name_);
    run("RELEASE SAVEPOINT " + name_ + " ONLY");
}

void Savepoint::run(const std::string &sql)
{
    if (!tr_.db_ || !tr_.live())
        throw Error("La transacción no está activa");
    const auto lock = tr_.db_->lockEngine();
    detail::Status st;
    tr_.db_->attachment()->execute(&st, tr_.tra_, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    if (st.failed()) {
        const Error e = st.error();
        tr_.db_->noteError(e);
        throw e;
    }
}

}  // namespace db
