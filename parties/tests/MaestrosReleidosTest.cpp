// Every master of the parties read by a fresh object and saved again,
// unchanged, leaves every row of every table as it was, and a second fresh
// object does the same. The rows are as other terminals of the suite leave
// them: optional columns NULL, codes of contacts and lines with gaps, dates
// with their time, the columns' extremes, flags other programs set, columns
// this program never reads.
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
#include "testsupport/Instantanea.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using testsupport::Diferencias;
using testsupport::Instantanea;

// A fresh object that holds only the key of a stored record.
struct Caso {
    // The name becomes the last part of the test's full name, so it has to be unique within the
    // table and made of letters, digits or underscores, as GoogleTest requires.
    const char *nombre;
    // A factory rather than an object: the test calls it once per pass, so nothing the first
    // object loaded or kept can reach the second one.
    std::function<std::unique_ptr<TObjetoGestion>()> nuevo;
};

// GoogleTest finds this by argument lookup and prints the case name in failures; without it the
// struct would be dumped as raw bytes.
void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

// The key type is deduced from the argument, so Con<TCliente>(3) holds an int and
// Con<TProveedor>(std::string("P1")) a string. The lambda keeps its own copy, which stays valid
// after this call returns.
template <class T, class Clave>
std::function<std::unique_ptr<TObjetoGestion>()> Con(Clave clave) {
    return [clave] {
        auto objeto = std::make_unique<T>();
        objeto->SetKeyValue(db::Value(clave));
        // The move converts the pointer to the base type, so T must derive from TObjetoGestion.
        return std::unique_ptr<TObjetoGestion>(std::move(objeto));
    };
}

// Does the same as Con, but sets the key through SetCodigo instead of a db::Value.
std::function<std::unique_ptr<TObjetoGestion>()> Estado(int codigo) {
    return [codigo] {
        auto estado = std::make_unique<TEstadoCita>();
        estado->SetCodigo(codigo);
        return std::unique_ptr<TObjetoGestion>(std::move(estado));
    };
}

// Here the key is assigned straight to its field before the read.
std::function<std::unique_ptr<TObjetoGestion>()> Cita(int codigo) {
    return [codigo] {
        auto cita = std::make_unique<TCita>();
        cita->cita_ = codigo;
        return std::unique_ptr<TObjetoGestion>(std::move(cita));
    };
}

// The key has three parts, so a single key value will not do. The lambda copies the pointers, not
// the characters, so pass string literals or other text that lives as long as the table.
std::function<std::unique_ptr<TObjetoGestion>()> Centros(const char *oc, const char *og, const char *ut) {
    return [=] {
        auto centros = std::make_unique<TCentrosAdministrativos>();
        centros->OC_CODIGO = oc;
        centros->OG_CODIGO = og;
        centros->UT_CODIGO = ut;
        return std::unique_ptr<TObjetoGestion>(std::move(centros));
    };
}

class MaestrosReleidosTest : public MaestrosDeOtraTerminalTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(MaestrosReleidosTest, AFreshObjectReadsItAndSavesItUnchanged) {
    const Caso &c = GetParam();
    // Both passes are compared with this one snapshot, taken before any object exists. A change
    // made by the first save therefore also shows up in the second comparison.
    const Instantanea antes = testsupport::TomarInstantanea(*tr_);
    // The second pass reads what the first one saved, with nothing restored in between, so it also
    // covers a value that only shifts once it has been written by this program.
    for (const char *vez : {"primera", "segunda"}) {
        SCOPED_TRACE(vez);
        std::unique_ptr<TObjetoGestion> objeto = c.nuevo();
        // Stops the case when the key finds no row. Otherwise a save that touches nothing would
        // leave the tables equal and the case would pass without testing anything.
        ASSERT_GT(objeto->Consultar(*q_), 0);
        EXPECT_FALSE(objeto->Nuevo);
        objeto->Actualizar(*s_);
        const std::string cambios = Diferencias(antes, testsupport::TomarInstantanea(*tr_));
        EXPECT_TRUE(cambios.empty()) << cambios;
    }
    // Equal tables are not enough: a message recorded during the reads or saves fails the case
    // too, one failure for each message.
    for (const auto &m : messages_.messages()) ADD_FAILURE() << "mensaje: " << m.message;
}

// Every key here must exist in the rows the fixture stores. Text keys are wrapped in std::string
// because a bare literal would make Con deduce and capture a pointer.
const Caso kCasos[] = {
    {"ClienteConSusFilas", Con<TCliente>(3)},
    {"ClienteDeColumnasNulas", Con<TCliente>(4)},
    {"Proveedor", Con<TProveedor>(std::string("P1"))},
    {"ProveedorDeColumnasNulas", Con<TProveedor>(std::string("P2"))},
    {"Vendedor", Con<TVendedor>(std::string("V1"))},
    {"VendedorDeColumnasNulas", Con<TVendedor>(std::string("V2"))},
    {"GrupoDeClientes", Con<TGrupoCliente>(std::string("G1"))},
    {"GrupoDeClientesDeColumnasNulas", Con<TGrupoCliente>(std::string("G2"))},
    {"FormaDeEnvio", Con<TFormaEnvio>(std::string("FE1"))},
    {"FormaDeEnvioDeColumnasNulas", Con<TFormaEnvio>(std::string("FE2"))},
    {"TarifaConLineas", Con<TTarifaVenta>(2)},
    {"TarifaSinLineas", Con<TTarifaVenta>(3)},
    {"TablaDeComisiones", Con<TTablaComision>(4)},
    {"TablaDeComisionesVacia", Con<TTablaComision>(5)},
    {"Rapel", Con<TRapel>(6)},
    {"RapelDeColumnasNulas", Con<TRapel>(7)},
    {"PosibleCliente", Con<TPosibleCliente>(8)},
    {"PosibleClienteDeColumnasNulas", Con<TPosibleCliente>(9)},
    {"PosibleProveedor", Con<TPosibleProveedor>(std::string("PP1"))},
    {"PosibleProveedorDeColumnasNulas", Con<TPosibleProveedor>(std::string("PP2"))},
    {"Cita", Cita(10)},
    {"CitaDeColumnasNulas", Cita(11)},
    {"EstadoDeCita", Estado(2)},
    {"EstadoDeCitaDeColumnasNulas", Estado(3)},
    {"TipoDeTarjeta", Con<TTipoTarjetaFidelizacion>(5)},
    {"TipoDeTarjetaDeColumnasNulas", Con<TTipoTarjetaFidelizacion>(6)},
    {"TarjetaDeFidelizacion", Con<TTarjetaFidelizacion>(std::string("T0003"))},
    {"TarjetaDeFidelizacionDeColumnasNulas", Con<TTarjetaFidelizacion>(std::string("T0004"))},
    {"CentrosAdministrativos", Centros("OC1", "OG1", "UT1")},
    {"CentrosAdministrativosDeColumnasNulas", Centros("OC2", "OG2", "UT2")},
    {"VehiculoDeCliente", Con<TAutomovil>(std::string("1234ABC"))},
    {"VehiculoDeSubcuenta", Con<TAutomovil>(std::string("5678DEF"))},
    {"VehiculoDeColumnasNulas", Con<TAutomovil>(std::string("9999ZZZ"))},
};

INSTANTIATE_TEST_SUITE_P(Maestros, MaestrosReleidosTest, ::testing::ValuesIn(kCasos),
                         [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
