// Amounts other terminals move while a copy sits on a screen: a loyalty
// card's points, a customer's or supplier's balance, an advance's used
// amount. Terminals on threads of their own, each with its own connection,
// read the same record; the even ones move the amount, the odd ones save
// the copy they read, changed elsewhere or not at all. At once and one
// after another, the stored amount is what every kept move made it: a copy
// saved stale puts back nothing, and two moves both count.
#include "catalogue/Articulo.h"
#include "parties/Cliente.h"
#include "parties/Proveedor.h"
#include "parties/TarjetaFidelizacion.h"
#include "testsupport/ALaVez.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VtoAnticipoCobro.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::TestDatabase;

// How each terminal's save names its record, as the object said it when it
// read it.
class Nombres {
public:
    void Poner(int t, const std::string &nombre) {
        std::lock_guard lock(mutex_);
        nombres_[t] = nombre;
    }
    std::string De(int t) {
        std::lock_guard lock(mutex_);
        return nombres_[t];
    }

private:
    std::mutex mutex_;
    std::map<int, std::string> nombres_;
};

void Libros(TestDatabase &base) {
    base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, TLFFIJO, DEBE, HABER, SALDO, TFIDE_NUMERO_, TFIDE_SALDO, "
              "TFIDE_ACTIVA) VALUES (21, 'Ana', '600000000', 100, 30, 70, 'T1', 1000, 'S')");
    base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, TLFFIJO, DEBE, HABER, SALDO) VALUES ('P1', 'Harinas', "
              "'900000000', 10, 40, 30)");
    base.exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION) VALUES ('UN', 'Unidades')");
    base.exec("INSERT INTO ARTICULO (ARTICULO_, MAGNITUD_, NOMBRE, DISPONIBILIDAD, CANTDISPONIBLE) VALUES ('ART', "
              "'UN', 'Croquetas', 1, 500)");
    base.exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (900, 'A', 1000)");
    base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (900, 1, 'C', 1000)");
    base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER, SUBTIPO, USADO, CONCEPTO) VALUES "
              "(900, 2, 'C', 1000, 'A', 0, 'Anticipo')");
}

// The record of key `clave` as a terminal's screen holds it once read.
template <class T>
std::shared_ptr<T> Leido(db::Transaction &tr, const db::Value &clave) {
    auto registro = std::make_shared<T>();
    registro->SetKeyValue(clave);
    db::Query q(tr);
    if (registro->Consultar(q) != 1) throw std::runtime_error(registro->NombreRegistro() + " was not read");
    return registro;
}

std::shared_ptr<TCliente> ClienteLeido(db::Transaction &tr) { return Leido<TCliente>(tr, 21); }
std::shared_ptr<TProveedor> ProveedorLeido(db::Transaction &tr) { return Leido<TProveedor>(tr, std::string("P1")); }
std::shared_ptr<TTarjetaFidelizacion> TarjetaLeida(db::Transaction &tr) {
    return Leido<TTarjetaFidelizacion>(tr, std::string("T1"));
}
// An article holds its unit, VAT type, family and subfamily as the back office builds them.
std::shared_ptr<TArticulo> ArticuloLeido(db::Transaction &tr) {
    std::shared_ptr<TArticulo> articulo = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    articulo->SetCodigo("ART");
    db::Query q(tr);
    if (articulo->Consultar(q) != 1) throw std::runtime_error("the article was not read");
    return articulo;
}

// Movement 2 of advance 900, as the advance read with its movements holds it.
std::shared_ptr<TMovimientoCartera> AnticipoLeido(db::Transaction &tr) {
    auto anticipo = std::make_shared<TVtoAnticipoCobro>();
    anticipo->SetCodigo(900);
    db::Query q(tr);
    anticipo->LoadMovimientos(q);
    for (const auto &m : anticipo->Movimientos)
        if (m && m->NUMERO == 2) return std::shared_ptr<TMovimientoCartera>(anticipo, m.get());
    throw std::runtime_error("the advance's movement 2 was not read");
}

// A save that returns no row saved is no save.
void Guardado(int filas) {
    if (filas != 1) throw std::runtime_error("the save stored " + std::to_string(filas) + " rows");
}

// A stored number that must equal what the kept moves made of it: each
// kept even terminal moves it by `paso`.
struct Cuenta {
    std::string columna;  // "SELECT <columna> FROM …"
    double inicial;
    double paso;
};

testsupport::Importe Fila(const char *nombre, Cuenta cuenta,
                          std::function<std::function<void()>(db::Transaction &, int t, Nombres &)> mover) {
    auto nombres = std::make_shared<Nombres>();
    auto esperado = std::make_shared<double>(cuenta.inicial);
    return {nombre,
            [esperado, cuenta](TestDatabase &base) {
                *esperado = cuenta.inicial;
                Libros(base);
            },
            [](TestDatabase &, int) {},
            [nombres, mover](db::Transaction &tr, int t, int) { return mover(tr, t, *nombres); },
            [nombres](int t, int) { return nombres->De(t); },
            false,
            [esperado, cuenta](TestDatabase &base, int, const std::vector<bool> &guardados) -> ::testing::AssertionResult {
                for (std::size_t t = 0; t < guardados.size(); t += 2) *esperado += guardados[t] ? cuenta.paso : 0;
                const db::Value v = base.scalar("SELECT " + cuenta.columna);
                if (!v.isNull() && v.toDouble() == *esperado) return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << cuenta.columna << " is " << (v.isNull() ? "NULL" : v.toString())
                                                     << " where " << *esperado << " is right";
            }};
}

// 20 points redeemed through the card: its balance read, lowered, saved.
int Canjear(TTarjetaFidelizacion &tarjeta, db::Statement &s) {
    tarjeta.TFIDE_SALDO -= 20;
    return tarjeta.Actualizar(s);
}

// A terminal's part where every terminal reads the same record: the even
// ones move the amount, the odd ones save the copy they read.
template <class T>
std::function<std::function<void()>(db::Transaction &, int, Nombres &)> MueveOGuarda(
    std::shared_ptr<T> (*leer)(db::Transaction &), std::function<int(T &, db::Statement &)> mover,
    std::function<int(T &, db::Statement &, int t)> guardar) {
    return [=](db::Transaction &tr, int t, Nombres &nombres) -> std::function<void()> {
        auto registro = leer(tr);
        nombres.Poner(t, registro->NombreRegistro());
        return [=, &tr] {
            db::Statement s(tr);
            Guardado(t % 2 == 0 ? mover(*registro, s) : guardar(*registro, s, t));
        };
    };
}

std::vector<testsupport::Importe> Importes() {
    const Cuenta puntos{"TFIDE_SALDO FROM CLIENTE WHERE CLIENTE_ = 21", 1000, -20};
    return {
        Fila("PuntosYTarjetaSinCambios", puntos,
             MueveOGuarda<TTarjetaFidelizacion>(TarjetaLeida, Canjear,
                                                [](TTarjetaFidelizacion &c, db::Statement &s, int) { return c.Actualizar(s); })),
        Fila("PuntosYTarjetaActivada", puntos,
             MueveOGuarda<TTarjetaFidelizacion>(TarjetaLeida, Canjear, [](TTarjetaFidelizacion &c, db::Statement &s, int) {
                 c.TFIDE_ACTIVA = !c.TFIDE_ACTIVA;
                 return c.Actualizar(s);
             })),
        Fila("PuntosYTelefonoDelCliente", puntos,
             [](db::Transaction &tr, int t, Nombres &nombres) -> std::function<void()> {
                 if (t % 2 == 0)
                     return MueveOGuarda<TTarjetaFidelizacion>(TarjetaLeida, Canjear, nullptr)(tr, t, nombres);
                 return MueveOGuarda<TCliente>(ClienteLeido, nullptr, [](TCliente &c, db::Statement &s, int u) {
                     c.TLFFIJO = "61000000" + std::to_string(u);
                     return c.Actualizar(s);
                 })(tr, t, nombres);
             }),
        // The balance moved by 10 through ActualizarSaldo, the debit by 3
        // through ActualizarDebeHaber, the customer saved with its balance.
        Fila("SaldoDelCliente", {"SALDO FROM CLIENTE WHERE CLIENTE_ = 21", 70, 10},
             MueveOGuarda<TCliente>(
                 ClienteLeido,
                 [](TCliente &c, db::Statement &s) {
                     c.SetSaldo(c.SALDO + 10);
                     return c.ActualizarSaldo(s);
                 },
                 [](TCliente &c, db::Statement &s, int) {
                     c.SaldoModificado = true;
                     return c.Actualizar(s);
                 })),
        Fila("DebeDelCliente", {"DEBE FROM CLIENTE WHERE CLIENTE_ = 21", 100, 3},
             MueveOGuarda<TCliente>(
                 ClienteLeido, [](TCliente &c, db::Statement &s) { return c.ActualizarDebeHaber(s, c.DEBE + 3, c.HABER); },
                 [](TCliente &c, db::Statement &s, int t) {
                     c.SaldoModificado = true;
                     c.TLFFIJO = "61111111" + std::to_string(t);
                     return c.Actualizar(s);
                 })),
        Fila("SaldoDelProveedor", {"SALDO FROM PROVEEDOR WHERE PROVEEDOR_ = 'P1'", 30, 10},
             MueveOGuarda<TProveedor>(
                 ProveedorLeido,
                 [](TProveedor &p, db::Statement &s) {
                     p.SetSaldo(p.SALDO + 10);
                     return p.ActualizarSaldo(s);
                 },
                 [](TProveedor &p, db::Statement &s, int t) {
                     p.TLFFIJO = "91111111" + std::to_string(t);
                     return p.Actualizar(s);
                 })),
        // An invoice's due dates added to the supplier's debit and credit.
        Fila("HaberDelProveedor", {"HABER FROM PROVEEDOR WHERE PROVEEDOR_ = 'P1'", 40, 7},
             MueveOGuarda<TProveedor>(
                 ProveedorLeido, [](TProveedor &p, db::Statement &s) { return p.ActualizarDebeHaber(s, p.DEBE, p.HABER + 7); },
                 [](TProveedor &p, db::Statement &s, int t) {
                     p.TLFFIJO = "92222222" + std::to_string(t);
                     return p.Actualizar(s);
                 })),
        // An advance used by a document while its movement is saved from a
        // portfolio screen that read it before.
        Fila("UsadoDelAnticipo", {"USADO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = 900 AND NUMERO = 2", 0, 1},
             MueveOGuarda<TMovimientoCartera>(
                 AnticipoLeido, [](TMovimientoCartera &m, db::Statement &s) { return m.ActualizarUsado(s, 1); },
                 [](TMovimientoCartera &m, db::Statement &s, int t) {
                     m.CONCEPTO = "Anticipo visto en " + std::to_string(t);
                     return m.Actualizar(s);
                 })),
        // Units of a dish sold at registers while the article is saved from
        // the back office with another alias.
        Fila("DisponibleDelArticulo", {"CANTDISPONIBLE FROM ARTICULO WHERE ARTICULO_ = 'ART'", 500, -2},
             MueveOGuarda<TArticulo>(
                 ArticuloLeido,
                 [](TArticulo &a, db::Statement &s) {
                     if (!a.DescontarCantDisponible(s, 2)) return 0;
                     // The register's step commits on its own; the round ends an empty transaction.
                     s.transaction().ensureStarted();
                     return 1;
                 },
                 [](TArticulo &a, db::Statement &s, int t) {
                     a.ARTALIAS = "Croquetas " + std::to_string(t);
                     return a.Actualizar(s);
                 })),
    };
}

class ImportesALaVez : public ::testing::TestWithParam<std::tuple<testsupport::Importe, int>> {};

TEST_P(ImportesALaVez, EveryKeptMoveCountsAndAStaleCopyPutsNothingBack) {
    EXPECT_TRUE(testsupport::ImporteCuadra(std::get<0>(GetParam()), std::get<1>(GetParam()), 12));
}

INSTANTIATE_TEST_SUITE_P(Importes, ImportesALaVez, ::testing::Combine(::testing::ValuesIn(Importes()), ::testing::Values(2, 3)),
                         testsupport::NombreDeImporte);

}  // namespace
