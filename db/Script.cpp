/*
 * Cuts the text of a SQL script into statements and executes them in order on the caller's
 * Transaction. run() has split() cut the whole text up front, with skipNonCode() keeping
 * terminators inside quotes and comments from counting, and then walks the list. Some isql
 * settings are skipped, COMMIT and ROLLBACK become calls on the Transaction, and the rest goes to
 * the engine. A transaction already active on entry is joined, so the caller's earlier writes are
 * committed or rolled back together with the script's.
 */
#include "db/Script.h"

#include "db/SqlScan.h"
#include "db/Status.h"

#include <cctype>
#include <firebird/Interface.h>
#include <fstream>
#include <ibase.h>
#include <sstream>

namespace db {

using namespace Firebird;

namespace {

using detail::skipNonCode;
using detail::upper;

// The cast matters: isspace() is undefined for negative values, which bytes above 127 give where
// char is signed.
bool space(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Kept apart from skipNonCode(), which also steps over quotes: between statements a comment is
// dropped, but a quote already belongs to the next statement.
bool isComment(const std::string &s, std::size_t i)
{
    return i + 1 < s.size() && ((s[i] == '-' && s[i + 1] == '-') || (s[i] == '/' && s[i + 1] == '*'));
}

using detail::trim;

// The words of a statement outside literals and comments, upper case (first few only).
std::vector<std::string> leadingWords(const std::string &s, std::size_t max)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i < s.size() && words.size() < max;) {
        const std::size_t j = skipNonCode(s, i);
        if (j != i) {
            i = j;
            continue;
        }
        if (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_') {
            std::size_t e = i;
            // A $ continues a word but does not begin one, so RDB$NAME comes out whole.
            while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_' || s[e] == '$'))
                ++e;
            words.push_back(upper(s.substr(i, e - i)));
            i = e;
        } else {
            ++i;
        }
    }
    return words;
}

// "SET TERM x" (the statement text without its terminator): the new terminator, or empty.
std::string setTermArgument(const std::string &statement)
{
    std::size_t i = 0;
    // upper() works byte by byte and keeps the length, so an index into u is also valid in
    // statement, whose own case the returned terminator keeps.
    const std::string u = upper(statement);
    auto word = [&](const char *w) {
        while (i < u.size() && space(u[i]))
            ++i;
        const std::size_t n = std::char_traits<char>::length(w);
        // The keyword must end at a blank or at the end of the text, so SET TERMINAL is not taken
        // for SET TERM.
        if (u.compare(i, n, w) != 0 || (i + n < u.size() && !space(u[i + n])))
            return false;
        i += n;
        return true;
    };
    if (!word("SET") || !word("TERM"))
        return {};
    return trim(statement.substr(i));
}

// Expects the word in upper case, as leadingWords() gives it.
bool isDdl(const std::string &first)
{
    static const char *const ddl[] = {"CREATE", "ALTER", "DROP", "RECREATE", "DECLARE", "GRANT", "REVOKE", "COMMENT"};
    for (const char *w : ddl)
        if (first == w)
            return true;
    return false;
}

}  // namespace

Script::Script(Transaction &tr) : tr_(tr) {}

std::vector<std::string> Script::split(const std::string &script, const std::string &terminator)
{
    std::vector<std::string> out;
    std::string term = terminator.empty() ? ";" : terminator;
    std::size_t i = 0;
    const std::size_t n = script.size();
    while (i < n) {
        // Whitespace and comments between statements are dropped.
        while (i < n && (space(script[i]) || isComment(script, i)))
            i = space(script[i]) ? i + 1 : skipNonCode(script, i);
        if (i >= n)
            break;
        const std::size_t start = i;
        // Both stay at the end of the text when no terminator follows, so a last statement without
        // one is still returned.
        std::size_t end = n, next = n;
        while (i < n) {
            const std::size_t j = skipNonCode(script, i);
            if (j != i) {
                i = j;
                continue;
            }
            // Tested only after skipNonCode() has found code at i, so a terminator in a literal or
            // comment does not cut the statement.
            if (script.compare(i, term.size(), term) == 0) {
                end = i;
                next = i + term.size();
                break;
            }
            ++i;
        }
        const std::string statement = trim(script.substr(start, end - start));
        i = next;
        if (statement.empty())
            continue;
        // The change applies from the next statement on. After "SET TERM ^ ;" a body full of
        // semicolons runs up to ^, and "SET TERM ; ^" ends at that ^ and restores the semicolon.
        const std::string newTerm = setTermArgument(statement);
        if (!newTerm.empty()) {
            term = newTerm;
            continue;
        }
        out.push_back(statement);
    }
    return out;
}

int Script::run(const std::string &script)
{
    // A SET TERM in the script changes only split()'s local copy; terminator_ stays the same for
    // the next run.
    const std::vector<std::string> statements = split(script, terminator_);
    const int total = static_cast<int>(statements.size());
    int done = 0;
    // Statements prepared on this connection would lock what the DDL changes.
    tr_.database().releaseStatements();
    try {
        for (int k = 0; k < total; ++k) {
            const std::string &sql = statements[k];
            if (progress_)
                progress_(k, total, sql);
            const std::vector<std::string> w = leadingWords(sql, 3);
            const std::string first = w.empty() ? std::string() : w[0];
            // isql's own commands: the connection is already set up.
            if (first == "SET" && w.size() > 1 && (w[1] == "SQL" || w[1] == "NAMES" || w[1] == "AUTODDL")) {
                ++done;
                continue;
            }
            // Needed again on every pass, because COMMIT and ROLLBACK end the transaction. It also
            // lets a COMMIT that follows another one succeed, since commit() throws when nothing
            // is active.
            tr_.ensureStarted();
            if (first == "COMMIT") {
                tr_.commit();
                ++done;
                continue;
            }
            if (first == "ROLLBACK") {
                tr_.rollback();
                ++done;
                continue;
            }
            const auto lock = tr_.database().lockEngine();
            detail::Status st;
            tr_.database().attachment()->execute(&st, tr_.handle(), 0, sql.c_str(), SQL_DIALECT_V6, nullptr, nullptr,
                                                 nullptr, nullptr);
            // The number shown is 1-based: k = 2 is reported as "Sentencia 3 del script".
            if (st.failed())
                throw st.error("Sentencia " + std::to_string(k + 1) + " del script");
            if (isDdl(first))
                tr_.commitRetaining();
            ++done;
        }
        if (tr_.inTransaction())
            tr_.commit();
    } catch (...) {
        // Undoes only what came after the last commit; DDL already committed, and whatever
        // preceded it, remains.
        if (tr_.inTransaction()) {
            try {
                tr_.rollback();
            } catch (const Error &) {
                // the original failure is what matters
            }
        }
        throw;
    }
    return done;
}

int Script::runFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("No se puede leer el script: " + path);
    std::stringstream ss;
    // An empty file sets ss's fail bit, but str() still gives an empty string and run() returns 0.
    ss << in.rdbuf();
    return run(ss.str());
}

}  // namespace db
