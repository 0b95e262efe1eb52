#include "db/Error.h"

#include <algorithm>

namespace db {

bool Error::hasCode(long c) const
{
    return c != 0 && (code_ == c || std::find(codes_.begin(), codes_.end(), c) != codes_.end());
}

bool Error::connectionLost() const
{
    // 335544324, invalid database handle (no active connection): what a
    // connection killed under its user answers at its next call.
    constexpr long badDbHandle = 335544324;
    for (long c : {isc::network_error, isc::conn_lost, isc::net_read_err, isc::net_write_err, isc::att_shutdown,
                   isc::shutdown, badDbHandle})
        if (hasCode(c))
            return true;
    return false;
}

bool Error::updateConflict() const
{
    for (long c : {isc::deadlock, isc::update_conflict, isc::lock_conflict, isc::concurrent_transaction})
        if (hasCode(c))
            return true;
    return false;
}

bool Error::lockDenied() const
{
    for (long c : {isc::deadlock, isc::lock_conflict, isc::lock_timeout})
        if (hasCode(c))
            return true;
    return false;
}

}  // namespace db
