// A parked or reserved ticket that two registers close. The register that
// comes second finds the open copy gone (the other one committed its close)
// or being closed (not committed yet): its close is refused whole, in
// Spanish, naming the ticket and the open copy; it stores no second closed
// ticket, takes no stock a second time, leaves no receivable, and the ticket
// in memory stands as the register had it. Closing at the same moment, on
// threads with their own connections, every round keeps exactly one.
#include "catalogue/Bono.h"
#include "db/Error.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "tickets/tests/LineasPrueba.h"
#include "treasury/Caja.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Abierto { Aparcado, Reservado };

// Committed for the suite: customer 15, articles A and B with 100 each in
// warehouse A01.
class TicketCerradoEnDosCajasTest : public MasterDbTest<> {
protected:
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db_->exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (15, 'Ana Ruiz', 100, 40, 60)");
        // A customer and an article of each register's own, for the tickets
        // each register closes on account at once.
        for (int caja = 1; caja <= 3; ++caja) {
            const std::string c = std::to_string(caja);
            db_->exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (3" + c + ", 'Cliente de la caja " + c + "')");
            db_->exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('R" + c + "', 'Ficha R" + c + "', 1)");
            db_->exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('R" + c + "', 'A01', 1000)");
        }
        for (const char *a : {"A", "B"}) {
            db_->exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('") + a + "', 'Ficha " +
                      a + "', 1)");
            db_->exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + a +
                      "', 'A01', 100)");
        }
    }

    // A new open ticket numbered `numero` (parked in series 5 at register
    // 6), with one A and two B, committed as the point-of-sale leaves it.
    static void Abrir(Abierto abierto, int numero) {
        const std::string n = std::to_string(numero);
        db::Transaction tr(db_->db());
        db::Query q(tr);
        db::Statement s(tr);
        TTicket t;
        t.Turno.Caja->Almacen.SetCodigo("A01");
        t.Cliente.SetCodigo(15);
        t.Cliente.Consultar(q);
        prueba::Linea(*t.Lineas, t, "A", 1);
        prueba::Linea(*t.Lineas, t, "B", 2);
        t.CalcularTotales(q);
        if (abierto == Abierto::Aparcado) {
            testsupport::InsertarFila(
                tr, "TICKET_APARCADO",
                {{"TICKET_", numero}, {"SERIE_", 5}, {"CAJA_", 6}, {"ID", "ID-" + n}, {"CLIENTE_", 15}});
            t.SetTicketAparcado(numero);
            t.SetSerieAparcado(5);
            t.SetCajaAparcado(6);
            ASSERT_EQ(t.ActualizarAparcado(s), 1);
        } else {
            testsupport::InsertarFila(tr, "TICKET_RESERVADO", {{"TICKET_", numero}, {"CLIENTE_", 15}});
            t.SetNumero(numero);
            ASSERT_EQ(t.ActualizarReservado(s), 1);
        }
        tr.commit();
    }

    // The register reads the open ticket.
    static void Leer(TTicket &t, Abierto abierto, int numero, db::Query &q) {
        t.SetNumero(numero);
        if (abierto == Abierto::Aparcado) {
            t.SetSerie(5);
            ASSERT_GT(t.ConsultarAparcado(q), 0);
        } else {
            ASSERT_EQ(t.ConsultarReservado(q), 1);
        }
    }

    // The ticket numbered for register `caja` (its series is 10 + caja),
    // leaving 2.5 on account.
    static void Numerar(TTicket &t, int caja, int numero) {
        t.SetNumero(numero);
        t.SetSerie(10 + caja);
        t.Turno.Caja->SetCodigo(caja);
        t.SetNuevo(true);
        t.CUENTA = 2.5;
        t.CrearVencimiento(t.CUENTA);
    }

    // Closing as the register does: the ticket stored, then its stock taken.
    static void Cerrar(TTicket &t, db::Statement &s) {
        t.Guardar(s);
        t.ActualizarStock(s);
    }

    // What a register's close ended in: closed (an empty text), not read,
    // or refused (the refusal's text).
    struct CierreDeCaja {
        bool leido = true;
        std::string rechazo;
    };

    // One round of registers, each on a thread of its own with its own
    // connection, transaction and ticket: `leer(c, t, q)` before they meet
    // (false: register c could not read its ticket); then, all at once,
    // `antes(c, azar)` (a wait, a pause), the ticket numbered `numero` for
    // register c + 1 and closed and committed; `fin(c)` however it ended.
    template <class Leer, class Antes, class Fin>
    static std::vector<CierreDeCaja> Ronda(std::vector<std::unique_ptr<db::Database>> &conexiones, int numero, Leer leer,
                                     Antes antes, Fin fin) {
        const int cajas = static_cast<int>(conexiones.size());
        std::barrier juntos(cajas);
        std::vector<CierreDeCaja> cierres(cajas);
        std::vector<std::thread> hilos;
        for (int c = 0; c < cajas; ++c)
            hilos.emplace_back([&, c] {
                std::minstd_rand azar(static_cast<unsigned>(numero * 7 + c));
                db::Transaction tr(*conexiones[c]);
                db::Query q(tr);
                db::Statement s(tr);
                TTicket t;
                // However the register ends, those waiting for it go on.
                struct Termina {
                    Fin &fin;
                    int c;
                    ~Termina() { fin(c); }
                } termina{fin, c};
                try {
                    cierres[c].leido = leer(c, t, q);
                } catch (const std::exception &) {
                    cierres[c].leido = false;
                }
                juntos.arrive_and_wait();
                if (!cierres[c].leido) return;
                antes(c, azar);
                std::this_thread::sleep_for(std::chrono::microseconds(azar() % 2000));
                try {
                    Numerar(t, c + 1, numero);
                    Cerrar(t, s);
                    tr.commit();
                } catch (const std::exception &e) {
                    if (tr.inTransaction()) tr.rollback();
                    cierres[c].rechazo = e.what();
                }
            });
        for (auto &h : hilos) h.join();
        return cierres;
    }

    // What a close may change of the ticket in memory.
    static std::string Memoria(const TTicket &t) {
        std::ostringstream m;
        m << prueba::MemoriaDeVenta(t) << "; aparcado " << t.CargadoAparcado << " " << t.SerieAparcado << "/"
          << t.TicketAparcado << " caja " << t.CajaAparcado << "; reservado " << t.TicketReservado;
        return m.str();
    }
};

struct Cierre {
    const char *nombre;
    Abierto abierto;
    bool terminado;  // the other register committed its close; else it holds it
};

void PrintTo(const Cierre &c, std::ostream *os) { *os << c.nombre; }

class TicketCerradoEnOtraCaja : public TicketCerradoEnDosCajasTest, public ::testing::WithParamInterface<Cierre> {};

TEST_P(TicketCerradoEnOtraCaja, TheSecondCloseIsRefusedWholeAndStoresNothing) {
    const Cierre &c = GetParam();
    static int siguiente = 800;
    const int numero = siguiente++;
    Abrir(c.abierto, numero);
    ASSERT_FALSE(HasFatalFailure());

    // Both registers read the open ticket.
    TTicket t;
    {
        db::Transaction tr(db_->db());
        db::Query q(tr);
        Leer(t, c.abierto, numero, q);
        tr.commit();
    }
    ASSERT_FALSE(HasFatalFailure());
    const auto otraCaja = [&](db::Transaction &tr) {
        db::Query q(tr);
        db::Statement s(tr);
        TTicket otro;
        Leer(otro, c.abierto, numero, q);
        Numerar(otro, 2, numero);
        Cerrar(otro, s);
    };
    std::optional<testsupport::OtraTerminal> retenida;
    if (c.terminado)
        testsupport::OtraTerminal::Terminada(*db_, otraCaja);
    else
        retenida.emplace(*db_, otraCaja);
    ASSERT_FALSE(HasFatalFailure());

    Numerar(t, 1, numero);
    const std::string copia = (c.abierto == Abierto::Aparcado ? "el ticket aparcado 5/" : "el ticket reservado ") +
                              std::to_string(numero);
    testsupport::Rechazo rechazo{"",
                                 [&](db::Query &, db::Statement &s) {
                                     testsupport::MemoriaDevuelta([&] { return Memoria(t); },
                                                                  [&] { Cerrar(t, s); });
                                 },
                                 "el ticket 11/" + std::to_string(numero),
                                 c.terminado ? "otro terminal ya ha cerrado o eliminado " + copia + "."
                                             : "otro terminal está cambiando ahora estos datos",
                                 testsupport::Aviso::Lanzado};
    rechazo.delMotor = !c.terminado;
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, rechazo));
}

INSTANTIATE_TEST_SUITE_P(Casos, TicketCerradoEnOtraCaja,
                         ::testing::Values(Cierre{"AparcadoYaCerrado", Abierto::Aparcado, true},
                                           Cierre{"AparcadoCerrandose", Abierto::Aparcado, false},
                                           Cierre{"ReservadoYaCerrado", Abierto::Reservado, true},
                                           Cierre{"ReservadoCerrandose", Abierto::Reservado, false}),
                         [](const auto &info) { return std::string(info.param.nombre); });

// Registers that read the same parked ticket and close it, each on its own
// thread and connection, round after round: at once (the closes meet while
// one is still open), or, drawn a register at a time, a moment after the
// first one finished (its close committed). Each round stores one closed
// ticket and takes its stock once, and every other register is refused and
// stores nothing.
class TicketCerradoALaVez : public TicketCerradoEnDosCajasTest, public ::testing::WithParamInterface<int> {};

TEST_P(TicketCerradoALaVez, OneRegisterClosesItAndTheOthersAreRefused) {
    const int cajas = GetParam();
    constexpr int kRondas = 24;
    const int primero = 10000 * cajas;
    std::vector<std::unique_ptr<db::Database>> conexiones;
    for (int c = 0; c < cajas; ++c) conexiones.push_back(db_->connectAgain());
    const double stockAntes = db_->scalar("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'B'").toDouble();

    std::vector<std::string> otrosFallos;
    int rechazados = 0;
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        const int numero = primero + ronda;
        Abrir(Abierto::Aparcado, numero);
        ASSERT_FALSE(HasFatalFailure());
        std::atomic<bool> primeraTermino{false};
        const std::vector<CierreDeCaja> cierres = Ronda(
            conexiones, numero,
            [&](int, TTicket &t, db::Query &q) {
                t.SetNumero(numero);
                t.SetSerie(5);
                return t.ConsultarAparcado(q) > 0;
            },
            // Now and then a register charges it a moment after the first
            // one has finished; otherwise all at once.
            [&](int c, std::minstd_rand &azar) {
                if (c > 0 && azar() % 2 == 0)
                    while (!primeraTermino) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            [&](int c) {
                if (c == 0) primeraTermino = true;
            });
        int rechazadosAhora = 0;
        for (int c = 0; c < cajas; ++c) {
            const std::string donde = "round " + std::to_string(ronda) + ": ";
            if (!cierres[c].leido) otrosFallos.push_back(donde + "the parked ticket was not read");
            if (cierres[c].rechazo.empty()) continue;
            ++rechazadosAhora;
            if (cierres[c].rechazo.rfind("No se ha guardado el ticket " + std::to_string(11 + c) + "/", 0) != 0)
                otrosFallos.push_back(donde + "refused as «" + cierres[c].rechazo + "»");
        }
        rechazados += rechazadosAhora;
        const std::string id = "ID-" + std::to_string(numero);
        EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM TICKET WHERE ID = '" + id + "'").toInt(), 1) << "round " << ronda;
        EXPECT_EQ(rechazadosAhora, cajas - 1) << "round " << ronda;
    }
    EXPECT_TRUE(otrosFallos.empty()) << otrosFallos.front();
    EXPECT_EQ(rechazados, kRondas * (cajas - 1));
    // Two B a round, taken once.
    EXPECT_DOUBLE_EQ(db_->scalar("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'B'").toDouble(),
                     stockAntes - 2 * kRondas);
    EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM TICKET_APARCADO").toInt(), 0);
    EXPECT_EQ(db_->scalar("SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE TICKET_ BETWEEN " + std::to_string(primero) +
                          " AND " + std::to_string(primero + kRondas - 1))
                  .toInt(),
              kRondas)
        << "one receivable a round";
}

INSTANTIATE_TEST_SUITE_P(Cajas, TicketCerradoALaVez, ::testing::Values(2, 3),
                         [](const auto &info) { return std::to_string(info.param) + "Cajas"; });

// Registers each closing a ticket of their own on account, selling a
// customer voucher, on threads with their own connections, round after
// round. Each receivable and each voucher is numbered first-free as its
// register sees them, where those the others are storing at that moment
// are not yet seen. No close is refused, every receivable and voucher is
// stored once under a number of its own, and the receivables together take
// the first free numbers as the round began: a register alone takes the
// first free one.
class TicketsACuentaALaVez : public TicketCerradoEnDosCajasTest, public ::testing::WithParamInterface<int> {
protected:
    // The `cuantos` first free receivable numbers, as stored now.
    static std::set<int> PrimerosLibres(int cuantos) {
        std::set<int> usados;
        db::Transaction tr(db_->db());
        db::Query q(tr);
        q.sql().add("SELECT VENCIMIENTO_ FROM VENCIMIENTO");
        for (q.open(); !q.eof(); q.next()) usados.insert(q.field(0).asInteger());
        tr.commit();
        std::set<int> libres;
        for (int n = 1; static_cast<int>(libres.size()) < cuantos; ++n)
            if (!usados.count(n)) libres.insert(n);
        return libres;
    }
};

TEST_P(TicketsACuentaALaVez, NoneIsRefusedAndEachReceivableAndVoucherTakesANumberOfItsOwn) {
    const int cajas = GetParam();
    constexpr int kRondas = 24;
    const int primero = 60000 + 1000 * cajas;
    // Receivables of other documents, with gaps between them, as the
    // portfolio holds them after deletes.
    for (int id = 1; id <= 3 * kRondas; ++id)
        if (id % 3 != 0 && !db_->scalar("SELECT COUNT(*) FROM VENCIMIENTO WHERE VENCIMIENTO_ = " + std::to_string(id))
                                .toInt())
            db_->exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (" + std::to_string(id) + ", 'C')");
    std::vector<std::unique_ptr<db::Database>> conexiones;
    for (int c = 0; c < cajas; ++c) conexiones.push_back(db_->connectAgain());

    std::vector<std::string> fallos;
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        const int numero = primero + ronda;
        const std::set<int> libres = PrimerosLibres(cajas);
        const std::vector<CierreDeCaja> cierres = Ronda(
            conexiones, numero,
            [](int c, TTicket &t, db::Query &q) {
                t.Turno.Caja->Almacen.SetCodigo("A01");
                t.Cliente.SetCodigo(31 + c);
                t.Cliente.Consultar(q);
                prueba::Linea(*t.Lineas, t, "R" + std::to_string(c + 1), 1);
                TLineaVenta &bono = prueba::Linea(*t.Lineas, t, "R" + std::to_string(c + 1), 1);
                bono.Kit = std::make_unique<TBono>();
                bono.Kit->SetCodigo("BN");
                bono.EsKit = true;
                t.CalcularTotales(q);
                return true;
            },
            [](int, std::minstd_rand &) {}, [](int) {});
        std::set<int> tomados, bonos;
        for (int c = 0; c < cajas; ++c) {
            const std::string donde = "round " + std::to_string(ronda) + ", register " + std::to_string(c + 1);
            if (!cierres[c].leido) fallos.push_back(donde + ": not read");
            if (!cierres[c].rechazo.empty()) fallos.push_back(donde + " refused: «" + cierres[c].rechazo + "»");
            const std::string ticket =
                " FROM VENCIMIENTOTPV WHERE TICKET_ = " + std::to_string(numero) + " AND SERIE_ = " +
                std::to_string(11 + c);
            const int guardados = db_->scalar("SELECT COUNT(*)" + ticket).toInt();
            if (guardados != 1) fallos.push_back(donde + ": " + std::to_string(guardados) + " receivables");
            else tomados.insert(db_->scalar("SELECT VENCIMIENTO_" + ticket).toInt());
            const std::string bono = " FROM CLIBONO WHERE TICKET_ = " + std::to_string(numero) +
                                     " AND SERIE_ = " + std::to_string(11 + c);
            const int emitidos = db_->scalar("SELECT COUNT(*)" + bono).toInt();
            if (emitidos != 1) fallos.push_back(donde + ": " + std::to_string(emitidos) + " vouchers");
            else bonos.insert(db_->scalar("SELECT IDCLIBONO_" + bono).toInt());
        }
        if (static_cast<int>(bonos.size()) != cajas)
            fallos.push_back("round " + std::to_string(ronda) + ": the vouchers took " +
                             ::testing::PrintToString(bonos));
        if (tomados != libres)
            fallos.push_back("round " + std::to_string(ronda) + ": the receivables took " +
                             ::testing::PrintToString(tomados) + ", the first free were " +
                             ::testing::PrintToString(libres));
    }
    EXPECT_TRUE(fallos.empty()) << fallos.size() << " faults, the first: " << fallos.front();
}

INSTANTIATE_TEST_SUITE_P(Cajas, TicketsACuentaALaVez, ::testing::Values(1, 2, 3),
                         [](const auto &info) { return std::to_string(info.param) + (info.param == 1 ? "Caja" : "Cajas"); });

}  // namespace
