#include "testsupport/TestDatabase.h"

#include "db/EngineRoot.h"
#include "db/Knock.h"
#include "db/Script.h"
#include "schema/SchemaScripts.h"
#include "testsupport/ChildProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <set>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

std::string tempRoot()
{
    const char *env = std::getenv("TMPDIR");
    return env && *env ? env : "/tmp";
}

const char *schemaName(Schema s)
{
    switch (s) {
    case Schema::Business: return "business";
    case Schema::Suite: return "suite";
    case Schema::Monitor: return "monitor";
    case Schema::Empty: return "empty";
    }
    return "unknown";
}

std::string hexHash(const std::string &text)
{
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// ctest runs every test in a process of its own, so building the schema once
// per process would cost seconds per test. Templates are kept between
// processes in a folder of this user, keyed by the script text, and written
// under a temporary name first, so a reader only ever sees a finished file.
std::string sharedTemplateFolder()
{
    const std::string dir = tempRoot() + "/zeltora-db-templates-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        return {};  // not ours alone: build privately instead
    return dir;
}

struct Templates {
    std::mutex mutex;
    std::unique_ptr<TempDir> privateDir;  // when the shared folder cannot be used
    std::map<Schema, std::string> files;
};

Templates &templates()
{
    static Templates t;
    return t;
}

void buildTemplate(const std::string &file, Schema schema)
{
    static std::atomic<unsigned> serial{0};
    const std::string tmp = file + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
    try {
        db::Database d(tmp);
        createSchemaDatabase(d, schema);
        d.disconnect();
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
    fs::rename(tmp, file);
}

std::string templateFile(Schema schema)
{
    Templates &t = templates();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (auto it = t.files.find(schema); it != t.files.end() && fs::exists(it->second)) return it->second;
    // The key covers how the file is made as well as the script.
    const std::string recipe = "page 16384, UTF8, v1\n" + schemaScript(schema);
    const std::string name = std::string(schemaName(schema)) + "-" + hexHash(recipe) + ".fdb";
    std::string dir = sharedTemplateFolder();
    if (dir.empty()) {
        if (!t.privateDir) t.privateDir = std::make_unique<TempDir>();
        dir = t.privateDir->path();
    }
    const std::string file = dir + "/" + name;
    if (!fs::exists(file)) {
        // Parallel tests wait for the one that builds instead of all building.
        const std::string lockFile = file + ".lock";
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::flock(fd, LOCK_EX);
        try {
            if (!fs::exists(file)) buildTemplate(file, schema);
        } catch (...) {
            if (fd >= 0) ::close(fd);
            throw;
        }
        if (fd >= 0) ::close(fd);
    }
    t.files[schema] = file;
    return file;
}

std::string randomText(std::size_t n)
{
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device rd;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[pick(rd)];
    return s;
}

int freeLoopbackPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("PrivateServer: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("PrivateServer: no free loopback port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Whether the process itself holds the loopback listening socket of the port:
// another server that took the port first must not pass for ours.
bool listensOn(long pid, const std::string &host, int port)
{
    const bool v6 = host == "::1";
    std::ifstream tcp(v6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);  // header
    char local[48];
    std::snprintf(local, sizeof local, "%s:%04X", v6 ? "00000000000000000000000001000000" : "0100007F", port);
    std::string inode;
    while (std::getline(tcp, line)) {
        std::istringstream in(line);
        std::string slot, localAddr, remoteAddr, state, queues, timer, retr, uid, timeout;
        in >> slot >> localAddr >> remoteAddr >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
        if (localAddr == local && state == "0A") break;
        inode.clear();
    }
    if (inode.empty()) return false;
    const std::string wanted = "socket:[" + inode + "]";
    std::error_code ec;
    for (const auto &fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkEc;
        if (fs::read_symlink(fd.path(), linkEc).string() == wanted) return true;
    }
    return false;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

std::string serverProgram()
{
    if (const char *env = std::getenv("ZELTORA_FIREBIRD_SERVER"); env && *env) return env;
    std::string p = findProgram("/usr/sbin/firebird");
    if (p.empty()) p = findProgram("firebird", {"/opt/firebird/bin/firebird"});
    if (p.empty()) throw std::runtime_error("PrivateServer: the Firebird server is not installed");
    return p;
}

// A copy of the installed security database, or (when it is not readable, as
// for an ordinary user) a new one built from the engine's own script.
std::string securityDatabaseScript(const std::string &file)
{
    std::string installed = "/var/lib/firebird/3.0/system/security3.fdb";
    if (const char *env = std::getenv("ZELTORA_FIREBIRD_SECURITY"); env && *env) installed = env;
    std::error_code ec;
    fs::copy_file(installed, file, fs::copy_options::overwrite_existing, ec);
    if (!ec) return {};
    fs::remove(file, ec);
    const std::string source = "/usr/share/firebird/3.0/security.sql";
    if (!fs::exists(source))
        throw std::runtime_error("PrivateServer: no security database to start from (" + installed + ", " + source +
                                 ")");
    return "CREATE DATABASE '" + file + "' USER 'SYSDBA';\nINPUT '" + source + "';\nCOMMIT;\n";
}

}  // namespace

// ---------------------------------------------------------------- TempDir

TempDir::TempDir()
{
    std::string pattern = tempRoot() + "/zeltora-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("TempDir: cannot create a folder in " + tempRoot());
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// ---------------------------------------------------------------- schema

std::string schemaScript(Schema schema)
{
    switch (schema) {
    case Schema::Business: return schema::businessScript();
    case Schema::Suite: return schema::suiteScript();
    case Schema::Monitor: return schema::monitorScript();
    case Schema::Empty: return {};
    }
    return {};
}

void createSchemaDatabase(db::Database &database, Schema schema)
{
    database.createDatabase(16384, "UTF8");
    const std::string script = schemaScript(schema);
    if (script.empty()) return;
    db::Transaction tr(database);
    db::Script runner(tr);
    runner.run(script);
    if (tr.inTransaction()) tr.commit();
}

// ---------------------------------------------------------------- TestDatabase

TestDatabase::TestDatabase(Schema schema)
{
    const std::string source = templateFile(schema);
    path_ = dir_.file("test.fdb");
    fs::copy_file(source, path_);
    db_ = std::make_unique<db::Database>(path_);
    db_->connect();
    tr_ = std::make_unique<db::Transaction>(*db_);
}

TestDatabase::~TestDatabase()
{
    tr_.reset();
    if (db_) db_->disconnect();
    db_.reset();
}

std::unique_ptr<db::Database> TestDatabase::connectAgain() const
{
    auto d = std::make_unique<db::Database>(path_);
    d->connect();
    return d;
}

void TestDatabase::exec(const std::string &sql)
{
    db::Transaction tr(*db_);
    db::Statement st(tr);
    st.sql().setText(sql);
    st.execute();
    tr.commit();
}

db::Value TestDatabase::scalar(const std::string &sql)
{
    db::Transaction tr(*db_);
    db::Query q(tr);
    q.sql().setText(sql);
    q.open();
    db::Value v = q.isEmpty() ? db::Value() : q.field(0).value();
    q.close();
    tr.commit();
    return v;
}

// ---------------------------------------------------------------- PrivateServer

namespace {

// The server and its tools keep their lock files in a folder of their own,
// whatever FIREBIRD_LOCK this process was given.
std::map<std::string, std::string> serverEnvironment(const TempDir &dir)
{
    return {{"FIREBIRD", dir.path()}, {"FIREBIRD_LOCK", dir.file("lock")}};
}

}  // namespace

PrivateServer::PrivateServer(bool classic)
    : PrivateServer(Options{classic ? db::ServerMode::Classic : db::ServerMode::Super})
{
}

db::EngineRootSettings PrivateServer::settings(int port) const
{
    db::EngineRootSettings s;
    s.mode = options_.mode;
    s.serverPort = port;
    s.bindAddress = options_.bindAddress;
    s.securityDatabase = dir_.file("security3.fdb");
    s.ipcName = ipcName_;
    return s;
}

PrivateServer::PrivateServer(const Options &options) : options_(options), password_(randomText(16))
{
    if (options_.bindAddress != "127.0.0.1" && options_.bindAddress != "::1")
        throw std::runtime_error("PrivateServer: listens on 127.0.0.1 or ::1, not " + options_.bindAddress);
    const std::string root = dir_.path();
    const std::string security = dir_.file("security3.fdb");
    static std::atomic<unsigned> serial{0};
    ipcName_ = "zeltora_" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
    // The root must exist before isql-fb works on the security database
    // through it; the port is chosen again right before each start.
    db::EngineRootSettings settings = this->settings(freeLoopbackPort());
    db::writeEngineRoot(root, settings);

    const std::string script = securityDatabaseScript(security) +
                               "CONNECT '" + security + "' USER 'SYSDBA';\n"
                               "CREATE OR ALTER USER SYSDBA PASSWORD '" + password_ + "' USING PLUGIN Srp;\n"
                               "COMMIT;\n";
    const std::string scriptFile = dir_.file("sysdba.sql");
    writeFile(scriptFile, script);
    const std::string log = dir_.file("isql.log");
    fs::create_directories(dir_.file("lock"));
    const int rc = runProgram({isqlProgram(), "-q", "-b", "-i", scriptFile}, serverEnvironment(dir_), log);
    fs::remove(scriptFile);
    if (rc != 0) throw std::runtime_error("PrivateServer: cannot set SYSDBA's password: " + readFile(log));

    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) {
            settings.serverPort = freeLoopbackPort();
            db::writeEngineRoot(root, settings);
        }
        port_ = settings.serverPort;
        if (tryStart()) return;
    }
    throw std::runtime_error("PrivateServer: the server did not start: " + readFile(dir_.file("server.log")));
}

namespace {

// Every process but this one: its number and its folder under /proc.
std::vector<std::pair<long, fs::path>> OtherProcesses()
{
    std::vector<std::pair<long, fs::path>> found;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::stol(name);
        if (pid != ::getpid()) found.emplace_back(pid, entry.path());
    }
    return found;
}

}  // namespace

std::vector<long> PrivateServer::processes() const
{
    // The server's processes are those started with this root.
    const std::string mark = "FIREBIRD=" + dir_.path();
    std::vector<long> pids;
    for (const auto &[pid, folder] : OtherProcesses()) {
        std::ifstream environ(folder / "environ", std::ios::binary);
        std::string var;
        while (std::getline(environ, var, '\0'))
            if (var == mark) {
                pids.push_back(pid);
                break;
            }
    }
    return pids;
}

namespace {

// The state letter of /proc/<path>/stat ('Z' for a zombie), 0 when gone.
char StateOf(const fs::path &statFile)
{
    std::ifstream stat(statFile);
    std::string text;
    if (!std::getline(stat, text)) return 0;
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos || end + 2 >= text.size()) return 0;
    return text[end + 2];
}

// Whether a process still holds what it opened: a dying one gives up its
// memory (its environment reads empty) before its files and their locks, and
// only once every thread of it is a zombie has it let go of both (a killed
// process's first thread may be one while another still closes the files
// they share).
bool HoldsItsFiles(long pid)
{
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    bool any = false;
    for (const auto &task : fs::directory_iterator(proc / "task", ec)) {
        any = true;
        const char state = StateOf(task.path() / "stat");
        if (state != 0 && state != 'Z' && state != 'X') return true;
    }
    if (any) return false;
    const char state = StateOf(proc / "stat");
    return state != 0 && state != 'Z' && state != 'X';
}

// Whether a process is ending (the kernel's PF_EXITING, in the flags of
// /proc/<pid>/stat): set as it begins to end, before it gives up its memory
// and its files. Never a kernel thread's, whose environment reads empty too.
bool IsEnding(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return false;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    // state, ppid, pgrp, session, tty_nr, tpgid, then flags.
    for (int i = 0; i < 6; ++i) fields >> field;
    unsigned long flags = 0;
    if (!(fields >> flags)) return false;
    constexpr unsigned long kExiting = 0x4;
    return (flags & kExiting) != 0;
}

// A process whose environment holds `mark`, or one that is ending, whose
// environment may read empty already (a number taken again by another
// process in the meantime is not ours).
bool IsOursOrDying(long pid, const std::string &mark)
{
    std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::string var;
    while (std::getline(environ, var, '\0'))
        if (var == mark) return true;
    return IsEnding(pid);
}

// The processes (other than this one) with a file under `folder` open, each
// with one such file: the database files, the lock files and the log of a
// server rooted there. A killed process is found here until it has closed
// them, even once its environment reads empty.
std::map<long, std::string> HoldersOf(const std::string &folder)
{
    const std::string prefix = folder + "/";
    std::map<long, std::string> holders;
    for (const auto &[pid, folder] : OtherProcesses()) {
        // The first thread's table, or, once that thread has ended (a
        // zombie), those of the threads still there.
        std::vector<fs::path> tables{folder / "fd"};
        if (StateOf(folder / "stat") == 'Z') {
            std::error_code taskError;
            for (const auto &task : fs::directory_iterator(folder / "task", taskError))
                tables.push_back(task.path() / "fd");
        }
        for (const fs::path &table : tables) {
            std::error_code fdError;
            for (const auto &fd : fs::directory_iterator(table, fdError)) {
                std::error_code linkError;
                const std::string target = fs::read_symlink(fd.path(), linkError).string();
                if (!linkError && target.compare(0, prefix.size(), prefix) == 0) {
                    holders.emplace(pid, target);
                    break;
                }
            }
            if (holders.count(pid)) break;
        }
    }
    return holders;
}

std::string ProcessState(long pid)
{
    const char state = StateOf("/proc/" + std::to_string(pid) + "/stat");
    return state ? std::string(1, state) : "gone";
}

}  // namespace

void PrivateServer::endStragglers(std::set<long> seen, bool kill)
{
    // Connection processes (Classic mode) outlive their listener. A process
    // is waited for until it has let go of the server's files: one seen once
    // by its environment, and any process of the server's, or dying, found
    // holding a file of the server's folder (a process killed before it was
    // looked for has an empty environment by now, but still the database's
    // file and its lock until it has closed them).
    const std::string mark = "FIREBIRD=" + dir_.path();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (long pid : processes()) seen.insert(pid);
        const std::map<long, std::string> holders = HoldersOf(dir_.path());
        std::map<long, std::string> left;
        for (long pid : seen)
            if (HoldsItsFiles(pid) && IsOursOrDying(pid, mark)) left.emplace(pid, "");
        for (const auto &[pid, file] : holders)
            if (IsOursOrDying(pid, mark)) left[pid] = file;
        if (left.empty()) return;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::seconds(20)) {
            std::string which;
            for (const auto &[pid, file] : left)
                which += " " + std::to_string(pid) + " (state " + ProcessState(pid) +
                         (file.empty() ? std::string() : ", holding " + file) + ")";
            throw std::runtime_error("PrivateServer: processes of the server still there 20 s after its stop:" +
                                     which);
        }
        const bool hard = kill || waited > std::chrono::milliseconds(2500);
        for (const auto &entry : left) ::kill(static_cast<pid_t>(entry.first), hard ? SIGKILL : SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PrivateServer::stop(bool kill)
{
    // Those killed here are looked for by number afterwards: their environment
    // may read empty by then.
    std::set<long> seen;
    for (long pid : processes()) seen.insert(pid);
    if (server_) {
        if (kill) ::kill(static_cast<pid_t>(server_->pid()), SIGKILL);
        server_->stop();
        server_.reset();
    }
    for (long pid : processes()) seen.insert(pid);
    endStragglers(std::move(seen), kill);
}

void PrivateServer::killListener()
{
    if (!server_) return;
    ::kill(static_cast<pid_t>(server_->pid()), SIGKILL);
    server_->wait(std::chrono::seconds(10));
    server_.reset();
}

void PrivateServer::moveToAnotherPort()
{
    stop();
    db::EngineRootSettings settings = this->settings(0);
    const int was = port_;
    for (int attempt = 0; attempt < 10; ++attempt) {
        settings.serverPort = freeLoopbackPort();
        if (settings.serverPort == was) continue;
        db::writeEngineRoot(dir_.path(), settings);
        port_ = settings.serverPort;
        if (tryStart()) return;
    }
    throw std::runtime_error("PrivateServer: the server did not start on another port: " +
                             readFile(dir_.file("server.log")));
}

void PrivateServer::start()
{
    if (server_) return;
    // The port stays ours for a moment after the stop; try a little longer.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (tryStart()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    throw std::runtime_error("PrivateServer: the server did not start again: " + readFile(dir_.file("server.log")));
}

bool PrivateServer::tryStart()
{
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{serverProgram()},
                                             serverEnvironment(dir_),
                                             dir_.file("server.log"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (server_->poll()) {  // ended: most likely the port was taken meanwhile
            server_.reset();
            return false;
        }
        if (db::knock(options_.bindAddress, port_, std::chrono::milliseconds(100))) {
            const auto accepted = std::chrono::steady_clock::now();
            if (listensOn(server_->pid(), options_.bindAddress, port_)) {
                listening_ = accepted;
                return true;
            }
            server_.reset();  // someone else's server answers there
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    server_.reset();  // stops it
    return false;
}

PrivateServer::~PrivateServer()
{
    try {
        stop();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

long PrivateServer::pid() const
{
    return server_ ? server_->pid() : 0;
}

std::string PrivateServer::address(const std::string &path) const
{
    const std::string host = options_.bindAddress == "::1" ? "[::1]" : options_.bindAddress;
    return host + "/" + std::to_string(port_) + ":" + path;
}

std::unique_ptr<db::Database> PrivateServer::connect(const std::string &path) const
{
    auto d = std::make_unique<db::Database>(address(path), "SYSDBA", password_);
    d->connect();
    return d;
}

std::string PrivateServer::createDatabase(const std::string &fileName, Schema schema)
{
    const std::string path = dir_.file(fileName);
    if (schema != Schema::Empty) {
        // The server opens a copy of the schema template as it opens any file.
        fs::copy_file(templateFile(schema), path);
        return path;
    }
    db::Database d(address(path), "SYSDBA", password_);
    d.createDatabase(16384, "UTF8");
    d.disconnect();
    return path;
}

}  // namespace testsupport
