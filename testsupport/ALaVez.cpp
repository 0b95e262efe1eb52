/*
 * Runs threads that read in transactions of their own, meet at a barrier and then save, and judges
 * the outcome from the refusal texts and the database. Ronda plays one round and returns a Turno
 * per terminal. TomadaUnaVez and ImporteCuadra pass a judge to MismaFuente, which prepares each
 * round's source, calls Ronda and stops at the first failure; CadaUnaLaSuya loops by itself
 * because its sources differ per terminal. Connections last for all the rounds, while boxes, end
 * flags and turns belong to one.
 */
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
        // Thread ids tell the terminals apart. They can't repeat within a round: each thread
        // registers before the barrier and none ends until all have reached it.
        std::lock_guard lock(mutex_);
        terminales_[std::this_thread::get_id()] = terminal;
    }
    // The boxes terminal `t` showed, one after another.
    std::string De(int t) {
        std::lock_guard lock(mutex_);
        // A terminal that showed no box gets an empty string here, which Ronda reads as not
        // refused.
        return cajas_[t];
    }

    int showMessage(const framework::MessageRequest &request) override {
        std::lock_guard lock(mutex_);
        const auto t = terminales_.find(std::this_thread::get_id());
        // A box from a thread that never registered is filed under -1, so it isn't taken for any
        // terminal's refusal.
        std::string &cajas = cajas_[t == terminales_.end() ? -1 : t->second];
        // Boxes "A" and then "B" are kept as "A | B".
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
    // Not owned: it points into the round's vector of flags, which outlives the threads.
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
            // Must come before the read, or a box shown while reading would be filed under -1.
            cajas.Registrar(c);
            Turno &turno = turnos[static_cast<std::size_t>(c)];
            // Declared before the transaction so that it is destroyed after it: when the next
            // terminal sees the flag, this one's transaction object is already gone. It also
            // covers the early return, without which the next terminal would wait for ever.
            AlTerminar termina{&terminadas[static_cast<std::size_t>(c)]};
            // The seed depends on round and terminal alone, so the pauses repeat from run to run.
            // In round 0, terminal 0 has seed 1, first draw 48271 and a pause of 271 µs; terminal
            // 1 has seed 32, first draw 1544672 and a pause of 672 µs.
            std::minstd_rand azar(static_cast<unsigned>(ronda * 7919 + c * 31 + 1));
            db::Transaction tr(*conexiones_[static_cast<std::size_t>(c)]);
            // Declared after the transaction, so a save that refers to it is destroyed first.
            std::function<void()> guardar;
            try {
                guardar = terminal(c, tr);
            } catch (const std::exception &e) {
                // The failure is only noted here. Leaving now would skip the barrier, and the
                // other terminals would never get past it.
                turno.rechazo = "the read failed: " + Texto(e);
            }
            juntos.arrive_and_wait();
            if (!guardar) {
                // Keeps the read's own error if there was one; this text is for a read that
                // returned an empty function without throwing.
                if (turno.rechazo.empty()) turno.rechazo = "the read gave nothing to save";
                if (tr.inTransaction()) tr.rollback();
                return;
            }
            // Each terminal watches only the one before it, which makes a chain: 2 waits for 1,
            // and 1 waits for 0. Terminal 0 has nobody to wait for and takes the random pause in
            // both kinds of round.
            if (despues && c > 0)
                while (!terminadas[static_cast<std::size_t>(c - 1)])
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                std::this_thread::sleep_for(std::chrono::microseconds(azar() % 2000));
            try {
                guardar();
                // A save may report its refusal in a box and return normally, so returning is not
                // enough to commit. Boxes shown during the read count too, since they are kept for
                // the whole round.
                turno.rechazo = cajas.De(c);
                if (turno.rechazo.empty()) {
                    tr.commit();
                    // Set after the commit, so a commit that throws leaves the turn as not kept,
                    // with the error as its refusal.
                    turno.guardado = true;
                } else if (tr.inTransaction()) {
                    tr.rollback();
                }
            } catch (const std::exception &e) {
                turno.rechazo = Texto(e);
                if (tr.inTransaction()) tr.rollback();
            }
        });
    // The threads write to this function's locals by reference, so all must have ended before the
    // turns are returned.
    for (auto &h : hilos) h.join();
    return turnos;
}

namespace {

// Looked for as plain text within the refusals, so it has to match their wording exactly, accents
// included.
const std::string kOcupado = "otro terminal está cambiando ahora estos datos";

// Each round's new source, numbered after every one before.
::testing::AssertionResult Preparada(const std::function<void(TestDatabase &, int)> &preparar, TestDatabase &base,
                                     int n) {
    // A std::exception becomes a failed assertion carrying the source's number, which ends the
    // rounds with a message the test can print.
    try {
        preparar(base, n);
    } catch (const std::exception &e) {
        return ::testing::AssertionFailure() << "source " << n << " could not be made: " << e.what();
    }
    return ::testing::AssertionSuccess();
}

std::string DeRonda(int ronda, bool despues) {
    return "round " + std::to_string(ronda) + (despues ? " (one after the other)" : " (at once)");
}

// Whether a refusal names the record (after a box's caption, when a box
// said it: "Update - Albarán de Venta: …") and says that another terminal
// was changing the same data.
bool RechazoPorOcupado(const std::string &rechazo, const std::string &inicio) {
    // The search for the busy text starts where the record's name was found, so text before the
    // name doesn't count.
    const std::size_t donde = rechazo.find(inicio);
    return donde != std::string::npos && rechazo.find(kOcupado, donde) != std::string::npos;
}

// `rondas` rounds of every terminal taking source n = ronda + 1, made first;
// every other round the others save once the first has ended. `juzgar` says
// whether a round came out right.
using Juicio = std::function<::testing::AssertionResult(int ronda, int n, bool despues, const std::vector<Turno> &)>;
::testing::AssertionResult MismaFuente(TestDatabase &base, int terminales, int rondas,
                                       const std::function<void(TestDatabase &, int)> &preparar,
                                       const std::function<std::function<void()>(db::Transaction &, int, int)> &tomar,
                                       const Juicio &juzgar) {
    // Opened once the caller has stored the books, and closed before the caller's database goes.
    Terminales terminal(base, terminales);
    for (int ronda = 0; ronda < rondas; ++ronda) {
        const int n = ronda + 1;
        if (auto hecha = Preparada(preparar, base, n); !hecha) return hecha;
        // Even rounds save at once and odd ones in turn. With 4 rounds, sources 1 and 3 are met at
        // once, 2 and 4 one after another; a single round would only try the first kind.
        const bool despues = ronda % 2 == 1;
        const std::vector<Turno> turnos =
            terminal.Ronda([&](int t, db::Transaction &tr) { return tomar(tr, t, n); }, despues, ronda);
        if (auto bien = juzgar(ronda, n, despues, turnos); !bien) return bien;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult TomadaUnaVez(const Toma &toma, int terminales, int rondas) {
    TestDatabase base;
    toma.libros(base);
    return MismaFuente(
        base, terminales, rondas, toma.preparar, toma.tomar,
        [&](int ronda, int n, bool despues, const std::vector<Turno> &turnos) -> ::testing::AssertionResult {
            int guardados = 0;
            for (int t = 0; t < terminales; ++t) {
                const Turno &turno = turnos[static_cast<std::size_t>(t)];
                if (turno.guardado) {
                    ++guardados;
                    continue;
                }
                const std::string inicio = "No se ha guardado " + toma.registro(t, n) + ": ";
                const std::string motivo = toma.motivo(n);
                const std::size_t donde = turno.rechazo.find(inicio);
                // Anything may come before the name, such as a caption, but the text from there on
                // must be exactly name plus reason, with nothing after it. The npos test goes
                // first because substr would throw on it.
                const bool delPrimero = donde != std::string::npos && turno.rechazo.substr(donde) == inicio + motivo;
                // The busy text is accepted only in rounds at once. In turn, the earlier saves
                // have already ended, so only the gate's own reason will do.
                if (!delPrimero && (despues || !RechazoPorOcupado(turno.rechazo, inicio)))
                    return ::testing::AssertionFailure()
                           << DeRonda(ronda, despues) << ", terminal " << t << " was refused as «" << turno.rechazo
                           << "», not as «" << inicio << motivo << "»"
                           << (despues ? "" : " nor for another terminal changing the data");
            }
            // None kept is as wrong as two: the first means that every terminal was refused, the
            // second that the source was taken twice.
            if (guardados != 1)
                return ::testing::AssertionFailure()
                       << DeRonda(ronda, despues) << ": " << guardados << " of " << terminales
                       << " terminals kept their save";
            // Asks the database itself, since the count above only knows what the terminals
            // reported.
            if (auto una = toma.unaVez(base, n); !una)
                return ::testing::AssertionFailure() << "round " << ronda << ": " << una.message();
            return ::testing::AssertionSuccess();
        });
}

::testing::AssertionResult CadaUnaLaSuya(const Toma &toma, int terminales, int rondas) {
    TestDatabase base;
    toma.libros(base);
    Terminales terminal(base, terminales);
    for (int ronda = 0; ronda < rondas; ++ronda) {
        // Gives no number twice. With 3 terminals, round 0 uses sources 1 to 3 and round 1 uses 4
        // to 6.
        const auto fuente = [&](int t) { return ronda * terminales + t + 1; };
        for (int t = 0; t < terminales; ++t)
            if (auto hecha = Preparada(toma.preparar, base, fuente(t)); !hecha) return hecha;
        const std::vector<Turno> turnos = terminal.Ronda(
            [&](int t, db::Transaction &tr) { return toma.tomar(tr, t, fuente(t)); }, false, ronda);
        for (int t = 0; t < terminales; ++t) {
            const Turno &turno = turnos[static_cast<std::size_t>(t)];
            // Even the busy refusal fails here, because terminals on different sources should not
            // get in each other's way.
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

::testing::AssertionResult ImporteCuadra(const Importe &importe, int terminales, int rondas) {
    TestDatabase base;
    importe.libros(base);
    return MismaFuente(
        base, terminales, rondas, importe.preparar, importe.mover,
        [&](int ronda, int n, bool despues, const std::vector<Turno> &turnos) -> ::testing::AssertionResult {
            std::vector<bool> guardados;
            for (int t = 0; t < terminales; ++t) {
                const Turno &turno = turnos[static_cast<std::size_t>(t)];
                // Added before the early continue, so that position t stands for terminal t
                // whether it was kept or refused.
                guardados.push_back(turno.guardado);
                if (turno.guardado) continue;
                const std::string inicio = "No se ha guardado " + importe.registro(t, n) + ": ";
                // A refusal passes only if all three hold: the amount allows refusals, the round
                // was at once and the text is the busy one. How many were kept is left to cuadra.
                if (importe.nuncaRechazado || despues || !RechazoPorOcupado(turno.rechazo, inicio))
                    return ::testing::AssertionFailure()
                           << DeRonda(ronda, despues) << ", terminal " << t << " was refused as «" << turno.rechazo
                           << "»";
            }
            if (auto cuadra = importe.cuadra(base, n, guardados); !cuadra)
                return ::testing::AssertionFailure() << DeRonda(ronda, despues) << ": " << cuadra.message();
            return ::testing::AssertionSuccess();
        });
}

std::string NombreDeImporte(const ::testing::TestParamInfo<std::tuple<Importe, int>> &info) {
    // "Puntos" with 3 terminals gives "Puntos_3Terminales". GoogleTest wants unique names of
    // letters, digits and underscores, so nombre must keep to that.
    return std::get<0>(info.param).nombre + "_" + std::to_string(std::get<1>(info.param)) + "Terminales";
}

std::string NombreDeToma(const ::testing::TestParamInfo<std::tuple<Toma, int>> &info) {
    return std::get<0>(info.param).nombre + "_" + std::to_string(std::get<1>(info.param)) + "Terminales";
}

}  // namespace testsupport
