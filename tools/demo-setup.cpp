// zeltora-demo-setup: creates a demo kitchen in a folder (databases, settings
// and a Classic-mode engine root), for scripts/demo.
//
//   zeltora-demo-setup <folder> [--monitor CODE]
//
// Run the program afterwards with ZELTORA_COMMON_DATA=<folder>/comun,
// ZELTORA_USER_DATA=<folder>/usuario and FIREBIRD=<folder>/firebird.
#include "monitor/startup/KitchenDemo.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string carpeta, monitor = KitchenDemo::kMonitorDefecto;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--monitor" && i + 1 < args.size()) {
            monitor = args[++i];
        } else if (args[i].empty() || args[i][0] == '-' || !carpeta.empty()) {
            std::cerr << "Uso: zeltora-demo-setup <carpeta> [--monitor CODIGO]\n";
            return args[i] == "-h" || args[i] == "--help" ? 0 : 2;
        } else {
            carpeta = args[i];
        }
    }
    if (carpeta.empty()) {
        std::cerr << "Uso: zeltora-demo-setup <carpeta> [--monitor CODIGO]\n";
        return 2;
    }
    try {
        KitchenDemo demo(carpeta);
        demo.Crear(monitor);
        std::cout << "Demo creada en " << demo.Carpeta() << "\n"
                  << "  empresa:  " << demo.Empresa() << "\n"
                  << "  sistema:  " << demo.SistemaKorvane() << "\n"
                  << "  ajustes:  " << demo.Ini() << "\n";
    } catch (const std::exception &e) {
        std::cerr << "No se puede crear la demo en " << carpeta << ":\n" << e.what() << "\n";
        return 1;
    }
    return 0;
}
