// zeltora-mkdb takes the password from ISC_PASSWORD only: an option would show
// it to every local user in the process list.
#include "db/Database.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MkdbOptions, ThePasswordComesOnlyFromTheEnvironment)
{
    testsupport::PrivateServer server;
    testsupport::TempDir dir;
    ASSERT_EQ(testsupport::runProgram({ZEL_MKDB, "--help"}, {}, dir.file("help.log")), 0);
    const std::string help = ReadAll(dir.file("help.log"));
    EXPECT_NE(help.find("ISC_PASSWORD"), std::string::npos) << help;
    EXPECT_EQ(help.find("--password"), std::string::npos) << help;

    const std::string path = server.root() + "/negocio.fdb";
    for (const std::string &option : {std::string("--password"), std::string("--password=x")}) {
        std::vector<std::string> args{ZEL_MKDB, "business", server.address(path), option};
        if (option == "--password") args.push_back(server.password());
        EXPECT_EQ(testsupport::runProgram(args, {{"ISC_PASSWORD", server.password()}}, dir.file("refused.log")), 2);
        const std::string why = ReadAll(dir.file("refused.log"));
        EXPECT_NE(why.find("ISC_PASSWORD"), std::string::npos) << why;
        EXPECT_EQ(why.find(server.password()), std::string::npos) << why;
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // A wrong password in the environment is the server's refusal.
    EXPECT_EQ(testsupport::runProgram({ZEL_MKDB, "business", server.address(path)},
                                      {{"ISC_PASSWORD", server.password() + "x"}}, dir.file("wrong.log")),
              1);
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_EQ(testsupport::runProgram({ZEL_MKDB, "business", server.address(path)},
                                      {{"ISC_PASSWORD", server.password()}}, dir.file("made.log")),
              0)
        << ReadAll(dir.file("made.log"));
    EXPECT_EQ(ReadAll(dir.file("made.log")).find(server.password()), std::string::npos);
    auto made = server.connect(path);
    db::Transaction tr(*made);
    db::Query q(tr);
    q.sql().add("SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LINEACOMANDA'");
    q.open();
    EXPECT_EQ(q.field("N").asInteger(), 1);
}

}  // namespace
