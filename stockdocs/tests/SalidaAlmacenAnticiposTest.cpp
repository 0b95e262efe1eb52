// The goods-out document's customer advances on the real engine: own
// advances saved with their concept text and second movement and read back,
// the applications of advances to a note or from an order, and their removal.
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/PedidoCliente.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VtoAnticipoCobro.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Sets up portfolio concept 5 and a delivery note 3/23, stored under type 10, that the tests share
// as nota_. Advances reach the code in two ways: Anticipo builds them in a document's memory to be
// saved, while AnticipoGuardado and Referencia write rows directly, to be loaded, removed or
// checked. An advance is spread over VENCIMIENTO, VTOANTICOBRO and MOVIMIENTOCARTERA, and its
// applications to other documents are rows of REFERENCIASVTO.
class SalidaAlmacenAnticiposTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The account given here is expected again in the CONTRAPARTIDA of each advance's second
        // movement, which no test sets by hand.
        Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES "
             "(5, 'C', 'Anticipo', 'H', '43800000')");
        nota_.Serie->SetSerie(3);
        nota_.SetNumero(23);
    }

    // The returned reference stays valid while more advances are added, because the vector holds
    // pointers and the object itself does not move. It ends when the advance is released from the
    // document.
    TVtoAnticipoCobro &Anticipo(TSalidaAlmacen &doc, double importe, int id = 0) {
        auto a = std::make_unique<TVtoAnticipoCobro>();
        a->SetCodigo(id);
        a->SetFecha(db::DateTime::fromParts(2026, 6, 1));
        a->SetImporte(importe);
        a->SetTipoPago("EF");
        a->SetConCartera(5);
        a->Vendedor.SetVendedor("V1");
        // Taken before the push, so the first advance gets 1 and the second 2.
        a->SetNumero(static_cast<std::uint16_t>(doc.Anticipos.size() + 1));  // the order they are read in
        doc.Anticipos.push_back(std::move(a));
        return *doc.Anticipos.back();
    }

    // A stored advance taken on a goods-out document, with movement 1 and,
    // when asked, movement 2.
    void AnticipoGuardado(int id, int tipo, int serie, int numero, bool conSegundo, int orden = 1) {
        const std::string i = std::to_string(id);
        // The three tables share the id. Amount and customer are fixed at 100 and 21, so tests
        // tell stored advances apart by id and document.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + i +
             ", 'A', '2026-05-01', 'Anticipo " + i + "', 100)");
        Exec("INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO) VALUES (" + i +
             ", 21, " + std::to_string(serie) + ", " + std::to_string(numero) + ", " + std::to_string(tipo) + ", " +
             std::to_string(orden) + ")");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (" + i + ", 1, 'C', 100)");
        // Concept 5 and seller V2 are stored only in movement 2. Without it an advance is not
        // loaded among the document's own, though it can still be found through a reference.
        if (conSegundo)
            Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, HABER, VENDEDOR_) VALUES (" +
                 i + ", 2, 'C', 5, 100, 'V2')");
    }

    // The origin and target are ready-made SQL triples of type, series and number, such as "9, 1,
    // 5". The invoice is text as well, so that "NULL" can be given for a reference without one.
    void Referencia(int id, const std::string &origen, const std::string &destino, const std::string &factura,
                    double importe, const std::string &es = "S") {
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES) VALUES (" +
             std::to_string(id) + ", " + origen + ", " + destino + ", " + factura + ", " + std::to_string(importe) +
             ", '" + es + "')");
    }

    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }

    TAlbaranVenta nota_;
};

TEST_F(SalidaAlmacenAnticiposTest, OwnAdvancesAreSavedWithTheirSecondMovementAndReadBack) {
    // What advance 900 has already applied to invoices: only sales rows with an invoice count.
    Referencia(900, "10, 3, 23", "11, 1, 0", "4", 30);
    // Of the four rows only this one and the previous count as used: 30 + 12.5 = 42.5. The 50
    // names no invoice and the 70 is marked E.
    Referencia(900, "10, 3, 23", "11, 1, 0", "7", 12.5);
    Referencia(900, "10, 3, 23", "10, 3, 50", "NULL", 50);
    Referencia(900, "10, 3, 23", "11, 1, 0", "4", 70, "E");
    Anticipo(nota_, 100, 900);
    Anticipo(nota_, 60);

    EXPECT_EQ(nota_.GuardarAnticipos(*s_), 2);

    for (const auto &a : nota_.Anticipos) {
        const std::string id = std::to_string(a->VENCIMIENTO_);
        SCOPED_TRACE("advance " + id);
        // The helper never sets the document, so this link was made by the save.
        EXPECT_EQ(a->Documento, &nota_);
        EXPECT_EQ(Scalar("SELECT CONCEPTO FROM VENCIMIENTO WHERE VENCIMIENTO_=" + id).toString(),
                  "Anticipo Albarán 0003/0000023");
        EXPECT_EQ(Contar("VTOANTICOBRO", "VENCIMIENTO_=" + id + " AND TIPO_=10 AND SERIE_=3 AND NUMEROSALIDA_=23"), 1);
        ASSERT_EQ(a->Movimientos.size(), 2u);
        const std::string m2 = "VENCIMIENTO_=" + id + " AND NUMERO=2";
        EXPECT_EQ(Scalar("SELECT CONCEPTO FROM MOVIMIENTOCARTERA WHERE " + m2).toString(),
                  "Anticipo Albarán 0003/0000023");
        EXPECT_EQ(Scalar("SELECT CONCEPTO_ FROM MOVIMIENTOCARTERA WHERE " + m2).toInt(), 5);
        EXPECT_EQ(Scalar("SELECT HABER FROM MOVIMIENTOCARTERA WHERE " + m2).toDouble(), a->IMPORTE);
        EXPECT_EQ(Scalar("SELECT CONTRAPARTIDA FROM MOVIMIENTOCARTERA WHERE " + m2).toString(), "43800000");
        EXPECT_EQ(Scalar("SELECT VENDEDOR_ FROM MOVIMIENTOCARTERA WHERE " + m2).toString(), "V1");
        // Advance 900 gets the sum of its invoice references; the other has none and is stored
        // with 0.
        EXPECT_EQ(Scalar("SELECT USADO FROM MOVIMIENTOCARTERA WHERE " + m2).toDouble(),
                  a->VENCIMIENTO_ == 900 ? 42.5 : 0.0);
    }

    // Read back by another object of the note; an advance without movement 2 is not found.
    AnticipoGuardado(950, 10, 3, 23, false, 0);
    AnticipoGuardado(951, 10, 3, 24, true);
    TAlbaranVenta leida;
    leida.Serie->SetSerie(3);
    leida.SetNumero(23);
    leida.CargarAnticipos(*q_);
    ASSERT_EQ(leida.Anticipos.size(), 2u);
    // The amounts come back by NUMERO, 1 and then 2, as Anticipo assigned them.
    EXPECT_EQ(leida.Anticipos[0]->IMPORTE, 100);
    EXPECT_EQ(leida.Anticipos[1]->IMPORTE, 60);
    for (const auto &a : leida.Anticipos) {
        EXPECT_EQ(a->CON_CARTERA, 5);
        EXPECT_EQ(a->Documento, &leida);
        EXPECT_EQ(a->Movimientos.size(), 2u);
        EXPECT_EQ(a->Vendedor.VENDEDOR_, "V1");  // the seller of movement 2
    }
}

TEST_F(SalidaAlmacenAnticiposTest, TheConceptNamesTheLinkedDocumentsKind) {
    struct Caso {
        int tipo;
        std::string concepto;
    };
    // Only types 9 and 10 add a word for the kind of document; 8 and 20 give the bare "Anticipo"
    // and the number.
    for (const Caso &c : std::vector<Caso>{{8, "Anticipo 0001/0000023"},
                                           {9, "Anticipo Pedido 0001/0000023"},
                                           {10, "Anticipo Albarán 0001/0000023"},
                                           {20, "Anticipo 0001/0000023"}}) {
        SCOPED_TRACE(c.tipo);
        TSalidaAlmacen doc;
        doc.SetTipo(c.tipo);
        doc.Serie->SetSerie(1);
        doc.SetNumero(23);
        TVtoAnticipoCobro &a = Anticipo(doc, 10);
        doc.GuardarAnticipos(*s_);
        EXPECT_EQ(a.CONCEPTO, c.concepto);
        EXPECT_EQ(a.Documento, &doc);
    }
    // An advance already linked to another document keeps that link and names it.
    TSalidaAlmacen pedido;
    pedido.SetTipo(9);
    // Series 12345 is longer than the four digits it is padded to, and must appear whole.
    pedido.Serie->SetSerie(12345);
    pedido.SetNumero(8);
    // The link to the order is made before the save, so the save must not replace it with the
    // note. The helper links nothing, which is why the cases above ended up linked to their own
    // document.
    Anticipo(nota_, 10).SetDocumento(&pedido);
    nota_.GuardarAnticipos(*s_);
    EXPECT_EQ(nota_.Anticipos[0]->CONCEPTO, "Anticipo Pedido 12345/0000008");
    EXPECT_EQ(nota_.Anticipos[0]->Documento, &pedido);
}

// The advances of order 9/1/5 applied to note 10/3/23: the note finds them
// from its end, the order from its own.
TEST_F(SalidaAlmacenAnticiposTest, ReferencedAdvancesOfANoteAndOfAnOrder) {
    AnticipoGuardado(700, 9, 1, 5, true);
    // Advance 701 has no movement 2 and is still expected below: the list of references does not
    // ask for it, while the list of own advances does.
    AnticipoGuardado(701, 9, 1, 6, false);
    Referencia(700, "9, 1, 5", "10, 3, 23", "NULL", 40);
    Referencia(701, "9, 1, 6", "10, 3, 23", "3", 15);
    // This row and the next must not be read by the note: one is marked E, the other points to
    // note 24.
    Referencia(700, "9, 1, 5", "10, 3, 23", "NULL", 99, "E");
    Referencia(700, "9, 1, 5", "10, 3, 24", "NULL", 5);

    nota_.CargarAnticipos(*q_);
    // Both advances were taken on orders, so the note has none of its own, only references.
    EXPECT_TRUE(nota_.Anticipos.empty());
    ASSERT_EQ(nota_.ReferenciasAnticipos.size(), 2u);
    // No order of the references is assumed; advance 700 is looked up by its id.
    const TVtoAnticipoCobro *a = nota_.ReferenciasAnticipos[0]->VENCIMIENTO_ == 700
                                     ? nota_.ReferenciasAnticipos[0].get()
                                     : nota_.ReferenciasAnticipos[1].get();
    EXPECT_EQ(a->TIPO_REF, 10);
    EXPECT_EQ(a->SERIE_REF, 3);
    EXPECT_EQ(a->NUMDOC_REF, 23);
    EXPECT_EQ(a->IMPORTE_REF, 40);
    // FACTURA_REF is NULL in the row and reads as 0. The write further down must turn that 0 back
    // into NULL.
    EXPECT_EQ(a->FACTURA_REF, 0);
    // The concept is stored only in movement 2, so a 5 here shows that this movement was read.
    EXPECT_EQ(a->CON_CARTERA, 5);
    EXPECT_EQ(a->Movimientos.size(), 2u);
    ASSERT_NE(a->Documento, nullptr);
    // Documento stands for the order the advance came from, 9/1/5, in an object separate from the
    // note it was applied to.
    EXPECT_NE(a->Documento, &nota_);
    EXPECT_EQ(a->Documento->GetTipo(), 9);
    EXPECT_EQ(a->Documento->Serie->SERIE_, 1);
    EXPECT_EQ(a->Documento->GetNumero(), 5);
    EXPECT_EQ(a->Documento->Cliente.CLIENTE_, 21);

    // Written back as they were read.
    nota_.EliminarReferenciasAnticipos(*s_);
    EXPECT_EQ(Contar("REFERENCIASVTO", "ES='S' AND NUMDOC_REF=23"), 0);
    EXPECT_EQ(nota_.GuardarReferenciasAnticipos(*s_), 2);
    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_=700 AND TIPODOC_=9 AND SERIE_=1 AND NUMERODOC_=5 AND "
                                       "TIPO_REF=10 AND SERIE_REF=3 AND NUMDOC_REF=23 AND FACTURA_REF IS NULL AND "
                                       "IMPORTE_REF=40 AND ES='S'"),
              1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_=701 AND FACTURA_REF=3 AND IMPORTE_REF=15"), 1);
    // The E row survived the removal and was not written a second time.
    EXPECT_EQ(Contar("REFERENCIASVTO", "ES='E'"), 1);

    // The order: its own advance with movement 2, and where its advances went.
    TPedidoCliente pedido;
    pedido.Serie->SetSerie(1);
    pedido.SetNumero(5);
    pedido.CargarAnticipos(*q_);
    ASSERT_EQ(pedido.Anticipos.size(), 1u);
    EXPECT_EQ(pedido.Anticipos[0]->VENCIMIENTO_, 700);
    // From the order's end the same rows are sought by origin: 40 applied to note 23 and 5 to note
    // 24. Advance 701 was taken on order 6, and the E row is left out here too.
    ASSERT_EQ(pedido.ReferenciasAnticipos.size(), 2u);
    for (const auto &r : pedido.ReferenciasAnticipos) {
        EXPECT_EQ(r->VENCIMIENTO_, 700);
        EXPECT_EQ(r->Documento->GetNumero(), 5);
    }
    // The count returned is the number of references the object was holding, here the two just
    // loaded.
    EXPECT_EQ(pedido.LiberarReferenciasAnticipos(), 2);
    EXPECT_EQ(pedido.LiberarAnticipos(), 1);
}

TEST_F(SalidaAlmacenAnticiposTest, ReferenceRowsNeedAnAmountAndATarget) {
    struct Caso {
        double importe;
        int numDoc, factura;
        bool conDocumento, escrita;
    };
    // A row needs an amount other than zero and a document number or invoice above zero. So {40,
    // 0, 4} is written on its invoice alone, {40, -1, -2} is not, and -5 is written because a
    // negative amount still counts.
    const std::vector<Caso> casos = {{40, 23, 0, true, true},  {0, 23, 4, true, false}, {40, 0, 0, true, false},
                                     {40, 0, 4, true, true},   {40, -1, -2, true, false}, {-5, 23, 0, false, true}};
    TSalidaAlmacen origen;
    origen.SetTipo(9);
    origen.Serie->SetSerie(1);
    origen.SetNumero(5);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.importe) + " " + std::to_string(c.numDoc) + " " + std::to_string(c.factura));
        Exec("DELETE FROM REFERENCIASVTO");
        // The table and the list are both emptied, so each case saves exactly one reference and
        // the row count speaks for it alone.
        nota_.LiberarReferenciasAnticipos();
        auto a = std::make_unique<TVtoAnticipoCobro>();
        a->SetCodigo(700);
        a->SetTipoRef(10);
        a->SetSerieRef(3);
        a->SetNumDocRef(c.numDoc);
        a->SetFacturaRef(c.factura);
        a->SetImporteRef(c.importe);
        if (c.conDocumento) a->SetDocumento(&origen);
        nota_.ReferenciasAnticipos.push_back(std::move(a));
        // With no own advance the save writes only these, and counts none.
        EXPECT_EQ(nota_.GuardarAnticipos(*s_), 0);
        EXPECT_EQ(Contar("REFERENCIASVTO", "1=1"), c.escrita ? 1 : 0);
        if (!c.escrita) continue;
        // The -9 stands for NULL, as no case uses that value. An invoice of 0 must be stored as
        // NULL, not as 0.
        EXPECT_EQ(Scalar("SELECT COALESCE(FACTURA_REF, -9) FROM REFERENCIASVTO").toInt(),
                  c.factura > 0 ? c.factura : -9);
        // Without a source document its number and type are stored as NULL and the reference is
        // written all the same.
        EXPECT_EQ(Scalar("SELECT COALESCE(NUMERODOC_, -9) FROM REFERENCIASVTO").toInt(), c.conDocumento ? 5 : -9);
        EXPECT_EQ(Scalar("SELECT COALESCE(TIPODOC_, -9) FROM REFERENCIASVTO").toInt(), c.conDocumento ? 9 : -9);
    }
}

TEST_F(SalidaAlmacenAnticiposTest, DeletingAdvancesTakesTheirDueDatesAndEveryReference) {
    AnticipoGuardado(800, 10, 3, 23, true);
    AnticipoGuardado(801, 10, 3, 24, true);
    Referencia(800, "10, 3, 23", "11, 1, 0", "4", 30);
    Referencia(701, "9, 1, 5", "10, 3, 23", "NULL", 40);
    Referencia(701, "9, 1, 5", "10, 3, 23", "NULL", 40, "E");
    Referencia(801, "10, 3, 24", "11, 1, 0", "4", 30);

    // The note never loaded its advances, so the rows to delete are found by its type, series and
    // number rather than from the list in memory.
    nota_.EliminarAnticipos(*s_);

    EXPECT_EQ(Contar("VENCIMIENTO", "VENCIMIENTO_=800"), 0);
    EXPECT_EQ(Contar("MOVIMIENTOCARTERA", "VENCIMIENTO_=800"), 0);
    EXPECT_EQ(Contar("VTOANTICOBRO", "VENCIMIENTO_=800"), 0);
    EXPECT_EQ(Contar("VENCIMIENTO", "VENCIMIENTO_=801"), 1);
    // The sales reference left is that of advance 801. Both others are gone: the one from the
    // note's own advance 800 and the one that applied advance 701 to the note.
    EXPECT_EQ(Contar("REFERENCIASVTO", "ES='S'"), 1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_=801"), 1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "ES='E'"), 1);
}

// An advance stored as taken on the note, no longer in it, and used since in
// one way: the save is refused through the one wording of every refusal
// (framework::ERechazo: its record and its reason apart, so an outer save can
// say it of its own record), nothing written. Unused, it may go.
struct UsoDeAnticipo {
    const char *nombre;
    std::vector<std::string> filas;  // what uses advance 42, as other saves left it
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace; a failing
// case then prints its name.
void PrintTo(const UsoDeAnticipo &u, std::ostream *os) { *os << u.nombre; }

// WithParamInterface adds the parameter to a fixture that has none, so the helpers and nota_ above
// can be reused.
class AnticipoQuitadoUsado : public SalidaAlmacenAnticiposTest, public ::testing::WithParamInterface<UsoDeAnticipo> {};

TEST_P(AnticipoQuitadoUsado, TheSaveIsRefusedNamingTheNoteAndTheAdvance) {
    // The row says advance 42 belongs to the note, while the note's list is empty. That difference
    // is what makes it a removed advance.
    AnticipoGuardado(42, 10, 3, 23, true);
    for (const std::string &fila : GetParam().filas) Exec(fila);
    db::Query q(*tr_);
    // The case without rows is the opposite check: a removed advance that nothing has used must
    // pass.
    if (GetParam().filas.empty()) {
        EXPECT_NO_THROW(stockdocs::ComprobarAnticiposQuitados(q, nota_));
        return;
    }
    try {
        stockdocs::ComprobarAnticiposQuitados(q, nota_);
        ADD_FAILURE() << "removing a used advance was not refused";
    } catch (const framework::ERechazo &e) {
        EXPECT_EQ(e.Registro(), nota_.NombreDocumento());
        EXPECT_EQ(e.Motivo(), "no se puede quitar el anticipo 0000042, que ya se ha usado o tiene movimientos "
                              "posteriores.");
        // The full text must be made up of exactly the two parts checked above, so that another
        // save can put its own record in place of this one.
        EXPECT_EQ(std::string(e.what()), "No se ha guardado " + nota_.NombreDocumento() + ": " + e.Motivo());
    } catch (const std::exception &e) {
        // Any other standard exception would also stop the save, but without a separate record and
        // reason, so it counts as a failure.
        ADD_FAILURE() << "refused as a bare error: " << e.what();
    }
}

// Each case leaves a single trace of use: a movement after the second, a used amount on movement
// 2, an application to an invoice, or a movement of another due date, 43, that points at movement
// 2 of advance 42.
INSTANTIATE_TEST_SUITE_P(
    Usos, AnticipoQuitadoUsado,
    ::testing::Values(
        UsoDeAnticipo{"SinUsar", {}},
        UsoDeAnticipo{"MovimientoPosterior",
                      {"INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER) VALUES (42, 3, 'C', 5)"}},
        UsoDeAnticipo{"Usado", {"UPDATE MOVIMIENTOCARTERA SET USADO = 5 WHERE VENCIMIENTO_ = 42 AND NUMERO = 2"}},
        UsoDeAnticipo{"Aplicado", {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) "
                                   "VALUES (42, 'S', 4, 12, 5)"}},
        UsoDeAnticipo{"Reflejado", {"INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (43, 'C')",
                                    "INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER, VTO_REF, "
                                    "NUM_REF) VALUES (43, 2, 'C', 5, 42, 2)"}}),
    testsupport::NombreDeCaso());

}  // namespace
