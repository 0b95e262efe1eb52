// Delivery notes and invoices name a customer's contact by its number
// (SALIDAALMACEN.NUMEROCONT_ and AUTORIZADO_, FACTURA.NUMEROCONT_): after the
// customer is saved, however its list of contacts was reordered, shortened
// or lengthened, each document still names the contact it named.
#include "framework/Serie.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "parties/Cliente.h"
#include "parties/tests/MaestrosDeOtraTerminal.h"
#include "stockdocs/AlbaranVenta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

struct Cambio {
    const char *nombre;
    std::function<void(TCliente &)> aplicar;  // what the user does to the list before saving
};

void PrintTo(const Cambio &c, std::ostream *os) { *os << c.nombre; }

class ContactosDeDocumentosTest : public MaestrosDeOtraTerminalTest, public ::testing::WithParamInterface<Cambio> {
protected:
    void SetUp() override {
        MaestrosDeOtraTerminalTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tienda')");
        // Customer 3's contacts are 2, 3 and 5; the note names 3 and, as
        // the one who may sign for it, 2; the invoice names 3.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, NOMCLI, FECHA, NUMEROCONT_, "
             "AUTORIZADO_) VALUES (10, 3, 40, 3, 'Bar Pepe', '2026-03-04 10:00:00', 3, 2)");
        Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, NOMCLI, NUMEROCONT_) VALUES (3, 41, 3, 'Bar Pepe', 3)");
    }
};

TEST_P(ContactosDeDocumentosTest, EachDocumentStillNamesItsContactAfterTheCustomerIsSaved) {
    TCliente cliente;
    cliente.SetCodigo(3);
    ASSERT_EQ(cliente.Consultar(*q_), 1);
    GetParam().aplicar(cliente);
    ASSERT_EQ(cliente.Actualizar(*s_), 1);

    TAlbaranVenta nota;
    nota.Serie->SetSerie(3);
    nota.SetNumero(40);
    ASSERT_EQ(nota.Consultar(*q_), 1);
    EXPECT_EQ(nota.ContactoCliente->CONTACTO_NOMBRE, "Contacto 3");
    EXPECT_EQ(nota.ContactoCliente->NUMEROCONT_, 3);
    EXPECT_EQ(nota.Autorizado->CONTACTO_NOMBRE, "Contacto 2");

    TFacturaSalidaAlmacen factura;
    factura.Serie->SetSerie(3);
    factura.SetNumero(41);
    ASSERT_EQ(factura.Consultar(*q_), 1);
    EXPECT_EQ(factura.ContactoCliente->CONTACTO_NOMBRE, "Contacto 3");
}

const Cambio kCambios[] = {
    {"NingunCambio", [](TCliente &) {}},
    {"OrdenInvertido", [](TCliente &c) { std::reverse(c.Contactos.begin(), c.Contactos.end()); }},
    // Contact 5 goes and a new one comes: the new one takes a number of its
    // own, not one a document may name.
    {"UnoQuitadoYOtroNuevo",
     [](TCliente &c) {
         c.Contactos.erase(c.Contactos.begin() + 2);
         c.Contactos.push_back(std::make_unique<TContactoCliente>());
         c.Contactos.back()->CONTACTO_NOMBRE = "Nuevo";
     }},
};

INSTANTIATE_TEST_SUITE_P(Cambios, ContactosDeDocumentosTest, ::testing::ValuesIn(kCambios),
                         [](const auto &info) { return std::string(info.param.nombre); });

// The new contact is numbered after the highest stored, the one that went
// included, and the Intrastat kind another program set stays.
TEST_F(MaestrosDeOtraTerminalTest, ANewContactTakesTheNumberAfterTheHighestAndTheRestKeepTheirRows) {
    TCliente cliente;
    cliente.SetCodigo(3);
    ASSERT_EQ(cliente.Consultar(*q_), 1);
    cliente.Contactos.erase(cliente.Contactos.begin() + 2);
    cliente.Contactos.push_back(std::make_unique<TContactoCliente>());
    cliente.Contactos.back()->CONTACTO_NOMBRE = "Nuevo";
    ASSERT_EQ(cliente.Actualizar(*s_), 1);
    EXPECT_EQ(testsupport::Filas(*tr_, "SELECT NUMEROCONT_, CONTACTO_NOMBRE, CONTACTO_FAX FROM CONTACTOCLI WHERE "
                                       "CLIENTE_ = 3 ORDER BY NUMEROCONT_"),
              (std::vector<std::string>{"2|Contacto 2|", "3|Contacto 3|", "6|Nuevo|"}));
    EXPECT_EQ(cliente.Contactos.back()->NUMEROCONT_, 6);
    EXPECT_EQ(Scalar("SELECT INTST_TIPO FROM CLIENTE WHERE CLIENTE_ = 3"), db::Value("I"));
}

}  // namespace
