// A parked or reserved ticket that two registers close. The register that
// comes second finds the open copy gone (the other one committed its close)
// or being closed (not committed yet): its close is refused whole, in
// Spanish, naming the ticket and the open copy; it stores no second closed
// ticket, takes no stock a second time, leaves no receivable, and the ticket
// in memory stands as the register had it. Closing at the same moment, on
// threads with their own connections, every round keeps exactly one.
#include "catalogue/Bono.h"
#include "db/Error.h"
#include "testsupport/ALaVez.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "tickets/tests/LineasPrueba.h"
#include "treasury/Caja.h"
#include "treasury/VencimientoTPV.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

enum class Abierto { Aparcado, Reservado };

// A new open ticket numbered `numero` of customer `cliente` with `lineas`
// (article, quantity), parked in series 5 at register 6 (its ID "ID-<numero>")
// or reserved, committed as the point-of-sale leaves it.
void AbrirTicket(db::Database &base, Abierto abierto, int numero, int cliente,
           const std::vector<std::pair<std::string, double>> &lineas) {
    db::Transaction tr(base);
    db::Query q(tr);
    db::Statement s(tr);
    TTicket t;
    t.Turno.Caja->Almacen.SetCodigo("A01");
    t.Cliente.SetCodigo(cliente);
    t.Cliente.Consultar(q);
    for (const auto &[articulo, cantidad] : lineas) prueba::Linea(*t.Lineas, t, articulo, cantidad);
    t.CalcularTotales(q);
    if (abierto == Abierto::Aparcado) {
        testsupport::InsertarFila(tr, "TICKET_APARCADO",
                                  {{"TICKET_", numero}, {"SERIE_", 5}, {"CAJA_", 6},
                                   {"ID", "ID-" + std::to_string(numero)}, {"CLIENTE_", cliente}});
        t.SetTicketAparcado(numero);
        t.SetSerieAparcado(5);
        t.SetCajaAparcado(6);
        if (t.ActualizarAparcado(s) != 1) throw std::runtime_error("the parked ticket was not stored");
    } else {
        testsupport::InsertarFila(tr, "TICKET_RESERVADO", {{"TICKET_", numero}, {"CLIENTE_", cliente}});
        t.SetNumero(numero);
        if (t.ActualizarReservado(s) != 1) throw std::runtime_error("the reserved ticket was not stored");
    }
    tr.commit();
}

// The ticket numbered for register `caja` (its series is 10 + caja),
// leaving 2.5 on account.
void Numerar(TTicket &t, int caja, int numero) {
    t.SetNumero(numero);
    t.SetSerie(10 + caja);
    t.Turno.Caja->SetCodigo(caja);
    t.SetNuevo(true);
    t.CUENTA = 2.5;
    t.CrearVencimiento(t.CUENTA);
}

// Closing as the register does: the ticket stored, then its stock taken.
void Cerrar(TTicket &t, db::Statement &s) {
    t.Guardar(s);
    t.ActualizarStock(s);
}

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

    // A new open ticket of customer 15 with one A and two B.
    static void Abrir(Abierto abierto, int numero) {
        AbrirTicket(db_->db(), abierto, numero, 15, {{"A", 1}, {"B", 2}});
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

// Registers that read the same parked or reserved ticket and close it, each
// on its own thread and connection (testsupport::TomadaUnaVez): one closes
// it, takes its stock once and leaves one receivable; every other is refused
// whole. Registers each closing a ticket of their own are never refused.
// Each ticket is of a customer and an article of its own, and each
// register's receivable carries an id of its own: what is checked is the
// open copy, not the customer's balance row or the receivables' numbering.
void AbrirEn(testsupport::TestDatabase &base, Abierto abierto, int n) {
    const std::string numero = std::to_string(n);
    base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (" + std::to_string(1000 + n) + ", 'Cliente " + numero +
              "')");
    base.exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('A" + numero + "', 'Ficha " + numero +
              "', 1)");
    base.exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A" + numero + "', 'A01', 100)");
    AbrirTicket(base.db(), abierto, n, 1000 + n, {{"A" + numero, 2}});
}

testsupport::Toma Cerrado(const char *nombre, Abierto abierto) {
    const auto cuantas = [](testsupport::TestDatabase &base, const std::string &sql) {
        return base.scalar(sql).toDouble();
    };
    return {nombre,
            [](testsupport::TestDatabase &) {},
            [abierto](testsupport::TestDatabase &base, int n) { AbrirEn(base, abierto, n); },
            [abierto](db::Transaction &tr, int caja, int n) -> std::function<void()> {
                auto t = std::make_shared<TTicket>();
                t->SetNumero(n);
                t->SetSerie(5);
                db::Query q(tr);
                if ((abierto == Abierto::Aparcado ? t->ConsultarAparcado(q) : t->ConsultarReservado(q)) == 0)
                    throw std::runtime_error("the open ticket was not read");
                return [t, caja, n, &tr] {
                    db::Statement s(tr);
                    Numerar(*t, caja + 1, n);
                    t->Vencimiento->SetCodigo(100000 + 10 * n + caja);
                    Cerrar(*t, s);
                };
            },
            [](int caja, int n) { return "el ticket " + std::to_string(11 + caja) + "/" + std::to_string(n); },
            [abierto](int n) {
                return "otro terminal ya ha cerrado o eliminado " +
                       std::string(abierto == Abierto::Aparcado ? "el ticket aparcado 5/" : "el ticket reservado ") +
                       std::to_string(n) + ".";
            },
            [cuantas](testsupport::TestDatabase &base, int n) -> ::testing::AssertionResult {
                const std::string numero = std::to_string(n);
                const double cerrados = cuantas(base, "SELECT COUNT(*) FROM TICKET WHERE TICKET_ = " + numero);
                const double cuenta = cuantas(base, "SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE TICKET_ = " + numero);
                const double stock = cuantas(base, "SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'A" + numero + "'");
                const double abiertos =
                    cuantas(base, "SELECT COUNT(*) FROM TICKET_APARCADO WHERE TICKET_ = " + numero) +
                    cuantas(base, "SELECT COUNT(*) FROM TICKET_RESERVADO WHERE TICKET_ = " + numero);
                if (cerrados == 1 && cuenta == 1 && stock == 98 && abiertos == 0) return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << cerrados << " closed tickets, " << cuenta << " receivables, "
                                                     << stock << " of the article left of 100 (2 sold), " << abiertos
                                                     << " open copies";
            }};
}

ZEL_TOMAS_A_LA_VEZ(TicketCerradoALaVez,
                   (std::vector{Cerrado("Aparcado", Abierto::Aparcado), Cerrado("Reservado", Abierto::Reservado)}), 12,
                   3);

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
    testsupport::Terminales cajasALaVez(*db_, cajas);

    std::vector<std::string> fallos;
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        const int numero = primero + ronda;
        const std::set<int> libres = PrimerosLibres(cajas);
        const std::vector<testsupport::Turno> cierres = cajasALaVez.Ronda(
            [numero](int c, db::Transaction &tr) -> std::function<void()> {
                auto t = std::make_shared<TTicket>();
                db::Query q(tr);
                t->Turno.Caja->Almacen.SetCodigo("A01");
                t->Cliente.SetCodigo(31 + c);
                t->Cliente.Consultar(q);
                prueba::Linea(*t->Lineas, *t, "R" + std::to_string(c + 1), 1);
                TLineaVenta &bono = prueba::Linea(*t->Lineas, *t, "R" + std::to_string(c + 1), 1);
                bono.Kit = std::make_unique<TBono>();
                bono.Kit->SetCodigo("BN");
                bono.EsKit = true;
                t->CalcularTotales(q);
                return [t, c, numero, &tr] {
                    db::Statement s(tr);
                    Numerar(*t, c + 1, numero);
                    Cerrar(*t, s);
                };
            },
            false, ronda);
        std::set<int> tomados, bonos;
        for (int c = 0; c < cajas; ++c) {
            const std::string donde = "round " + std::to_string(ronda) + ", register " + std::to_string(c + 1);
            if (!cierres[c].guardado) fallos.push_back(donde + " refused: «" + cierres[c].rechazo + "»");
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

// Registers each closing a parked ticket of their own at once, 2.5 on
// account, where the tickets share the article's stock row, the customer's
// balance row, or both: the other register's change of the shared row is no
// reason to refuse a save that takes nothing of anyone's. Every close is
// kept, and the stock and the balance move once per ticket closed.
constexpr int kClienteComun = 2000;
constexpr double kStockComun = 1000;

testsupport::Toma Compartido(const char *nombre, bool articulo, bool cliente) {
    const auto cuantas = [](testsupport::TestDatabase &base, const std::string &sql) {
        return base.scalar(sql).toDouble();
    };
    return {nombre,
            [](testsupport::TestDatabase &base) {
                base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (" +
                          std::to_string(kClienteComun) + ", 'Cliente común', 0, 0, 0)");
                base.exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('COMUN', 'Ficha común', 1)");
                base.exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('COMUN', 'A01', " +
                          std::to_string(kStockComun) + ")");
            },
            [articulo, cliente](testsupport::TestDatabase &base, int n) {
                const std::string numero = std::to_string(n);
                if (!cliente)
                    base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (" + std::to_string(1000 + n) +
                              ", 'Cliente " + numero + "')");
                if (!articulo) {
                    base.exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('A" + numero +
                              "', 'Ficha " + numero + "', 1)");
                    base.exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A" + numero +
                              "', 'A01', 100)");
                }
                AbrirTicket(base.db(), Abierto::Aparcado, n, cliente ? kClienteComun : 1000 + n,
                            {{articulo ? std::string("COMUN") : "A" + numero, 2}});
            },
            Cerrado(nombre, Abierto::Aparcado).tomar,
            [](int caja, int n) { return "el ticket " + std::to_string(11 + caja) + "/" + std::to_string(n); },
            [](int) { return std::string(); },
            [articulo, cliente, cuantas](testsupport::TestDatabase &base, int n) -> ::testing::AssertionResult {
                const std::string numero = std::to_string(n);
                const double cerrados = cuantas(base, "SELECT COUNT(*) FROM TICKET WHERE TICKET_ = " + numero);
                const double cuenta = cuantas(base, "SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE TICKET_ = " + numero);
                const double todos = cuantas(base, "SELECT COUNT(*) FROM TICKET");
                const double stock =
                    cuantas(base, "SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = '" +
                                      (articulo ? std::string("COMUN") : "A" + numero) + "'");
                const double stockEsperado = articulo ? kStockComun - 2 * todos : 98;
                const std::string clienteSql =
                    " FROM CLIENTE WHERE CLIENTE_ = " + std::to_string(cliente ? kClienteComun : 1000 + n);
                const double debe = cuantas(base, "SELECT COALESCE(DEBE, 0)" + clienteSql);
                const double saldo = cuantas(base, "SELECT COALESCE(SALDO, 0)" + clienteSql);
                const double debeEsperado = 2.5 * (cliente ? todos : 1);
                if (cerrados == 1 && cuenta == 1 && stock == stockEsperado && debe == debeEsperado &&
                    saldo == debeEsperado)
                    return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure()
                       << cerrados << " closed tickets, " << cuenta << " receivables; of " << todos
                       << " tickets closed, the article has " << stock << " (" << stockEsperado
                       << " expected) and the customer owes " << debe << " with balance " << saldo << " ("
                       << debeEsperado << " expected)";
            }};
}

class TicketPropioALaVez : public ::testing::TestWithParam<std::tuple<testsupport::Toma, int>> {};

TEST_P(TicketPropioALaVez, TerminalsSharingAStoredCounterAreNeverRefused) {
    EXPECT_TRUE(testsupport::CadaUnaLaSuya(std::get<0>(GetParam()), std::get<1>(GetParam()), 40));
}

INSTANTIATE_TEST_SUITE_P(Contadores, TicketPropioALaVez,
                         ::testing::Combine(::testing::Values(Compartido("MismoArticulo", true, false),
                                                              Compartido("MismoCliente", false, true),
                                                              Compartido("MismoArticuloYCliente", true, true)),
                                            ::testing::Values(2, 3)),
                         testsupport::NombreDeToma);

}  // namespace
