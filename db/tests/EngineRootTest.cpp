// The private engine configuration root: what it holds, rewriting it, and
// the errors when it cannot be made.
#include "db/EngineRoot.h"
#include "db/Error.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Reads the whole file into one string. A file that cannot be opened gives an empty string, so a
// check that a setting is absent would pass on it, while a check that one is present fails.
std::string config(const std::string &root)
{
    std::ifstream in(root + "/firebird.conf");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EngineRoot, HoldsLinksToTheInstalledEngineAndTheSettings)
{
    TempDir dir;
    const std::string root = dir.file("engine");
    db::EngineRootSettings s;
    s.mode = db::ServerMode::Classic;
    s.serverPort = 40123;
    s.securityDatabase = dir.file("security3.fdb");
    s.ipcName = "zeltora_test";
    s.deadlockTimeout = 3;
    db::writeEngineRoot(root, s);

    const fs::path installed = db::installedEngineFolder();
    for (const char *name : {"firebird.msg", "intl", "lib", "plugins", "UDF", "plugins.conf"}) {
        // symlink_status looks at the link itself; fs::status would follow it and report the type
        // of the target.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root + "/" + name))) << name;
        EXPECT_EQ(fs::read_symlink(root + "/" + name), installed / name) << name;
    }
    const std::string text = config(root);
    // The newline in the searched text makes the whole value count: without it, "DeadlockTimeout =
    // 3" would also be found in a line that says 30.
    EXPECT_NE(text.find("ServerMode = Classic\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RemoteServicePort = 40123\n"), std::string::npos) << text;
    // No bind address was set above, so this is the default one.
    EXPECT_NE(text.find("RemoteBindAddress = 127.0.0.1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SecurityDatabase = " + dir.file("security3.fdb") + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("IpcName = zeltora_test\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DeadlockTimeout = 3\n"), std::string::npos) << text;
}

TEST(EngineRoot, TheServerModeAndTheAddressAServerListensOnAreWritten)
{
    TempDir dir;
    struct Case {
        db::ServerMode mode;
        std::string bind, modeLine, bindLine;
    };
    // An empty modeLine means that no ServerMode line may appear at all, which is how Super is
    // written.
    const Case cases[] = {
        {db::ServerMode::Super, "127.0.0.1", "", "RemoteBindAddress = 127.0.0.1\n"},
        {db::ServerMode::SuperClassic, "127.0.0.1", "ServerMode = SuperClassic\n", "RemoteBindAddress = 127.0.0.1\n"},
        {db::ServerMode::Classic, "::1", "ServerMode = Classic\n", "RemoteBindAddress = ::1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modeLine + c.bindLine);
        db::EngineRootSettings s;
        s.mode = c.mode;
        s.serverPort = 40124;
        s.bindAddress = c.bind;
        // All cases write to the same folder, so each later one also has to replace the settings
        // of the one before.
        db::writeEngineRoot(dir.path(), s);
        const std::string text = config(dir.path());
        if (c.modeLine.empty())
            EXPECT_EQ(text.find("ServerMode"), std::string::npos) << text;
        else
            EXPECT_NE(text.find(c.modeLine), std::string::npos) << text;
        EXPECT_NE(text.find(c.bindLine), std::string::npos) << text;
        // Searches again from one character past the first hit, so a second RemoteBindAddress
        // line, such as a default left beside the chosen address, fails the case.
        EXPECT_EQ(text.find("RemoteBindAddress", text.find("RemoteBindAddress") + 1), std::string::npos) << text;
    }
}

TEST(EngineRoot, RewritingReplacesTheSettingsAndKeepsNoLeftovers)
{
    TempDir dir;
    db::EngineRootSettings classic;
    classic.mode = db::ServerMode::Classic;
    // Classic goes first because it writes a ServerMode line; its absence after the default
    // settings shows that the file was replaced and not added to.
    db::writeEngineRoot(dir.path(), classic);
    db::writeEngineRoot(dir.path(), db::EngineRootSettings{});
    EXPECT_EQ(config(dir.path()).find("ServerMode"), std::string::npos);

    // Several programs starting at once write the same root.
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([&] { db::writeEngineRoot(dir.path(), classic); });
    // The folder is looked at only after every writer has ended, since a temporary file may
    // rightly exist while one is still at work. The threads also use dir and classic by reference,
    // so both must outlive them.
    for (auto &w : writers) w.join();
    EXPECT_NE(config(dir.path()).find("ServerMode = Classic\n"), std::string::npos);
    for (const auto &entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST(EngineRoot, UnwritableFolderIsAnError)
{
    TempDir dir;
    // A plain file in the place of the parent folder makes creating the root fail whatever the
    // user's rights are; removed write permission would not stop a superuser.
    std::ofstream(dir.file("plain-file")) << "x";
    EXPECT_THROW(db::writeEngineRoot(dir.file("plain-file") + "/engine", {}), db::Error);
    EXPECT_THROW(db::writeEngineRoot("", {}), db::Error);
}

TEST(EngineRoot, EngineFolderOverrideWithoutAnEngineIsAnError)
{
    // The empty folder stands in for an engine installation. The variable belongs to the whole
    // process, so it is removed again before the last check, which passes only if the folder is
    // looked up anew and the earlier failure is not remembered.
    TempDir dir;
    ::setenv("ZELTORA_FIREBIRD_HOME", dir.path().c_str(), 1);
    EXPECT_THROW(db::installedEngineFolder(), db::Error);
    EXPECT_THROW(db::writeEngineRoot(dir.file("engine"), {}), db::Error);
    ::unsetenv("ZELTORA_FIREBIRD_HOME");
    EXPECT_NO_THROW(db::installedEngineFolder());
}

}  // namespace
