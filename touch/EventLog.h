#pragma once
// The program's event-log hook: LogEvent("LOGIN", "USER", "Identificado usuario", 1).
// It records nothing unless a sink is installed (tests install one to see the calls).
#include <functional>
#include <string>

using TEventLogSink = std::function<void(const std::string &action, const std::string &object, const std::string &text, int flag)>;

void LogEvent(const std::string &action, const std::string &object, const std::string &text, int flag);
// Installs a sink; an empty one restores the silent default. Returns the previous sink.
TEventLogSink SetEventLogSink(TEventLogSink sink);
