// The settings folder's rule over owner, group and rights: the program
// refuses every folder the package's configure script refuses, and takes
// every folder the script makes or mends; a folder of another user's, or
// one anyone may write, is refused whoever can get in.
#include "monitor/startup/CarpetaAjustes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtroUsuario = 64001;  // a local user who is not root
constexpr gid_t kOtroGrupo = 64001;    // that user's group
constexpr gid_t kCocina = 64020;       // the group "zeltora" of the machine

// One case: the maker's folder and the settings folder as a machine may
// have them, and what the program and the package's script make of them.
struct Caso {
    const char *nombre;
    uid_t duenoFabricante;
    gid_t grupoFabricante;
    mode_t modoFabricante;
    uid_t dueno;
    gid_t grupo;
    mode_t modo;
    bool programaAcepta;
    const char *causa;  // a word of the program's cause, when it refuses
    bool paqueteAcepta;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

const Caso kCasos[] = {
    {"as the package makes them", 0, 0, 0755, 0, kCocina, 02770, true, "", true},
    {"an earlier version's maker folder (open to all, sticky)", 0, 0, 01777, 0, kCocina, 02770, true, "", true},
    {"another user's folder open to all, in an open maker folder", 0, 0, 01777, kOtroUsuario, kOtroGrupo, 0777, false,
     "64001", false},
    {"another user's folder open to all, in a closed maker folder", 0, 0, 0755, kOtroUsuario, kOtroGrupo, 0777, false,
     "cualquiera puede escribir", false},
    {"another user's folder closed to others", 0, 0, 01777, kOtroUsuario, kOtroGrupo, 0700, false, "64001", false},
    {"another user's folder of the kitchen's group", 0, 0, 01777, kOtroUsuario, kCocina, 02770, false, "64001", false},
    {"root's, of the kitchen's group, open to all", 0, 0, 0755, 0, kCocina, 02777, false, "cualquiera puede escribir",
     false},
    {"root's, of another group that may write", 0, 0, 0755, 0, kOtroGrupo, 02770, false, "grupo 64001", false},
    {"root's, of another group kept out", 0, 0, 0755, 0, kOtroGrupo, 02700, false, "grupo 64001", false},
    {"root's own, made by hand (group root)", 0, 0, 0755, 0, 0, 0770, true, "", true},
    {"root's own, open to all", 0, 0, 0755, 0, 0, 0777, false, "cualquiera puede escribir", false},
    {"the maker's folder another user's", kOtroUsuario, kOtroGrupo, 0755, 0, kCocina, 02770, false, "64001", false},
    {"the maker's folder open to all without the sticky bit", 0, 0, 0777, 0, kCocina, 02770, false,
     "cualquiera puede cambiar", true},
    {"the maker's folder open to another group", 0, kOtroGrupo, 0775, 0, kCocina, 02770, false, "grupo", true},
};

class ReglaCarpetaAjustes : public ::testing::TestWithParam<Caso> {};

EstadoCarpeta Carpeta(const std::string &ruta, uid_t dueno, gid_t grupo, mode_t modo)
{
    EstadoCarpeta e;
    e.Ruta = ruta;
    e.Existe = e.EsCarpeta = true;
    e.Dueno = dueno;
    e.Grupo = grupo;
    e.Modo = modo;
    return e;
}

// The rule over the folders' owner, group and rights as lstat gives them, on
// /var/lib (root's): whatever the folder lets this user do.
TEST_P(ReglaCarpetaAjustes, TheProgramRefusesWhatThePackageDidNotMakeOrLeave)
{
    const Caso &c = GetParam();
    const ConfianzaCarpetas maquina{0, 0, kCocina};
    const EstadoCarpeta fabricante =
        Carpeta("/var/lib/Tolvar Roruverizoz", c.duenoFabricante, c.grupoFabricante, c.modoFabricante);
    const EstadoCarpeta ajustes = Carpeta("/var/lib/Tolvar Roruverizoz/Zeltora", c.dueno, c.grupo, c.modo);
    const std::string porque = PorQueNoEsDelPaquete(fabricante, maquina, true) + PorQueNoEsDelPaquete(ajustes, maquina, false);
    if (c.programaAcepta) {
        EXPECT_EQ(porque, "");
    } else {
        EXPECT_NE(porque.find(c.causa), std::string::npos) << porque;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, ReglaCarpetaAjustes, ::testing::ValuesIn(kCasos));

// The same folders made for real (as root: chown to other users) on a
// scratch root, through the package's script and through the program's rule
// on what lstat reads: whatever the script refuses the program refuses, and
// what the script made or mended the program takes.
class ReglaCompartida : public ::testing::TestWithParam<Caso> {};

std::string Guion()
{
    const char *fuente = std::getenv("ZEL_SOURCE_DIR");
    return std::string(fuente && *fuente ? fuente : ZEL_SOURCE_DIR_DEFAULT) + "/packaging/zeltora-settings-folder";
}

int Ejecutar(const std::vector<std::string> &argv, const std::string &salida)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        if (!std::freopen(salida.c_str(), "w", stderr)) ::_exit(126);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128;
}

std::string Leer(const std::string &ruta)
{
    std::ifstream in(ruta);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(ReglaCompartida, WhatThePackageRefusesTheProgramRefusesAndWhatItLeavesTheProgramTakes)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root (chown to other users, the script's groupadd)";
    const Caso &c = GetParam();
    char plantilla[] = "/tmp/zel-regla-XXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    const fs::path raiz = plantilla;
    ASSERT_EQ(::chmod(raiz.c_str(), 0755), 0);
    fs::create_directories(raiz / "etc");
    fs::create_directories(raiz / "var/lib");
    std::ofstream(raiz / "etc/group") << "root:x:0:\nzeltora:x:" << kCocina << ":\n";
    std::ofstream(raiz / "etc/gshadow") << "root:*::\nzeltora:!::\n";
    const fs::path comun = raiz / "var/lib", fabricante = comun / "Tolvar Roruverizoz",
                   ajustes = fabricante / "Zeltora";
    const auto hacer = [](const fs::path &p, uid_t dueno, gid_t grupo, mode_t modo) {
        fs::create_directory(p);
        ASSERT_EQ(::chown(p.c_str(), dueno, grupo), 0);
        ASSERT_EQ(::chmod(p.c_str(), modo), 0);
    };
    hacer(fabricante, c.duenoFabricante, c.grupoFabricante, c.modoFabricante);
    hacer(ajustes, c.dueno, c.grupo, c.modo);
    const ConfianzaCarpetas confianza{0, 0, kCocina};
    const auto programa = [&] {
        return PorQueNoEsDelPaquete(EstadoCarpeta::De(fabricante), confianza, true) +
               PorQueNoEsDelPaquete(EstadoCarpeta::De(ajustes), confianza, false);
    };

    const std::string antes = programa();
    EXPECT_EQ(antes.empty(), c.programaAcepta) << antes;
    const std::string errores = (raiz / "errores").string();
    const int estado = Ejecutar({"/bin/sh", Guion(), raiz.string()}, errores);
    EXPECT_EQ(estado == 0, c.paqueteAcepta) << Leer(errores);
    if (estado != 0) {
        EXPECT_FALSE(antes.empty()) << "the script refuses what the program took: " << Leer(errores);
    } else {
        EXPECT_EQ(programa(), "") << "the program refuses what the script left";
    }
    std::error_code ec;
    fs::remove_all(raiz, ec);
}

INSTANTIATE_TEST_SUITE_P(Casos, ReglaCompartida, ::testing::ValuesIn(kCasos));

// A missing folder has nothing against it (the program makes it, or says it
// cannot); a link or a file where a folder goes is refused, whoever owns it.
TEST(ReglaCarpetaAjustesEnlaces, ALinkOrAFileWhereAFolderGoesIsRefused)
{
    const ConfianzaCarpetas maquina{0, 0, kCocina};
    EXPECT_EQ(PorQueNoEsDelPaquete(EstadoCarpeta{}, maquina, false), "");
    EstadoCarpeta enlace = Carpeta("/var/lib/Tolvar Roruverizoz/Zeltora", 0, kCocina, 0777);
    enlace.EsCarpeta = false;
    enlace.Enlace = true;
    enlace.Destino = "/home/pepe/ajustes";
    for (bool fabricante : {true, false})
        EXPECT_NE(PorQueNoEsDelPaquete(enlace, maquina, fabricante).find("enlace simbólico a «/home/pepe/ajustes»"),
                  std::string::npos);
    EstadoCarpeta fichero = Carpeta("/var/lib/Tolvar Roruverizoz/Zeltora", 0, kCocina, 0660);
    fichero.EsCarpeta = false;
    EXPECT_NE(PorQueNoEsDelPaquete(fichero, maquina, false).find("no es una carpeta"), std::string::npos);
}

// A demo's or a test's all-users folder is its owner's: that owner's
// folders and group are taken there, another user's are not.
TEST(ReglaCarpetaAjustesEnlaces, AFolderOfTheAllUsersFoldersOwnerIsTaken)
{
    const ConfianzaCarpetas demo{1000, 1000, static_cast<gid_t>(-1)};
    EXPECT_EQ(PorQueNoEsDelPaquete(Carpeta("demo/comun/Tolvar Roruverizoz", 1000, 1000, 0775), demo, true), "");
    EXPECT_EQ(PorQueNoEsDelPaquete(Carpeta("demo/comun/Tolvar Roruverizoz/Zeltora", 1000, 1000, 0770), demo, false),
              "");
    const std::string otro =
        PorQueNoEsDelPaquete(Carpeta("demo/comun/Tolvar Roruverizoz/Zeltora", 1001, 1001, 0770), demo, false);
    EXPECT_NE(otro.find("1001"), std::string::npos) << otro;
}

}  // namespace
