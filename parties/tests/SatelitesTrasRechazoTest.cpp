// A record's save writes rows of other objects it holds (a customer's bank
// account and its bank, a bank's accounts, a ticket's new breakdown and its
// receivable), and
// those objects mark themselves saved as they are written. When a later row
// of the same save is refused, every row goes back, and so must those marks:
// the user saves again once the other terminal lets go, and what the user
// changed is stored. One case per object a save marks, each refused by a
// later row another terminal holds, on the real engine.
#include "catalogue/Desglose.h"
#include "parties/Cliente.h"
#include "parties/Proveedor.h"
#include "parties/tests/MaestrosDeOtraTerminal.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "treasury/Banco.h"
#include "treasury/Caja.h"
#include "treasury/CuentaBancaria.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Satelite {
    const char *nombre;
    // Reads the record the user edits and changes an object it holds; gives
    // back the save, which the user makes twice.
    std::function<std::function<void(db::Statement &)>(db::Query &)> editar;
    const char *retenida;  // a later row of the save, held by another terminal
    const char *guardado;  // the user's change as stored
    const char *esperado;
};

void PrintTo(const Satelite &s, std::ostream *os) { *os << s.nombre; }

class SatelitesTrasRechazoTest : public MaestrosDeOtraTerminalGuardadosTest,
                                 public ::testing::WithParamInterface<Satelite> {};

TEST_P(SatelitesTrasRechazoTest, SavedAgainOnceLetGoItStoresWhatTheUserChanged) {
    const Satelite &c = GetParam();
    std::function<void(db::Statement &)> guardar;
    EXPECT_TRUE(testsupport::GuardadoTrasRechazo(
        *db_, {c.retenida, [&](db::Query &q) { guardar = c.editar(q); }, [&](db::Statement &s) { guardar(s); },
               c.guardado, c.esperado}));
}

const char *const kIban = "ES7921001234461234567890";
const char *const kIbanGuardado = "SELECT IBAN FROM CUENTABANCARIA WHERE ENTIDAD = 2100 AND SUCURSAL = 1234 AND "
                                  "CUENTA_ = 1234567890";

// Customer 3 read, its account given a new IBAN (and `cambiar` more).
std::function<void(db::Statement &)> ClienteConOtroIban(db::Query &q,
                                                        const std::function<void(TCliente &)> &cambiar = {}) {
    auto c = std::make_shared<TCliente>();
    c->SetCodigo(3);
    EXPECT_EQ(c->Consultar(q), 1);
    c->CuentaBancaria->IBAN = kIban;
    c->CuentaBancaria->SetModificado(true);
    if (cambiar) cambiar(*c);
    return [c](db::Statement &s) { c->Actualizar(s); };
}

// Bank 2100/1234 read with its account, the account given a new IBAN when
// asked, and accounts of these numbers added.
std::function<void(db::Statement &)> BancoConCuentas(db::Query &q, bool otroIban, std::vector<std::int64_t> nuevas) {
    auto b = std::make_shared<TBanco>();
    b->SetEntidad(2100);
    b->SetSucursal(1234);
    EXPECT_EQ(b->Consultar(q), 1);
    EXPECT_EQ(b->GetNumCuentas(), 1);
    if (otroIban) {
        b->GetCuenta(0)->IBAN = kIban;
        b->GetCuenta(0)->SetModificado(true);
    }
    for (std::int64_t numero : nuevas) {
        auto cuenta = std::make_unique<TCuentaBancaria>();
        cuenta->SetCuenta(numero);
        cuenta->IBAN = "ES00" + std::to_string(numero);
        b->AddCuenta(std::move(cuenta));
    }
    return [b](db::Statement &s) { b->Actualizar(s); };
}

// A new ticket 3/42 of register 2 for customer 3, owing 2.5 on account,
// with a line of ART1 sold with a breakdown chosen on the terminal: the
// breakdown is stored with the line, and the receivable's balance moves the
// customer's row last.
std::function<void(db::Statement &)> TicketConDesgloseNuevo(db::Query &q) {
    auto t = std::make_shared<TTicket>();
    t->SetNumero(42);
    t->SetSerie(3);
    t->Turno.Caja->SetCodigo(2);
    t->Cliente.SetCodigo(3);
    EXPECT_EQ(t->Cliente.Consultar(q), 1);
    auto l = std::make_unique<TLineaVenta>();
    l->Documento = t.get();
    l->Articulo.SetCodigo("ART1");
    l->SetCantidad(1);
    l->SetPrecio(2.5);
    auto d = std::make_unique<TDesglose>();
    d->DESGLOSE_ = 4;
    d->SetFactor(3);
    d->Articulo = &l->Articulo;
    d->Seleccionado = true;
    l->Articulo.Desgloses->Add(std::move(d));
    t->Lineas->push_back(std::move(l));
    t->CalcularTotales(q);
    t->CUENTA = 2.5;
    t->CrearVencimiento(t->CUENTA);
    return [t](db::Statement &s) { t->Guardar(s); };
}

const Satelite kSatelites[] = {
    // The customer's account is written after its contacts, its files after
    // the account.
    {"ClienteSuCuentaConSusFicherosRetenidos", [](db::Query &q) { return ClienteConOtroIban(q); },
     "UPDATE FICHERO_CLIENTE SET PATH = PATH WHERE CLIENTE_ = 3", kIbanGuardado, kIban},
    // The bank's BIC is written after the account.
    {"ClienteSuCuentaConSuBancoRetenido",
     [](db::Query &q) {
         return ClienteConOtroIban(q, [](TCliente &c) {
             c.BancoCuenta->BIC = "CAIXESBB666";
             c.BancoCuenta->SetModificado(true);
         });
     },
     "UPDATE BANCO SET NOMBREENTIDAD = NOMBREENTIDAD WHERE ENTIDAD = 2100 AND SUCURSAL = 1234", kIbanGuardado,
     kIban},
    {"ClienteSuBancoConSusFicherosRetenidos",
     [](db::Query &q) {
         auto c = std::make_shared<TCliente>();
         c->SetCodigo(3);
         EXPECT_EQ(c->Consultar(q), 1);
         c->BancoCuenta->BIC = "CAIXESBB666";
         c->BancoCuenta->SetModificado(true);
         return std::function<void(db::Statement &)>([c](db::Statement &s) { c->Actualizar(s); });
     },
     "UPDATE FICHERO_CLIENTE SET PATH = PATH WHERE CLIENTE_ = 3",
     "SELECT BIC FROM BANCO WHERE ENTIDAD = 2100 AND SUCURSAL = 1234", "CAIXESBB666"},
    {"ProveedorSuCuentaConSusFicherosRetenidos",
     [](db::Query &q) {
         auto p = std::make_shared<TProveedor>();
         p->SetCodigo("P1");
         EXPECT_EQ(p->Consultar(q), 1);
         p->CuentaBancaria->IBAN = kIban;
         p->CuentaBancaria->SetModificado(true);
         return std::function<void(db::Statement &)>([p](db::Statement &s) { p->Actualizar(s); });
     },
     "UPDATE FICHERO_PROVEEDOR SET PATH = PATH WHERE PROVEEDOR_ = 'P1'", kIbanGuardado, kIban},
    // A bank's accounts are written in the order it lists them: the one it
    // read, then the new one, whose number another terminal is storing.
    {"BancoSuCuentaConOtraQueOtroGuarda", [](db::Query &q) { return BancoConCuentas(q, true, {555}); },
     "INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_) VALUES (2100, 1234, 555)", kIbanGuardado, kIban},
    {"BancoUnaCuentaNuevaConOtraQueOtroGuarda", [](db::Query &q) { return BancoConCuentas(q, false, {444, 555}); },
     "INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_) VALUES (2100, 1234, 555)",
     "SELECT IBAN FROM CUENTABANCARIA WHERE ENTIDAD = 2100 AND SUCURSAL = 1234 AND CUENTA_ = 444", "ES00444"},
    // The breakdown, and the receivable with it.
    {"TicketSuDesgloseNuevoConElClienteRetenido", TicketConDesgloseNuevo,
     "UPDATE CLIENTE SET NOMBRE = NOMBRE WHERE CLIENTE_ = 3",
     "SELECT (SELECT COUNT(*) FROM DESGLOSE WHERE ARTICULO_ = 'ART1' AND DESGLOSE_ = 4) || '/' || "
     "(SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE TICKET_ = 42 AND SERIE_ = 3) FROM RDB$DATABASE",
     "1/1"},
};

INSTANTIATE_TEST_SUITE_P(Casos, SatelitesTrasRechazoTest, ::testing::ValuesIn(kSatelites),
                         testsupport::NombreDeCaso());

}  // namespace
