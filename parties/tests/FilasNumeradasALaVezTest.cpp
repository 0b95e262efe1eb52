// A new row numbered under its owner (a tariff's line, a customer's or a
// supplier's contact, a delivery address) takes the number after the
// highest stored. Another terminal may be storing a row of the same owner
// and number at that moment, unseen until it commits: the save is not
// refused for it. The new row takes the next number, and the record in
// memory holds the number its row was stored under. On the real engine,
// the other terminal on a connection of its own.
#include "parties/Cliente.h"
#include "parties/Contacto.h"
#include "parties/DireccionEnvio.h"
#include "parties/Proveedor.h"
#include "parties/TarifaVenta.h"
#include "parties/tests/MaestrosDeOtraTerminal.h"
#include "testsupport/GuardadoDeNuevo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct FilaNumerada {
    const char *nombre;
    // Reads the owner, adds the new row, saves; the number the row holds then.
    std::function<int(db::Query &, db::Statement &)> guardar;
    const char *deOtro;    // the row another terminal is storing, uncommitted
    const char *guardada;  // the new row's number as stored
    int numero;            // the number after the other terminal's
};

void PrintTo(const FilaNumerada &f, std::ostream *os) { *os << f.nombre; }

class FilasNumeradasALaVezTest : public MaestrosDeOtraTerminalGuardadosTest,
                                 public ::testing::WithParamInterface<FilaNumerada> {};

TEST_P(FilasNumeradasALaVezTest, TheNewRowTakesTheNextNumberAndTheSaveIsKept) {
    const FilaNumerada &f = GetParam();
    {
        testsupport::OtraTerminal otra(*db_, f.deOtro);
        db::Transaction tr(db_->db());
        db::Query q(tr);
        db::Statement s(tr);
        try {
            EXPECT_EQ(f.guardar(q, s), f.numero) << "the number the row holds in memory";
            tr.commit();
        } catch (const db::Error &e) {
            ADD_FAILURE() << "refused: " << e.what();
        }
    }
    EXPECT_EQ(db_->scalar(f.guardada), db::Value(f.numero));
}

// The owner read, a new item appended to its list (`lista`) and filled by
// `llenar`, the owner saved: the number the item holds then (`numero`).
template <class Duenyo, class Item, class Clave>
std::function<int(db::Query &, db::Statement &)> ConFilaNueva(Clave codigo,
                                                          std::vector<std::unique_ptr<Item>> Duenyo::*lista,
                                                          void (*llenar)(Item &), int (*numero)(const Item &)) {
    return [=](db::Query &q, db::Statement &s) {
        Duenyo d;
        d.SetCodigo(codigo);
        EXPECT_EQ(d.Consultar(q), 1);
        (d.*lista).push_back(std::make_unique<Item>());
        llenar(*(d.*lista).back());
        d.Actualizar(s);
        return numero(*(d.*lista).back());
    };
}

void Nombrada(TContacto &c) { c.CONTACTO_NOMBRE = "Nueva"; }
int NumeroDe(const TContacto &c) { return c.NUMEROCONT_; }

const FilaNumerada kFilas[] = {
    // Lines 1, 2 and 5 stored: the new one would take 6.
    {"TarifaSuLineaNueva",
     [](db::Query &q, db::Statement &s) {
         TTarifaVenta t;
         t.SetKeyValue(db::Value(2));
         EXPECT_EQ(t.Consultar(q), 3) << "its lines";
         t.DESCTARIFA = "Minoristas";
         TLineaTarifaVenta &l = t.AddLinea();
         l.PTV = 3;
         t.Actualizar(s);
         return l.NUMLIN_;
     },
     "INSERT INTO TARIFASVENTA (TARIFA_, NUMLIN_) VALUES (2, 6)",
     "SELECT NUMLIN_ FROM TARIFASVENTA WHERE TARIFA_ = 2 AND PTV = 3", 7},
    // Contacts 2, 3 and 5 stored: the new one would take 6.
    {"ClienteSuContactoNuevo",
     ConFilaNueva<TCliente, TContactoCliente>(3, &TCliente::Contactos, [](TContactoCliente &c) { Nombrada(c); },
                                              [](const TContactoCliente &c) { return NumeroDe(c); }),
     "INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_) VALUES (3, 6)",
     "SELECT NUMEROCONT_ FROM CONTACTOCLI WHERE CLIENTE_ = 3 AND CONTACTO_NOMBRE = 'Nueva'", 7},
    // Addresses 1 and 4 stored: the new one would take 5.
    {"ClienteSuDireccionNueva",
     ConFilaNueva<TCliente, TDireccionEnvio>(
         3, &TCliente::DireccionesEnvio, [](TDireccionEnvio &d) { d.SetDireccion("Muelle nuevo"); },
         [](const TDireccionEnvio &d) { return d.NUMERO; }),
     "INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO) VALUES (3, 5)",
     "SELECT NUMERO FROM DIRECCIONENVIO WHERE CLIENTE_ = 3 AND ENVIO_DIRECCION = 'Muelle nuevo'", 6},
    // Contacts 1 and 4 stored: the new one would take 5.
    {"ProveedorSuContactoNuevo",
     ConFilaNueva<TProveedor, TContactoProveedor>(std::string("P1"), &TProveedor::Contactos,
                                                  [](TContactoProveedor &c) { Nombrada(c); },
                                                  [](const TContactoProveedor &c) { return NumeroDe(c); }),
     "INSERT INTO CONTACTOPROV (PROVEEDOR_, NUMEROCONT_) VALUES ('P1', 5)",
     "SELECT NUMEROCONT_ FROM CONTACTOPROV WHERE PROVEEDOR_ = 'P1' AND CONTACTO_NOMBRE = 'Nueva'", 6},
};

INSTANTIATE_TEST_SUITE_P(Casos, FilasNumeradasALaVezTest, ::testing::ValuesIn(kFilas), testsupport::NombreDeCaso());

}  // namespace
