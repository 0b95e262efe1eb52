#include "touch/EventLog.h"

namespace {
TEventLogSink &sink() {
    static TEventLogSink s;
    return s;
}
}  // namespace

void LogEvent(const std::string &action, const std::string &object, const std::string &text, int flag) {
    if (sink())
        sink()(action, object, text, flag);
}

TEventLogSink SetEventLogSink(TEventLogSink s) {
    TEventLogSink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}
