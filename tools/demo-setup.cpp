// zeltora-demo-setup: creates a demo kitchen in a folder (databases, settings
// and a Classic-mode engine root), for scripts/demo, and points it at a
// Firebird server of its own or back at its files.
//
//   zeltora-demo-setup <folder> [--monitor CODE]   create the demo
//   zeltora-demo-setup <folder> --server-root PORT  write the engine root of the demo's server on
//                                                   127.0.0.1:PORT and make SYSDBA's password once
//   zeltora-demo-setup <folder> --server PORT       point the settings and CONEXIONBD at that server
//   zeltora-demo-setup <folder> --local             point them back at the files (embedded engine)
//
// Run the program afterwards with ZELTORA_COMMON_DATA=<folder>/comun,
// ZELTORA_USER_DATA=<folder>/usuario, FIREBIRD=<folder>/firebird and
// FIREBIRD_LOCK=<folder>/firebird/lock. The password never appears on a
// command line: it stays in the demo's "servidor/clave" file.
#include "monitor/startup/KitchenDemo.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Uso(int codigo)
{
    std::cerr << "Uso: zeltora-demo-setup <carpeta> [--monitor CODIGO]\n"
                 "     zeltora-demo-setup <carpeta> --server-root PUERTO | --server PUERTO | --local\n";
    return codigo;
}

bool Puerto(const std::string &texto, int &puerto)
{
    try {
        std::size_t usado = 0;
        puerto = std::stoi(texto, &usado);
        return usado == texto.size() && puerto > 0 && puerto <= 65535;
    } catch (const std::exception &) {
        return false;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string carpeta, monitor = KitchenDemo::kMonitorDefecto, accion = "crear";
    int puerto = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "-h" || a == "--help") return Uso(0);
        if (a == "--monitor" && i + 1 < args.size()) {
            monitor = args[++i];
        } else if ((a == "--server-root" || a == "--server") && i + 1 < args.size()) {
            accion = a;
            if (!Puerto(args[++i], puerto)) {
                std::cerr << "Puerto no válido: " << args[i] << "\n";
                return 2;
            }
        } else if (a == "--local") {
            accion = a;
        } else if (a.empty() || a[0] == '-' || !carpeta.empty()) {
            return Uso(2);
        } else {
            carpeta = a;
        }
    }
    if (carpeta.empty()) return Uso(2);
    try {
        KitchenDemo demo(carpeta);
        if (accion == "crear") {
            demo.Crear(monitor);
            std::cout << "Demo creada en " << demo.Carpeta() << "\n"
                      << "  empresa:  " << demo.Empresa() << "\n"
                      << "  sistema:  " << demo.SistemaKorvane() << "\n"
                      << "  ajustes:  " << demo.Ini() << "\n";
            return 0;
        }
        // A demo that is running shares its files through the Classic-mode
        // engine and its lock folder: whatever opens them here must use both.
        if (!std::getenv("FIREBIRD")) {
            setenv("FIREBIRD", demo.EngineRoot().c_str(), 1);
            setenv("FIREBIRD_LOCK", (demo.EngineRoot() + "/lock").c_str(), 1);
        }
        if (accion == "--server-root") {
            demo.PrepararServidor(puerto);
        } else if (accion == "--server") {
            demo.UsarServidor("127.0.0.1", puerto, demo.ClaveServidor());
        } else if (!demo.UsaMotorLocal()) {
            demo.UsarServidor("", 0, "");
        }
    } catch (const std::exception &e) {
        std::cerr << "Demo en " << carpeta << ":\n" << e.what() << "\n";
        return 1;
    }
    return 0;
}
