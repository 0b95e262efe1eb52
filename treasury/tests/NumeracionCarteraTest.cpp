// The portfolio's numberings against the engine: due dates, movements,
// instalments and cash movements are numbered from 1 over the numbers in use;
// with every number up to the ceiling taken none is handed out, the taken
// ceiling least of all.
#include "framework/CodigoLibre.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Campos.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace {

class NumeracionCarteraTest : public MasterDbTest<> {
protected:
    // The numbers from 1 to `hasta`, in order, on the fixture's query.
    db::Query &Numeros(int hasta) {
        q_->close();
        q_->sql().clear();
        q_->sql().add("SELECT N FROM " + testsupport::NumerosHasta(hasta) + " ORDER BY N");
        q_->open();
        return *q_;
    }
};

TEST_F(NumeracionCarteraTest, AtTheCeilingTakenNoneIsFree) {
    EXPECT_EQ(cartera::PrimerLibre(Numeros(4), 5), 5);
    EXPECT_THROW(cartera::PrimerLibre(Numeros(5), 5), std::runtime_error);
    EXPECT_EQ(framework::PrimerLibreHasta(Numeros(4), 5, 1, framework::Repetidos::PorFila), std::optional<int>(5));
    EXPECT_EQ(framework::PrimerLibreHasta(Numeros(5), 5, 1, framework::Repetidos::PorFila), std::nullopt);
    EXPECT_EQ(framework::PrimerLibreHasta(Numeros(2), 5, 1, framework::Repetidos::PorFila), std::optional<int>(3));
}

}  // namespace
