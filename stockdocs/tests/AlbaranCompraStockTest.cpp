// A goods-in document's stock on the real engine: goods entering warehouse
// A1 by the purchase factors, the missing stock and breakdown rows created
// when applying, a pack's components, applying and undoing twice, a
// document not stored, orders and quotes moving nothing, the stored flag;
// an apply refused while another terminal holds a row it writes.
#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "framework/Serie.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/PropuestaCompra.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test starts with one stored header, key 10/3/5 with its flag at 'N', and builds the
// matching object by hand instead of reading it. What an apply does is then checked in three
// places: the stock tables through Stocks(), the stored flag through FlagGuardado(), and the
// object's own flag.
class AlbaranCompraStockTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The same property and value that Desglose() gives its breakdowns, so a breakdown stored
        // by an apply refers to masters that exist.
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('TALLA', 'S')");
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, STOCK) VALUES (10, 3, "
             "5, 'P1', 'A1', 'N')");
    }

    // The key must match the header row that SetUp() inserts. The type stays as constructed, which
    // lets orders and quotes go through the same helper.
    static void Preparar(TAlbaranCompra &d) {
        d.Serie->SetSerie(3);
        d.SetNumero(5);
        d.Proveedor->SetCodigo("P1");
        d.Almacen->SetCodigo("A1");
    }

    // The returned reference stays valid when more lines are added, because Lineas holds pointers
    // and the line itself does not move.
    static TLineaAlmacen &Linea(TAlbaranCompra &d, const std::string &articulo, double cantidad,
                                double factorCompra = 1) {
        auto l = std::make_unique<TLineaAlmacen>();
        // The line goes straight into the vector, so its pointer back to the document is set here.
        l->DocumentoCompra = &d;
        l->Articulo.SetCodigo(articulo);
        l->Articulo.SetFactorCompra(factorCompra);
        // A factor of 100 makes a mix-up plain: 4 units by the purchase factor 6 give 24, by the
        // sale factor they would give 400.
        l->Articulo.SetFactor(100);  // the sale factor never counts here
        l->SetCantidad(cantidad);
        d.Lineas.push_back(std::move(l));
        return *d.Lineas.back();
    }

    // A selected breakdown with one value of a property with fixed or
    // variable values.
    static void Desglose(TLineaAlmacen &l, int codigo, double factorCompra, bool variable) {
        auto d = std::make_unique<TDesglose>();
        d->SetCodigo(codigo);
        d->SetFactorCompra(factorCompra);
        d->SetFactor(100);
        auto v = std::make_unique<TValorPropiedad>();
        v->SetValor("S");
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo("TALLA");
        p->SetValoresVariables(variable);
        // The breakdown takes ownership of both the value and its property.
        d->AddValor(std::move(v), std::move(p));
        // With a breakdown selected, its own purchase factor replaces the article's: 3 units by 2
        // move 6, not 3 by 5.
        d->Seleccionado = true;
        l.Articulo.Desgloses->Add(std::move(d));
    }

    // Stock in A1: "ART" the article's row, "ART/1" a breakdown's.
    std::map<std::string, double> Stocks() {
        std::map<std::string, double> m;
        // A separate query on the test's transaction sees the uncommitted changes of an apply and
        // leaves q_ alone.
        db::Query q(*tr_);
        q.sql().add("SELECT ARTICULO_, STOCK FROM ARTALMACEN WHERE ALMACEN_ = 'A1'");
        q.open();
        for (; !q.eof(); q.next()) m[q.field(0).asString()] = q.field(1).asFloat();
        q.close();
        q.sql().clear();
        q.sql().add("SELECT ARTICULO_, DESGLOSE_, STOCK FROM DESG_ALMACEN WHERE ALMACEN_ = 'A1'");
        q.open();
        // The slash keeps breakdown rows apart from the article's row in the one map, so a single
        // comparison also catches a row too many or too few.
        for (; !q.eof(); q.next()) m[q.field(0).asString() + "/" + q.field(1).asString()] = q.field(2).asFloat();
        q.close();
        return m;
    }

    // Reads the flag from the table, since the object's own flag could change without being
    // stored.
    std::string FlagGuardado() {
        return Scalar("SELECT STOCK FROM ENTRADAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROENTRADA_ = 5")
            .toString();
    }
};

// Each case applies twice and undoes twice. The second call of each pair must change nothing, as
// the flag already says the work is done.
TEST_F(AlbaranCompraStockTest, GoodsEnterByThePurchaseFactorsAndLeaveAgain) {
    struct Caso {
        const char *nombre;
        std::vector<std::string> filas;  // stored before
        std::function<void(TAlbaranCompra &)> lineas;
        std::map<std::string, double> antes, aplicado;  // missing rows count as absent
    };
    // The expected figures are units times purchase factor, on top of what was there: 100 + 4 x 6
    // = 124. A breakdown with fixed values moves its own row as well as the article's, 50 + 3 x 2
    // = 56 and 100 + 6 = 106. One with variable values moves the article's row alone, so no
    // "ART/2" appears.
    const Caso casos[] = {
        {"units by the purchase factor",
         {"INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 100)"},
         [](TAlbaranCompra &d) { Linea(d, "ART", 4, 6); },
         {{"ART", 100}},
         {{"ART", 124}}},
        {"no stock row yet", {}, [](TAlbaranCompra &d) { Linea(d, "ART", 4, 6); }, {},
         {{"ART", 24}}},
        {"a stored breakdown with fixed values",
         {"INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 100)", "INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('ART', 1)", "INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A1', 'ART', 1, 50)"},
         [](TAlbaranCompra &d) { Desglose(Linea(d, "ART", 3, 5), 1, 2, false); },
         {{"ART", 100}, {"ART/1", 50}},
         {{"ART", 106}, {"ART/1", 56}}},
        {"a new breakdown with fixed values",
         {"INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 100)"},
         [](TAlbaranCompra &d) { Desglose(Linea(d, "ART", 3, 5), 1, 2, false); },
         {{"ART", 100}},
         {{"ART", 106}, {"ART/1", 6}}},
        {"a breakdown with variable values",
         {"INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 100)"},
         [](TAlbaranCompra &d) { Desglose(Linea(d, "ART", 3, 5), 2, 2, true); },
         {{"ART", 100}},
         {{"ART", 106}}},
        {"a pack",
         {"INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('PAK', 'A1', 10)", "INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('C1', 'A1', 10)"},
         [](TAlbaranCompra &d) {
             // The pack's own row moves by the line, 10 + 2 = 12. A component counts through
             // SetFactor(), unlike the line's article: 2 packs by 3 take C1 from 10 to 16.
             TLineaAlmacen &l = Linea(d, "PAK", 2);
             auto pack = std::make_unique<TPack>();
             pack->Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
             ArticuloSuelto c = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
             c->SetCodigo("C1");
             c->SetFactor(3);
             pack->Componentes->push_back(std::move(c));
             l.Kit = std::move(pack);
             l.EsKit = true;
         },
         {{"PAK", 10}, {"C1", 10}},
         {{"PAK", 12}, {"C1", 16}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The cases share one database state, so each clears what the previous one left. Breakdown
        // stock goes before the breakdowns it refers to.
        Exec("DELETE FROM DESG_ALMACEN");
        Exec("DELETE FROM DESGLOSE");
        Exec("DELETE FROM ARTALMACEN");
        Exec("UPDATE ENTRADAALMACEN SET STOCK = 'N'");
        for (const std::string &f : c.filas) Exec(f);
        TAlbaranCompra d;
        Preparar(d);
        c.lineas(d);
        int avisos = 0;
        d.OnCambio = [&](void *) { ++avisos; };
        // Checks the starting rows first, so a bad seed is not taken for a wrong movement.
        ASSERT_EQ(Stocks(), c.antes);
        d.ActualizarStock(*s_);
        EXPECT_EQ(Stocks(), c.aplicado);
        EXPECT_TRUE(d.GetStockActualizado());
        EXPECT_EQ(FlagGuardado(), "S");
        // Applying again must not add the goods twice: 124 stays 124 and does not become 148.
        d.ActualizarStock(*s_);
        EXPECT_EQ(Stocks(), c.aplicado);
        // Notices counted up to here belong to the applies; the undo has to raise at least one
        // more.
        const int tras = avisos;
        d.DeshacerStock(*s_);
        // Rows created when applying stay, back at their former stock.
        std::map<std::string, double> deshecho = c.aplicado;
        // Turns the applied figures into those expected after the undo. A row that existed returns
        // to its old stock, and one created by the apply stays at 0: "ART/1" goes from 6 to 0 when
        // it was not there before.
        for (auto &[clave, valor] : deshecho) {
            const auto it = c.antes.find(clave);
            valor = it == c.antes.end() ? 0 : it->second;
        }
        EXPECT_EQ(Stocks(), deshecho);
        EXPECT_FALSE(d.GetStockActualizado());
        EXPECT_EQ(FlagGuardado(), "N");
        EXPECT_GT(avisos, tras);
        // A second undo must not take the goods out again.
        d.DeshacerStock(*s_);
        EXPECT_EQ(Stocks(), deshecho);
    }
}

TEST_F(AlbaranCompraStockTest, NothingMovesForADocumentNotStoredNorForOrdersAndQuotes) {
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 100)");
    // The order and the quote get stored headers under the same series and number, so it is their
    // type that stops the movement and not a missing row.
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (9, 3, 5)");
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (8, 3, 5)");
    TAlbaranCompra nueva;
    TPedidoCompra pedido;
    TPropuestaCompra propuesta;
    // The casts give the list one element type; the objects keep their own class behind the base
    // pointer.
    for (TAlbaranCompra *d : {static_cast<TAlbaranCompra *>(&nueva), static_cast<TAlbaranCompra *>(&pedido),
                              static_cast<TAlbaranCompra *>(&propuesta)}) {
        SCOPED_TRACE(d->NombreClase);
        Preparar(*d);
        // No header has number 6, which makes this the note that was never stored.
        if (d == &nueva) d->SetNumero(6);
        Linea(*d, "ART", 4, 6);
        d->ActualizarStock(*s_);
        EXPECT_FALSE(d->GetStockActualizado());
        // A missing row would read as 0 through the map's operator[] and fail here too.
        EXPECT_DOUBLE_EQ(Stocks()["ART"], 100);
    }
    EXPECT_EQ(FlagGuardado(), "N");
}

TEST_F(AlbaranCompraStockTest, TheStoredDocumentIsFoundOnlyByItsWholeKey) {
    TAlbaranCompra d;
    Preparar(d);
    EXPECT_TRUE(d.ExisteDocumento(*q_));
    // The one header has key 10/3/5, so changing the type alone, and then the series alone, must
    // lose it.
    d.SetTipo(9);
    EXPECT_FALSE(d.ExisteDocumento(*q_));
    d.SetTipo(10);
    d.Serie->SetSerie(4);
    EXPECT_FALSE(d.ExisteDocumento(*q_));
    d.Serie->SetSerie(3);
    d.SetStockActualizado(true);
    // Stores the flag held in memory and returns 1 for the single row of that key.
    EXPECT_EQ(d.ActualizarFlagStock(*s_), 1);
    EXPECT_EQ(FlagGuardado(), "S");
}

// The rows committed once for the suite, for another terminal to hold:
// purchase note 5 into A1, with nothing applied, and the stock row of B.
class AlbaranCompraStockRechazadoTest : public AlbaranCompraStockTest {
protected:
    static void SetUpTestSuite() {
        // This function hides the base's, so the base's is called by hand, and first, because db_
        // is used right after.
        AlbaranCompraStockTest::SetUpTestSuite();
        db_->exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
        db_->exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('TALLA', 'S')");
        db_->exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, STOCK) VALUES "
                  "(10, 3, 5, 'P1', 'A1', 'N')");
        db_->exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('B', 'A1', 10)");
    }
    // Skips the SetUp() of the parent fixture: its inserts would repeat rows that the suite has
    // already committed.
    void SetUp() override { MasterDbTest::SetUp(); }

    // 3 ART of a fixed breakdown no row holds yet (the apply stores it, its
    // stock row in A1 and ART's), then 1 B.
    static void Lineas(TAlbaranCompra &d) {
        Preparar(d);
        // ART comes before B on purpose. When the apply reaches the held row of B, it has already
        // created rows that the refusal must take back.
        Desglose(Linea(d, "ART", 3, 5), 1, 2, false);
        Linea(d, "B", 1);
    }
    // Folds the flag, the breakdown's new mark and its count of stock rows into one text to
    // compare before and after. It needs a selected breakdown on the first line.
    static std::string Memoria(TAlbaranCompra &d) {
        const TDesglose &desglose = *d.Lineas[0]->Articulo.Desgloses->GetSeleccionado();
        return "stock " + std::to_string(d.GetStockActualizado()) + " desglose nuevo " +
               std::to_string(desglose.Nuevo) + " con " + std::to_string(desglose.Stocks.size()) + " filas de stock";
    }

    // Run by the other terminal and never kept: B still counts from 10 once the row is let go.
    static constexpr const char *kRetenida = "UPDATE ARTALMACEN SET STOCK = 0 WHERE ALMACEN_ = 'A1' AND ARTICULO_ = 'B'";
};

// What the apply stored for the first line goes with the rest, and the
// breakdown is again one to store, without the stock row it was given.
TEST_F(AlbaranCompraStockRechazadoTest, ARefusedApplyLeavesNoRowItCreatedAndTheBreakdownAsItWas) {
    testsupport::Rechazo r;
    r.retenida = kRetenida;
    r.registro = "el albarán de compra 3/5";
    r.motivo = "otro terminal";
    r.aviso = testsupport::Aviso::Lanzado;
    r.guardar = [](db::Query &, db::Statement &s) {
        // The document is built inside the callback, so a run starts from an object with nothing
        // applied.
        TAlbaranCompra d;
        Lineas(d);
        testsupport::MemoriaDevuelta([&] { return Memoria(d); }, [&] { d.ActualizarStock(s); });
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
}

// Let go, the same object applies again: each row is created and moved once.
TEST_F(AlbaranCompraStockRechazadoTest, AppliedAgainOnceLetGoEachRowIsCreatedOnce) {
    TAlbaranCompra d;
    Lineas(d);
    {
        // The block bounds the other terminal's life; the row is free again when it closes.
        testsupport::OtraTerminal otra(*db_, kRetenida);
        EXPECT_THROW(d.ActualizarStock(*s_), db::Error);
    }
    d.ActualizarStock(*s_);
    // ART and its breakdown get 3 x 2 = 6, and B goes from 10 to 11. Leftovers of the refused
    // attempt would show here as doubled figures.
    EXPECT_EQ(Stocks(), (std::map<std::string, double>{{"ART", 6}, {"ART/1", 6}, {"B", 11}}));
    // A retry that stored the breakdown a second time would count 2.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DESGLOSE WHERE ARTICULO_ = 'ART'").toInt(), 1);
    EXPECT_EQ(Memoria(d), "stock 1 desglose nuevo 0 con 1 filas de stock");
    EXPECT_EQ(FlagGuardado(), "S");
}

}  // namespace
