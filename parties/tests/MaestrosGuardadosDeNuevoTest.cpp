// Every master of the parties read by a fresh object and saved again,
// unchanged, leaves every row of every table it owns as it was, and a second
// fresh object does the same: as this program left the rows (optional
// columns NULL, codes of contacts and lines with gaps, dates with their
// time, the columns' extremes, flags other programs set, columns this
// program never reads) and as each other program of the suite leaves them.
// Among them the values an older save lost: a country the PAIS table does
// not list, a lower-case flag, a trailing blank, a consent signed as 2, a
// breakdown an appointment's line names.
#include "parties/Automovil.h"
#include "parties/CentrosAdministrativos.h"
#include "parties/Cita.h"
#include "parties/Cliente.h"
#include "parties/EstadoCita.h"
#include "parties/FormaEnvio.h"
#include "parties/GrupoCliente.h"
#include "parties/PosibleCliente.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Rapel.h"
#include "parties/TablaComision.h"
#include "parties/TarifaVenta.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/TipoTarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "parties/tests/MaestrosDeOtraTerminal.h"
#include "testsupport/GuardadoDeNuevo.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::Con;
using testsupport::Dejadas;
using testsupport::Tabla;
using Nuevo = std::function<std::unique_ptr<TObjetoGestion>()>;
using enum testsupport::Dejadas;

struct Caso {
    const char *nombre;
    Nuevo nuevo;  // a fresh object that holds only the record's key
    std::vector<Tabla> tablas;
    int filas = 1;  // what its update answers
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

Nuevo Estado(int codigo) {
    return Con<TEstadoCita>([codigo](TEstadoCita &e) { e.SetCodigo(codigo); });
}

Nuevo Cita(int codigo) {
    return Con<TCita>([codigo](TCita &c) { c.cita_ = codigo; });
}

Nuevo Centros(const char *oc, const char *og, const char *ut) {
    return Con<TCentrosAdministrativos>([=](TCentrosAdministrativos &c) {
        c.OC_CODIGO = oc;
        c.OG_CODIGO = og;
        c.UT_CODIGO = ut;
    });
}

// A customer's own rows: its head and every satellite it reads and writes.
std::vector<Tabla> DelCliente(int codigo) {
    const std::string c = "CLIENTE_ = " + std::to_string(codigo);
    return {{"CLIENTE", c},        {"CONTACTOCLI", c}, {"DIRECCIONENVIO", c}, {"OBSERVACIONES", c},
            {"FICHERO_CLIENTE", c}, {"SUBCUENTA", c},   {"AUTOMOVIL", c}};
}

const Caso kCasos[] = {
    {"ClienteConSusFilas", Con<TCliente>(3), DelCliente(3)},
    {"ClienteDeColumnasNulas", Con<TCliente>(4), DelCliente(4)},
    {"Proveedor", Con<TProveedor>(std::string("P1")),
     {{"PROVEEDOR", "PROVEEDOR_ = 'P1'"}, {"CONTACTOPROV", "PROVEEDOR_ = 'P1'"},
      {"FICHERO_PROVEEDOR", "PROVEEDOR_ = 'P1'"}}},
    {"ProveedorDeColumnasNulas", Con<TProveedor>(std::string("P2")), {{"PROVEEDOR", "PROVEEDOR_ = 'P2'"}}},
    // The profile is what the seller's save asks of it.
    {"Vendedor", Con<TVendedor>(std::string("V1")),
     {{"VENDEDOR", "VENDEDOR_ = 'V1'", {"PERFIL_"}}, {"VEND_DEFVAL", "VENDEDOR_ = 'V1'"},
      {"FICHERO_VENDEDOR", "VENDEDOR_ = 'V1'"}}},
    {"VendedorDeColumnasNulas", Con<TVendedor>(std::string("V2")), {{"VENDEDOR", "VENDEDOR_ = 'V2'", {"PERFIL_"}}}},
    {"GrupoDeClientes", Con<TGrupoCliente>(std::string("G1")), {{"GRUPO_CLIENTE", "GRUPO_CLIENTE_ = 'G1'"}}},
    {"GrupoDeClientesDeColumnasNulas", Con<TGrupoCliente>(std::string("G2")),
     {{"GRUPO_CLIENTE", "GRUPO_CLIENTE_ = 'G2'"}}},
    {"FormaDeEnvio", Con<TFormaEnvio>(std::string("FE1")), {{"FORMAENVIO", "FORMAENVIO_ = 'FE1'"}}},
    {"FormaDeEnvioDeColumnasNulas", Con<TFormaEnvio>(std::string("FE2")), {{"FORMAENVIO", "FORMAENVIO_ = 'FE2'"}}},
    {"TarifaConLineas", Con<TTarifaVenta>(2), {{"TARIFAVENTA", "TARIFA_ = 2"}, {"TARIFASVENTA", "TARIFA_ = 2"}}},
    {"TarifaSinLineas", Con<TTarifaVenta>(3), {{"TARIFAVENTA", "TARIFA_ = 3"}}},
    {"TablaDeComisiones", Con<TTablaComision>(4), {{"COMISIONVENDEDOR", "TABLACOMISION_ = 4"}}, 2},
    {"TablaDeComisionesVacia", Con<TTablaComision>(5), {{"COMISIONVENDEDOR", "TABLACOMISION_ = 5"}}},
    {"Rapel", Con<TRapel>(6), {{"RAPEL", "RAPEL_ = 6"}, {"RAPEL_TRAMO", "RAPEL_ = 6"}}},
    {"RapelDeColumnasNulas", Con<TRapel>(7), {{"RAPEL", "RAPEL_ = 7"}, {"RAPEL_TRAMO", "RAPEL_ = 7"}}},
    {"PosibleCliente", Con<TPosibleCliente>(8), {{"POSIBLECLIENTE", "POSIBLECLIENTE_ = 8"}}},
    {"PosibleClienteDeColumnasNulas", Con<TPosibleCliente>(9), {{"POSIBLECLIENTE", "POSIBLECLIENTE_ = 9"}}},
    {"PosibleProveedor", Con<TPosibleProveedor>(std::string("PP1")),
     {{"POSIBLEPROVEEDOR", "POSIBLEPROVEEDOR_ = 'PP1'"}}},
    {"PosibleProveedorDeColumnasNulas", Con<TPosibleProveedor>(std::string("PP2")),
     {{"POSIBLEPROVEEDOR", "POSIBLEPROVEEDOR_ = 'PP2'"}}},
    {"Cita", Cita(10), {{"CITA", "CITA_ = 10"}, {"ARTCITA", "CITA_ = 10"}}},
    {"CitaDeColumnasNulas", Cita(11), {{"CITA", "CITA_ = 11"}}},
    {"EstadoDeCita", Estado(2), {{"ESTADOCITA", "ESTADO_ = 2"}}},
    {"EstadoDeCitaDeColumnasNulas", Estado(3), {{"ESTADOCITA", "ESTADO_ = 3"}}},
    {"TipoDeTarjeta", Con<TTipoTarjetaFidelizacion>(5),
     {{"FIDE_TIPO_TARJETA", "FIDE_TT_TIPO_ = 5"}, {"FIDE_DETALLE_TIPO_TARJETA", "FIDE_TT_TIPO_ = 5"}}},
    {"TipoDeTarjetaDeColumnasNulas", Con<TTipoTarjetaFidelizacion>(6), {{"FIDE_TIPO_TARJETA", "FIDE_TT_TIPO_ = 6"}}},
    // The card is found by its number: that column stays.
    {"TarjetaDeFidelizacion", Con<TTarjetaFidelizacion>(std::string("T0003")),
     {{"CLIENTE", "CLIENTE_ = 3", {"TFIDE_NUMERO_"}}}},
    {"TarjetaDeFidelizacionDeColumnasNulas", Con<TTarjetaFidelizacion>(std::string("T0004")),
     {{"CLIENTE", "CLIENTE_ = 4", {"TFIDE_NUMERO_"}}}},
    {"CentrosAdministrativos", Centros("OC1", "OG1", "UT1"),
     {{"FACE_CENTROS_ADMINISTRATIVOS", "OC_CODIGO = 'OC1'"}, {"FACE_ORG_PROPONENTE", "OC_CODIGO = 'OC1'"}}},
    {"CentrosAdministrativosDeColumnasNulas", Centros("OC2", "OG2", "UT2"),
     {{"FACE_CENTROS_ADMINISTRATIVOS", "OC_CODIGO = 'OC2'"}}},
    {"VehiculoDeCliente", Con<TAutomovil>(std::string("1234ABC")), {{"AUTOMOVIL", "MATRICULA_ = '1234ABC'"}}},
    {"VehiculoDeSubcuenta", Con<TAutomovil>(std::string("5678DEF")), {{"AUTOMOVIL", "MATRICULA_ = '5678DEF'"}}},
    {"VehiculoDeColumnasNulas", Con<TAutomovil>(std::string("9999ZZZ")), {{"AUTOMOVIL", "MATRICULA_ = '9999ZZZ'"}}},
};

// The ways other programs leave a record's rows that change something of
// them; a record not listed holds nothing any way changes (NULL in every
// column but its key: its plain round trip is its case).
const std::map<std::string, std::vector<Dejadas>> kDejadas = {
    {"ClienteConSusFilas", {Nulos, Minusculas, Blancos, FechasConHora, CodigosSinFila, Extremos}},
    {"ClienteDeColumnasNulas", {Nulos, Blancos, Sincronizadas, CodigosSinFila, Extremos}},
    {"Proveedor", {Nulos, Minusculas, Blancos, FechasConHora, CodigosSinFila, Extremos}},
    {"ProveedorDeColumnasNulas", {CodigosSinFila}},
    {"Vendedor", {Nulos, Minusculas, Blancos, FechasConHora, CodigosSinFila, Extremos}},
    {"VendedorDeColumnasNulas", {CodigosSinFila}},
    {"GrupoDeClientes", {Nulos, Blancos, Extremos}},
    {"FormaDeEnvio", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"FormaDeEnvioDeColumnasNulas", {CodigosSinFila}},
    {"TarifaConLineas", {Nulos, Minusculas, Blancos, FechasConHora, CodigosSinFila, Extremos}},
    {"TablaDeComisiones", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"TablaDeComisionesVacia", {CodigosSinFila}},
    {"Rapel", {Nulos, Minusculas, Blancos, CodigosSinFila, Extremos}},
    {"RapelDeColumnasNulas", {CodigosSinFila}},
    {"PosibleCliente", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"PosibleClienteDeColumnasNulas", {CodigosSinFila}},
    {"PosibleProveedor", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"PosibleProveedorDeColumnasNulas", {CodigosSinFila}},
    {"Cita", {Nulos, Minusculas, Blancos, FechasConHora, CodigosSinFila, Extremos}},
    {"CitaDeColumnasNulas", {CodigosSinFila}},
    {"EstadoDeCita", {Nulos, Blancos, Extremos}},
    {"TipoDeTarjeta", {Nulos, Minusculas, Blancos, FechasConHora, CodigosSinFila, Extremos}},
    {"TarjetaDeFidelizacion", {Nulos, Minusculas, Blancos, FechasConHora, CodigosSinFila, Extremos}},
    {"TarjetaDeFidelizacionDeColumnasNulas", {Nulos, Blancos, Sincronizadas, CodigosSinFila, Extremos}},
    {"CentrosAdministrativos", {Nulos, Blancos, Extremos}},
    {"VehiculoDeCliente", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"VehiculoDeSubcuenta", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"VehiculoDeColumnasNulas", {CodigosSinFila}},
};

std::vector<Dejadas> DejadasDe(const Caso &c) {
    const auto dejadas = kDejadas.find(c.nombre);
    return dejadas == kDejadas.end() ? std::vector<Dejadas>{} : dejadas->second;
}

class MaestroGuardadoDeNuevo : public MaestrosDeOtraTerminalTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(MaestroGuardadoDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(GetParam().nuevo, GetParam().filas)));
}

INSTANTIATE_TEST_SUITE_P(Maestros, MaestroGuardadoDeNuevo, ::testing::ValuesIn(kCasos), testsupport::NombreDeCaso());

// The same record as each other program leaves its rows, each way that
// changes something of them.
class MaestroDejadoPorOtros : public MaestrosDeOtraTerminalTest,
                              public ::testing::WithParamInterface<std::tuple<Caso, Dejadas>> {};

TEST_P(MaestroDejadoPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    const auto &[caso, como] = GetParam();
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, caso.tablas, como));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(caso.nuevo, caso.filas)));
}

INSTANTIATE_TEST_SUITE_P(Maestros, MaestroDejadoPorOtros,
                         ::testing::ValuesIn(testsupport::ConSusDejadas(kCasos, DejadasDe)),
                         testsupport::NombreDeCaso());

// The ways a record leaves out change nothing of its rows.
TEST_P(MaestroGuardadoDeNuevo, TheWaysItLeavesOutChangeNothingOfItsRows) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, GetParam().tablas, DejadasDe(GetParam())));
}

// A value another program of the suite stores, which an older save rewrote:
// the row as that program leaves it, read and saved unchanged, keeps it.
struct Guardado {
    const char *nombre;
    const char *otroPrograma;  // the UPDATE that leaves the value
    const char *consulta;      // the value, read back
    const char *esperado;      // as that program left it
    Nuevo nuevo;
};

void PrintTo(const Guardado &g, std::ostream *os) { *os << g.nombre; }

class ValorDeOtroPrograma : public MaestrosDeOtraTerminalTest, public ::testing::WithParamInterface<Guardado> {};

TEST_P(ValorDeOtroPrograma, StaysAsStoredThroughAnUnchangedSave) {
    const Guardado &g = GetParam();
    Exec(g.otroPrograma);
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(g.nuevo)));
    EXPECT_EQ(testsupport::Filas(*tr_, g.consulta), std::vector<std::string>{g.esperado});
}

const Guardado kGuardados[] = {
    // A foreign customer: the PAIS table lists only Spain.
    {"ClienteDeAndorra", "UPDATE CLIENTE SET PAIS_ = 20, PAIS = 'Andorra' WHERE CLIENTE_ = 3",
     "SELECT PAIS_, PAIS, PROVINCIA_, PROVINCIA FROM CLIENTE WHERE CLIENTE_ = 3", "20|Andorra|11|Cádiz",
     Con<TCliente>(3)},
    {"ProveedorDeFrancia", "UPDATE PROVEEDOR SET PAIS_ = 250, PAIS = 'Francia' WHERE PROVEEDOR_ = 'P1'",
     "SELECT PAIS_, PAIS, PROVINCIA_, PROVINCIA FROM PROVEEDOR WHERE PROVEEDOR_ = 'P1'", "250|Francia|11|Cádiz",
     Con<TProveedor>(std::string("P1"))},
    {"ClienteConRecargoEnMinuscula",
     "UPDATE CLIENTE SET CONRECARGO = 's', CLIVALIDADO = 's', ENVIO_PROMOCIONES = 's' WHERE CLIENTE_ = 3",
     "SELECT CONRECARGO, CLIVALIDADO, ENVIO_PROMOCIONES FROM CLIENTE WHERE CLIENTE_ = 3", "s|s|s", Con<TCliente>(3)},
    {"ClienteConTipoDeOperacionConBlanco", "UPDATE CLIENTE SET TIPOOPER = 'AB ' WHERE CLIENTE_ = 3",
     "SELECT TIPOOPER || '#' FROM CLIENTE WHERE CLIENTE_ = 3", "AB #", Con<TCliente>(3)},
    {"ClienteConConsentimientoDos", "UPDATE CLIENTE SET LOPD_FIRMADO = 2 WHERE CLIENTE_ = 3",
     "SELECT LOPD_FIRMADO FROM CLIENTE WHERE CLIENTE_ = 3", "2", Con<TCliente>(3)},
    {"ProveedorValidadoEnMinuscula", "UPDATE PROVEEDOR SET PRVVALIDADO = 's' WHERE PROVEEDOR_ = 'P1'",
     "SELECT PRVVALIDADO FROM PROVEEDOR WHERE PROVEEDOR_ = 'P1'", "s", Con<TProveedor>(std::string("P1"))},
    {"LineaDeTarifaActivaEnMinuscula", "UPDATE TARIFASVENTA SET PERIODOACTIVO = 's' WHERE TARIFA_ = 2 AND NUMLIN_ = 1",
     "SELECT PERIODOACTIVO FROM TARIFASVENTA WHERE TARIFA_ = 2 AND NUMLIN_ = 1", "s", Con<TTarifaVenta>(2)},
    {"CitaEnviadaEnMinuscula", "UPDATE CITA SET ENVIADA = 's' WHERE CITA_ = 10",
     "SELECT ENVIADA FROM CITA WHERE CITA_ = 10", "s", Cita(10)},
    {"LineaDeCitaConSuDesglose", "UPDATE ARTCITA SET DESGLOSE_ = 4 WHERE CITA_ = 10 AND ORDEN = 0",
     "SELECT DESGLOSE_ FROM ARTCITA WHERE CITA_ = 10 AND ORDEN = 0", "4", Cita(10)},
};

INSTANTIATE_TEST_SUITE_P(Valores, ValorDeOtroPrograma, ::testing::ValuesIn(kGuardados), testsupport::NombreDeCaso());

}  // namespace
