#pragma once
// The program's event-log hook as the touch dialogs call it:
// touch::LogEvent("SELEC", "NUM", "Seleccionar …", 1). It records nothing
// unless a sink is installed (the program may forward it to its own log;
// tests install one to see the calls).
#include <functional>
#include <string>

namespace touch {

using EventLogSink = std::function<void(const std::string &action, const std::string &object, const std::string &text, int flag)>;

void LogEvent(const std::string &action, const std::string &object, const std::string &text, int flag);
// Installs a sink; an empty one restores the silent default. Returns the previous sink.
EventLogSink SetEventLogSink(EventLogSink sink);

}  // namespace touch
