/*
 * Owns the status object that a client library call fills in, and turns its error vector into an
 * Error. A caller passes &st to the call, which hands over the wrapper, and then either tests
 * failed() and builds the error itself or lets check() throw. Both ways end in errorFromVector().
 */
#include "db/Status.h"

#include "db/Database.h"

#include <ibase.h>

namespace db::detail {

Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status()
{
    status_->dispose();
}

bool Status::failed() const
{
    // Warnings alone do not count as a failure.
    return (status_->getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

void Status::check(const std::string &context)
{
    if (failed())
        throw error(context);
}

Error Status::error(const std::string &context) const
{
    return errorFromVector(status_->getErrors(), context);
}

Error errorFromVector(const intptr_t *vector, const std::string &context)
{
    // Message text as the engine formats it, one line per status item.
    char buf[2048];
    std::string text;
    {
        Status tmp;
        // formatStatus() reads a status object, not a bare vector, so the vector is put into a
        // temporary one.
        tmp.get()->setErrors(vector);
        const unsigned n = util()->formatStatus(buf, sizeof buf - 1, tmp.get());
        text.assign(buf, std::min<unsigned>(n, sizeof buf - 1));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
            text.pop_back();
    }
    long primary = 0;
    std::vector<long> codes;
    // Items take two slots, kind and value, except isc_arg_cstring, which takes three: kind,
    // length and pointer. A wrong step would read a value as a kind.
    for (const intptr_t *p = vector; p && *p != isc_arg_end;) {
        const intptr_t kind = *p;
        if (kind == isc_arg_gds) {
            const long c = static_cast<long>(p[1]);
            if (!primary)
                primary = c;
            codes.push_back(c);
            p += 2;
        } else if (kind == isc_arg_cstring) {
            p += 3;
        } else {
            p += 2;
        }
    }
    ISC_STATUS_ARRAY legacy{};
    int i = 0;
    // isc_sqlcode() needs the fixed-size array. Stopping three slots early leaves room for a whole
    // item and keeps the last slot zero, which is isc_arg_end.
    for (const intptr_t *p = vector; p && *p != isc_arg_end && i < ISC_STATUS_LENGTH - 3;) {
        const int step = *p == isc_arg_cstring ? 3 : 2;
        for (int k = 0; k < step && i < ISC_STATUS_LENGTH - 1; ++k)
            legacy[i++] = static_cast<ISC_STATUS>(p[k]);
        p += step;
    }
    const int sqlCode = primary ? static_cast<int>(isc_sqlcode(legacy)) : 0;
    Error e(context.empty() ? text : context + ": " + text, primary, sqlCode);
    for (long c : codes)
        e.addCode(c);
    return e;
}

}  // namespace db::detail
