// One stored yes/no flag, one reading: every reader of a column (the record
// that owns it, the documents that read it through their own queries, the
// searches that test it in SQL) gives the same answer for each way the
// suite's programs store it ('S', 's', 'N', 'n', NULL), against the engine.
// A unit counted in boxes, a customer exempt from VAT or with the surcharge,
// an own bank account and a closed rebate agreement.
#include "framework/Magnitud.h"
#include "invoices/FacturaTPV.h"
#include "parties/Cliente.h"
#include "parties/Rapel.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/LineaAlmacen.h"
#include "testsupport/Marcas.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "tickets/tests/LineasPrueba.h"
#include "treasury/Banco.h"
#include "treasury/Caja.h"
#include "treasury/CuentaBancaria.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

const db::DateTime kFecha = db::DateTime::fromParts(2026, 5, 10, 12, 0, 0);

// What one reader says of the flag: yes (boxes, exempt, own, closed) or no.
struct Lector {
    const char *nombre;
    std::function<bool(db::Query &, db::Statement &)> leer;
};

struct Columna {
    const char *nombre;
    const char *tabla;
    const char *columna;
    const char *condicion;  // the fixture's row
    std::vector<Lector> lectores;
};

void PrintTo(const Columna &c, std::ostream *os) { *os << c.nombre; }

// Customer 7 buys the beer A1 (family F1, subfamily S1, unit CJ) on ticket
// 3/41 of register 2, point-of-sale invoice 3/25 and delivery note 3/8, each
// stored with its one line; seller V1 sells in CJ; branch 2100/1 holds the
// account 555; agreement 20 of customer 7 covers A1 this year.
class MarcasLeidasTest : public MasterDbTest<>,
                         public ::testing::WithParamInterface<std::tuple<Columna, testsupport::MarcaGuardada>> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION, SEXAGESIMAL, PORCAJAS) VALUES ('CJ', 'Cajas', 'N', 'N')");
        Exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('F1', 'Bebidas')");
        Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('S1', 'F1', 'Cervezas')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, FAMILIA_, SUBFAMILIA_, FACTOR) VALUES ('A1', "
             "'Cerveza', 'CJ', 'F1', 'S1', 6)");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, EXENTOIVA, CONRECARGO) VALUES (7, 'Bar Central', 'N', 'N')");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, MAGNITUD_) VALUES ('V1', 'Luis', 'CJ')");
        Exec("INSERT INTO TICKET (TICKET_, SERIE_, CAJA_, CLIENTE_, FECHA_APERTURA) VALUES (41, 3, 2, 7, "
             "'2026-05-10 12:00:00')");
        Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, CANTIDAD) "
             "VALUES (41, 3, 2, 0, 'A1', 'F1', 'S1', 3)");
        Exec("INSERT INTO LINEAFACTURA (FACTURA_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, CANTIDAD) "
             "VALUES (25, 3, 2, 0, 'A1', 'F1', 'S1', 3)");
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA) VALUES (10, 3, 8, 7, "
             "'2026-05-10 12:00:00')");
        Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, MAGNITUD_, FAMILIA_, SUBFAMILIA_, "
             "CANTIDAD) VALUES (10, 3, 8, 0, 'A1', 'CJ', 'F1', 'S1', 3)");
        Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD) VALUES (2100, 1, 'Banco Uno')");
        Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, PROPIA) VALUES (2100, 1, 555, 'N')");
        prueba::Rapel([this](const std::string &sql) { Exec(sql); }, 20, 7, "ARTICULO_", "A1", 0.5, "2026-01-01",
                      "2026-12-31");
    }
};

// ---- The readers ---------------------------------------------------------------------------

bool PorCajasDeLaUnidad(db::Query &q, db::Statement &) {
    TMagnitud m;
    m.SetCodigo("CJ");
    EXPECT_EQ(m.Consultar(q), 1);
    return m.PORCAJAS;
}

bool PorCajasDelVendedor(db::Query &q, db::Statement &) {
    TVendedor v;
    v.SetVendedor("V1");
    EXPECT_EQ(v.Consultar(q), 1);
    return v.Magnitud->PORCAJAS;
}

// The unit of the first line of a stored sale, as the sale reads its lines.
template <class Venta>
bool PorCajasDeLaVenta(db::Query &q, int numero) {
    Venta venta;
    venta.SetNumero(numero);
    venta.SetSerie(3);
    EXPECT_EQ(venta.ConsultarLineas(q), 1);
    return venta.Lineas->empty() ? false : venta.Lineas->front()->Articulo.GetMagnitud().PORCAJAS;
}

TAlbaranVenta &Nota(TAlbaranVenta &nota) {
    nota.Serie->SetSerie(3);
    nota.SetNumero(8);
    return nota;
}

bool PorCajasDelAlbaran(db::Query &q, db::Statement &) {
    TAlbaranVenta nota;
    EXPECT_EQ(Nota(nota).ConsultarLineas(q), 1);
    return nota.Lineas.empty() ? false : nota.Lineas.front()->Articulo.GetMagnitud().PORCAJAS;
}

// The customer as the customer, the ticket and the delivery note read it.
template <bool TCliente::*marca>
std::vector<Lector> DelCliente() {
    return {{"Cliente",
             [](db::Query &q, db::Statement &) {
                 TCliente c;
                 c.SetCodigo(7);
                 EXPECT_EQ(c.Consultar(q), 1);
                 return c.*marca;
             }},
            {"Ticket",
             [](db::Query &q, db::Statement &) {
                 TTicket t;
                 t.SetNumero(41);
                 t.SetSerie(3);
                 EXPECT_EQ(t.Consultar(q), 1);
                 return t.Cliente.*marca;
             }},
            {"Albaran", [](db::Query &q, db::Statement &) {
                 TAlbaranVenta nota;
                 EXPECT_EQ(Nota(nota).Consultar(q), 1);
                 return nota.Cliente.*marca;
             }}};
}

bool PropiaLeidaPorLaCuenta(db::Query &q, db::Statement &) {
    TBanco banco;
    banco.SetEntidad(2100);
    banco.SetSucursal(1);
    TCuentaBancaria cuenta;
    cuenta.SetBanco(&banco);
    cuenta.SetCuenta(555);
    EXPECT_EQ(cuenta.Consultar(q), 1);
    return cuenta.PROPIA;
}

// The branch's list of its accounts, all of them or its own only.
bool PropiaEnLaListaDeLasPropias(db::Query &q, db::Statement &) {
    TBanco banco;
    banco.SetEntidad(2100);
    banco.SetSucursal(1);
    return banco.CargarCuentas(q, true) == 1;
}
bool PropiaEnLaListaDeTodas(db::Query &q, db::Statement &) {
    TBanco banco;
    banco.SetEntidad(2100);
    banco.SetSucursal(1);
    EXPECT_EQ(banco.CargarCuentas(q, false), 1);
    return banco.GetNumCuentas() == 1 && banco.GetCuenta(0)->PROPIA;
}

bool CerradoLeidoPorElRapel(db::Query &q, db::Statement &) {
    TRapel r;
    r.SetCodigo(20);
    EXPECT_EQ(r.Consultar(q), 1);
    return r.CERRADO;
}

// A sale of the beer to customer 7 looks for its agreement: a closed one
// gives the line none.
template <class Venta>
void LineaDeVenta(Venta &venta, int numero) {
    venta.SetNumero(numero);
    venta.SetSerie(3);
    venta.Turno.Caja->SetCodigo(2);
    venta.Cliente.SetCodigo(7);
    TLineaVenta &l = prueba::Linea(*venta.Lineas, venta, "A1", 3);
    l.Articulo.Familia->SetCodigo("F1");
    l.Articulo.SubFamilia->SetCodigo("S1");
    l.NUM_LIN = 0;
}
bool CerradoParaElTicket(db::Query &, db::Statement &s) {
    TTicket t;
    LineaDeVenta(t, 41);
    t.FechaApertura = kFecha;
    t.AplicarRapeles(s);
    return t.Lineas->front()->RAPEL_CODIGO != 20;
}
bool CerradoParaLaFacturaTPV(db::Query &, db::Statement &s) {
    TFacturaTPV f;
    LineaDeVenta(f, 25);
    f.SetFechaCierre(kFecha);
    f.ActualizarRapeles(s);
    return f.Lineas->front()->RAPEL_CODIGO != 20;
}
bool CerradoParaElAlbaran(db::Query &, db::Statement &s) {
    TAlbaranVenta nota;
    Nota(nota).SetFecha(kFecha);
    nota.Cliente.SetCodigo(7);
    auto l = std::make_unique<TLineaAlmacen>();
    l->DocumentoVenta = &nota;
    l->CANTIDAD = 3;
    l->Articulo.SetCodigo("A1");
    l->Articulo.Familia->SetCodigo("F1");
    l->Articulo.SubFamilia->SetCodigo("S1");
    nota.Lineas.push_back(std::move(l));
    nota.ActualizarRapeles(s);
    return nota.Lineas.front()->RAPEL_CODIGO != 20;
}

const std::vector<Columna> &Columnas() {
    static const std::vector<Columna> columnas = {
        {"UnidadPorCajas",
         "MAGNITUD",
         "PORCAJAS",
         "MAGNITUD_ = 'CJ'",
         {{"Unidad", PorCajasDeLaUnidad},
          {"Vendedor", PorCajasDelVendedor},
          {"Ticket", [](db::Query &q, db::Statement &) { return PorCajasDeLaVenta<TTicket>(q, 41); }},
          {"FacturaTPV", [](db::Query &q, db::Statement &) { return PorCajasDeLaVenta<TFacturaTPV>(q, 25); }},
          {"Albaran", PorCajasDelAlbaran}}},
        {"ClienteExentoDeIva", "CLIENTE", "EXENTOIVA", "CLIENTE_ = 7", DelCliente<&TCliente::EXENTOIVA>()},
        {"ClienteConRecargo", "CLIENTE", "CONRECARGO", "CLIENTE_ = 7", DelCliente<&TCliente::CONRECARGO>()},
        {"CuentaPropia",
         "CUENTABANCARIA",
         "PROPIA",
         "CUENTA_ = 555",
         {{"Cuenta", PropiaLeidaPorLaCuenta},
          {"SoloLasPropiasDelBanco", PropiaEnLaListaDeLasPropias},
          {"CuentasDelBanco", PropiaEnLaListaDeTodas}}},
        {"RapelCerrado",
         "RAPEL",
         "CERRADO",
         "RAPEL_ = 20",
         {{"Rapel", CerradoLeidoPorElRapel},
          {"BusquedaDelTicket", CerradoParaElTicket},
          {"BusquedaDeLaFacturaTPV", CerradoParaLaFacturaTPV},
          {"BusquedaDelAlbaran", CerradoParaElAlbaran}}},
    };
    return columnas;
}

TEST_P(MarcasLeidasTest, EveryReaderOfTheColumnGivesTheSameAnswer) {
    const auto &[columna, marca] = GetParam();
    Exec(std::string("UPDATE ") + columna.tabla + " SET " + columna.columna + " = " + marca.literal + " WHERE " +
         columna.condicion);
    for (const Lector &lector : columna.lectores) EXPECT_EQ(lector.leer(*q_, *s_), marca.si) << lector.nombre;
}

std::vector<std::tuple<Columna, testsupport::MarcaGuardada>> Casos() {
    std::vector<std::tuple<Columna, testsupport::MarcaGuardada>> casos;
    for (const Columna &c : Columnas())
        for (const testsupport::MarcaGuardada &m : testsupport::MarcasGuardadas()) casos.emplace_back(c, m);
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Columnas, MarcasLeidasTest, ::testing::ValuesIn(Casos()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).nombre) + "_" + std::get<1>(info.param).nombre;
                         });

}  // namespace
