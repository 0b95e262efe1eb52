// The sales invoice's due dates and advances against the engine: due dates
// stored and read back with the customer's balance moved by their amounts,
// advances of the invoiced notes gathered, referenced and applied once,
// the due dates deleted with the used amounts and the balance given back,
// and the advances applied to a stored invoice loaded.
#include "framework/Serie.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VtoAnticipoCobro.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class FacturaSalidaAlmacenVencimientosTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES "
             "(5, 'C', 'Anticipo', 'H', '43800000')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (21, 'Ana', 100, 30, 70)");
        factura_.Serie->SetSerie(4);
        factura_.SetNumero(12);
        factura_.Cliente.SetCodigo(21);
        factura_.Cliente.ConsultarSaldo(*q_);
    }

    TVencimientoCobro &Vencimiento(double importe, int numero) {
        auto v = std::make_unique<TVencimientoCobro>();
        v->SetFecha(db::DateTime::fromParts(2026, 5, numero));
        v->SetNumero(static_cast<std::uint16_t>(numero));
        v->SetImporte(importe);
        v->SetConcepto("Vencimiento " + std::to_string(numero));
        factura_.Vencimientos.push_back(std::move(v));
        return *factura_.Vencimientos.back();
    }

    // Delivery note 3/`numero` invoiced by 4/12, in the invoice's list.
    void Nota(int numero) {
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA, FACTURADO, SERIEFAC_, "
             "NUMEROFAC_) VALUES (10, 3, " +
             std::to_string(numero) + ", 21, '2026-03-04', 'S', 4, 12)");
        auto n = std::make_unique<TSalidaAlmacen>();
        n->SetTipo(10);
        n->Serie->SetSerie(3);
        n->SetNumero(numero);
        factura_.Albaranes.push_back(std::move(n));
    }

    // Advance `id` of `importe` taken on goods-out document tipo/3/numero,
    // with movement 1 and (when asked) movement 2 with `usado` used.
    void Anticipo(int id, double importe, int tipo, int numero, bool conSegundo = true, double usado = 0) {
        const std::string i = std::to_string(id), imp = std::to_string(importe);
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + i +
             ", 'A', '2026-02-01', 'Anticipo " + i + "', " + imp + ")");
        Exec("INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO) VALUES (" + i +
             ", 21, 3, " + std::to_string(numero) + ", " + std::to_string(tipo) + ", 1)");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (" + i + ", 1, 'C', " + imp +
             ")");
        if (conSegundo)
            Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, HABER, SUBTIPO, USADO, "
                 "CONCEPTO) VALUES (" +
                 i + ", 2, 'C', 5, " + imp + ", 'A', " + std::to_string(usado) + ", 'Anticipo " + i + "')");
    }
    // A REFERENCIASVTO row of advance `id`: taken on `origen` (TIPODOC_,
    // SERIE_, NUMERODOC_), applied to `destino` (TIPO_REF, SERIE_REF,
    // NUMDOC_REF, FACTURA_REF).
    void Referencia(int id, const std::string &origen, const std::string &destino, double importe) {
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES) VALUES (" +
             std::to_string(id) + ", " + origen + ", " + destino + ", " + std::to_string(importe) + ", 'S')");
    }
    db::Value Cliente(const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM CLIENTE WHERE CLIENTE_=21");
    }
    double Usado(int id) {
        return Scalar("SELECT USADO FROM MOVIMIENTOCARTERA WHERE NUMERO=2 AND VENCIMIENTO_=" + std::to_string(id))
            .toDouble();
    }
    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }

    TFacturaSalidaAlmacen factura_;
};

TEST_F(FacturaSalidaAlmacenVencimientosTest, WithoutAdvancesEveryDueDateIsStoredAndAddedToTheBalance) {
    struct Caso {
        std::string nombre;
        std::string antes;  // a change of the stored balance after the customer was read
        double debe, haber, saldo;
    };
    for (const Caso &c : std::vector<Caso>{
             {"an up-to-date customer", "", 200, 30, 170},
             {"a balance stored meanwhile", "UPDATE CLIENTE SET DEBE=150, HABER=40, SALDO=110 WHERE CLIENTE_=21", 250,
              40, 210}}) {
        SCOPED_TRACE(c.nombre);
        Exec("UPDATE CLIENTE SET DEBE=100, HABER=30, SALDO=70 WHERE CLIENTE_=21");
        Exec("DELETE FROM VENCIMIENTO");
        factura_.LiberarVencimientos();
        factura_.Cliente.ConsultarSaldo(*q_);
        if (!c.antes.empty()) Exec(c.antes);
        Vencimiento(60, 1);
        Vencimiento(40, 2);

        EXPECT_EQ(factura_.GuardarVencimientos(*s_, true), 2);

        EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "SERIE_=4 AND FACTURA_=12 AND CLIENTE_=21"), 2);
        for (const auto &v : factura_.Vencimientos) {
            EXPECT_EQ(v->Factura, &factura_);
            EXPECT_EQ(v->Cliente->CLIENTE_, 21);
        }
        EXPECT_EQ(Cliente("DEBE").toDouble(), c.debe);
        EXPECT_EQ(Cliente("HABER").toDouble(), c.haber);
        EXPECT_EQ(Cliente("SALDO").toDouble(), c.saldo);
        EXPECT_EQ(factura_.Cliente.DEBE, c.debe);  // the object follows the row
        EXPECT_EQ(factura_.Cliente.SALDO, c.saldo);

        // Read back in instalment order, each with its customer and this invoice.
        TFacturaSalidaAlmacen leida;
        leida.Serie->SetSerie(4);
        leida.SetNumero(12);
        EXPECT_EQ(leida.ConsultarVencimientos(*q_), 2);
        ASSERT_EQ(leida.Vencimientos.size(), 2u);
        EXPECT_EQ(leida.Vencimientos[0]->IMPORTE, 60);
        EXPECT_EQ(leida.Vencimientos[1]->IMPORTE, 40);
        for (const auto &v : leida.Vencimientos) {
            EXPECT_EQ(v->Cliente->CLIENTE_, 21);
            EXPECT_EQ(v->Factura, &leida);
        }
    }
}

TEST_F(FacturaSalidaAlmacenVencimientosTest, WithoutTheFlagTheBalanceStays) {
    Vencimiento(60, 1);
    EXPECT_EQ(factura_.GuardarVencimientos(*s_, false), 1);
    EXPECT_EQ(Cliente("DEBE").toDouble(), 100);
    EXPECT_EQ(Cliente("SALDO").toDouble(), 70);
}

TEST_F(FacturaSalidaAlmacenVencimientosTest, AdvancesOfTheNotesAreReferencedAndAppliedOnce) {
    Nota(40);
    Nota(41);
    Nota(42);  // no advance at all
    Anticipo(900, 50, 10, 40);  // taken on note 40
    Anticipo(901, 30, 9, 30);   // taken on order 30, applied to notes 40 and 41
    Referencia(901, "9, 3, 30", "10, 3, 40, NULL", 20);
    Referencia(901, "9, 3, 30", "10, 3, 41, NULL", 10);
    Anticipo(902, 15, 9, 32, false);  // an order's, applied to note 41, without movement 2: not applied
    Referencia(902, "9, 3, 32", "10, 3, 41, NULL", 15);
    factura_.SetAnticipoTotal(80);
    TVencimientoCobro &pequeno = Vencimiento(0.004, 1);
    Vencimiento(30, 2);
    TVencimientoCobro &ultimo = Vencimiento(20, 3);
    for (auto &v : factura_.Vencimientos) {
        v->SetFactura(&factura_);
        v->Cliente->SetCodigo(21);
    }

    EXPECT_EQ(factura_.GuardarVencimientos(*s_, true), 2);

    // The last due date went in first; less than half a cent is not stored.
    EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "SERIE_=4 AND FACTURA_=12"), 2);
    EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "NUMERO=1"), 0);
    EXPECT_LT(ultimo.VENCIMIENTO_, factura_.Vencimientos[1]->VENCIMIENTO_);
    EXPECT_EQ(pequeno.VENCIMIENTO_, 0);

    // The invoice's references: the note's own advance whole, the order's as applied to each note.
    const std::string ref = "SERIE_REF=4 AND FACTURA_REF=12 AND ES='S' AND TIPO_REF IS NULL AND NUMDOC_REF IS NULL";
    EXPECT_EQ(Contar("REFERENCIASVTO", ref), 4);
    EXPECT_EQ(Contar("REFERENCIASVTO",
                     ref + " AND VENCIMIENTO_=900 AND TIPODOC_=10 AND SERIE_=3 AND NUMERODOC_=40 AND IMPORTE_REF=50"),
              1);
    EXPECT_EQ(Contar("REFERENCIASVTO", ref + " AND VENCIMIENTO_=901 AND TIPODOC_=9 AND NUMERODOC_=30"), 2);
    EXPECT_EQ(Contar("REFERENCIASVTO", ref + " AND VENCIMIENTO_=902 AND IMPORTE_REF=15"), 1);

    // Each advance used once by what the invoice's references give.
    EXPECT_EQ(Usado(900), 50);
    EXPECT_EQ(Usado(901), 30);
    const std::string espejo = "VENCIMIENTO_=" + std::to_string(ultimo.VENCIMIENTO_) + " AND NUMERO>1";
    EXPECT_EQ(Contar("MOVIMIENTOCARTERA", espejo), 2);
    EXPECT_EQ(Contar("MOVIMIENTOCARTERA", espejo + " AND VTO_REF=900 AND NUM_REF=2 AND HABER=50 AND SUBTIPO='F'"), 1);
    EXPECT_EQ(Contar("MOVIMIENTOCARTERA", espejo + " AND VTO_REF=901 AND HABER=30"), 1);

    EXPECT_EQ(Cliente("DEBE").toDouble(), 150);   // 100 + 20 + 30
    EXPECT_EQ(Cliente("HABER").toDouble(), 110);  // 30 + 50 + 30
    EXPECT_EQ(Cliente("SALDO").toDouble(), 40);
    EXPECT_EQ(factura_.Cliente.HABER, 110);
}

// Due dates a builder left without their invoice and customer are stored
// under this invoice and its customer also when advances are applied: they
// read back with it, and deleting the invoice's due dates takes them and
// what they added to the balance away again.
TEST_F(FacturaSalidaAlmacenVencimientosTest, WithAdvancesDueDatesWithoutInvoiceTakeThisOneAndItsCustomer) {
    Nota(40);
    Anticipo(900, 50, 10, 40);
    factura_.SetAnticipoTotal(50);
    Vencimiento(70, 1);
    Vencimiento(30, 2);

    EXPECT_EQ(factura_.GuardarVencimientos(*s_, true), 2);

    EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "SERIE_=4 AND FACTURA_=12 AND CLIENTE_=21"), 2);
    EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "SERIE_ IS NULL OR FACTURA_ IS NULL OR CLIENTE_ IS NULL OR CLIENTE_=0"), 0);
    for (const auto &v : factura_.Vencimientos) {
        EXPECT_EQ(v->Factura, &factura_);
        EXPECT_EQ(v->Cliente->CLIENTE_, 21);
    }
    EXPECT_EQ(Cliente("SALDO").toDouble(), 120);  // 100 + 100 - (30 + 50)

    TFacturaSalidaAlmacen leida;
    leida.Serie->SetSerie(4);
    leida.SetNumero(12);
    EXPECT_EQ(leida.ConsultarVencimientos(*q_), 2);

    EXPECT_EQ(factura_.EliminarVencimientos(*s_), 2);
    EXPECT_EQ(Contar("VENCIMIENTO", "VENCIMIENTO_ <> 900"), 0);
    EXPECT_EQ(Usado(900), 0);
    EXPECT_EQ(Cliente("DEBE").toDouble(), 100);
    EXPECT_EQ(Cliente("HABER").toDouble(), 30);
    EXPECT_EQ(Cliente("SALDO").toDouble(), 70);
}

TEST_F(FacturaSalidaAlmacenVencimientosTest, AnAdvancesTotalWithoutDueDatesFailsCleanly) {
    Nota(40);
    Anticipo(900, 50, 10, 40);
    factura_.SetAnticipoTotal(50);
    EXPECT_THROW(factura_.GuardarVencimientos(*s_, true), std::runtime_error);
    EXPECT_EQ(Contar("REFERENCIASVTO", "FACTURA_REF=12"), 0);
    EXPECT_EQ(Usado(900), 0);
    EXPECT_EQ(Cliente("DEBE").toDouble(), 100);
}

TEST_F(FacturaSalidaAlmacenVencimientosTest, DeletingTheDueDatesGivesBackWhatTheyAdded) {
    Nota(40);
    Anticipo(900, 50, 10, 40, true, 5);  // 5 used elsewhere before
    factura_.SetAnticipoTotal(50);
    Vencimiento(70, 1);
    Vencimiento(30, 2);
    for (auto &v : factura_.Vencimientos) {
        v->SetFactura(&factura_);
        v->Cliente->SetCodigo(21);
    }
    factura_.GuardarVencimientos(*s_, true);
    ASSERT_EQ(Usado(900), 55);
    ASSERT_EQ(Cliente("SALDO").toDouble(), 120);  // 100 + 100 - (30 + 50)
    Exec("UPDATE CLIENTE SET DEBE=DEBE+7, SALDO=SALDO+7 WHERE CLIENTE_=21");  // another sale meanwhile
    // A due date of another invoice stays.
    TFacturaSalidaAlmacen otra;
    otra.Serie->SetSerie(4);
    otra.SetNumero(13);
    otra.Cliente.SetCodigo(21);
    auto ajeno = std::make_unique<TVencimientoCobro>();
    ajeno->SetImporte(9);
    otra.Vencimientos.push_back(std::move(ajeno));
    otra.GuardarVencimientos(*s_, false);

    EXPECT_EQ(factura_.EliminarVencimientos(*s_), 2);

    EXPECT_EQ(Usado(900), 5);
    EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "FACTURA_=12"), 0);
    EXPECT_EQ(Contar("VENCIMIENTOCOBRO", "FACTURA_=13"), 1);
    EXPECT_EQ(Contar("MOVIMIENTOCARTERA", "VTO_REF=900"), 0);
    EXPECT_EQ(Contar("MOVIMIENTOCARTERA", "VENCIMIENTO_ NOT IN (SELECT VENCIMIENTO_ FROM VENCIMIENTO)"), 0);
    EXPECT_EQ(Cliente("DEBE").toDouble(), 107);
    EXPECT_EQ(Cliente("HABER").toDouble(), 30);
    EXPECT_EQ(Cliente("SALDO").toDouble(), 77);
    EXPECT_EQ(factura_.Cliente.SALDO, 77);
    EXPECT_TRUE(factura_.Vencimientos.empty());
    EXPECT_TRUE(factura_.AnticiposAlbaranes.empty());
}

TEST_F(FacturaSalidaAlmacenVencimientosTest, AppliedAdvancesAreLoadedDirectlyAndThroughTheNotesOrders) {
    Nota(40);
    // Applied to the invoice: by a note, by documents 24 and 40, and one of type 9 that is not direct.
    Anticipo(900, 50, 10, 40);
    Referencia(900, "10, 3, 40", "NULL, 4, NULL, 12", 50);
    Anticipo(903, 11, 24, 7);
    Referencia(903, "24, 3, 7", "NULL, 4, NULL, 12", 11);
    Anticipo(904, 12, 40, 8);
    Referencia(904, "40, 3, 8", "NULL, 4, NULL, 12", 12);
    Anticipo(905, 13, 9, 31);
    Referencia(905, "9, 3, 31", "NULL, 4, NULL, 12", 13);
    Anticipo(906, 14, 10, 40, false);  // no movement 2
    Referencia(906, "10, 3, 40", "NULL, 4, NULL, 12", 14);
    // An order's advance applied to note 40.
    Anticipo(901, 30, 9, 30);
    Referencia(901, "9, 3, 30", "10, 3, 40, NULL", 20);

    factura_.CargarAnticipos(*q_);

    ASSERT_EQ(factura_.Anticipos.size(), 4u);
    const auto &a = factura_.Anticipos;
    EXPECT_EQ(a[0]->VENCIMIENTO_, 900);
    EXPECT_EQ(a[1]->VENCIMIENTO_, 903);
    EXPECT_EQ(a[2]->VENCIMIENTO_, 904);
    EXPECT_EQ(a[3]->VENCIMIENTO_, 901);
    for (const auto &x : a) EXPECT_EQ(x->CON_CARTERA, 5);
    // Only a delivery note's advance names its document among the direct ones.
    ASSERT_NE(a[0]->Documento, nullptr);
    EXPECT_EQ(a[0]->Documento->GetTipo(), 10);
    EXPECT_EQ(a[0]->Documento->GetNumero(), 40);
    EXPECT_EQ(a[0]->Documento->Cliente.CLIENTE_, 21);
    EXPECT_EQ(a[0]->IMPORTE_REF, 50);
    EXPECT_EQ(a[0]->SERIE_REF, 4);
    EXPECT_EQ(a[1]->Documento, nullptr);
    EXPECT_EQ(a[2]->Documento, nullptr);
    // The order's advance names the order, and the note it was applied to.
    ASSERT_NE(a[3]->Documento, nullptr);
    EXPECT_EQ(a[3]->Documento->GetTipo(), 9);
    EXPECT_EQ(a[3]->Documento->GetNumero(), 30);
    EXPECT_EQ(a[3]->TIPO_REF, 10);
    EXPECT_EQ(a[3]->NUMDOC_REF, 40);
    EXPECT_EQ(a[3]->IMPORTE_REF, 20);

    EXPECT_EQ(factura_.LiberarAnticipos(), 4);
    EXPECT_TRUE(factura_.Anticipos.empty());
}

TEST_F(FacturaSalidaAlmacenVencimientosTest, TheInvoicesReferencesAreRewritten) {
    Referencia(900, "10, 3, 40", "NULL, 4, NULL, 12", 50);
    Referencia(900, "10, 3, 40", "10, 3, 41, NULL", 50);  // a note's, kept
    Referencia(901, "10, 3, 40", "NULL, 4, NULL, 13", 50);  // another invoice's, kept
    factura_.EliminarReferenciasAnticipos(*s_);
    EXPECT_EQ(Contar("REFERENCIASVTO", "FACTURA_REF=12"), 0);
    EXPECT_EQ(Contar("REFERENCIASVTO", "1=1"), 2);
    EXPECT_EQ(factura_.GuardarReferenciasAnticipos(*s_), 0);  // nothing gathered
}

}  // namespace
