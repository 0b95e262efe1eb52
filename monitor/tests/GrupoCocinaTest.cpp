// Two kitchen users of one machine share the program's all-users folder
// through the "zeltora" group: what the first one's start makes there, the
// second one's start must be able to write again.
#include "db/EngineRoot.h"
#include "monitor/startup/ProgramEntry.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Runs the program's start of its engine as a user of the group (umask 022,
// as a desktop session gives) in a process of its own; true when it wrote the
// engine's configuration.
bool ArrancarComo(uid_t usuario, gid_t grupo, const std::string &raiz)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::umask(022);
        const gid_t grupos[] = {grupo};
        if (::setgroups(1, grupos) != 0 || ::setgid(grupo) != 0 || ::setuid(usuario) != 0) ::_exit(2);
        CompartirConElGrupo();
        try {
            db::writeEngineRoot(raiz, db::EngineRootSettings{});
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

TEST(GrupoCocina, WhatOneKitchenUserMakesInTheSharedFolderTheNextCanWriteAgain)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    const gid_t grupo = 65534;  // nogroup: any group the two users share
    char plantilla[] = "/tmp/zel-grupo-XXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    const fs::path carpeta = plantilla;
    // The settings folder as the package leaves it: the group's, setgid.
    ASSERT_EQ(::chown(carpeta.c_str(), 0, grupo), 0);
    ASSERT_EQ(::chmod(carpeta.c_str(), 02770), 0);
    const std::string raiz = (carpeta / "firebird").string();

    EXPECT_TRUE(ArrancarComo(64001, grupo, raiz)) << "the first user makes the engine's folder";
    EXPECT_TRUE(ArrancarComo(64002, grupo, raiz)) << "the second user rewrites its configuration";

    struct stat st {};
    ASSERT_EQ(::stat(raiz.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0770u) << "the group's, nobody else's";
    ASSERT_EQ(::stat((raiz + "/firebird.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 64002u) << "written by the second user";
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    fs::remove_all(carpeta);
}

}  // namespace
