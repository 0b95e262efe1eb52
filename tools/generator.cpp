// zeltora-generator: sends made-up kitchen orders into a business database the
// way a point-of-sale terminal does, one transaction per sending, and posts
// the events of the monitors concerned.
//
//   zeltora-generator --database <path> [--user U] [--rate N] [--count N]
//                     [--monitors A,B] [--seed S] [--changes PCT] [--timestamps]
//
// A local path opens the file through the embedded engine: to share it with a
// running monitor, both processes use the same Classic-mode engine root
// (FIREBIRD, see scripts/demo). The password comes from ISC_PASSWORD, else the
// layer's default; it is never taken from the command line, which every local
// user can read in the process list, and never printed.
//
// A sending that fails is rolled back and said on standard error, and the
// generator goes on: through an outage of the server it tries again every
// second on a new connection (the outage and the return are said once each),
// so the orders flow again as soon as the server is back. Only a failure to
// prepare (no database at start) ends it.
//
// SIGTERM, SIGINT or SIGHUP end it: the sending under way is committed or
// rolled back, the connection closed, and the program ends with status 0.
#include "db/Database.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "framework/EndSignals.h"
#include "tickets/KitchenOrderGenerator.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set once an end signal has arrived; the pauses between sendings wake at once.
class Parada {
public:
    void Pedir()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            pedida_ = true;
        }
        cv_.notify_all();
    }
    bool Pedida()
    {
        std::lock_guard<std::mutex> l(m_);
        return pedida_;
    }
    // Sleeps until the time; false when stopping was asked for meanwhile.
    bool EsperarHasta(std::chrono::steady_clock::time_point t)
    {
        std::unique_lock<std::mutex> l(m_);
        return !cv_.wait_until(l, t, [this] { return pedida_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool pedida_ = false;
};

Parada g_parada;

// How soon a sending is tried again while the database is out of reach.
constexpr std::chrono::steady_clock::duration kReintento = std::chrono::seconds(1);

// Errors have been reported already; a rollback on a dead connection only fails again.
void DeshacerSinRuido(db::Transaction &tr)
{
    if (!tr.inTransaction()) return;
    try {
        tr.rollback();
    } catch (const std::exception &) {
    }
}

int usage()
{
    std::cerr << "Uso: zeltora-generator --database RUTA [opciones]\n"
                 "  --database RUTA     base de datos de empresa: fichero local o servidor/puerto:ruta\n"
                 "  --user USUARIO      usuario de la base de datos (SYSDBA)\n"
                 "  --rate N            envíos por minuto (6); 0: sin pausa\n"
                 "  --count N           comandas nuevas antes de terminar (0: sin fin)\n"
                 "  --monitors A,B      monitores destino (todos los definidos)\n"
                 "  --seed S            semilla del azar (1)\n"
                 "  --changes PCT       porcentaje de envíos que cambian una comanda ya enviada (20)\n"
                 "  --timestamps        escribe el instante en que empieza cada confirmación (reloj monótono, ns)\n"
                 "La clave de la base de datos se toma de la variable de entorno ISC_PASSWORD.\n";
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

}  // namespace

int main(int argc, char **argv)
{
    // At SIGTERM, SIGINT or SIGHUP the sending under way ends (committed or
    // rolled back) and the connection is closed; should that hang, the
    // process ends anyway and the engine drops what was not committed.
    framework::HandleEndSignals([] { g_parada.Pedir(); }, std::chrono::seconds(10));
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string ruta, user = "SYSDBA", monitores;
    bool marcas = false;
    double rate = 6, count = 0, seed = 1, cambios = 20;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const bool conValor = i + 1 < args.size();
        if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (a == "--timestamps") {
            marcas = true;
        } else if (a == "--password") {
            std::cerr << "--password no se admite: la clave quedaría a la vista en la lista de procesos. "
                         "Désela en la variable de entorno ISC_PASSWORD.\n";
            return 2;
        } else if (!conValor) {
            return usage();
        } else if (a == "--database") {
            ruta = args[++i];
        } else if (a == "--user") {
            user = args[++i];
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

    db::Database base;
    base.setConnectionString(ruta);
    base.setUser(user);
    if (const char *clave = std::getenv("ISC_PASSWORD"); clave && *clave) base.setPassword(clave);
    db::Transaction tr(base);
    KitchenOrderGenerator generador(tr, static_cast<unsigned>(seed));
    try {
        base.connect();
        generador.Cargar();
        generador.SetMonitores(Lista(monitores));
        generador.SetPorcentajeCambios(static_cast<int>(cambios));
        if (tr.inTransaction()) tr.commit();
    } catch (const std::exception &e) {
        DeshacerSinRuido(tr);
        base.disconnect();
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
    int fallos = 0;             // sendings failed in a row
    bool sinConexion = false;  // an outage is under way (and was said)
    while (!g_parada.Pedida() && (count <= 0 || nuevas < static_cast<long>(count))) {
        bool caida = false;
        try {
            if (!base.connected()) base.connect();
            tr.start();
            const KitchenOrderGenerator::Envio e = generador.Siguiente();
            // The benchmarks time from the moment the commit starts.
            const auto confirmado = std::chrono::steady_clock::now();
            tr.commit();
            if (sinConexion) std::cerr << "Vuelve a haber conexión: el generador sigue enviando." << std::endl;
            sinConexion = false;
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
            DeshacerSinRuido(tr);
            const auto *error = dynamic_cast<const db::Error *>(&e);
            caida = !base.connected() || (error && error->connectionLost());
            // An outage is said once, not at every attempt while it lasts.
            if (!caida || !sinConexion) std::cerr << "Error enviando la comanda: " << e.what() << std::endl;
            if (caida && !sinConexion)
                std::cerr << "Sin conexión con la base de datos: el generador lo intenta de nuevo cada segundo."
                          << std::endl;
            sinConexion = sinConexion || caida;
            ++fallos;
            // A connection that failed twice is made anew at the next sending.
            if (caida || fallos > 1) base.disconnect();
        }
        if (count > 0 && nuevas >= static_cast<long>(count)) break;
        if (caida) {
            // Back soon after the server is: a short pause, not the rate's.
            siguiente = std::chrono::steady_clock::now() + kReintento;
        } else {
            siguiente += pausa;
            if (pausa == std::chrono::steady_clock::duration::zero() || siguiente < std::chrono::steady_clock::now())
                siguiente = std::chrono::steady_clock::now() + pausa;
        }
        if (!g_parada.EsperarHasta(siguiente)) break;
    }
    base.disconnect();
    return 0;
}
