#pragma once
// Whether the folders on the way to the kitchen's settings are the ones the
// package made, and stay as it leaves them. The program reads the database
// password from there and writes its engine root (with the engine's
// configuration) and its window layouts there: a folder someone else made
// or may change would hand all of that to them, whoever can get in.
//
// The rule is the package's (packaging/zeltora-settings-folder, which
// dpkg-reconfigure zeltora runs), as far as a program that mends nothing can
// follow it:
//   - neither folder is a symbolic link, and each is a folder;
//   - each belongs to root, or to whoever owns the all-users folder above
//     them (root for /var/lib; a demo's or a test's own folder names its own
//     owner);
//   - the settings folder belongs to the group "zeltora" or to the
//     all-users folder's group (root for /var/lib: a folder root made by
//     hand, which the package gives to the group), and nobody else may write
//     in it;
//   - nobody but those may change what the maker's folder holds: a folder
//     open to all is accepted only with the sticky bit (as earlier versions
//     left it: only root may then move the settings folder away), which the
//     package closes at its next configure.
// Whatever the package refuses, the program refuses too; what the package
// only mends (the maker's folder open to others, rights inside the settings
// folder), the program takes as it is or refuses with a reason
// dpkg-reconfigure zeltora then clears.
#include <string>

#include <sys/types.h>

// One folder as lstat sees it (a link is not followed).
struct EstadoCarpeta {
    std::string Ruta;
    bool Existe = false;
    bool Enlace = false;
    bool EsCarpeta = false;
    uid_t Dueno = 0;
    gid_t Grupo = 0;
    mode_t Modo = 0;  // rights and the setuid, setgid and sticky bits
    std::string Destino;  // a link's target

    static EstadoCarpeta De(const std::string &ruta);
};

// Whom the folders may belong to besides root: the all-users folder's owner
// and group, and the kitchen's group (-1 when the machine has none).
struct ConfianzaCarpetas {
    uid_t Dueno = 0;
    gid_t Grupo = 0;
    gid_t Cocina = static_cast<gid_t>(-1);

    // The all-users folder's owner and group, and the group "zeltora".
    static ConfianzaCarpetas De(const std::string &carpetaComun);
};

// Why the folder is not the one the package made, or not as it leaves it,
// in words for the message (each cause, "; " between them); empty when it
// is. `fabricante`: the maker's folder, which holds the settings folder; a
// missing folder has nothing against it.
std::string PorQueNoEsDelPaquete(const EstadoCarpeta &carpeta, const ConfianzaCarpetas &confianza, bool fabricante);

// The message that says the folder is not used, with the causes.
std::string MensajeNoEsDelPaquete(const std::string &ruta, const std::string &porque);
