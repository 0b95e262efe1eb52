// A point-of-sale invoice's stock and rebates against the engine: every kind
// of line taken out of the register's warehouse and put back exactly, the
// callback, and the customer's agreements refreshed on the invoice's lines
// and on the ticket lines they came from, as of the closing day.
#include "catalogue/Familia.h"
#include "catalogue/SubFamilia.h"
#include "invoices/FacturaTPV.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/tests/LineasPrueba.h"
#include "tickets/tests/StockPrueba.h"
#include "treasury/Caja.h"

#include <map>
#include <string>
#include <vector>

namespace {

class FacturaTPVStockTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        f_.Turno.Caja->Almacen.SetCodigo("A01");
        prueba::FilasStock([this](const std::string &sql) { Exec(sql); });
    }
    std::map<std::string, double> Stocks() { return prueba::Stocks(*tr_); }
    TLineaVenta &Linea(const std::string &articulo, double cantidad) {
        return prueba::Linea(*f_.Lineas, f_, articulo, cantidad);
    }
    TFacturaTPV f_;
};

TEST_F(FacturaTPVStockTest, EachKindOfLineIsTakenOutAndPutBackExactly) {
    const std::map<std::string, double> inicial = Stocks();
    const prueba::NuevaLineaStock linea = [this](const std::string &articulo, double cantidad) -> TLineaVenta & {
        return Linea(articulo, cantidad);
    };
    for (const prueba::CasoStock &c : prueba::CasosStock()) {
        f_.Lineas->clear();
        c.linea(linea, *q_);
        f_.Lineas->push_back(nullptr);  // an empty entry is skipped
        // Three rounds: applying and undoing never drifts.
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            f_.ActualizarStock(*s_);
            std::map<std::string, double> esperado = inicial;
            for (const auto &[articulo, cantidad] : c.salidas) esperado[articulo] -= cantidad;
            EXPECT_EQ(Stocks(), esperado) << c.nombre << " " << vuelta;
            f_.DeshacerStock(*s_);
            EXPECT_EQ(Stocks(), inicial) << c.nombre << " " << vuelta;
        }
    }
    EXPECT_EQ(Scalar("SELECT STOCK FROM ARTALMACEN WHERE ALMACEN_ = 'B02'").toDouble(), 100);
}

// The stock is taken once and given back once: a repeated call moves
// nothing more and calls no callback; taking it again after giving it back
// does. Each call that moves calls the callback once.
TEST_F(FacturaTPVStockTest, ARepeatedCallMovesNothingMore) {
    Linea("UNI", 2).Articulo.SetFactor(3);
    int cambios = 0;
    f_.OnCambio = [&](void *sender) {
        EXPECT_EQ(sender, nullptr);
        ++cambios;
    };
    EXPECT_FALSE(f_.GetStockActualizado());
    const struct {
        void (TFacturaTPV::*operacion)(db::Statement &);
        double stock;
        int cambios;
        bool aplicado;
    } pasos[] = {
        {&TFacturaTPV::ActualizarStock, 94, 1, true},  {&TFacturaTPV::ActualizarStock, 94, 1, true},
        {&TFacturaTPV::DeshacerStock, 100, 2, false},  {&TFacturaTPV::DeshacerStock, 100, 2, false},
        {&TFacturaTPV::ActualizarStock, 94, 3, true},
    };
    int paso = 0;
    for (const auto &p : pasos) {
        SCOPED_TRACE(paso++);
        (f_.*p.operacion)(*s_);
        EXPECT_EQ(Stocks()["UNI"], p.stock);
        EXPECT_EQ(cambios, p.cambios);
        EXPECT_EQ(f_.GetStockActualizado(), p.aplicado);
    }
}

// A stored invoice read back can give its stock back (and then not again).
TEST_F(FacturaTPVStockTest, AnInvoiceNeverMovedByThisObjectMayGiveItsStockBack) {
    Linea("UNI", 2).Articulo.SetFactor(3);
    f_.DeshacerStock(*s_);
    EXPECT_EQ(Stocks()["UNI"], 106);
    f_.DeshacerStock(*s_);
    EXPECT_EQ(Stocks()["UNI"], 106);
}

// ---- Rebates -----------------------------------------------------------------------

// Customer 7's ticket 41 of series 3 sold 4 CERV (family BEB) and 6 AGUA
// (subfamily MIN), each row marked with an older rebate (99); the invoice,
// closed on 20 May 2026, carries the two as lines made from that ticket
// (positions 0 and 1 there) and a line of PAN of its own.
class FacturaTPVRapelesTest : public FacturaTPVStockTest {
protected:
    void SetUp() override {
        FacturaTPVStockTest::SetUp();
        const auto exec = [this](const std::string &sql) { Exec(sql); };
        prueba::CatalogoRapeles(exec);
        for (const prueba::LineaRapel &l : prueba::LineasRapel()) {
            Exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + l.articulo +
                 "', 'A01', 50)");
            TLineaVenta &linea = Linea(l.articulo, l.cantidad);
            linea.Articulo.Familia->SetCodigo(l.familia);
            linea.Articulo.SubFamilia->SetCodigo(l.subfamilia);
            linea.SetRapelGenerado(99);
            linea.SetRapelCodigo(99);
            if (l.numLin < 2) {
                // Made from the ticket's line at the same position.
                prueba::FilaRapel(exec, l);
                linea.SERIE_TICKET = 3;
                linea.NUM_TICKET = 41;
                linea.ConTicket = true;
            }
        }
        f_.Cliente.SetCodigo(7);
        f_.Turno.SetFechaApertura(db::DateTime::fromParts(2026, 4, 30, 8, 0, 0));
        f_.SetFechaCierre(db::DateTime::fromParts(2026, 5, 20, 14, 0, 0));
    }
    // A per-unit agreement of `cliente` over May 2026 paying `cuantia` a unit.
    void Rapel(int codigo, int cliente, const std::string &columna, const std::string &valor, double cuantia,
               const std::string &desde = "2026-05-01", const std::string &hasta = "2026-05-31") {
        prueba::Rapel([this](const std::string &sql) { Exec(sql); }, codigo, cliente, columna, valor, cuantia, desde,
                      hasta);
    }
    // The ticket line's RAPEL_GENERADO and RAPEL_CODIGO.
    std::pair<double, int> Rebaja(int numLin) {
        const std::string donde =
            " FROM LINEAVENTA WHERE TICKET_ = 41 AND SERIE_ = 3 AND NUM_LIN = " + std::to_string(numLin);
        return {Scalar("SELECT RAPEL_GENERADO" + donde).toDouble(), Scalar("SELECT RAPEL_CODIGO" + donde).toInt()};
    }
    std::pair<double, int> EnLinea(int i) {
        const TLineaVenta &l = *f_.GetLinea(i);
        return {l.RAPEL_GENERADO, l.RAPEL_CODIGO};
    }
    double Generado(int codigo) {
        return Scalar("SELECT IMPORTE_GENERADO FROM RAPEL WHERE RAPEL_ = " + std::to_string(codigo)).toDouble();
    }
    int LineasVenta() { return Scalar("SELECT COUNT(*) FROM LINEAVENTA").toInt(); }
};

TEST_F(FacturaTPVRapelesTest, TheStockAppliesTheAgreementsOfTheClosingDayAndUndoingClearsThem) {
    Rapel(20, 7, "FAMILIA_", "BEB", 0.5);      // the beer by its family
    Rapel(21, 7, "SUBFAMILIA_", "MIN", 0.25);  // the water by its subfamily
    Rapel(22, 7, "ARTICULO_", "PAN", 1);       // the bread, a line of the invoice's own
    Rapel(23, 7, "ARTICULO_", "CERV", 5, "2026-04-01", "2026-04-30");  // on the opening day only
    Rapel(24, 8, "ARTICULO_", "AGUA", 1);                              // another customer's

    f_.ActualizarStock(*s_);

    EXPECT_EQ(Rebaja(0), std::make_pair(Generado(20), 20)) << "the ticket line the invoice line came from";
    EXPECT_EQ(Rebaja(1), std::make_pair(Generado(21), 21));
    EXPECT_EQ(EnLinea(0), std::make_pair(Generado(20), 20));
    EXPECT_EQ(EnLinea(1), std::make_pair(Generado(21), 21));
    EXPECT_EQ(EnLinea(2), std::make_pair(Generado(22), 22)) << "a line of the invoice's own gets it too";
    EXPECT_EQ(LineasVenta(), 2) << "and names no ticket line";
    EXPECT_DOUBLE_EQ(Generado(20), 4 * 0.5);
    EXPECT_DOUBLE_EQ(Generado(23), 0) << "the agreement of the opening day is not the closing day's";
    EXPECT_DOUBLE_EQ(Generado(24), 0);

    f_.DeshacerStock(*s_);
    EXPECT_EQ(Rebaja(0), std::make_pair(0.0, 0));
    EXPECT_EQ(Rebaja(1), std::make_pair(0.0, 0));
    for (int i : {0, 1, 2}) EXPECT_EQ(EnLinea(i), std::make_pair(0.0, 0)) << i;
}

// A closed agreement no longer applies: the next open one covering the
// line does, and a line only closed ones cover keeps what it had.
TEST_F(FacturaTPVRapelesTest, AClosedAgreementIsPassedOver) {
    Rapel(20, 7, "FAMILIA_", "BEB", 0.5);
    Rapel(21, 7, "ARTICULO_", "CERV", 2);  // the beer again, under a higher code
    Rapel(22, 7, "SUBFAMILIA_", "MIN", 0.25);
    Exec("UPDATE RAPEL SET CERRADO = 'S' WHERE RAPEL_ IN (20, 22)");

    f_.ActualizarStock(*s_);

    EXPECT_EQ(EnLinea(0), std::make_pair(Generado(21), 21));
    EXPECT_EQ(Rebaja(0), std::make_pair(Generado(21), 21));
    EXPECT_DOUBLE_EQ(Generado(21), 4 * 2);
    EXPECT_EQ(EnLinea(1), std::make_pair(99.0, 99));
    EXPECT_EQ(Rebaja(1), std::make_pair(99.0, 99));
}

TEST_F(FacturaTPVRapelesTest, WithoutAMatchingAgreementNothingChanges) {
    Rapel(23, 7, "ARTICULO_", "CERV", 5, "2026-04-01", "2026-04-30");
    for (auto operacion : {&TFacturaTPV::ActualizarRapeles, &TFacturaTPV::DeshacerRapeles}) {
        (f_.*operacion)(*s_);
        for (int i : {0, 1}) EXPECT_EQ(Rebaja(i), std::make_pair(99.0, 99)) << i;
        for (int i : {0, 1, 2}) EXPECT_EQ(EnLinea(i), std::make_pair(99.0, 99)) << i;
    }
}

}  // namespace
