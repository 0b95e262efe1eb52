#include "testsupport/ALaVez.h"

#include "testsupport/MessageRecorder.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace testsupport {

namespace {

// The boxes each terminal's thread shows, each answered OK; installed for a
// round.
class CajasPorTerminal : public HookDePrueba {
public:
    void Registrar(int terminal) {
        std::lock_guard lock(mutex_);
        terminales_[std::this_thread::get_id()] = terminal;
    }
    // The boxes terminal `t` showed, one after another.
    std::string De(int t) {
        std::lock_guard lock(mutex_);
        return cajas_[t];
    }

    int showMessage(const framework::MessageRequest &request) override {
        std::lock_guard lock(mutex_);
        const auto t = terminales_.find(std::this_thread::get_id());
        std::string &cajas = cajas_[t == terminales_.end() ? -1 : t->second];
        cajas += (cajas.empty() ? "" : " | ") + request.message;
        return mb::IdOk;
    }
    std::optional<std::string> inputBox(const framework::InputRequest &) override { return std::nullopt; }

private:
    std::mutex mutex_;
    std::map<std::thread::id, int> terminales_;
    std::map<int, std::string> cajas_;
};

// However a terminal's turn ends, the ones waiting for it go on.
struct AlTerminar {
    std::atomic<bool> *terminado;
    ~AlTerminar() {
        if (terminado) *terminado = true;
    }
};

std::string Texto(const std::exception &e) { return e.what(); }

}  // namespace

Terminales::Terminales(TestDatabase &base, int cuantas) {
    for (int c = 0; c < cuantas; ++c) conexiones_.push_back(base.connectAgain());
}

Terminales::~Terminales() = default;

std::vector<Turno> Terminales::Ronda(const Terminal &terminal, bool despues, int ronda) {
    const int cuantas = Cuantas();
    CajasPorTerminal cajas;
    std::barrier juntos(cuantas);
    std::vector<std::atomic<bool>> terminadas(static_cast<std::size_t>(cuantas));
    std::vector<Turno> turnos(static_cast<std::size_t>(cuantas));
    std::vector<std::thread> hilos;
    for (int c = 0; c < cuantas; ++c)
        hilos.emplace_back([&, c] {
            cajas.Registrar(c);
            Turno &turno = turnos[static_cast<std::size_t>(c)];
            AlTerminar termina{&terminadas[static_cast<std::size_t>(c)]};
            std::minstd_rand azar(static_cast<unsigned>(ronda * 7919 + c * 31 + 1));
            db::Transaction tr(*conexiones_[static_cast<std::size_t>(c)]);
            std::function<void()> guardar;
            try {
                guardar = terminal(c, tr);
            } catch (const std::exception &e) {
                turno.rechazo = "the read failed: " + Texto(e);
            }
            juntos.arrive_and_wait();
            if (!guardar) {
                if (turno.rechazo.empty()) turno.rechazo = "the read gave nothing to save";
                if (tr.inTransaction()) tr.rollback();
                return;
            }
            if (despues && c > 0)
                while (!terminadas[static_cast<std::size_t>(c - 1)])
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                std::this_thread::sleep_for(std::chrono::microseconds(azar() % 2000));
            try {
                guardar();
                turno.rechazo = cajas.De(c);
                if (turno.rechazo.empty()) {
                    tr.commit();
                    turno.guardado = true;
                } else if (tr.inTransaction()) {
                    tr.rollback();
                }
            } catch (const std::exception &e) {
                turno.rechazo = Texto(e);
                if (tr.inTransaction()) tr.rollback();
            }
        });
    for (auto &h : hilos) h.join();
    return turnos;
}

namespace {

// Each round's new source, numbered after every one before.
::testing::AssertionResult Preparada(const Toma &toma, TestDatabase &base, int n) {
    try {
        toma.preparar(base, n);
    } catch (const std::exception &e) {
        return ::testing::AssertionFailure() << "source " << n << " could not be made: " << e.what();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult TomadaUnaVez(const Toma &toma, int terminales, int rondas) {
    TestDatabase base;
    toma.libros(base);
    Terminales terminal(base, terminales);
    const std::string ocupado = "otro terminal está cambiando ahora estos datos";
    for (int ronda = 0; ronda < rondas; ++ronda) {
        const int n = ronda + 1;
        if (auto hecha = Preparada(toma, base, n); !hecha) return hecha;
        // Every other round, the others save once the first has ended.
        const bool despues = ronda % 2 == 1;
        const std::vector<Turno> turnos = terminal.Ronda(
            [&](int t, db::Transaction &tr) { return toma.tomar(tr, t, n); }, despues, ronda);
        int guardados = 0;
        for (int t = 0; t < terminales; ++t) {
            const Turno &turno = turnos[static_cast<std::size_t>(t)];
            if (turno.guardado) {
                ++guardados;
                continue;
            }
            // A box may put its caption before the refusal ("Update - Albarán
            // de Venta: …").
            const std::string inicio = "No se ha guardado " + toma.registro(t, n) + ": ";
            const std::string motivo = toma.motivo(n);
            const std::size_t donde = turno.rechazo.find(inicio);
            const bool nombrado = donde != std::string::npos;
            const bool delPrimero = nombrado && turno.rechazo.substr(donde) == inicio + motivo;
            const bool alMismoTiempo = nombrado && turno.rechazo.find(ocupado, donde) != std::string::npos;
            if (!delPrimero && (despues || !alMismoTiempo))
                return ::testing::AssertionFailure()
                       << "round " << ronda << (despues ? " (one after the other)" : " (at once)") << ", terminal "
                       << t << " was refused as «" << turno.rechazo << "», not as «" << inicio << motivo << "»"
                       << (despues ? "" : " nor for another terminal changing the data");
        }
        if (guardados != 1)
            return ::testing::AssertionFailure() << "round " << ronda << (despues ? " (one after the other)" : " (at once)")
                                                 << ": " << guardados << " of " << terminales
                                                 << " terminals kept their save";
        if (auto una = toma.unaVez(base, n); !una)
            return ::testing::AssertionFailure() << "round " << ronda << ": " << una.message();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CadaUnaLaSuya(const Toma &toma, int terminales, int rondas) {
    TestDatabase base;
    toma.libros(base);
    Terminales terminal(base, terminales);
    for (int ronda = 0; ronda < rondas; ++ronda) {
        const auto fuente = [&](int t) { return ronda * terminales + t + 1; };
        for (int t = 0; t < terminales; ++t)
            if (auto hecha = Preparada(toma, base, fuente(t)); !hecha) return hecha;
        const std::vector<Turno> turnos = terminal.Ronda(
            [&](int t, db::Transaction &tr) { return toma.tomar(tr, t, fuente(t)); }, false, ronda);
        for (int t = 0; t < terminales; ++t) {
            const Turno &turno = turnos[static_cast<std::size_t>(t)];
            if (!turno.guardado)
                return ::testing::AssertionFailure() << "round " << ronda << ", terminal " << t
                                                     << ", taking a source of its own, was refused as «"
                                                     << turno.rechazo << "»";
            if (auto una = toma.unaVez(base, fuente(t)); !una)
                return ::testing::AssertionFailure() << "round " << ronda << ", terminal " << t << ": "
                                                     << una.message();
        }
    }
    return ::testing::AssertionSuccess();
}

std::string NombreDeToma(const ::testing::TestParamInfo<std::tuple<Toma, int>> &info) {
    return std::get<0>(info.param).nombre + "_" + std::to_string(std::get<1>(info.param)) + "Terminales";
}

}  // namespace testsupport
