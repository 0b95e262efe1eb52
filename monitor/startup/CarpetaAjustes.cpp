/*
 * Gathers a folder's owner, group and rights from the disk and puts into words whatever makes it
 * differ from the one the package made. The two De functions collect the facts, one for the folder
 * being judged and one for the owner and groups accepted besides root. PorQueNoEsDelPaquete
 * compares the two, and its text is worded to fit between the parentheses of
 * MensajeNoEsDelPaquete. Nothing here changes a folder.
 */
#include "monitor/startup/CarpetaAjustes.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

EstadoCarpeta EstadoCarpeta::De(const std::string &ruta)
{
    EstadoCarpeta e;
    e.Ruta = ruta;
    struct stat st {};
    if (::lstat(ruta.c_str(), &st) != 0) return e;
    e.Existe = true;
    e.Enlace = S_ISLNK(st.st_mode);
    e.EsCarpeta = S_ISDIR(st.st_mode);
    e.Dueno = st.st_uid;
    e.Grupo = st.st_gid;
    e.Modo = st.st_mode & 07777;
    if (e.Enlace) {
        std::error_code ec;
        // With the error code, a link that cannot be read leaves Destino empty instead of
        // throwing.
        e.Destino = std::filesystem::read_symlink(ruta, ec).string();
    }
    return e;
}

ConfianzaCarpetas ConfianzaCarpetas::De(const std::string &carpetaComun)
{
    ConfianzaCarpetas c;
    struct stat st {};
    // The all-users folder itself is followed: /var/lib, or the folder a
    // demo or a test named.
    if (::stat(carpetaComun.c_str(), &st) == 0) {
        c.Dueno = st.st_uid;
        c.Grupo = st.st_gid;
    }
    // The id is copied at once, since the next group look-up may overwrite what getgrnam points
    // to.
    if (const group *g = ::getgrnam("zeltora")) c.Cocina = g->gr_gid;
    return c;
}

namespace {

std::string Usuario(uid_t uid)
{
    // The number comes first, so an id without an account still shows: "1000 (ana)", or just
    // "1000".
    const passwd *pw = ::getpwuid(uid);
    return std::to_string(uid) + (pw && pw->pw_name ? std::string(" (") + pw->pw_name + ")" : std::string());
}

std::string Grupo(gid_t gid)
{
    const group *gr = ::getgrgid(gid);
    return std::to_string(gid) + (gr && gr->gr_name ? std::string(" (") + gr->gr_name + ")" : std::string());
}

std::string Permisos(mode_t modo)
{
    char texto[8];
    std::snprintf(texto, sizeof texto, "%04o", static_cast<unsigned>(modo & 07777));
    return texto;
}

}  // namespace

std::string PorQueNoEsDelPaquete(const EstadoCarpeta &carpeta, const ConfianzaCarpetas &confianza, bool fabricante)
{
    if (!carpeta.Existe) return {};
    // Tested before EsCarpeta: lstat does not report a link as a folder, so the other order would
    // lose the target from the message.
    if (carpeta.Enlace) return "es un enlace simbólico a «" + carpeta.Destino + "»";
    if (!carpeta.EsCarpeta) return "no es una carpeta";
    std::vector<std::string> causas;
    if (carpeta.Dueno != 0 && carpeta.Dueno != confianza.Dueno)
        causas.push_back("es del usuario " + Usuario(carpeta.Dueno) + ", no de root" +
                         (confianza.Dueno != 0 ? " ni de " + Usuario(confianza.Dueno) : std::string()));
    const bool grupoDeConfianza = carpeta.Grupo == confianza.Grupo || carpeta.Grupo == confianza.Cocina;
    if (fabricante) {
        // Only root (or its owner) may move what it holds while the sticky
        // bit is on: the settings folder inside stays where it is.
        const bool fija = (carpeta.Modo & S_ISVTX) != 0;
        // At most one of these two causes is given: 0777 names everyone, 0775 names the group if
        // it is not an accepted one, and 1777 passes.
        if (!fija && (carpeta.Modo & S_IWOTH))
            causas.push_back("cualquiera puede cambiar lo que contiene (permisos " + Permisos(carpeta.Modo) + ")");
        else if (!fija && (carpeta.Modo & S_IWGRP) && !grupoDeConfianza)
            causas.push_back("los del grupo " + Grupo(carpeta.Grupo) + " pueden cambiar lo que contiene (permisos " +
                             Permisos(carpeta.Modo) + ")");
    } else {
        // Here a wrong group counts even without the right to write, and both causes may be listed
        // together.
        if (!grupoDeConfianza)
            causas.push_back("es del grupo " + Grupo(carpeta.Grupo) + ", no del grupo «zeltora»");
        if (carpeta.Modo & S_IWOTH)
            causas.push_back("cualquiera puede escribir en ella (permisos " + Permisos(carpeta.Modo) + ")");
    }
    std::string todo;
    for (const std::string &c : causas) todo += (todo.empty() ? "" : "; ") + c;
    return todo;
}

std::string MensajeNoEsDelPaquete(const std::string &ruta, const std::string &porque)
{
    return "Los ajustes de la cocina no se pueden usar: «" + ruta + "» no es la carpeta que hizo el paquete (" +
           porque + "), y el programa no la usa.\n\nUn administrador debe comprobarla: dpkg-reconfigure zeltora "
           "dice qué le pasa.";
}
