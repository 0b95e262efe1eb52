#pragma once
// Runs SQL scripts: DDL and DML separated by a terminator (";" by default),
// with "SET TERM x ;" switching it for procedure and trigger bodies.
// Each statement runs in the script's transaction; DDL is committed after each
// statement (commit retaining) so later statements see it; the whole script is
// committed at the end.
#include "db/Transaction.h"

#include <functional>
#include <string>
#include <vector>

namespace db {

class Script {
public:
    // index (0-based), total, statement text
    using Progress = std::function<void(int index, int total, const std::string &statement)>;

    explicit Script(Transaction &tr);

    void setTerminator(std::string t) { terminator_ = std::move(t); }
    const std::string &terminator() const { return terminator_; }
    void setProgress(Progress p) { progress_ = std::move(p); }

    // Splits a script into statements; comments and SET TERM lines are handled
    // and dropped; quotes are respected. Statements come back without terminator.
    static std::vector<std::string> split(const std::string &script, const std::string &terminator = ";");
    static int statementCount(const std::string &script, const std::string &terminator = ";") {
        return static_cast<int>(split(script, terminator).size());
    }

    // Runs every statement; on error rolls back and rethrows with the failing
    // statement's number in the message. Returns the number run.
    int run(const std::string &script);
    int runFile(const std::string &path);

private:
    Transaction &tr_;
    std::string terminator_ = ";";
    Progress progress_;
};

}  // namespace db
