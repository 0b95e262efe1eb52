// zeltora-generator: sends made-up kitchen orders into a business database the
// way a point-of-sale terminal does, one transaction per sending, and posts
// the events of the monitors concerned.
//
//   zeltora-generator --database <path> [--user U] [--password P] [--rate N]
//                     [--count N] [--monitors A,B] [--seed S] [--changes PCT]
//                     [--timestamps]
//
// A local path opens the file through the embedded engine: to share it with a
// running monitor, both processes use the same Classic-mode engine root
// (FIREBIRD, see scripts/demo). Without --password the password comes from
// ISC_PASSWORD, else the layer's default; it is never printed.
#include "db/Database.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "tickets/KitchenOrderGenerator.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_parar{false};

void AlParar(int) { g_parar = true; }

int usage()
{
    std::cerr << "Uso: zeltora-generator --database RUTA [opciones]\n"
                 "  --database RUTA     base de datos de empresa: fichero local o servidor/puerto:ruta\n"
                 "  --user USUARIO      usuario de la base de datos (SYSDBA)\n"
                 "  --password CLAVE    clave (si no, ISC_PASSWORD)\n"
                 "  --rate N            envíos por minuto (6); 0: sin pausa\n"
                 "  --count N           comandas nuevas antes de terminar (0: sin fin)\n"
                 "  --monitors A,B      monitores destino (todos los definidos)\n"
                 "  --seed S            semilla del azar (1)\n"
                 "  --changes PCT       porcentaje de envíos que cambian una comanda ya enviada (20)\n"
                 "  --timestamps        escribe el instante en que empieza cada confirmación (reloj monótono, ns)\n";
    return 2;
}

std::vector<std::string> Lista(const std::string &texto)
{
    std::vector<std::string> r;
    std::stringstream ss(texto);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty()) r.push_back(item);
    return r;
}

bool Numero(const std::string &texto, double &valor)
{
    try {
        std::size_t usado = 0;
        valor = std::stod(texto, &usado);
        return usado == texto.size() && valor >= 0;
    } catch (const std::exception &) {
        return false;
    }
}

// Sleeps until the time, waking early when asked to stop.
void EsperarHasta(std::chrono::steady_clock::time_point t)
{
    while (!g_parar && std::chrono::steady_clock::now() < t)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            t - std::chrono::steady_clock::now(), std::chrono::milliseconds(100)));
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string ruta, user = "SYSDBA", password, monitores;
    bool passwordDada = false, marcas = false;
    double rate = 6, count = 0, seed = 1, cambios = 20;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const bool conValor = i + 1 < args.size();
        if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (a == "--timestamps") {
            marcas = true;
        } else if (!conValor) {
            return usage();
        } else if (a == "--database") {
            ruta = args[++i];
        } else if (a == "--user") {
            user = args[++i];
        } else if (a == "--password") {
            password = args[++i];
            passwordDada = true;
        } else if (a == "--monitors") {
            monitores = args[++i];
        } else if (a == "--rate" || a == "--count" || a == "--seed" || a == "--changes") {
            double v = 0;
            if (!Numero(args[++i], v)) {
                std::cerr << "Valor no válido para " << a << ": " << args[i] << "\n";
                return 2;
            }
            (a == "--rate" ? rate : a == "--count" ? count : a == "--seed" ? seed : cambios) = v;
        } else {
            return usage();
        }
    }
    if (ruta.empty()) return usage();
    if (cambios > 100) {
        std::cerr << "--changes va de 0 a 100\n";
        return 2;
    }
    if (!passwordDada) {
        const char *env = std::getenv("ISC_PASSWORD");
        if (env && *env) {
            password = env;
            passwordDada = true;
        }
    }

    std::signal(SIGINT, AlParar);
    std::signal(SIGTERM, AlParar);

    db::Database base;
    base.setConnectionString(ruta);
    base.setUser(user);
    if (passwordDada) base.setPassword(password);
    db::Transaction tr(base);
    KitchenOrderGenerator generador(tr, static_cast<unsigned>(seed));
    try {
        base.connect();
        generador.Cargar();
        generador.SetMonitores(Lista(monitores));
        generador.SetPorcentajeCambios(static_cast<int>(cambios));
        if (tr.inTransaction()) tr.commit();
    } catch (const std::exception &e) {
        std::cerr << "No se puede preparar el generador en " << ruta << ":\n" << e.what() << "\n";
        return 1;
    }

    std::cout << "Enviando a";
    for (const std::string &m : generador.Monitores()) std::cout << " " << m;
    std::cout << std::endl;

    const auto pausa = rate > 0 ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(60.0 / rate))
                                : std::chrono::steady_clock::duration::zero();
    auto siguiente = std::chrono::steady_clock::now();
    long nuevas = 0;
    int fallos = 0;
    while (!g_parar && (count <= 0 || nuevas < static_cast<long>(count))) {
        try {
            if (!base.connected()) base.connect();
            tr.start();
            const KitchenOrderGenerator::Envio e = generador.Siguiente();
            // The benchmarks time from the moment the commit starts.
            const auto confirmado = std::chrono::steady_clock::now();
            tr.commit();
            fallos = 0;
            // The requested number counts new orders; changes come on top.
            if (e.Nueva) ++nuevas;
            std::cout << e.Texto;
            if (!e.Monitores.empty()) {
                std::cout << " ->";
                for (const std::string &m : e.Monitores) std::cout << " " << m;
            }
            if (marcas)
                std::cout << " [commit_ns=" << std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                    confirmado.time_since_epoch())
                                                    .count()
                          << " idcomanda=" << e.IdComanda << " idenvio=" << e.IdEnvio << "]";
            std::cout << std::endl;
        } catch (const std::exception &e) {
            if (tr.inTransaction()) tr.rollback();
            std::cerr << "Error enviando la comanda: " << e.what() << std::endl;
            if (++fallos >= 5) {
                std::cerr << "Demasiados errores seguidos; el generador termina." << std::endl;
                return 1;
            }
            if (!base.connected() || fallos > 1) base.disconnect();
        }
        if (count > 0 && nuevas >= static_cast<long>(count)) break;
        siguiente += pausa;
        if (pausa == std::chrono::steady_clock::duration::zero() || siguiente < std::chrono::steady_clock::now())
            siguiente = std::chrono::steady_clock::now() + pausa;
        EsperarHasta(siguiente);
    }
    base.disconnect();
    return 0;
}
