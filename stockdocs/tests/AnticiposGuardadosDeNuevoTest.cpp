// The advances taken on an order or a delivery note of either side, when the
// document is saved again, on the real engine: an advance stays the row it
// is, with the movements and applications other operations gave it since
// (a later movement, what invoices and notes used of it); one changed is
// rewritten in place; one taken out goes only while nothing used it (the
// save is refused before it writes otherwise, leaving nothing); one added is
// stored.
#include "framework/Serie.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/VtoAnticipoCobro.h"
#include "treasury/VtoAnticipoPago.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using testsupport::Instantanea;

constexpr bool EsCompra(const TSalidaAlmacen *) { return false; }
constexpr bool EsCompra(const TEntradaAlmacen *) { return true; }

template <class Documento>
class AnticiposGuardadosDeNuevoTest : public MasterDbTest<> {
protected:
    static constexpr bool kCompra = EsCompra(static_cast<Documento *>(nullptr));
    using Anticipo = std::conditional_t<kCompra, TVtoAnticipoPago, TVtoAnticipoCobro>;

    // The books, committed once for the suite: another terminal sees them.
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db::Transaction tr(db_->db());
        Libro(tr);
        tr.commit();
    }

    static int Tipo() { return Documento().GetTipo(); }

    static void Libro(db::Transaction &tr) {
        const auto exec = [&tr](const std::string &sql) {
            db::Statement st(tr);
            st.sql().add(sql);
            st.execute();
            st.close();
        };
        exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tienda')");
        exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (21, 'Bar Sol')");
        exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Harinas')");
        exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        const std::string lado = kCompra ? "P" : "C", partida = kCompra ? "D" : "H";
        exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES (5, '" + lado +
             "', 'Anticipo', '" + partida + "', '43800000')");
        exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES (6, '" + lado +
             "', 'Devolución', '" + partida + "', '57000000')");
        const std::string t = std::to_string(Tipo());
        // As this program's save leaves the row: synchronised 'N'.
        if (kCompra)
            exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, FECHA, TOTAL, "
                 "ANTICIPO, ANTICIPOTOTAL, REFERENCIA) VALUES (" + t + ", 3, 7, 'P1', 'A1', '2026-03-04 10:00:00', "
                 "100, 80, 80, 'R-7')");
        else
            exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, FECHA, TOTAL, "
                 "ANTICIPO, ANTICIPOTOTAL, REFERENCIA, SINCRONIZADO) VALUES (" + t + ", 3, 7, 21, 'A1', "
                 "'2026-03-04 10:00:00', 100, 80, 80, 'R-7', 'N')");
        // Advance 500 of 50: 20 of it used by invoice 41 (and, taken on an
        // order, 15 applied to note 8), a later movement 3 booked on it.
        Guardado(exec, 500, 50, 20);
        exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, FECHA, CONCEPTO, DEBE, HABER, "
             "SUBTIPO, CONTABILIZADO) VALUES (500, 3, '" + lado + "', 6, '2026-03-20', 'Devolución', " +
             (kCompra ? "0, 2" : "2, 0") + ", 'A', 'S')");
        Referencia(exec, 500, "NULL", "NULL", "41", 20);
        if (Tipo() == 9) Referencia(exec, 500, "10", "8", "NULL", 15);
        // Advance 501 of 30: used by nothing; another program left its row
        // without a reference or a seller, and V1 on its movement 2.
        Guardado(exec, 501, 30, 0, "NULL", "'V1'");
    }

    template <class Exec>
    static void Guardado(const Exec &exec, int id, double importe, double usado, const std::string &referencia = "''",
                         const std::string &vendedorMovimiento = "NULL") {
        const std::string i = std::to_string(id), imp = std::to_string(importe);
        const char *palabra = Tipo() == 9 ? "Pedido" : "Albarán";
        const std::string concepto = std::string("Anticipo ") + palabra + " 0003/0000007";
        exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE, TIPOPAGO, REFERENCIA) VALUES (" + i +
             ", '" + (kCompra ? "B" : "A") + "', '2026-03-01', '" + concepto + "', " + imp + ", 'EF', " + referencia + ")");
        if (kCompra)
            exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES (" + i +
                 ", 'P1', 3, 7, " + std::to_string(Tipo()) + ", " + std::to_string(id - 499) + ")");
        else
            exec("INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO) VALUES (" + i +
                 ", 21, 3, 7, " + std::to_string(Tipo()) + ", " + std::to_string(id - 499) + ")");
        const std::string lado = kCompra ? "P" : "C";
        exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, FECHA, CONCEPTO, DEBE, HABER, SUBTIPO) VALUES (" +
             i + ", 1, '" + lado + "', '2026-03-01', '" + concepto + "', " + (kCompra ? "0, " + imp : imp + ", 0") +
             ", 'A')");
        exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, FECHA, CONCEPTO, DEBE, HABER, "
             "CONTRAPARTIDA, SUBTIPO, USADO, VENDEDOR_) VALUES (" + i + ", 2, '" + lado + "', 5, '2026-03-01', '" +
             concepto + "', " + (kCompra ? imp + ", 0" : "0, " + imp) + ", '43800000', 'A', " + std::to_string(usado) +
             ", " + vendedorMovimiento + ")");
    }

    template <class Exec>
    static void Referencia(const Exec &exec, int id, const std::string &tipoRef, const std::string &numRef,
                           const std::string &factura, double importe) {
        exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_, NUMERODOC_, TIPODOC_, SERIE_REF, TIPO_REF, "
             "NUMDOC_REF, FACTURA_REF, IMPORTE_REF) VALUES (" + std::to_string(id) + ", '" + (kCompra ? "E" : "S") +
             "', 3, 7, " + std::to_string(Tipo()) + ", 3, " + tipoRef + ", " + numRef + ", " + factura + ", " +
             std::to_string(importe) + ")");
    }

    void SetUp() override {
        MasterDbTest::SetUp();
        tipo_ = Tipo();
    }

    // The document as a caller holds it after reading it, with its advances.
    std::unique_ptr<Documento> Leido(std::size_t anticipos = 2) {
        auto d = std::make_unique<Documento>();
        d->Serie->SetSerie(3);
        d->SetNumero(7);
        EXPECT_EQ(d->Consultar(*q_), 1);
        EXPECT_EQ(d->Anticipos.size(), anticipos);
        return d;
    }

    std::string Columna(const std::string &sql) {
        const db::Value v = Scalar(sql);
        return v.isNull() ? "NULL" : v.toString();
    }

    std::string Cabecera(const char *columna) {
        return Columna(std::string("SELECT ") + columna + (kCompra ? " FROM ENTRADAALMACEN" : " FROM SALIDAALMACEN"));
    }

    // Advance 501's row (amount, reference, seller), then its movements 1
    // and 2 (the amount on the column each books it, seller), apart by "|".
    std::string Anticipo501() {
        std::string filas = Columna("SELECT CAST(IMPORTE AS INTEGER) || ' ' || COALESCE(REFERENCIA, 'NULL') || ' ' || "
                                    "COALESCE(VENDEDOR_, 'NULL') FROM VENCIMIENTO WHERE VENCIMIENTO_=501");
        for (int numero : {1, 2}) {
            // Movement 1 books the amount on the side's opening column, movement 2 on the other.
            const bool debe = (numero == 1) != kCompra;
            filas += "|" + Columna(std::string("SELECT CAST(") + (debe ? "DEBE" : "HABER") +
                                   " AS INTEGER) || ' ' || COALESCE(VENDEDOR_, 'NULL') FROM MOVIMIENTOCARTERA "
                                   "WHERE VENCIMIENTO_=501 AND NUMERO=" + std::to_string(numero));
        }
        return filas;
    }

    static Anticipo &De(Documento &d, int id) {
        for (auto &a : d.Anticipos)
            if (a->VENCIMIENTO_ == id) return *a;
        throw std::logic_error("sin ese anticipo");
    }

    int tipo_ = 0;
};

using Documentos = ::testing::Types<TAlbaranVenta, TPedidoCliente, TAlbaranCompra, TPedidoCompra>;
TYPED_TEST_SUITE(AnticiposGuardadosDeNuevoTest, Documentos);

// Read and saved unchanged, twice: every row stays as it was, the advances'
// movement 3 and the uses of advance 500 with them.
TYPED_TEST(AnticiposGuardadosDeNuevoTest, AnAdvanceKeepsItsLaterMovementsAndWhatWasUsedOfIt) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*this->tr_, [](db::Query &q, db::Statement &s) {
        TypeParam d;
        d.Serie->SetSerie(3);
        d.SetNumero(7);
        ASSERT_EQ(d.Consultar(q), 1);
        ASSERT_EQ(d.Anticipos.size(), 2u);
        EXPECT_EQ(d.Actualizar(s), 1);
    }));
}

// Advance 500 changed to 60 from 1 April: its row, its movement 1 and its
// movement 2 (on the concept's side) take the amount and the date; its
// number, what was used of it, movement 3 and its applications stay.
TYPED_TEST(AnticiposGuardadosDeNuevoTest, AChangedAdvanceIsRewrittenInPlace) {
    const bool compra = TestFixture::kCompra;
    auto d = this->Leido();
    auto &a = TestFixture::De(*d, 500);
    a.SetImporte(60);
    a.SetFecha(db::DateTime::fromParts(2026, 4, 1));
    d->SetAnticipoTotal(90);
    EXPECT_EQ(d->Actualizar(*this->s_), 1);
    EXPECT_TRUE(this->messages_.empty()) << this->messages_.last().message;

    EXPECT_EQ(this->Columna("SELECT CAST(IMPORTE AS INTEGER) || ' ' || FECHA FROM VENCIMIENTO WHERE VENCIMIENTO_=500"), "60 2026-04-01");
    const auto mov = [this](int numero) {
        return this->Columna("SELECT CAST(DEBE AS INTEGER) || ' ' || CAST(HABER AS INTEGER) || ' ' || CAST(USADO AS INTEGER) || ' ' "
                             "|| FECHA FROM MOVIMIENTOCARTERA "
                             "WHERE VENCIMIENTO_=500 AND NUMERO=" + std::to_string(numero));
    };
    EXPECT_EQ(mov(1), compra ? "0 60 0 2026-04-01" : "60 0 0 2026-04-01");
    EXPECT_EQ(mov(2), compra ? "60 0 20 2026-04-01" : "0 60 20 2026-04-01");
    EXPECT_EQ(mov(3), compra ? "0 2 0 2026-03-20" : "2 0 0 2026-03-20");
    EXPECT_EQ(this->Columna("SELECT COUNT(*) FROM REFERENCIASVTO WHERE VENCIMIENTO_=500"),
              this->tipo_ == 9 ? "2" : "1");
    EXPECT_EQ(this->Columna("SELECT COUNT(*) FROM VENCIMIENTO"), "2");
}

// Advance 501 as another program left it (no reference, no seller on its
// row, V1 on its movement 2), one of its values changed: its rows take that
// change and keep every other column as it was stored. Each case changes a
// column the plain save keeps.
TYPED_TEST(AnticiposGuardadosDeNuevoTest, AChangedAdvanceKeepsWhatItsUserLeft) {
    using Anticipo = typename TestFixture::Anticipo;
    struct Caso {
        const char *nombre;
        std::function<void(Anticipo &)> cambiar;
        // Its row (amount, reference, seller), then movements 1 and 2
        // (amount, seller) as the save leaves them.
        std::string fila, primero, segundo;
    };
    const std::vector<Caso> casos = {
        {"importe", [](Anticipo &a) { a.SetImporte(25); }, "25 NULL NULL", "25 NULL", "25 V1"},
        {"referencia", [](Anticipo &a) { a.SetReferencia("R-1"); }, "30 R-1 NULL", "30 NULL", "30 V1"},
        {"vendedor", [](Anticipo &a) { a.Vendedor.SetVendedor("V2"); }, "30 NULL V2", "30 NULL", "30 V2"},
    };
    ASSERT_EQ(this->Anticipo501(), "30 NULL NULL|30 NULL|30 V1");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        db::Savepoint sp(*this->tr_);
        auto d = this->Leido();
        c.cambiar(TestFixture::De(*d, 501));
        EXPECT_EQ(d->Actualizar(*this->s_), 1);
        EXPECT_TRUE(this->messages_.empty()) << this->messages_.last().message;
        EXPECT_EQ(this->Anticipo501(), c.fila + "|" + c.primero + "|" + c.segundo);
        sp.rollback();
    }
}

// Advance 501's amount changed, saved, then put back and saved again: its
// rows hold the amount put back, and still what its user left.
TYPED_TEST(AnticiposGuardadosDeNuevoTest, AnAdvancePutBackIsStoredAsItWas) {
    auto d = this->Leido();
    auto &a = TestFixture::De(*d, 501);
    a.SetImporte(25);
    EXPECT_EQ(d->Actualizar(*this->s_), 1);
    ASSERT_EQ(this->Anticipo501(), "25 NULL NULL|25 NULL|25 V1");
    a.SetImporte(30);
    EXPECT_EQ(d->Actualizar(*this->s_), 1);
    EXPECT_TRUE(this->messages_.empty()) << this->messages_.last().message;
    EXPECT_EQ(this->Anticipo501(), "30 NULL NULL|30 NULL|30 V1");
}

// Advance 501, used by nothing, taken out of the document: it goes with its
// movements.
TYPED_TEST(AnticiposGuardadosDeNuevoTest, AnAdvanceNothingUsedGoesWhenTakenOut) {
    auto d = this->Leido();
    auto &lista = d->Anticipos;
    lista.erase(std::remove_if(lista.begin(), lista.end(), [](const auto &a) { return a->VENCIMIENTO_ == 501; }),
                lista.end());
    d->SetAnticipoTotal(50);
    EXPECT_EQ(d->Actualizar(*this->s_), 1);
    EXPECT_TRUE(this->messages_.empty()) << this->messages_.last().message;
    EXPECT_EQ(this->Columna("SELECT COUNT(*) FROM VENCIMIENTO WHERE VENCIMIENTO_=501"), "0");
    EXPECT_EQ(this->Columna("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=501"), "0");
    EXPECT_EQ(this->Columna("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=500"), "3");
}

// Advance 500, which others used, taken out with the other one and the
// reference changed: the save is refused (an information box naming the
// document and the advance) before anything is written, the header included.
TYPED_TEST(AnticiposGuardadosDeNuevoTest, AnAdvanceUsedCannotBeTakenOut) {
    const bool compra = TestFixture::kCompra;
    const std::string registro = std::string(this->tipo_ == 9 ? "el pedido de " : "el albarán de ") +
                                 (compra ? "compra" : "venta") + " 3/7";
    EXPECT_TRUE(testsupport::RechazoSinRastro(*this->db_, {"",
                                                           [](db::Query &q, db::Statement &s) {
                                                               TypeParam d;
                                                               d.Serie->SetSerie(3);
                                                               d.SetNumero(7);
                                                               ASSERT_EQ(d.Consultar(q), 1);
                                                               d.Anticipos.clear();
                                                               d.SetAnticipoTotal(0);
                                                               d.REFERENCIA = "cambiada";
                                                               EXPECT_EQ(d.Actualizar(s), 0);
                                                           },
                                                           registro, "anticipo 0000500"}));
}

// An advance added to a stored document is stored with its two movements;
// those already stored are left as they are.
TYPED_TEST(AnticiposGuardadosDeNuevoTest, AnAdvanceAddedIsStoredBesideTheOthers) {
    // The header takes the new advance total.
    const std::vector<std::string> cabecera = {TestFixture::kCompra ? "ENTRADAALMACEN" : "SALIDAALMACEN"};
    const Instantanea antes = testsupport::TomarInstantanea(*this->tr_, cabecera);
    auto d = this->Leido();
    auto nuevo = std::make_unique<typename TestFixture::Anticipo>();
    nuevo->SetFecha(db::DateTime::fromParts(2026, 4, 2));
    nuevo->SetImporte(10);
    nuevo->SetTipoPago("EF");
    nuevo->SetConCartera(5);
    nuevo->SetNumero(3);
    d->Anticipos.push_back(std::move(nuevo));
    d->SetAnticipoTotal(90);
    EXPECT_EQ(d->Actualizar(*this->s_), 1);
    EXPECT_TRUE(this->messages_.empty()) << this->messages_.last().message;
    const int id = d->Anticipos.back()->VENCIMIENTO_;
    EXPECT_NE(id, 500);
    EXPECT_NE(id, 501);
    EXPECT_EQ(this->Columna("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" + std::to_string(id)), "2");
    // Only the new advance's rows came.
    const std::string cambios = testsupport::Diferencias(antes, testsupport::TomarInstantanea(*this->tr_, cabecera));
    EXPECT_EQ(cambios.find("  - "), std::string::npos) << cambios;
}

}  // namespace
