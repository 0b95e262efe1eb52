#pragma once
// Queries and statements with named parameters.
//
// SQL is kept as a list of lines. Parameters are written ":NAME" in the text;
// they are found outside string literals, quoted identifiers and comments,
// matched without regard to case, and a name used several times is bound once.
// A parameter that was never set is sent as NULL. Nothing is ever pasted into
// the SQL text: values travel as bound parameters.
//
// Query buffers the whole result when it opens, so record count, navigation in
// both directions, locate and bookmarks work as the business objects expect.
// Statement runs DML, DDL, EXECUTE PROCEDURE and singleton SELECTs.
//
// Column values: SMALLINT and INTEGER read as Int, BIGINT as Int64, NUMERIC and
// DECIMAL with a scale as Double, FLOAT/DOUBLE as Double, BOOLEAN as Int 0/1,
// DATE/TIME/TIMESTAMP as DateTime (TIME on day 0), text blobs as Text, other
// blobs as Blob. CHAR(n) keeps its padding: the engine sends a UTF8 CHAR(n) as
// n*4 bytes filled with spaces, and the value is cut back to n characters
// ("ab" in CHAR(4) reads "ab  "); callers trim where they need to.
//
// In the body of PSQL (CREATE PROCEDURE/TRIGGER, EXECUTE BLOCK after AS) ":X"
// is a local variable, not a parameter.
#include "db/Transaction.h"
#include "db/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {

class SqlLines {
public:
    void clear() { lines_.clear(); ++version_; }
    void add(const std::string &line) { lines_.push_back(line); ++version_; }
    void setText(const std::string &text);  // splits on line breaks
    std::string text() const;                // lines joined by "\n"
    std::size_t size() const { return lines_.size(); }
    const std::string &operator[](std::size_t i) const { return lines_[i]; }
    const std::vector<std::string> &lines() const { return lines_; }
    std::uint64_t version() const { return version_; }

private:
    std::vector<std::string> lines_;
    std::uint64_t version_ = 0;
};

// A bound value, set through the typed setters. Setting a value never touches the server.
class Param {
public:
    explicit Param(std::string name) : name_(std::move(name)) {}
    const std::string &name() const { return name_; }
    void setInteger(std::int32_t v) { value_ = Value(static_cast<int>(v)); }
    void setInt64(std::int64_t v) { value_ = Value(v); }
    void setString(const std::string &v) { value_ = Value(v); }
    void setFloat(double v) { value_ = Value(v); }
    void setDateTime(DateTime v) { value_ = Value(v); }
    void setBlob(const Bytes &v) { value_ = Value(v); }
    void setValue(const Value &v) { value_ = v; }
    void clear() { value_ = Value(); }  // NULL
    const Value &value() const { return value_; }

private:
    std::string name_;
    Value value_;
};

// A read-only view of one column of the current row.
class Field {
public:
    Field(const std::string &name, const Value &v) : name_(name), v_(&v) {}
    const std::string &name() const { return name_; }
    bool isNull() const { return v_->isNull(); }
    std::int32_t asInteger() const { return v_->toInt(); }
    std::int64_t asInt64() const { return v_->toInt64(); }
    double asFloat() const { return v_->toDouble(); }
    std::string asString() const { return v_->toString(); }
    DateTime asDateTime() const { return v_->toDateTime(); }
    bool asBoolean() const { return v_->toBool(); }
    Bytes asBlob() const { return v_->toBytes(); }
    const Value &value() const { return *v_; }

private:
    const std::string &name_;
    const Value *v_;
};

struct ColumnInfo {
    std::string name;      // unique name in this result (duplicates get 1, 2, … suffixes)
    std::string origName;  // the alias the engine reported
    std::string relation;  // source table, when the engine reports one
};

namespace detail {
struct Prepared;  // Firebird statement and metadata
}

// Shared by Query and Statement: SQL, parameters, prepare and execute.
//
// A command keeps the prepared statements of the last texts it ran (up to
// keptStatements besides the current one, the least recently used dropped
// first): setting a text it ran before takes its prepared statement back, so
// code that alternates a few statements on one command prepares each once.
// Setting a text, even the same one again, gives every parameter back as NULL.
// Prepared statements belong to the connection, not to a transaction: they
// stay across commits and a change of transaction on the same database. They
// are freed with the command (or kept by its connection when it keeps freed
// statements, db/StatementPool.h), by unprepare(), when the command moves to
// another database, and by Database::releaseStatements() (which DDL run
// through a command or a Script calls first). DDL statements are not kept.
class Command {
public:
    static constexpr std::size_t keptStatements = 16;

    explicit Command(Transaction &tr);
    virtual ~Command();
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    Transaction &transaction() const { return *tr_; }
    void setTransaction(Transaction &tr);
    Database &database() const { return tr_->database(); }

    SqlLines &sql() { return sql_; }
    const SqlLines &sql() const { return sql_; }

    // The parameter named in the SQL; throws Error when the SQL has no such name.
    Param &param(const std::string &name);
    bool hasParam(const std::string &name);
    std::vector<std::string> paramNames();  // in first-use order
    void clearParams();                     // every parameter back to NULL

    // The current text has a live prepared statement (its own or a kept one).
    bool prepared() const;
    // Prepares the current text unless it is prepared (or kept from an
    // earlier run); starts the transaction when it is not active.
    void prepare();
    // Frees the prepared statement and every kept one.
    void unprepare();
    // Prepared statements this command holds, the current one included.
    std::size_t preparedCount() const;

    virtual void close() = 0;

    // The rows the last run changed (0 for a select; -1 when it failed or
    // the server did not say). A write's count is asked of the server when
    // first read, a round trip of its own: while its statement stays
    // prepared (the current text's or a kept one) and its connection
    // answers; -1 once it is freed. Read it before the connection goes.
    long rowsAffected() const;

    // The SQL text as sent to the engine (":NAME" replaced by "?"), for diagnostics.
    std::string preparedText();

protected:
    void syncParams();  // takes the parsed (and maybe prepared) form of a changed SQL
    void ensurePrepared();
    void execute(bool wantRows);
    std::unique_ptr<detail::Prepared> p_;  // the current text's form; null before the first sync
    Transaction *tr_;
    SqlLines sql_;
    std::uint64_t parsedVersion_ = ~0ull;
    std::vector<Param> params_;
    static constexpr long kCountNotAsked = -2;
    mutable long rowsAffected_ = -1;  // kCountNotAsked: the server's to say (rowsAffected)
    const detail::Prepared *countOf_ = nullptr;  // what ran last, to be asked its count
    friend struct detail::Prepared;

private:
    friend class Database;
    void link(Database *db);
    void unlink();
    void unlinkLocked();  // under the Database's list lock
    // The Database is going away (under its list lock): its handles are
    // dropped without the client library.
    void forgetDatabase();
    void releaseHandles(bool keepCurrent);
    std::vector<std::unique_ptr<detail::Prepared>> kept_;  // most recently used first
    Database *db_ = nullptr;  // whose list holds this command; null once that Database is gone
    Command *prevCmd_ = nullptr, *nextCmd_ = nullptr;
};

class Query : public Command {
public:
    explicit Query(Transaction &tr);
    ~Query() override;

    // Prepares when needed, runs, buffers every row, goes to the first. An
    // active query runs again (fresh rows, current parameters).
    void open();
    void close() override;
    bool active() const { return active_; }

    // For statements that return no rows (TIBQuery's ExecSQL).
    void execSql();

    int recordCount() const;  // rows in the result (0 when closed)
    bool isEmpty() const { return recordCount() == 0; }
    bool eof() const;  // after next() at the last row, or an empty result
    bool bof() const;  // after prior() at the first row, or an empty result
    int recNo() const;  // 1-based; 0 when empty
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int n);
    // Semicolon-separated key columns, one value each; exact comparison.
    // On success the row becomes current.
    bool locate(const std::string &keyColumns, const std::vector<Value> &values);
    // Orders the fetched rows by the given 0-based columns, ascending, as the
    // engine's ORDER BY would: NULLs first, numbers by value, texts by their
    // bytes with trailing blanks not counting, date-times in time order; rows
    // that tie keep their order. Goes to the first row. Lets a statement whose
    // sort would spill out of the engine's sort memory (wide rows) hand back
    // its rows unordered and be ordered here.
    void sortRows(const std::vector<int> &columns);
    using Bookmark = int;
    Bookmark bookmark() const { return row_; }
    void gotoBookmark(Bookmark b);

    // Throws Error for an unknown name or a closed query; on an empty result
    // every field reads as NULL, as a data set's fields do.
    Field field(const std::string &name) const;
    Field field(int index) const;
    bool hasField(const std::string &name) const;
    int fieldIndex(const std::string &name) const;  // -1 when absent
    std::vector<std::string> fieldNames() const;
    const std::vector<ColumnInfo> &columns() const { return columns_; }
    int fieldCount() const { return static_cast<int>(columns_.size()); }

private:
    void requireRow() const;
    bool active_ = false;
    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<Value>> rows_;
    std::unordered_map<std::string, int> index_;  // upper-case name -> column
    int row_ = -1;
    bool eof_ = true, bof_ = true;
};

class Statement : public Command {
public:
    explicit Statement(Transaction &tr);
    ~Statement() override;

    void execute();  // prepares when needed; starts the transaction when needed
    void close() override;

    // Outputs of a singleton SELECT (its first row; all NULL when it found none)
    // or of EXECUTE PROCEDURE.
    bool hasOutput() const { return !outNames_.empty(); }
    Field field(const std::string &name) const;
    bool hasField(const std::string &name) const;
    std::vector<std::string> fieldNames() const { return outNames_; }

private:
    friend class Command;
    std::vector<std::string> outNames_;
    std::vector<Value> outValues_;
};

}  // namespace db
