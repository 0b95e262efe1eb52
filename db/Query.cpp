/*
 * Runs SQL with named parameters through Firebird's object interface. A command's text is parsed
 * on first need into a Prepared, which carries the text with "?" marks, the server handles and the
 * outcome of the last run. Running binds the values into one input message and copies the
 * resulting rows into memory, where Query moves a position over them and Statement keeps a single
 * row of outputs. When the text changes, a prepared statement moves to a short list inside its
 * command; when the command ends, live ones may pass to a pool shared by the process and guarded
 * by one mutex. The order is fixed: sync the text, prepare, then run.
 */
#include "db/Query.h"
#include "db/Contadores.h"

#include "db/SqlScan.h"
#include "db/StatementPool.h"
#include "db/Status.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <firebird/Interface.h>
#include <ibase.h>

namespace db {

using namespace Firebird;

namespace {

using detail::skipNonCode;
using detail::upper;

// Handed to Field when an open result has no rows. It has static lifetime, so it stays valid
// whether a Field copies it or refers to it.
const Value nullValue;


// Parameter names match without regard to case (ASCII, as the engine's names).
bool sameName(const std::string &a, const std::string &b)
{
    // Different lengths cannot match, and the test also lets the loop index both strings by one
    // counter.
    if (a.size() != b.size())
        return false;
    // The casts matter: toupper is undefined for negative values, which a plain char holding a
    // non-ASCII byte may have.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool nameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}


// Where parameters stop being parameters: inside the body of PSQL ":NAME" is a
// local variable. Statements that define a procedure or trigger have no
// parameters at all; EXECUTE BLOCK has them only in its header, before AS.
std::size_t paramCutoff(const std::string &sql)
{
    // Gathered at parenthesis depth 0, so an AS inside a CAST(...) of a block's parameter list is
    // not taken for the AS that opens the body.
    std::vector<std::pair<std::string, std::size_t>> words;  // depth-0 words with their position
    int depth = 0;
    // Scanning stops after 64 such words: the decision rests on how the statement begins, so a
    // long query need not be read to its end.
    for (std::size_t i = 0; i < sql.size() && words.size() < 64;) {
        // When skipNonCode moves past i, the whole stretch is jumped, so parentheses and words
        // inside it count for nothing.
        const std::size_t j = skipNonCode(sql, i);
        if (j != i) {
            i = j;
            continue;
        }
        const char c = sql[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (std::isalpha(static_cast<unsigned char>(c)) && (i == 0 || !nameChar(sql[i - 1]))) {
            // The look at the previous character, made before entering here, keeps the tail of a
            // token such as 2AS from being read as the word AS.
            std::size_t e = i;
            while (e < sql.size() && nameChar(sql[e]))
                ++e;
            if (depth == 0)
                words.emplace_back(upper(sql.substr(i, e - i)), i);
            i = e;
            continue;
        }
        ++i;
    }
    if (words.empty())
        return std::string::npos;
    const std::string &first = words[0].first;
    // The few words after the first are searched because the object's kind can come late: in
    // CREATE OR ALTER PROCEDURE it is words[3]. Returning 0 makes "i < cutoff" false everywhere,
    // so no colon in the statement becomes a parameter. CREATE TABLE falls through and gets no
    // cutoff.
    if (first == "CREATE" || first == "ALTER" || first == "RECREATE") {
        for (std::size_t k = 1; k < words.size() && k < 5; ++k) {
            const std::string &w = words[k].first;
            if (w == "PROCEDURE" || w == "TRIGGER" || w == "FUNCTION" || w == "PACKAGE")
                return 0;
        }
    }
    // For EXECUTE BLOCK (A INT = :X) RETURNS (B INT) AS BEGIN ... the words are EXECUTE, BLOCK,
    // RETURNS, AS. The position of AS is returned, so :X is a parameter and a :B in the body stays
    // as text.
    if (first == "EXECUTE" && words.size() > 1 && words[1].first == "BLOCK") {
        for (const auto &[w, pos] : words)
            if (w == "AS")
                return pos;
    }
    // npos is larger than any index, so colons in the whole text may start parameters.
    return std::string::npos;
}

// Names are repeated here when the text repeats them; Prepared's constructor folds them into
// distinct parameters.
struct ParsedSql {
    std::string text;                 // ":NAME" replaced by "?"
    std::vector<std::string> names;   // one per "?", as written
};

// Copies the text while swapping names for marks: "A = :X AND B = :x" becomes "A = ? AND B = ?"
// with names X and x. The order of the names is the order of the marks, which is how the engine
// numbers its inputs.
ParsedSql parseParams(const std::string &sql)
{
    ParsedSql r;
    const std::size_t cutoff = paramCutoff(sql);
    const std::size_t n = sql.size();
    r.text.reserve(n);
    for (std::size_t i = 0; i < n;) {
        const std::size_t j = skipNonCode(sql, i);
        if (j != i) {
            // Copied unchanged, so a colon inside a quoted text such as '10:30' is not mistaken
            // for a parameter.
            r.text.append(sql, i, j - i);
            i = j;
            continue;
        }
        if (sql[i] == ':' && i < cutoff) {
            // Both colons are copied together; taken one at a time, the second would start a
            // parameter name.
            if (i + 1 < n && sql[i + 1] == ':') {
                r.text += "::";
                i += 2;
                continue;
            }
            std::size_t e = i + 1;
            while (e < n && nameChar(sql[e]))
                ++e;
            // A colon with no name character after it is not a parameter and is copied below like
            // other characters.
            if (e > i + 1) {
                r.names.push_back(sql.substr(i + 1, e - i - 1));
                r.text += '?';
                i = e;
                continue;
            }
        }
        r.text += sql[i++];
    }
    return r;
}

bool isTextType(unsigned t)
{
    return t == SQL_TEXT || t == SQL_VARYING;
}

constexpr int iscDateOffset = 15018;  // ISC_DATE of 1899-12-30 (ISC dates count from 1858-11-17)
constexpr std::int64_t ticksPerDay = 864000000;  // 1/10000 s

// Splits a day count into whole days and ten-thousandths of a second, rounding to the nearest
// tick. 1.5 days gives 1296000000 ticks, so day 1 and time 432000000, which is noon.
ISC_TIMESTAMP toIsc(DateTime d)
{
    const std::int64_t ticks = std::llround(d.days() * static_cast<double>(ticksPerDay));
    std::int64_t day = ticks / ticksPerDay;
    std::int64_t rest = ticks % ticksPerDay;
    // C++ division truncates towards zero, but the time part must not be negative. For -0.25 days
    // the ticks are -216000000, giving day 0 and that same rest; the correction makes it day -1
    // with 648000000, 18:00 of the day before.
    if (rest < 0) {
        rest += ticksPerDay;
        --day;
    }
    ISC_TIMESTAMP ts;
    ts.timestamp_date = static_cast<ISC_DATE>(day + iscDateOffset);
    ts.timestamp_time = static_cast<ISC_TIME>(rest);
    return ts;
}

// The inverse of toIsc. The date is widened before the subtraction, so days before the offset come
// out as negative numbers.
DateTime fromIsc(ISC_DATE date, ISC_TIME time)
{
    return DateTime(static_cast<double>(static_cast<std::int64_t>(date) - iscDateOffset) +
                    static_cast<double>(time) / static_cast<double>(ticksPerDay));
}

// Bytes per character of a charset id, for trimming the padding of CHAR columns.
unsigned bytesPerChar(unsigned charset)
{
    // Just the low byte decides, so higher bits in the id do not change the answer. Charsets not
    // listed count as one byte per character, which makes decode leave their text as it arrived.
    switch (charset & 0xFF) {
    case 3:  // UNICODE_FSS
        return 3;
    case 4:  // UTF8
        return 4;
    default:
        return 1;
    }
}

// Collects a whole blob in memory, segment by segment, until the server reports no more data. It
// needs the transaction that the id was read in, so decode calls it while the row is being
// processed.
std::string readBlob(IAttachment *att, ITransaction *tra, ISC_QUAD id)
{
    detail::Status st;
    IBlob *blob = att->openBlob(&st, tra, &id, 0, nullptr);
    st.check("blob");
    std::string data;
    char buf[32768];
    for (;;) {
        unsigned len = 0;
        const int r = blob->getSegment(&st, sizeof buf, buf, &len);
        // RESULT_SEGMENT means the segment is longer than the buffer and its remainder comes with
        // the next call, so both results append what arrived and go on.
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
            data.append(buf, len);
            continue;
        }
        if (r == IStatus::RESULT_NO_DATA)
            break;
        Error e = st.error("blob");
        blob->release();
        throw e;
    }
    // A successful close also releases the interface; after a failed one the reference is still
    // held and must be released by hand. The failure is not raised, as the contents have been read
    // in full by then.
    blob->close(&st);
    if (st.failed())
        blob->release();
    return data;
}

// Stores the bytes as a new blob in the given transaction and returns the id to put in the
// message. Empty data skips the loop and yields an empty blob, not NULL.
ISC_QUAD writeBlob(IAttachment *att, ITransaction *tra, const std::string &data)
{
    detail::Status st;
    ISC_QUAD id{};
    IBlob *blob = att->createBlob(&st, tra, &id, 0, nullptr);
    st.check("blob");
    for (std::size_t pos = 0; pos < data.size();) {
        // Segment lengths are 16-bit on the server's side, hence the pieces: 70000 bytes go as
        // 32768, 32768 and 4464.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(data.size() - pos, 32768));
        blob->putSegment(&st, chunk, data.data() + pos);
        if (st.failed()) {
            Error e = st.error("blob");
            blob->release();
            throw e;
        }
        pos += chunk;
    }
    blob->close(&st);
    // Unlike in readBlob, a failed close is raised: the blob is not complete until it is closed,
    // so the id must not be used.
    if (st.failed()) {
        Error e = st.error("blob");
        blob->release();
        throw e;
    }
    return id;
}

// Reads a T from raw message bytes by copying, which needs no alignment of p and breaks no
// aliasing rule.
template <typename T>
T load(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Turns the engine's scaled integer into a value. A NUMERIC(9,2) holding 1234 has scale -2 and
// becomes the double 12.34; with scale 0 the integer type is kept, 64-bit when `wide`, else int.
Value scaled(std::int64_t v, int scale, bool wide)
{
    if (scale < 0)
        return Value(static_cast<double>(v) / std::pow(10.0, -scale));
    if (scale > 0)
        return Value(static_cast<double>(v) * std::pow(10.0, scale));
    return wide ? Value(v) : Value(static_cast<int>(v));
}

// Where and how one output column sits in the message, read once per statement.
struct OutColumn {
    unsigned type, offset, nullOffset, length, charset;
    int scale, subType;
};

std::vector<OutColumn> describe(IMessageMetadata *meta)
{
    detail::Status st;
    const unsigned count = meta->getCount(&st);
    std::vector<OutColumn> cols(count);
    for (unsigned i = 0; i < count; ++i) {
        OutColumn &c = cols[i];
        // The lowest bit of a Firebird type code flags a nullable column. It is cleared so that
        // the code equals the SQL_ constants decode switches on.
        c.type = meta->getType(&st, i) & ~1u;
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.length = meta->getLength(&st, i);
        c.scale = meta->getScale(&st, i);
        c.subType = meta->getSubType(&st, i);
        c.charset = meta->getCharSet(&st, i);
    }
    st.check();
    return cols;
}

// Turns one column of a fetched message into a Value that owns its data, so the message buffer can
// be reused for the next row.
Value decode(const OutColumn &c, const unsigned char *msg, IAttachment *att, ITransaction *tra)
{
    const unsigned type = c.type, length = c.length, charset = c.charset;
    const int scale = c.scale, subType = c.subType;
    if (load<short>(msg + c.nullOffset) != 0)
        return Value();
    // Reached for non-NULL columns alone: the indicator was tested first, as the data bytes of a
    // NULL column carry no meaning.
    const unsigned char *p = msg + c.offset;
    switch (type) {
    case SQL_TEXT: {
        std::string s(reinterpret_cast<const char *>(p), length);
        // A multi-byte CHAR(n) arrives padded to n * bytes-per-char; keep n characters.
        const unsigned bpc = bytesPerChar(charset);
        if (bpc > 1) {
            // "año" in a UTF8 CHAR(3) arrives as 12 bytes: 4 of text and 8 blanks. chars is 12 / 4
            // = 3, the third character ends at byte 3, and the fourth would start at byte 4, so
            // cut becomes 4 and the 8 blanks go. Blanks within the declared 3 characters stay, as
            // they do for single-byte charsets.
            const std::size_t chars = length / bpc;
            std::size_t count = 0, cut = s.size();
            for (std::size_t k = 0; k < s.size(); ++k) {
                // Bytes of the form 10xxxxxx continue a character, so the others mark where
                // characters begin.
                if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) {
                    if (count == chars) {
                        cut = k;
                        break;
                    }
                    ++count;
                }
            }
            // The text is shortened only if nothing but blanks follows the cut; otherwise its
            // bytes are kept whole.
            if (s.find_first_not_of(' ', cut) == std::string::npos)
                s.resize(cut);
        }
        return Value(std::move(s));
    }
    case SQL_VARYING: {
        // A VARYING is a 16-bit length followed by that many bytes; the column's declared length
        // is just the room reserved for it.
        const unsigned short len = load<unsigned short>(p);
        return Value(std::string(reinterpret_cast<const char *>(p + 2), len));
    }
    case SQL_SHORT:
        return scaled(load<ISC_SHORT>(p), scale, false);
    case SQL_LONG:
        return scaled(load<ISC_LONG>(p), scale, false);
    case SQL_INT64:
        return scaled(load<ISC_INT64>(p), scale, true);
    case SQL_FLOAT:
        return Value(static_cast<double>(load<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Value(load<double>(p));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        return Value(fromIsc(ts.timestamp_date, ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        // A DATE has no time part, so it reads as midnight.
        return Value(fromIsc(load<ISC_DATE>(p), 0));
    case SQL_TYPE_TIME:
        // A TIME becomes a fraction of a day on day 0: 18:00 is 648000000 / 864000000 = 0.75.
        return Value(DateTime(static_cast<double>(load<ISC_TIME>(p)) / static_cast<double>(ticksPerDay)));
    case SQL_BOOLEAN:
        // Booleans are handed on as the integers 0 and 1.
        return Value(static_cast<int>(*p != 0));
    case SQL_BLOB: {
        // The message carries a blob's id, not its contents, so each non-NULL blob column costs
        // requests of its own. Subtype 1 is text; other subtypes come out as bytes.
        std::string data = readBlob(att, tra, load<ISC_QUAD>(p));
        if (subType == 1)
            return Value(std::move(data));
        return Value(Bytes(data.begin(), data.end()));
    }
    case SQL_NULL:
        return Value();
    default:
        throw Error("Tipo de columna no admitido: " + std::to_string(type));
    }
}

// Unique column names: a repeated name takes the smallest numeric suffix not yet used.
std::vector<std::string> uniqueNames(const std::vector<std::string> &names)
{
    std::vector<std::string> out;
    std::vector<std::string> seen;  // upper case
    for (const std::string &name : names) {
        // Suffixes are tested against the names already given out, ignoring case: A, A, A1 become
        // A, A1, A11, because A1 is taken by the time the third name arrives.
        std::string candidate = name;
        for (int k = 1; std::find(seen.begin(), seen.end(), upper(candidate)) != seen.end(); ++k)
            candidate = name + std::to_string(k);
        seen.push_back(upper(candidate));
        out.push_back(candidate);
    }
    return out;
}

// These kinds are read by opening a cursor; the rest go through execute, which returns at most one
// row, as with INSERT ... RETURNING.
bool hasCursor(unsigned type)
{
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

}  // namespace

// ---------------------------------------------------------------------------

namespace detail {

// One SQL text of a command: its parsed form, and its prepared statement once
// prepared (null before, and after the handle was released).
struct Prepared {
    std::string raw;                 // the command's SQL text: the key among kept statements
    std::string sent;                // ":NAME" replaced by "?"
    std::vector<Param> params;       // distinct names in first-use order, all NULL
    std::vector<int> occurrences;    // for each "?" in sent: index into params
    std::uint64_t sqlVersion = 0;    // the command's SQL version this form stands for

    // The three handles are owned here as raw pointers and given back by releaseHandle(), or
    // dropped without a call by forget().
    IStatement *stmt = nullptr;
    IMessageMetadata *in = nullptr;
    IMessageMetadata *out = nullptr;
    unsigned type = 0;
    // The connection the handles belong to. Null while no complete statement is held, which makes
    // live() false.
    const Database *db = nullptr;
    // The connection serial at prepare time. A statement from another serial of the same Database
    // is not live and must be prepared again.
    std::uint64_t serial = 0;

    // Result of the last run.
    bool countAsked = true;  // its count of rows changed had, or none to ask (see askCount)
    std::vector<OutColumn> cols;
    std::vector<std::string> names;
    std::vector<std::vector<Value>> rows;

    // Folds repeated names, ignoring case, and keeps the first spelling. With ":A + :B + :a" the
    // parameters are A and B and the occurrences are 0, 1, 0, so one value fills two marks.
    explicit Prepared(std::string text) : raw(std::move(text))
    {
        ParsedSql parsed = parseParams(raw);
        sent = std::move(parsed.text);
        for (const std::string &name : parsed.names) {
            int index = -1;
            for (std::size_t k = 0; k < params.size() && index < 0; ++k)
                if (sameName(params[k].name(), name))
                    index = static_cast<int>(k);
            if (index < 0) {
                params.emplace_back(name);
                index = static_cast<int>(params.size()) - 1;
            }
            occurrences.push_back(index);
        }
    }
    ~Prepared() { releaseHandle(); }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;

    // A statement prepared on this connection, as it stands now.
    bool live(const Database &d) const
    {
        // The serial is compared as well as the address: after a reconnect the Database is the
        // same object, but old handles belong to the former attachment.
        return stmt && db == &d && d.connected() && serial == d.connectionSerial();
    }

    // Gives the handles back and leaves the parsed text and parameters in place, so the same
    // object can be prepared again. Calling it with nothing held does no harm.
    void releaseHandle()
    {
        // The closure gets copies of the pointers and not `this`, so it stays valid even if it
        // runs after forget() has cleared the members or this object has been destroyed.
        IMessageMetadata *const i = in, *const o = out;
        IStatement *const s = stmt;
        // Nothing the client library throws ends the program (this runs
        // from destructors and a close).
        auto release = [i, o, s] {
            try {
                if (i)
                    i->release();
                if (o)
                    o->release();
                if (s) {
                    Status st;
                    // A free that succeeds also drops the reference; after one that fails it has
                    // to be released separately.
                    s->free(&st);
                    if (st.failed())
                        s->release();
                }
            } catch (...) {
            }
        };
        if (!db)
            release();  // its connection gone: nothing else calls on the handles
        else if (i || o || s)
            db->releaseOn(serial, std::move(release));
        forget();
    }

    // Drops the handles without the client library: they belong to an
    // attachment this connection no longer holds, or to a Database gone.
    void forget()
    {
        in = out = nullptr;
        stmt = nullptr;
        db = nullptr;
        countAsked = true;
        // Empty column descriptions make the next run() read them again, so they cannot outlive
        // the statement they came from.
        cols.clear();
        names.clear();
        rows.clear();
    }

    // The rows its last run changed, asked of the server once (a round trip
    // of its own, which a write whose count nobody reads does without); -1
    // when the statement is no longer prepared on the connection it ran on,
    // or the server did not say.
    long askCount(const Database &d)
    {
        if (countAsked || !live(d))
            return -1;
        // Set before asking, so that a failed request is not repeated and later calls answer -1 at
        // once.
        countAsked = true;
        try {
            const auto lock = d.lockEngine();
            Status st;
            const long n = static_cast<long>(stmt->getAffectedRecords(&st));
            return st.failed() ? -1 : n;
        } catch (...) {
            return -1;
        }
    }

    // The input message: each "?" gets a type that carries its value, and the
    // engine converts it to what the statement expects.
    struct Input {
        // Owned by this struct, so the metadata is released even when binding or execution throws.
        IMessageMetadata *meta = nullptr;
        std::vector<unsigned char> buf;
        ~Input()
        {
            if (meta)
                meta->release();
        }
    };

    // Works in two passes because offsets are known only once the types are settled. The first
    // pass picks a type and converts each value into an Item; the second copies the Items into the
    // buffer at the offsets of the finished metadata. `params` and `occurrences` must come from
    // the same parsed text, since one indexes the other.
    void buildInput(Input &msg, const Command &cmd, const std::vector<Param> &params,
                    const std::vector<int> &occurrences, IAttachment *att, ITransaction *tra)
    {
        Status st;
        const unsigned count = in->getCount(&st);
        st.check();
        if (count == 0)
            return;
        // The engine's count of marks must equal the one found by parseParams; otherwise values
        // would be bound to the wrong marks or read past the end of the list.
        if (count != occurrences.size())
            throw Error("El número de parámetros no coincide con la sentencia: " + cmd.sql().text());

        struct Item {
            unsigned type;
            int subType = 0;
            unsigned length;
            int scale = 0;
            unsigned charset = 0;
            bool null = false;
            std::string text;
            std::int64_t i = 0;
            double d = 0;
            ISC_TIMESTAMP ts{};
            ISC_QUAD blob{};
        };
        std::vector<Item> items(count);

        // The builder starts from the statement's own input description, and the loop then
        // overrides it field by field.
        IMetadataBuilder *b = in->getBuilder(&st);
        st.check();
        try {
            for (unsigned k = 0; k < count; ++k) {
                const Value &v = params[occurrences[k]].value();
                const unsigned target = in->getType(&st, k) & ~1u;
                Item &it = items[k];
                it.type = target;
                it.subType = in->getSubType(&st, k);
                it.length = in->getLength(&st, k);
                it.scale = in->getScale(&st, k);
                it.charset = in->getCharSet(&st, k);
                st.check();
                // A NULL keeps the type the engine announced and sends just its indicator.
                // SQL_NULL, the type of a mark in "? IS NULL", has no data in either case: whether
                // the value is NULL is the whole message.
                if (v.isNull() || target == SQL_NULL) {
                    it.null = v.isNull();
                } else if (target == SQL_BLOB) {
                    const Bytes bytes = v.toBytes();
                    // The blob is written to the server now, before the statement runs, in the
                    // same transaction; the message then carries its id. A name used at two blob
                    // marks is written twice.
                    it.blob = writeBlob(att, tra, std::string(bytes.begin(), bytes.end()));
                } else if (target == SQL_BOOLEAN) {
                    it.i = v.toBool() ? 1 : 0;
                    it.length = 1;
                } else {
                    // From here the value goes in its own type, not the column's, so the column's
                    // scale and subtype must not apply. A double 12.34 for a NUMERIC(9,2) is sent
                    // as 12.34; with the scale left at -2 it would be described wrongly.
                    it.scale = 0;
                    it.subType = 0;
                    switch (v.type()) {
                    case Value::Type::Int:
                        it.type = SQL_LONG;
                        it.length = 4;
                        it.i = v.toInt();
                        break;
                    case Value::Type::Int64:
                        it.type = SQL_INT64;
                        it.length = 8;
                        it.i = v.toInt64();
                        break;
                    case Value::Type::Double:
                        it.type = SQL_DOUBLE;
                        it.length = 8;
                        it.d = v.toDouble();
                        break;
                    case Value::Type::DateTime:
                        it.type = SQL_TIMESTAMP;
                        it.length = 8;
                        it.ts = toIsc(v.toDateTime());
                        break;
                    case Value::Type::Text:
                    case Value::Type::Blob: {
                        const Bytes bytes = v.type() == Value::Type::Blob ? v.toBytes() : Bytes();
                        it.text = v.type() == Value::Type::Blob ? std::string(bytes.begin(), bytes.end())
                                                               : v.toString();
                        // 32765 is the greatest length in bytes of a Firebird VARCHAR. The check
                        // also keeps the 16-bit length prefix written below from overflowing.
                        if (it.text.size() > 32765)
                            throw Error("Texto demasiado largo para el parámetro " + params[occurrences[k]].name());
                        // For a text target the column's own charset stays, so the bytes are taken
                        // as being in it already. For other targets the engine has to read the
                        // text to convert it, and is told how it is encoded.
                        if (!isTextType(target))
                            it.charset = v.type() == Value::Type::Blob ? 1 /* OCTETS */ : 4 /* UTF8 */;
                        it.type = SQL_VARYING;
                        // The declared length is that of this very value, so the message differs
                        // in size from one run to the next and is built anew for each.
                        it.length = static_cast<unsigned>(it.text.size());
                        break;
                    }
                    case Value::Type::Null:
                        break;
                    }
                }
                b->setType(&st, k, it.type);
                b->setSubType(&st, k, it.subType);
                b->setLength(&st, k, it.length);
                b->setScale(&st, k, it.scale);
                b->setCharSet(&st, k, it.charset);
                st.check();
            }
            msg.meta = b->getMetadata(&st);
            st.check();
        } catch (...) {
            // The builder is released on both ways out; the metadata it produced has a reference
            // of its own, held by msg.
            b->release();
            throw;
        }
        b->release();

        const unsigned len = msg.meta->getMessageLength(&st);
        st.check();
        // Zeroed so that gaps between fields and the data of NULL items do not carry leftover
        // memory.
        msg.buf.assign(len, 0);
        for (unsigned k = 0; k < count; ++k) {
            const Item &it = items[k];
            unsigned char *p = msg.buf.data() + msg.meta->getOffset(&st, k);
            // The indicator is a short: -1 for NULL, 0 for a value, as decode reads it on the way
            // back.
            const short nullFlag = it.null ? -1 : 0;
            std::memcpy(msg.buf.data() + msg.meta->getNullOffset(&st, k), &nullFlag, sizeof nullFlag);
            st.check();
            if (it.null)
                continue;
            switch (it.type) {
            case SQL_LONG: {
                const ISC_LONG x = static_cast<ISC_LONG>(it.i);
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_INT64:
                std::memcpy(p, &it.i, sizeof it.i);
                break;
            case SQL_DOUBLE:
                std::memcpy(p, &it.d, sizeof it.d);
                break;
            case SQL_TIMESTAMP:
                std::memcpy(p, &it.ts, sizeof it.ts);
                break;
            case SQL_VARYING: {
                // The length prefix takes two bytes, which is why the text is copied to p + 2. No
                // terminator is written.
                const unsigned short n = static_cast<unsigned short>(it.text.size());
                std::memcpy(p, &n, sizeof n);
                std::memcpy(p + 2, it.text.data(), it.text.size());
                break;
            }
            case SQL_BLOB:
                std::memcpy(p, &it.blob, sizeof it.blob);
                break;
            case SQL_BOOLEAN:
                *p = static_cast<unsigned char>(it.i);
                break;
            default:  // SQL_NULL carries no data
                break;
            }
        }
    }

    // Sends one execution and leaves the decoded rows in `rows`. It expects a live statement,
    // which ensurePrepared() provides. With `allRows` false a cursor is read no further than its
    // first row.
    void run(const Command &cmd, const std::vector<Param> &params, const std::vector<int> &occurrences,
             Transaction &tr, bool allRows, long &rowsAffected)
    {
        IAttachment *att = tr.database().attachment();
        const auto lock = tr.database().lockEngine();
        // The transaction must be started before its handle is taken, and before buildInput, which
        // may write blobs in it.
        tr.ensureStarted();
        ITransaction *tra = tr.handle();
        Input msg;
        buildInput(msg, cmd, params, occurrences, att, tra);

        Status st;
        const unsigned outCount = out->getCount(&st);
        const unsigned outLen = out->getMessageLength(&st);
        st.check();
        // The columns are described on the first run and reused later. forget() empties them, so a
        // newly prepared statement differs from the count here unless it has no output columns.
        if (cols.size() != outCount) {
            std::vector<std::string> aliases;
            for (unsigned k = 0; k < outCount; ++k)
                aliases.emplace_back(out->getAlias(&st, k));
            st.check();
            names = uniqueNames(aliases);
            cols = describe(out);
        }
        rows.clear();
        // At least one byte, so that the buffer has a valid address even for a statement without
        // output.
        std::vector<unsigned char> buf(std::max(outLen, 1u), 0);
        // Decodes at once, while the buffer still holds this row and the transaction can open its
        // blobs.
        auto decodeRow = [&] {
            std::vector<Value> row;
            row.reserve(outCount);
            for (const OutColumn &c : cols)
                row.push_back(decode(c, buf.data(), att, tra));
            rows.push_back(std::move(row));
        };

        // Statements with a cursor may give many rows and are fetched one by one; the others fill
        // the output message, if they have one, within the execute call itself.
        if (hasCursor(type)) {
            IResultSet *rs = stmt->openCursor(&st, tra, msg.meta, msg.buf.empty() ? nullptr : msg.buf.data(), out, 0);
            st.check();
            try {
                for (;;) {
                    const int r = rs->fetchNext(&st, buf.data());
                    if (r == IStatus::RESULT_OK) {
                        decodeRow();
                        if (!allRows)
                            break;
                        continue;
                    }
                    if (r == IStatus::RESULT_NO_DATA)
                        break;
                    // Results other than a row or the end are expected to be errors, raised by
                    // check(); the break ends the loop should none be set.
                    st.check();
                    break;
                }
            } catch (...) {
                // A failure while fetching or decoding, such as an unsupported column type, must
                // not leave the cursor open.
                rs->release();
                throw;
            }
            rs->close(&st);
            // As with blobs, a successful close releases the cursor and a failed one leaves that
            // to the caller.
            if (st.failed()) {
                Error e = st.error();
                rs->release();
                throw e;
            }
            // A select changes no row: asking the server its count would
            // cost a round trip more, and the close above rides with the
            // connection's next request.
            countAsked = true;
            rowsAffected = 0;
        } else {
            // Without output columns both the metadata and the buffer are passed as null, so the
            // engine sends nothing back.
            stmt->execute(&st, tra, msg.meta, msg.buf.empty() ? nullptr : msg.buf.data(), outCount ? out : nullptr,
                          outCount ? buf.data() : nullptr);
            st.check();
            if (outCount)
                decodeRow();
            // Its count is asked when read (Command::rowsAffected).
            countAsked = false;
            rowsAffected = Command::kCountNotAsked;
        }
    }
};

}  // namespace detail

// ---------------------------------------------------------------------------

void SqlLines::setText(const std::string &text)
{
    lines_.clear();
    std::size_t start = 0;
    // The "<=" lets a last, empty line in: "a\n" gives "a" and "", so text() returns the final
    // break, and an empty text gives one empty line.
    while (start <= text.size()) {
        std::size_t e = text.find('\n', start);
        if (e == std::string::npos)
            e = text.size();
        std::string line = text.substr(start, e - start);
        // A carriage return before the break is dropped, so CRLF text is stored, and later
        // returned by text(), with plain line feeds.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(std::move(line));
        start = e + 1;
    }
    // Raised on each call, even for the same text. Command compares it with the version it last
    // parsed, which spares comparing texts before every use.
    ++version_;
}

std::string SqlLines::text() const
{
    std::string s;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i)
            s += '\n';
        s += lines_[i];
    }
    return s;
}

// ---------------------------------------------------------------------------

Command::Command(Transaction &tr) : tr_(&tr)
{
    // Joining the Database's list of commands is what lets the Database reach this command, to
    // release its statements or to tell it that the connection object is gone.
    link(tr.db_);
}

// ---------------------------------------------------------------------------
// Statements of commands that are gone, for the connections that keep them
// (db/StatementPool.h).

namespace {

// One kept statement. The pointer serves as a key compared by address; the statement itself
// belongs to the pool until poolTake moves it out.
struct Pooled {
    const Database *db;
    std::unique_ptr<detail::Prepared> prepared;
};

// Guards both containers below; the functions that read or change them take it first, except
// trimPool, whose callers already hold it.
std::mutex poolMutex;
std::deque<Pooled> pool;                                    // most recently freed first
std::unordered_map<const Database *, std::size_t> poolSizes;  // connections that keep some

// Takes the kept statements of `db` beyond `keep` out of the pool, to be
// freed by the caller outside the lock.
std::vector<std::unique_ptr<detail::Prepared>> trimPool(const Database &db, std::size_t keep)
{
    std::vector<std::unique_ptr<detail::Prepared>> out;
    std::size_t seen = 0;
    for (auto it = pool.begin(); it != pool.end();) {
        // Only entries of this connection are counted, from the front, so the newest `keep` stay
        // and older ones leave. With keep 2 and order x1, y1, x2, x3, trimming for x removes x3.
        if (it->db == &db && ++seen > keep) {
            out.push_back(std::move(it->prepared));
            it = pool.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

// Keeps `p` for `db` when the connection keeps statements; else it is freed.
void poolPut(const Database &db, std::unique_ptr<detail::Prepared> p)
{
    // Declared before the lock guard and so destroyed after it: the statements' destructors, which
    // call into the Database or the client library, run with the mutex free. Swapping the two
    // lines would run them under it.
    std::vector<std::unique_ptr<detail::Prepared>> dropped;  // freed after the lock
    std::lock_guard<std::mutex> lock(poolMutex);
    const auto size = poolSizes.find(&db);
    if (size == poolSizes.end()) {
        dropped.push_back(std::move(p));
        return;
    }
    // A kept statement needs its handle, not its data, so the rows are not held while it waits.
    p->rows.clear();
    pool.push_front({&db, std::move(p)});
    dropped = trimPool(db, size->second);
}

std::unique_ptr<detail::Prepared> poolTake(const Database &db, const std::string &raw)
{
    // The match is on the exact text, case and blanks included. The entry leaves the pool, so a
    // statement has one owner at a time.
    std::lock_guard<std::mutex> lock(poolMutex);
    if (!poolSizes.count(&db))
        return nullptr;
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if (it->db == &db && it->prepared->raw == raw) {
            std::unique_ptr<detail::Prepared> p = std::move(it->prepared);
            pool.erase(it);
            return p;
        }
    return nullptr;
}

}  // namespace

// Sets how many statements are kept for the connection and returns the former number, so that a
// caller can put it back. Zero stops the keeping and frees those in the pool.
std::size_t keepFreedStatements(Database &db, std::size_t count)
{
    std::vector<std::unique_ptr<detail::Prepared>> dropped;
    std::lock_guard<std::mutex> lock(poolMutex);
    const auto found = poolSizes.find(&db);
    const std::size_t before = found == poolSizes.end() ? 0 : found->second;
    if (count == 0)
        poolSizes.erase(&db);
    else
        poolSizes[&db] = count;
    dropped = trimPool(db, count);
    return before;
}

KeptStatementsScope::KeptStatementsScope(Database &db, std::size_t count)
    : db_(db), before_(keepFreedStatements(db, count))
{
    // The scope can raise the number but not lower it: when the connection already kept more, as
    // inside an outer scope, the larger number is put back.
    if (before_ > count)
        keepFreedStatements(db, before_);
}

KeptStatementsScope::~KeptStatementsScope()
{
    // Back to the former number; if that was 0, the statements kept during the scope are freed
    // here.
    keepFreedStatements(db_, before_);
}

// Empties the pool for this connection but leaves its number in place, so statements freed
// afterwards are kept again.
void detail::releasePooledStatements(const Database &db)
{
    std::vector<std::unique_ptr<detail::Prepared>> dropped;
    std::lock_guard<std::mutex> lock(poolMutex);
    dropped = trimPool(db, 0);
}

// Also removes the connection's number. Entries are keyed by address, and a later Database created
// at the same address would otherwise inherit it.
void detail::forgetPool(const Database &db)
{
    std::vector<std::unique_ptr<detail::Prepared>> dropped;
    std::lock_guard<std::mutex> lock(poolMutex);
    poolSizes.erase(&db);
    dropped = trimPool(db, 0);
}

Command::~Command()
{
    if (db_) {
        auto give = [this](std::unique_ptr<detail::Prepared> &p) {
            // Only statements still valid on this connection are worth keeping, and DDL is left
            // out. Those not given away are freed when the members are destroyed, after this body.
            if (p && p->live(*db_) && p->type != isc_info_sql_stmt_ddl)
                poolPut(*db_, std::move(p));
        };
        give(p_);
        for (auto &k : kept_)
            give(k);
    }
    unlink();
}

// Puts the command at the head of the Database's doubly linked list, under the lock that guards
// it. A null db leaves the command unattached.
void Command::link(Database *db)
{
    db_ = db;
    prevCmd_ = nullptr;
    nextCmd_ = nullptr;
    if (!db)
        return;
    std::lock_guard<std::mutex> children(db->children_);
    nextCmd_ = db->firstCommand_;
    if (nextCmd_)
        nextCmd_->prevCmd_ = this;
    db->firstCommand_ = this;
}

// Takes the list's lock itself, so it must not be called while that lock is held; unlinkLocked()
// is for that case.
void Command::unlink()
{
    if (db_) {
        std::lock_guard<std::mutex> children(db_->children_);
        unlinkLocked();
    }
    db_ = nullptr;
    prevCmd_ = nextCmd_ = nullptr;
}

// The caller must hold the Database's children_ lock, and db_ must not be null. With no previous
// command this one is the head, so the Database's pointer moves to the next.
void Command::unlinkLocked()
{
    if (prevCmd_)
        prevCmd_->nextCmd_ = nextCmd_;
    else
        db_->firstCommand_ = nextCmd_;
    if (nextCmd_)
        nextCmd_->prevCmd_ = prevCmd_;
    db_ = nullptr;
    prevCmd_ = nextCmd_ = nullptr;
}

// Cuts the ties to the Database without calling the client library. It ends in unlinkLocked(), so
// the caller must hold the list's lock.
void Command::forgetDatabase()
{
    if (p_)
        p_->forget();
    for (auto &k : kept_)
        k->forget();
    unlinkLocked();
}

// Kept statements are dropped whole, but the current one loses just its handles: its parsed text
// stays, so parameters remain usable and the next run prepares it again.
void Command::releaseHandles(bool keepCurrent)
{
    kept_.clear();
    if (p_ && !keepCurrent)
        p_->releaseHandle();
}

// Between transactions of one Database the prepared statements stay valid. A change of Database
// releases them and moves the command to the other list; the parameter values are kept either way.
void Command::setTransaction(Transaction &tr)
{
    if (tr.db_ != db_) {
        releaseHandles(false);
        unlink();
        link(tr.db_);
    }
    tr_ = &tr;
}

void Command::syncParams()
{
    // The usual case: the text has not been set since the last parse, so the parameters keep their
    // values.
    if (parsedVersion_ == sql_.version())
        return;
    std::string text = sql_.text();
    // The same text set again keeps its Prepared and its handle; otherwise one is looked for in
    // this command's list, then in the pool, and parsed anew as a last resort.
    if (!p_ || p_->raw != text) {
        std::unique_ptr<detail::Prepared> next;
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if ((*it)->raw == text) {
                next = std::move(*it);
                kept_.erase(it);
                break;
            }
        }
        // DDL is run once: its statement is not worth a lock on what it changes.
        if (p_ && p_->stmt && p_->type != isc_info_sql_stmt_ddl) {
            // The statement being left goes to the front and the list is cut at its end, so the
            // one set aside longest ago is freed. One that was not prepared is simply replaced.
            kept_.insert(kept_.begin(), std::move(p_));
            if (kept_.size() > keptStatements)
                kept_.pop_back();
        }
        if (!next && db_)
            next = poolTake(*db_, text);
        p_ = next ? std::move(next) : std::make_unique<detail::Prepared>(std::move(text));
    }
    p_->sqlVersion = sql_.version();
    // The stored parameters are all NULL, so setting the text, even to the same string, clears the
    // values; they have to be assigned after it.
    params_ = p_->params;
    parsedVersion_ = sql_.version();
}

// The reference points into params_, so it holds until the SQL text is set again and the next sync
// replaces the list.
Param &Command::param(const std::string &name)
{
    syncParams();
    for (Param &p : params_)
        if (sameName(p.name(), name))
            return p;
    throw Error("Parámetro desconocido: " + name);
}

bool Command::hasParam(const std::string &name)
{
    syncParams();
    return std::any_of(params_.begin(), params_.end(), [&](const Param &p) { return sameName(p.name(), name); });
}

std::vector<std::string> Command::paramNames()
{
    syncParams();
    std::vector<std::string> names;
    for (const Param &p : params_)
        names.push_back(p.name());
    return names;
}

void Command::clearParams()
{
    syncParams();
    for (Param &p : params_)
        p.clear();
}

// Answers without syncing, as it is const. It looks at the current and the kept statements but not
// at the pool, so false may be followed by a prepare() that finds one there.
bool Command::prepared() const
{
    if (!p_)
        return false;
    if (p_->sqlVersion == sql_.version())
        return p_->live(tr_->database());
    // The text changed since the last sync: it may be the current one set again, or a kept one.
    const std::string text = sql_.text();
    if (p_->raw == text)
        return p_->live(tr_->database());
    for (const auto &k : kept_)
        if (k->raw == text)
            return k->live(tr_->database());
    return false;
}

namespace {
// Totals for the whole process. Relaxed order is enough, as no other data depends on them;
// contadoresSentencias() loads them one after the other, so the pair is not a single snapshot.
std::atomic<std::uint64_t> sentenciasPreparadas{0};
std::atomic<std::uint64_t> sentenciasEjecutadas{0};
}  // namespace

ContadoresSentencias contadoresSentencias()
{
    return {sentenciasPreparadas.load(std::memory_order_relaxed), sentenciasEjecutadas.load(std::memory_order_relaxed)};
}

void Command::prepare()
{
    syncParams();
    // Syncing may have brought in a live statement from the kept list or the pool; then just the
    // transaction has to be started.
    if (p_->live(tr_->database())) {
        tr_->ensureStarted();
        return;
    }
    // What is left here belongs to another connection or serial, or to a prepare that failed
    // midway, and must go before the pointers are overwritten.
    p_->releaseHandle();
    if (p_->sent.find_first_not_of(" \t\r\n") == std::string::npos)
        throw Error("La sentencia SQL está vacía");
    IAttachment *att = tr_->database().attachment();
    const auto lock = tr_->database().lockEngine();
    tr_->ensureStarted();
    detail::Status st;
    detail::Prepared &p = *p_;
    // The length 0 tells the engine that the text ends at its null character. The flag brings the
    // metadata with the prepare's reply, saving the calls below a trip to the server.
    p.stmt = att->prepare(&st, tr_->handle(), 0, p.sent.c_str(), SQL_DIALECT_V6,
                          IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    // Should one of these steps throw, db is still null: live() stays false and the next
    // releaseHandle() frees the handles obtained so far directly.
    p.type = p.stmt->getType(&st);
    p.in = p.stmt->getInputMetadata(&st);
    st.check();
    p.out = p.stmt->getOutputMetadata(&st);
    st.check();
    p.serial = tr_->database().connectionSerial();
    p.db = &tr_->database();  // last: live from here on
    sentenciasPreparadas.fetch_add(1, std::memory_order_relaxed);
}

long Command::rowsAffected() const
{
    if (rowsAffected_ != kCountNotAsked)
        return rowsAffected_;
    // The statement that ran last, current or kept since: asked once.
    rowsAffected_ = -1;
    // countOf_ is compared and not followed, because the statement it names may have been freed.
    // When neither the current nor a kept statement matches, the answer stays -1 and is not sought
    // again.
    detail::Prepared *ran = p_.get() == countOf_ ? p_.get() : nullptr;
    for (std::size_t k = 0; !ran && k < kept_.size(); ++k)
        if (kept_[k].get() == countOf_)
            ran = kept_[k].get();
    if (ran)
        rowsAffected_ = ran->askCount(tr_->database());
    return rowsAffected_;
}

void Command::unprepare()
{
    releaseHandles(false);
}

// Counts handles held, whether or not they are still live on the present connection.
std::size_t Command::preparedCount() const
{
    std::size_t n = p_ && p_->stmt ? 1 : 0;
    for (const auto &k : kept_)
        n += k->stmt ? 1 : 0;
    return n;
}

void Command::ensurePrepared()
{
    syncParams();
    if (!prepared())
        prepare();
}

// The text as sent to the server, with "?" for the names. It needs no connection.
std::string Command::preparedText()
{
    syncParams();
    return p_->sent;
}

void Command::execute(bool wantRows)
{
    try {
        ensurePrepared();
        // Before DDL, the Database is told to release statements, since prepared ones can hold
        // locks on the objects about to change. This command is passed along so that its own
        // statement can be spared.
        if (p_->type == isc_info_sql_stmt_ddl)
            tr_->database().releaseStatements(this);
        // Reset before the run, so that after a failure rowsAffected() says -1 rather than
        // repeating the figure of an earlier run. The execution is counted before it starts, so
        // failed ones are included.
        rowsAffected_ = -1;
        countOf_ = nullptr;
        sentenciasEjecutadas.fetch_add(1, std::memory_order_relaxed);
        p_->run(*this, params_, p_->occurrences, *tr_, wantRows, rowsAffected_);
        // Set after success, to tell rowsAffected() which statement to ask.
        countOf_ = p_.get();
    } catch (const Error &e) {
        // The Database sees the error before the caller does; the throw without operand passes on
        // the original exception.
        tr_->database().noteError(e);
        throw;
    }
}

// ---------------------------------------------------------------------------

Query::Query(Transaction &tr) : Command(tr) {}

Query::~Query() = default;

// Reads the whole result into memory before returning, so moving about later needs no server.
void Query::open()
{
    close();
    execute(true);
    columns_.clear();
    index_.clear();
    detail::Status st;
    for (std::size_t k = 0; k < p_->names.size(); ++k) {
        ColumnInfo c;
        // The name is the unique one used for lookups, such as A1 for a second column A; origName
        // keeps the alias the server gave.
        c.name = p_->names[k];
        c.origName = p_->out->getAlias(&st, static_cast<unsigned>(k));
        c.relation = p_->out->getRelation(&st, static_cast<unsigned>(k));
        st.check();
        index_.emplace(upper(c.name), static_cast<int>(k));
        columns_.push_back(std::move(c));
    }
    // The rows move into the Query, so they survive a later change of text or release of the
    // statement.
    rows_ = std::move(p_->rows);
    p_->rows.clear();
    active_ = true;
    // With rows, the position is on the first one with bof set and eof clear. With none, row_ is
    // -1 and both are set, so a loop on eof() ends before it starts.
    row_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
}

// Drops the rows but not the prepared statement, so opening again skips the prepare. The column
// names also stay until the next open.
void Query::close()
{
    active_ = false;
    rows_.clear();
    row_ = -1;
    eof_ = bof_ = true;
}

// Runs without opening a result: rows returned by the statement are discarded and the query is
// left closed.
void Query::execSql()
{
    close();
    execute(false);
    if (p_)
        p_->rows.clear();
}

int Query::recordCount() const
{
    return active_ ? static_cast<int>(rows_.size()) : 0;
}

bool Query::eof() const
{
    return !active_ || eof_;
}

bool Query::bof() const
{
    return !active_ || bof_;
}

// Counts from 1; 0 means closed or without rows.
int Query::recNo() const
{
    return active_ && !rows_.empty() ? row_ + 1 : 0;
}

// Checks that the query is open, not that a row exists: an open but empty result passes, so
// callers look at rows_ or row_ themselves.
void Query::requireRow() const
{
    if (!active_)
        throw Error("La consulta no está abierta");
}

void Query::first()
{
    requireRow();
    if (rows_.empty())
        return;
    row_ = 0;
    bof_ = true;
    eof_ = false;
}

void Query::last()
{
    requireRow();
    if (rows_.empty())
        return;
    row_ = static_cast<int>(rows_.size()) - 1;
    // eof is set on the last row itself, so a loop on eof() started after last() does not visit
    // it.
    eof_ = true;
    bof_ = false;
}

void Query::next()
{
    moveBy(1);
}

void Query::prior()
{
    moveBy(-1);
}

// Steps past an end stop at that end and set its flag. With 5 rows and row_ 3, moving 1 reaches
// row 4 with eof still clear, and moving 1 more stays on 4 and sets eof. That is why a loop of
// next() until eof() visits the last row too.
void Query::moveBy(int n)
{
    requireRow();
    if (rows_.empty() || n == 0)
        return;
    const int last = static_cast<int>(rows_.size()) - 1;
    const long target = static_cast<long>(row_) + n;
    eof_ = bof_ = false;
    if (target > last) {
        row_ = last;
        eof_ = true;
    } else if (target < 0) {
        row_ = 0;
        bof_ = true;
    } else {
        row_ = static_cast<int>(target);
    }
}

namespace {

bool isNumber(const Value &v)
{
    return v.type() == Value::Type::Int || v.type() == Value::Type::Int64 || v.type() == Value::Type::Double;
}

// Exact comparison of a key value with a column value, converting as a variant would.
bool sameValue(const Value &column, const Value &key)
{
    // Here NULL equals NULL, unlike in SQL, so locate can find an empty column.
    if (column.isNull() || key.isNull())
        return column.isNull() && key.isNull();
    try {
        if (isNumber(column) && isNumber(key)) {
            // Two integers are compared as integers, because large 64-bit values lose digits as
            // doubles.
            if (column.type() != Value::Type::Double && key.type() != Value::Type::Double)
                return column.toInt64() == key.toInt64();
            return column.toDouble() == key.toDouble();
        }
        // A text key is converted for a numeric column, so "12.0" finds 12. A numeric key for a
        // text column goes the other way and is compared as text at the end.
        if (isNumber(column) && key.type() == Value::Type::Text)
            return column.toDouble() == key.toDouble();
        if (column.type() == Value::Type::DateTime)
            return column.toDateTime() == key.toDateTime();
        if (column.type() == Value::Type::Blob || key.type() == Value::Type::Blob)
            return column.toBytes() == key.toBytes();
        return column.toString() == key.toString();
    } catch (const Error &) {
        return false;  // a key that does not convert matches nothing
    }
}

// Texts compared as the engine compares CHAR and VARCHAR: the shorter one as
// if padded with blanks.
int compareText(const std::string &a, const std::string &b)
{
    // The common part is compared byte by byte, not by a collation. After it, the first non-blank
    // of the longer text decides against an imagined blank: "ab" equals "ab  ", comes before "abc"
    // and comes after "ab" followed by a tab.
    const std::size_t n = std::min(a.size(), b.size());
    if (const int c = std::memcmp(a.data(), b.data(), n))
        return c;
    const std::string &longer = a.size() > b.size() ? a : b;
    for (std::size_t i = n; i < longer.size(); ++i) {
        const auto ch = static_cast<unsigned char>(longer[i]);
        if (ch != ' ')
            return (ch < ' ') == (&longer == &a) ? -1 : 1;
    }
    return 0;
}

// A value as a sort key, converted once: comparing converted keys spares a
// text copy per comparison.
struct SortKey {
    // The order of the names matters: compareKeys ranks different classes by it, and Null is first
    // so that NULLs sort first.
    enum Class { Null, Integer, Real, Time, Binary, Text } cls = Null;
    std::int64_t i = 0;
    double d = 0;
    DateTime t;
    Bytes b;
    std::string s;

    explicit SortKey(const Value &v)
    {
        switch (v.type()) {
        case Value::Type::Null: break;
        case Value::Type::Int:
        // The double is filled in as well, so that an integer can be compared with a Real key.
        case Value::Type::Int64: cls = Integer, i = v.toInt64(), d = static_cast<double>(i); break;
        case Value::Type::Double: cls = Real, d = v.toDouble(); break;
        case Value::Type::DateTime: cls = Time, t = v.toDateTime(); break;
        case Value::Type::Blob: cls = Binary, b = v.toBytes(); break;
        case Value::Type::Text: cls = Text, s = v.toString(); break;
        }
    }
};

template <typename T> int threeWay(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Ascending order of two keys of one column, NULLs first.
int compareKeys(const SortKey &a, const SortKey &b)
{
    // Two integers compare exactly: 9007199254740993 and 9007199254740992 would be equal as
    // doubles. A mixed pair uses the doubles.
    const bool numA = a.cls == SortKey::Integer || a.cls == SortKey::Real;
    const bool numB = b.cls == SortKey::Integer || b.cls == SortKey::Real;
    if (numA && numB)
        return a.cls == SortKey::Integer && b.cls == SortKey::Integer ? threeWay(a.i, b.i) : threeWay(a.d, b.d);
    if (a.cls != b.cls)  // NULL against a value (one column holds one type)
        return threeWay(a.cls, b.cls);
    switch (a.cls) {
    case SortKey::Time: return threeWay(a.t, b.t);
    case SortKey::Binary: return threeWay(a.b, b.b);
    case SortKey::Text: return compareText(a.s, b.s);
    default: return 0;
    }
}

}  // namespace

void Query::sortRows(const std::vector<int> &columns)
{
    requireRow();
    // Checked before anything moves, so a bad column number leaves the rows as they were.
    for (const int c : columns)
        if (c < 0 || c >= fieldCount())
            throw Error("Columna de ordenación fuera de rango: " + std::to_string(c));
    std::vector<std::vector<SortKey>> keys(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r)
        for (const int c : columns)
            keys[r].emplace_back(rows_[r][c]);
    std::vector<std::size_t> order(rows_.size());
    for (std::size_t r = 0; r < order.size(); ++r)
        order[r] = r;
    // The columns decide in the order given, each one breaking ties of those before it. The sort
    // is stable, so rows equal in all of them keep their former order. Indices are sorted instead
    // of rows, which keeps keys and rows matched.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t x, std::size_t y) {
        for (std::size_t k = 0; k < keys[x].size(); ++k)
            if (const int r = compareKeys(keys[x][k], keys[y][k]))
                return r < 0;
        return false;
    });
    std::vector<std::vector<Value>> sorted;
    sorted.reserve(rows_.size());
    // order holds each old index once, so moving the rows out is sound: none is read after its
    // move.
    for (const std::size_t r : order)
        sorted.push_back(std::move(rows_[r]));
    rows_ = std::move(sorted);
    // The position returns to the first row. Bookmarks are row numbers, so those taken before the
    // sort now lead to other rows.
    first();
}

// Looks from the first row on, whatever the current position, for one whose key columns equal the
// values in order. When nothing matches, the position and its flags are left alone.
bool Query::locate(const std::string &keyColumns, const std::vector<Value> &values)
{
    requireRow();
    std::vector<int> cols;
    std::size_t start = 0;
    for (;;) {
        // Names are separated by ";" and stripped of surrounding blanks, so "A; B" means columns A
        // and B.
        const std::size_t e = keyColumns.find(';', start);
        std::string name = keyColumns.substr(start, e == std::string::npos ? std::string::npos : e - start);
        const auto b = name.find_first_not_of(' ');
        name = b == std::string::npos ? std::string() : name.substr(b, name.find_last_not_of(' ') - b + 1);
        const int idx = fieldIndex(name);
        if (idx < 0)
            throw Error("Campo desconocido: " + name);
        cols.push_back(idx);
        if (e == std::string::npos)
            break;
        start = e + 1;
    }
    if (cols.size() != values.size())
        throw Error("Locate: el número de valores no coincide con el de columnas clave");
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (std::size_t k = 0; k < cols.size() && match; ++k)
            match = sameValue(rows_[r][cols[k]], values[k]);
        if (match) {
            row_ = static_cast<int>(r);
            // Cleared even if the match is the first or last row, so bof() is false after a match
            // on row 0.
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

void Query::gotoBookmark(Bookmark b)
{
    requireRow();
    // A bookmark is a row index from 0. It is checked against the present rows, not against the
    // result it was taken from.
    if (b < 0 || b >= static_cast<int>(rows_.size()))
        throw Error("Marcador no válido");
    row_ = b;
    eof_ = bof_ = false;
}

int Query::fieldIndex(const std::string &name) const
{
    // Names are kept in upper case, as most callers write them: look the name
    // up as given before paying for an upper-case copy.
    if (const auto exact = index_.find(name); exact != index_.end())
        return exact->second;
    const auto it = index_.find(upper(name));
    return it == index_.end() ? -1 : it->second;
}

// Answers from the columns of the last open, also after close(), as those are not cleared there.
bool Query::hasField(const std::string &name) const
{
    return fieldIndex(name) >= 0;
}

Field Query::field(const std::string &name) const
{
    // Asked first because column names outlast close(): a closed query must be reported as such,
    // not by way of a name.
    requireRow();
    const int idx = fieldIndex(name);
    if (idx < 0)
        throw Error("Campo desconocido: " + name);
    return field(idx);
}

Field Query::field(int index) const
{
    requireRow();
    if (index < 0 || index >= fieldCount())
        throw Error("Índice de campo fuera de rango: " + std::to_string(index));
    // An empty result reads as NULL, as a data set's fields do.
    if (row_ < 0)
        return Field(columns_[index].name, nullValue);
    return Field(columns_[index].name, rows_[row_][index]);
}

std::vector<std::string> Query::fieldNames() const
{
    std::vector<std::string> names;
    for (const ColumnInfo &c : columns_)
        names.push_back(c.name);
    return names;
}

// ---------------------------------------------------------------------------

Statement::Statement(Transaction &tr) : Command(tr) {}

Statement::~Statement() = default;

// Hides Command::execute and asks it for one row at most, which becomes the output values. A
// statement without outputs leaves both lists empty.
void Statement::execute()
{
    close();
    Command::execute(false);
    // Copied, so the results stay readable after the SQL text changes.
    outNames_ = p_->names;
    if (!p_->rows.empty())
        outValues_ = std::move(p_->rows.front());
    else
        outValues_.assign(outNames_.size(), Value());  // a singleton SELECT that found nothing
    p_->rows.clear();
}

void Statement::close()
{
    outNames_.clear();
    outValues_.clear();
}

bool Statement::hasField(const std::string &name) const
{
    return std::any_of(outNames_.begin(), outNames_.end(), [&](const std::string &n) { return sameName(n, name); });
}

// Names and values have the same length, so one index serves both. After close() the lists are
// empty and any name is reported as unknown.
Field Statement::field(const std::string &name) const
{
    for (std::size_t k = 0; k < outNames_.size(); ++k)
        if (sameName(outNames_[k], name))
            return Field(outNames_[k], outValues_[k]);
    throw Error("Campo desconocido: " + name);
}

}  // namespace db
