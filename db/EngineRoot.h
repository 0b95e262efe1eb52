#pragma once
// A private configuration root for the Firebird engine.
//
// The client library takes its configuration (firebird.conf, plugins, messages)
// from the folder named by the FIREBIRD environment variable, read once when
// the library starts. A root of our own lets a program choose the engine's
// server mode without touching the system's configuration: in Classic mode
// several processes of one machine open the same database file through the
// embedded engine, and database events cross between them. The same kind of
// root, with a port and a security database, serves a private Firebird server.
#include <string>

namespace db {

// How the engine shares a database file. Super (the engine's default) holds
// it for one process alone. Classic lets several processes of the machine
// open it, each with an engine of its own; a Classic server starts a process
// per connection. SuperClassic is a server that shares the file as Classic
// does, from one process: its listener takes its port back at once after a
// restart, where a Classic listener cannot bind while the connections it
// ended still wait on the port (up to a minute).
enum class ServerMode { Super, SuperClassic, Classic };

// How long a lock wait runs before the engine's lock manager looks for a
// deadlock, in the roots of the kitchen's programs. Until then attachments
// that wait for each other, as two that lock pages do in Classic and
// SuperClassic mode (each keeps a page cache of its own, two of one process
// as well), all stop: with the engine's default of 10 s a cook's tap or board
// stopped 9 s before one of them was told "lock denied". What it costs is a
// search of the lock table at each wait that lasts this long.
constexpr int kKitchenDeadlockTimeout = 1;

struct EngineRootSettings {
    ServerMode mode = ServerMode::Super;
    int serverPort = 0;                    // above 0: RemoteServicePort, bound to bindAddress only
    std::string bindAddress = "127.0.0.1";  // RemoteBindAddress of a server
    std::string securityDatabase;          // empty: the engine's default
    std::string ipcName;                   // empty: the engine's default
    int deadlockTimeout = 0;               // seconds (DeadlockTimeout); 0: the engine's default
};

// The folder of the installed engine's files (firebird.msg, intl, lib, plugins,
// UDF, plugins.conf). ZELTORA_FIREBIRD_HOME overrides the search. Throws Error
// when no installed engine is found.
std::string installedEngineFolder();

// Writes the root: links to the installed engine's files and a firebird.conf of
// the settings. Several processes may write the same root at once (every file
// is replaced atomically). Throws Error when the folder cannot be written.
void writeEngineRoot(const std::string &folder, const EngineRootSettings &settings);

// Writes a root for the embedded engine (Classic mode when asked, and the
// kitchen's deadlock timeout) and points FIREBIRD at it. Call it before the first database call of the process: the
// client library reads its configuration only once.
void prepareEngineRoot(const std::string &folder, bool classic);

}  // namespace db
