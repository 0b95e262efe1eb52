// The goods-in document's supplier advances on the real engine: own advances
// of an order and of a delivery note saved with their concept text and next
// movement and read back, the applications of advances to a note or from an
// order, and their removal.
#include "framework/Serie.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/PedidoCompra.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VtoAnticipoPago.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class EntradaAlmacenAnticiposTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES "
             "(5, 'P', 'Anticipo', 'D', '40700000')");
        nota_.Serie->SetSerie(3);
        nota_.SetNumero(23);
        nota_.Proveedor->SetCodigo("P1");
    }

    TVtoAnticipoPago &Anticipo(TEntradaAlmacen &doc, double importe, int id = 0) {
        auto a = std::make_unique<TVtoAnticipoPago>();
        a->SetCodigo(id);
        a->SetFecha(db::DateTime::fromParts(2026, 6, 1));
        a->SetImporte(importe);
        a->SetTipoPago("EF");
        a->SetConCartera(5);
        a->SetNumero(static_cast<std::uint16_t>(doc.Anticipos.size() + 1));  // the order they are read in
        doc.Anticipos.push_back(std::move(a));
        return *doc.Anticipos.back();
    }

    // A stored advance paid on a goods-in document, with movement 1 and the
    // given further movements.
    void AnticipoGuardado(int id, int tipo, int serie, int numero, std::vector<int> mas = {2}, int orden = 1) {
        const std::string i = std::to_string(id);
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + i +
             ", 'B', '2026-05-01', 'Anticipo " + i + "', 100)");
        Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES (" + i +
             ", 'P7', " + std::to_string(serie) + ", " + std::to_string(numero) + ", " + std::to_string(tipo) + ", " +
             std::to_string(orden) + ")");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER) VALUES (" + i + ", 1, 'P', 100)");
        for (int n : mas)
            Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, DEBE) VALUES (" + i + ", " +
                 std::to_string(n) + ", 'P', 5, 100)");
    }

    void Referencia(int id, const std::string &origen, const std::string &destino, const std::string &factura,
                    double importe, const std::string &es = "E") {
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES) VALUES (" +
             std::to_string(id) + ", " + origen + ", " + destino + ", " + factura + ", " + std::to_string(importe) +
             ", '" + es + "')");
    }

    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }

    TAlbaranCompra nota_;
};

// An order's and a delivery note's own advances: the concept names the kind,
// the supplier movement after the first books the amount on the concept's
// side with what invoices already use of it, and a read finds them again.
TEST_F(EntradaAlmacenAnticiposTest, OwnAdvancesOfAnOrderAndANoteAreSavedAndReadBack) {
    TPedidoCompra pedido;
    pedido.Serie->SetSerie(3);
    pedido.SetNumero(12);
    pedido.Proveedor->SetCodigo("P1");
    struct Caso {
        TEntradaAlmacen *doc;
        std::string concepto;
    };
    // What advance 900 has already applied to invoices: only purchase rows with an invoice count.
    Referencia(900, "10, 3, 23", "11, 1, 0", "4", 30);
    Referencia(900, "10, 3, 23", "11, 1, 0", "7", 12.5);
    Referencia(900, "10, 3, 23", "10, 3, 50", "NULL", 50);
    Referencia(900, "10, 3, 23", "11, 1, 0", "4", 70, "S");
    for (const Caso &c : std::vector<Caso>{{&nota_, "Anticipo Albarán 0003/0000023"},
                                           {&pedido, "Anticipo Pedido 0003/0000012"}}) {
        SCOPED_TRACE(c.concepto);
        TEntradaAlmacen &doc = *c.doc;
        Anticipo(doc, 100, &doc == &nota_ ? 900 : 0);
        Anticipo(doc, 60);

        EXPECT_EQ(doc.GuardarAnticipos(*s_), 2);

        for (const auto &a : doc.Anticipos) {
            const std::string id = std::to_string(a->VENCIMIENTO_);
            SCOPED_TRACE("advance " + id);
            EXPECT_EQ(a->Documento, &doc);
            EXPECT_EQ(Scalar("SELECT CONCEPTO FROM VENCIMIENTO WHERE VENCIMIENTO_=" + id).toString(), c.concepto);
            EXPECT_EQ(Contar("VTOANTIPAGO", "VENCIMIENTO_=" + id + " AND PROVEEDOR_='P1' AND TIPO_=" +
                                                std::to_string(doc.GetTipo()) + " AND SERIE_=3 AND NUMEROENTRADA_=" +
                                                std::to_string(doc.GetNumero())),
                      1);
            ASSERT_EQ(a->Movimientos.size(), 2u);
            const std::string m2 = "VENCIMIENTO_=" + id + " AND NUMERO=2";
            EXPECT_EQ(Scalar("SELECT TIPO_ FROM MOVIMIENTOCARTERA WHERE " + m2).toString(), "P");
            EXPECT_EQ(Scalar("SELECT CONCEPTO FROM MOVIMIENTOCARTERA WHERE " + m2).toString(), c.concepto);
            EXPECT_EQ(Scalar("SELECT CONCEPTO_ FROM MOVIMIENTOCARTERA WHERE " + m2).toInt(), 5);
            EXPECT_EQ(Scalar("SELECT DEBE FROM MOVIMIENTOCARTERA WHERE " + m2).toDouble(), a->IMPORTE);
            EXPECT_EQ(Scalar("SELECT CONTRAPARTIDA FROM MOVIMIENTOCARTERA WHERE " + m2).toString(), "40700000");
            EXPECT_EQ(Scalar("SELECT USADO FROM MOVIMIENTOCARTERA WHERE " + m2).toDouble(),
                      a->VENCIMIENTO_ == 900 ? 42.5 : 0.0);
        }

        // Read back by another object of the same document.
        std::unique_ptr<TEntradaAlmacen> leido;
        if (&doc == &nota_)
            leido = std::make_unique<TAlbaranCompra>();
        else
            leido = std::make_unique<TPedidoCompra>();
        leido->Serie->SetSerie(3);
        leido->SetNumero(doc.GetNumero());
        EXPECT_EQ(leido->CargarAnticipos(*q_), 2);
        ASSERT_EQ(leido->Anticipos.size(), 2u);
        EXPECT_EQ(leido->Anticipos[0]->IMPORTE, 100);
        EXPECT_EQ(leido->Anticipos[1]->IMPORTE, 60);
        for (const auto &a : leido->Anticipos) {
            EXPECT_EQ(a->CON_CARTERA, 5);
            EXPECT_EQ(a->CONCEPTO, c.concepto);
            EXPECT_EQ(a->Documento, leido.get());
            EXPECT_EQ(a->Movimientos.size(), 2u);
        }
    }
}

TEST_F(EntradaAlmacenAnticiposTest, TheConceptNamesTheLinkedDocumentsKind) {
    struct Caso {
        int tipo, serie, numero;
        std::string concepto;
    };
    for (const Caso &c : std::vector<Caso>{{8, 1, 23, "Anticipo 0001/0000023"},
                                           {9, 3, 12, "Anticipo Pedido 0003/0000012"},
                                           {10, 1, 42, "Anticipo Albarán 0001/0000042"},
                                           {21, 1, 23, "Anticipo 0001/0000023"}}) {
        SCOPED_TRACE(c.tipo);
        TEntradaAlmacen doc;
        doc.SetTipo(c.tipo);
        doc.Serie->SetSerie(c.serie);
        doc.SetNumero(c.numero);
        TVtoAnticipoPago &a = Anticipo(doc, 10);
        doc.GuardarAnticipos(*s_);
        EXPECT_EQ(a.CONCEPTO, c.concepto);
        EXPECT_EQ(a.Documento, &doc);
    }
    // An advance already linked to another numbered document keeps that link and names it.
    TPedidoCompra pedido;
    pedido.Serie->SetSerie(2);
    pedido.SetNumero(8);
    Anticipo(nota_, 10).SetDocumento(&pedido);
    nota_.GuardarAnticipos(*s_);
    EXPECT_EQ(nota_.Anticipos[0]->CONCEPTO, "Anticipo Pedido 0002/0000008");
    EXPECT_EQ(nota_.Anticipos[0]->Documento, &pedido);
}

// An advance with several movements past the first is read once; one with
// none past the first is read without a portfolio concept.
TEST_F(EntradaAlmacenAnticiposTest, AnAdvanceIsReadOnceWhateverItsFurtherMovements) {
    AnticipoGuardado(950, 10, 3, 23, {2, 3});
    AnticipoGuardado(951, 10, 3, 23, {}, 2);
    AnticipoGuardado(952, 10, 3, 24);
    EXPECT_EQ(nota_.CargarAnticipos(*q_), 3);  // the rows read
    ASSERT_EQ(nota_.Anticipos.size(), 2u);
    EXPECT_EQ(nota_.Anticipos[0]->VENCIMIENTO_, 950);
    EXPECT_EQ(nota_.Anticipos[0]->Movimientos.size(), 3u);
    EXPECT_EQ(nota_.Anticipos[0]->CON_CARTERA, 5);
    EXPECT_EQ(nota_.Anticipos[1]->VENCIMIENTO_, 951);
    EXPECT_EQ(nota_.Anticipos[1]->CON_CARTERA, 0);
}

// The advances of order 9/1/5 applied to note 10/3/23: the note finds them
// from its end, the order from its own; each brings the order as a key
// carrier with its supplier.
TEST_F(EntradaAlmacenAnticiposTest, ReferencedAdvancesOfANoteAndOfAnOrder) {
    AnticipoGuardado(700, 9, 1, 5);
    AnticipoGuardado(701, 9, 1, 6, {});
    Referencia(700, "9, 1, 5", "10, 3, 23", "NULL", 40);
    Referencia(701, "9, 1, 6", "10, 3, 23", "3", 15);
    Referencia(700, "9, 1, 5", "10, 3, 23", "NULL", 99, "S");
    Referencia(700, "9, 1, 5", "10, 3, 24", "NULL", 5);

    EXPECT_EQ(nota_.CargarAnticipos(*q_), 2);
    EXPECT_TRUE(nota_.Anticipos.empty());
    ASSERT_EQ(nota_.ReferenciasAnticipos.size(), 2u);
    const TVtoAnticipoPago *a = nota_.ReferenciasAnticipos[0]->VENCIMIENTO_ == 700
                                    ? nota_.ReferenciasAnticipos[0].get()
                                    : nota_.ReferenciasAnticipos[1].get();
    EXPECT_EQ(a->TIPO_REF, 10);
    EXPECT_EQ(a->SERIE_REF, 3);
    EXPECT_EQ(a->NUMDOC_REF, 23);
    EXPECT_EQ(a->IMPORTE_REF, 40);
    EXPECT_EQ(a->FACTURA_REF, 0);
    EXPECT_EQ(a->CON_CARTERA, 5);
    EXPECT_EQ(a->Movimientos.size(), 2u);
    ASSERT_NE(a->Documento, nullptr);
    EXPECT_NE(a->Documento, &nota_);
    EXPECT_EQ(a->Documento->GetTipo(), 9);
    EXPECT_EQ(a->Documento->Serie->SERIE_, 1);
    EXPECT_EQ(a->Documento->GetNumero(), 5);
    EXPECT_EQ(a->Documento->Proveedor->PROVEEDOR_, "P7");

    // Written back as they were read.
    EXPECT_EQ(nota_.EliminarReferenciasAnticipos(*s_), 2);
    EXPECT_EQ(Contar("REFERENCIASVTO", "ES='E' AND NUMDOC_REF=23"), 0);
    EXPECT_EQ(nota_.GuardarReferenciasAnticipos(*s_), 2);
    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_=700 AND TIPODOC_=9 AND SERIE_=1 AND NUMERODOC_=5 AND "
                                       "TIPO_REF=10 AND SERIE_REF=3 AND NUMDOC_REF=23 AND FACTURA_REF IS NULL AND "
                                       "IMPORTE_REF=40 AND ES='E'"),
              1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_=701 AND FACTURA_REF=3 AND IMPORTE_REF=15 AND ES='E'"), 1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "ES='S'"), 1);

    // The order: its own advance, and where its advances went.
    TPedidoCompra pedido;
    pedido.Serie->SetSerie(1);
    pedido.SetNumero(5);
    EXPECT_EQ(pedido.CargarAnticipos(*q_), 3);
    ASSERT_EQ(pedido.Anticipos.size(), 1u);
    EXPECT_EQ(pedido.Anticipos[0]->VENCIMIENTO_, 700);
    ASSERT_EQ(pedido.ReferenciasAnticipos.size(), 2u);
    for (const auto &r : pedido.ReferenciasAnticipos) {
        EXPECT_EQ(r->VENCIMIENTO_, 700);
        EXPECT_EQ(r->Documento->GetNumero(), 5);
    }
    EXPECT_EQ(pedido.VaciarAnticiposReferenciados(), 2);
    EXPECT_EQ(pedido.VaciarAnticipos(), 1);
    EXPECT_TRUE(pedido.ReferenciasAnticipos.empty());
    EXPECT_TRUE(pedido.Anticipos.empty());
}

// An advance of order 9/1/5 with movements 2 and 3 applied to note 23 is
// one application: read once, written back as one row.
TEST_F(EntradaAlmacenAnticiposTest, AReferencedAdvanceIsReadOnceWhateverItsFurtherMovements) {
    AnticipoGuardado(700, 9, 1, 5, {2, 3});
    Referencia(700, "9, 1, 5", "10, 3, 23", "NULL", 40);

    nota_.CargarAnticipos(*q_);
    ASSERT_EQ(nota_.ReferenciasAnticipos.size(), 1u);
    EXPECT_EQ(nota_.ReferenciasAnticipos[0]->IMPORTE_REF, 40);
    EXPECT_EQ(nota_.ReferenciasAnticipos[0]->CON_CARTERA, 5);
    EXPECT_EQ(nota_.ReferenciasAnticipos[0]->Movimientos.size(), 3u);

    nota_.EliminarReferenciasAnticipos(*s_);
    EXPECT_EQ(nota_.GuardarReferenciasAnticipos(*s_), 1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_=700 AND NUMDOC_REF=23 AND IMPORTE_REF=40"), 1);
}

// Every referenced advance with an amount gives a row, with or without an
// invoice or a target document; an amount of 0 gives none.
TEST_F(EntradaAlmacenAnticiposTest, ReferenceRowsNeedAnAmount) {
    struct Caso {
        double importe;
        int numDoc, factura;
        bool conDocumento, escrita;
    };
    const std::vector<Caso> casos = {{40, 23, 0, true, true}, {0, 23, 4, true, false}, {40, 0, 0, true, true},
                                     {40, 0, 4, true, true},  {-5, 23, 0, false, true}};
    TEntradaAlmacen origen;
    origen.SetTipo(9);
    origen.Serie->SetSerie(1);
    origen.SetNumero(5);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.importe) + " " + std::to_string(c.numDoc) + " " + std::to_string(c.factura));
        Exec("DELETE FROM REFERENCIASVTO");
        nota_.VaciarAnticiposReferenciados();
        auto a = std::make_unique<TVtoAnticipoPago>();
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
        EXPECT_EQ(Contar("REFERENCIASVTO", "ES='E'"), c.escrita ? 1 : 0);
        if (!c.escrita) continue;
        EXPECT_EQ(Scalar("SELECT COALESCE(FACTURA_REF, -9) FROM REFERENCIASVTO").toInt(),
                  c.factura > 0 ? c.factura : -9);
        EXPECT_EQ(Scalar("SELECT COALESCE(NUMERODOC_, -9) FROM REFERENCIASVTO").toInt(), c.conDocumento ? 5 : -9);
        EXPECT_EQ(Scalar("SELECT IMPORTE_REF FROM REFERENCIASVTO").toDouble(), c.importe);
    }
}

TEST_F(EntradaAlmacenAnticiposTest, DeletingAdvancesTakesTheirDueDatesAndEveryReference) {
    AnticipoGuardado(800, 10, 3, 23);
    AnticipoGuardado(802, 10, 3, 23, {}, 2);
    AnticipoGuardado(801, 10, 3, 24);
    Referencia(800, "10, 3, 23", "11, 1, 0", "4", 30);
    Referencia(701, "9, 1, 5", "10, 3, 23", "NULL", 40);
    Referencia(701, "9, 1, 5", "10, 3, 23", "NULL", 40, "S");
    Referencia(801, "10, 3, 24", "11, 1, 0", "4", 30);

    EXPECT_EQ(nota_.EliminarAnticipos(*s_), 2);

    EXPECT_EQ(Contar("VENCIMIENTO", "VENCIMIENTO_ IN (800, 802)"), 0);
    EXPECT_EQ(Contar("MOVIMIENTOCARTERA", "VENCIMIENTO_=800"), 0);
    EXPECT_EQ(Contar("VTOANTIPAGO", "VENCIMIENTO_=800"), 0);
    EXPECT_EQ(Contar("VENCIMIENTO", "VENCIMIENTO_=801"), 1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "ES='E'"), 1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "VENCIMIENTO_=801"), 1);
    EXPECT_EQ(Contar("REFERENCIASVTO", "ES='S'"), 1);
}

}  // namespace
