#include "db/Error.h"

#include <algorithm>

namespace db {

bool Error::hasCode(long c) const
{
    return c != 0 && (code_ == c || std::find(codes_.begin(), codes_.end(), c) != codes_.end());
}

bool Error::connectionLost() const
{
    for (long c : {isc::network_error, isc::conn_lost, isc::net_read_err, isc::net_write_err, isc::att_shutdown,
                   isc::shutdown})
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

}  // namespace db
