// Every master of the parties read by a fresh object and saved again,
// unchanged, leaves every row of every table as it was, and a second fresh
// object does the same. The rows are as other terminals of the suite leave
// them: optional columns NULL, codes of contacts and lines with gaps, dates
// with their time, the columns' extremes, flags other programs set, columns
// this program never reads.
#include "parties/Cliente.h"
#include "parties/Proveedor.h"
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
    const char *nombre;
    std::function<std::unique_ptr<TObjetoGestion>()> nuevo;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

template <class T, class Clave>
std::function<std::unique_ptr<TObjetoGestion>()> Con(Clave clave) {
    return [clave] {
        auto objeto = std::make_unique<T>();
        objeto->SetKeyValue(db::Value(clave));
        return std::unique_ptr<TObjetoGestion>(std::move(objeto));
    };
}

class MaestrosReleidosTest : public MaestrosDeOtraTerminalTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(MaestrosReleidosTest, AFreshObjectReadsItAndSavesItUnchanged) {
    const Caso &c = GetParam();
    const Instantanea antes = testsupport::TomarInstantanea(*tr_);
    for (const char *vez : {"primera", "segunda"}) {
        SCOPED_TRACE(vez);
        std::unique_ptr<TObjetoGestion> objeto = c.nuevo();
        ASSERT_GT(objeto->Consultar(*q_), 0);
        EXPECT_FALSE(objeto->Nuevo);
        objeto->Actualizar(*s_);
        const std::string cambios = Diferencias(antes, testsupport::TomarInstantanea(*tr_));
        EXPECT_TRUE(cambios.empty()) << cambios;
    }
    for (const auto &m : messages_.messages()) ADD_FAILURE() << "mensaje: " << m.message;
}

const Caso kCasos[] = {
    {"ClienteConSusFilas", Con<TCliente>(3)},
    {"ClienteDeColumnasNulas", Con<TCliente>(4)},
    {"Proveedor", Con<TProveedor>(std::string("P1"))},
    {"ProveedorDeColumnasNulas", Con<TProveedor>(std::string("P2"))},
};

INSTANTIATE_TEST_SUITE_P(Maestros, MaestrosReleidosTest, ::testing::ValuesIn(kCasos),
                         [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
