// A goods-in document's operations on the real engine: renumbering moves
// only the right document with all its rows, the discount cascade, and the
// purchase orders and quotes its lines refer to.
#include "framework/Serie.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/PropuestaCompra.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Documento writes a document's rows at key 1/5 and Filas counts the same tables under whatever
// key it is given, so a move shows as ones turning to zeros at the old key and zeros turning to
// ones at the new one.
class AlbaranCompraOperacionesTest : public MasterDbTest<> {
protected:
    // The condition is pasted into the SQL as it stands, so callers must pass finished SQL with
    // its quotes in place.
    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }

    // A stored document of the type at 1/5 with a line, its property value,
    // its intrastat row, a reference it holds, one naming it from each
    // reference table, an advance paid on it and advance references naming
    // it from both ends, and an attachment.
    void Documento(int tipo) {
        const std::string t = std::to_string(tipo);
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (" + t + ", 1, 5)");
        Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (" + t + ", 1, 5, 0, 'A')");
        Exec("INSERT INTO VAL_PROP_LIN_ENT (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, VALOR_) VALUES (" +
             t + ", 1, 5, 0, 'A', 'TALLA', 'M')");
        Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('E', " + t + ", 1, 5, 0)");
        Exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
             "NUM_LIN, ES, ES_REF) VALUES (8, 1, 1, 0, " + t + ", 1, 5, 0, 'E', 'E')");
        Exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
             "NUM_LIN, ES, ES_REF) VALUES (" + t + ", 1, 5, 0, 11, 1, 1, 0, 'E', 'E')");
        Exec("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
             "NUM_LIN, ES, ES_REF) VALUES (" + t + ", 1, 5, 0, 9, 1, 1, 0, 'S', 'E')");
        // The due date number comes from the type, 909 or 910, so documents of types 9 and 10 can
        // be stored side by side. The advance payment below names the same number, which is why
        // this row goes in first.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (" + std::to_string(900 + tipo) +
             ", 'B', 10)");
        Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES (" +
             std::to_string(900 + tipo) + ", 'P1', 1, 5, " + t + ", 1)");
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, IMPORTE_REF, ES) VALUES (1, " + t + ", 1, 5, 11, 1, 1, 3, 'E')");
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPODOC_, SERIE_, NUMERODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, IMPORTE_REF, ES) VALUES (2, 9, 1, 1, " + t + ", 1, 5, 3, 'E')");
    }

    // Every row of the document of the type under series and number.
    std::vector<int> Filas(int tipo, int serie, int numero) {
        const std::string t = std::to_string(tipo), k = std::to_string(serie), n = std::to_string(numero);
        const std::string clave = "TIPO_=" + t + " AND SERIE_=" + k + " AND NUMERO_=" + n;
        const std::string ref = "TIPO_REF=" + t + " AND SERIE_REF=" + k + " AND NUMERO_REF=" + n;
        // Ten counts in a fixed order, one for each role the document plays in a table.
        // REFERENCIASENTRADA and REFERENCIASVTO are counted twice, once with the document as the
        // holder and once as the one referred to, since a renumbering has to change both sets of
        // key columns.
        return {Contar("ENTRADAALMACEN", "TIPO_=" + t + " AND SERIE_=" + k + " AND NUMEROENTRADA_=" + n),
                Contar("LINEAENTRADA", clave),
                Contar("VAL_PROP_LIN_ENT", clave),
                Contar("INTST_DECLARACION", "ES='E' AND " + clave),
                Contar("REFERENCIASENTRADA", clave),
                Contar("REFERENCIASENTRADA", ref),
                Contar("REFERENCIASSALIDA", "ES_REF='E' AND " + ref),
                Contar("VTOANTIPAGO", "TIPO_=" + t + " AND SERIE_=" + k + " AND NUMEROENTRADA_=" + n),
                Contar("REFERENCIASVTO", "TIPODOC_=" + t + " AND SERIE_=" + k + " AND NUMERODOC_=" + n),
                Contar("REFERENCIASVTO", "TIPO_REF=" + t + " AND SERIE_REF=" + k + " AND NUMDOC_REF=" + n)};
    }
};

TEST_F(AlbaranCompraOperacionesTest, RenumberingMovesOnlyTheRightDocumentWithAllItsRows) {
    Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (2, 'Otra')");
    // The length must match the number of counts Filas returns; a table added there needs both
    // vectors made longer.
    const std::vector<int> todas(10, 1), ninguna(10, 0);
    for (int tipo : {9, 10}) {
        SCOPED_TRACE("type " + std::to_string(tipo));
        // Documento uses the same keys on each pass, so the rows of the pass before have to go
        // first. Rows that refer to others are deleted before them, with the headers last.
        Exec("DELETE FROM REFERENCIASVTO");
        Exec("DELETE FROM REFERENCIASSALIDA");
        Exec("DELETE FROM REFERENCIASENTRADA");
        Exec("DELETE FROM VTOANTIPAGO");
        Exec("DELETE FROM VENCIMIENTO");
        Exec("DELETE FROM INTST_DECLARACION");
        Exec("DELETE FROM LINEAENTRADA");
        Exec("DELETE FROM ENTRADAALMACEN");
        // Both types sit at 1/5 at the same time, so an update that left the type out of its
        // condition would move the other document too and fail the checks at the end of the loop.
        Documento(9);
        Documento(10);
        std::unique_ptr<TAlbaranCompra> d;
        if (tipo == 9)
            d = std::make_unique<TPedidoCompra>();
        else
            d = std::make_unique<TAlbaranCompra>();
        // The object carries the new key, 2/7, while the old one, 1/5, is passed to
        // ActualizarNumeracion as arguments. Series 2 was inserted before the loop.
        d->Serie->SetSerie(2);
        d->SetNumero(7);
        // Set beforehand so that the check after the call shows the renumbering itself clears the
        // flag.
        d->SetNuevo(true);
        EXPECT_EQ(d->ActualizarNumeracion(*s_, 1, 5), 1);
        EXPECT_FALSE(d->GetNuevo());
        EXPECT_EQ(Filas(tipo, 2, 7), todas);
        EXPECT_EQ(Filas(tipo, 1, 5), ninguna);
        const int otro = tipo == 9 ? 10 : 9;
        EXPECT_EQ(Filas(otro, 1, 5), todas);
        EXPECT_EQ(Filas(otro, 2, 7), ninguna);
    }
}

// The lines are checked as well as the return value, because a renumbering that stopped halfway
// would leave lines under a number whose header belongs to another document.
TEST_F(AlbaranCompraOperacionesTest, ARenumberingThatFailsIsShownAndGivesZero) {
    Documento(10);
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (10, 1, 7)");  // the new key is taken
    TAlbaranCompra d;
    d.Serie->SetSerie(1);
    d.SetNumero(7);
    EXPECT_EQ(d.ActualizarNumeracion(*s_, 1, 5), 0);
    // This has to stop the test on failure, because last() below needs a recorded message.
    ASSERT_EQ(messages_.messages().size(), 1u);
    // rfind with position 0 gives 0 only when the message starts with this text. What follows the
    // last colon is left out of the comparison and is printed if the check fails.
    EXPECT_EQ(messages_.last().message.rfind("UpdateNumeración - Albarán de Compra: \n\nNo se ha guardado el albarán "
                                             "de compra 1/7: ",
                                             0),
              0u)
        << messages_.last().message;
    // Nothing moved: the lines went back with the header's refusal.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAENTRADA WHERE TIPO_=10 AND SERIE_=1 AND NUMERO_=5").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAENTRADA WHERE TIPO_=10 AND SERIE_=1 AND NUMERO_=7").toInt(), 0);
}

TEST_F(AlbaranCompraOperacionesTest, DiscountsCascadeOverTheGrossAmount) {
    TAlbaranCompra d;
    TLineaAlmacen l;
    l.SetPrecio(25);
    l.SetCantidad(4);
    l.DTO = 10;
    l.SetDto2(10);
    l.SetDto3(50);
    l.SetDto4(100);
    // The gross amount is 4 x 25 = 100, and each discount applies to what the one before left: 10%
    // of 100 is 10, 10% of 90 is 9, 50% of 81 is 40.5, and 100% of the remaining 40.5 takes it
    // all. Adding the percentages up first would give other amounts.
    d.CalcularDescuentosLinea(l);
    EXPECT_DOUBLE_EQ(l.IMPDTO, 10);
    EXPECT_DOUBLE_EQ(l.IMPDTO2, 9);
    EXPECT_DOUBLE_EQ(l.IMPDTO3, 40.5);
    EXPECT_DOUBLE_EQ(l.IMPDTO4, 40.5);
}

TEST_F(AlbaranCompraOperacionesTest, ReferencedOrdersAndQuotesAreListedOnceEach) {
    // The values are type, series, number and line referred to, then the note's own line. The
    // first two name different lines of order 9/3/12 and must give one document; the third has the
    // same number in another series and is a second order. Type 8 belongs among the quotes, and
    // type 11 must appear in neither list.
    const char *filas[] = {"9, 3, 12, 0, 0", "9, 3, 12, 1, 1", "9, 4, 12, 0, 2", "8, 3, 2, 0, 3", "11, 3, 1, 0, 4"};
    for (const char *f : filas)
        Exec(std::string("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, NUM_LIN, "
                         "TIPO_, SERIE_, NUMERO_, ES, ES_REF) VALUES (") +
             f + ", 10, 1, 5, 'E', 'E')");
    // Another note's reference does not count.
    Exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, NUM_LIN, TIPO_, SERIE_, "
         "NUMERO_, ES, ES_REF) VALUES (9, 7, 7, 0, 0, 10, 1, 6, 'E', 'E')");
    // The key is enough here: no lines are loaded into the note, so the references have to come
    // from the database.
    TAlbaranCompra d;
    d.Serie->SetSerie(1);
    d.SetNumero(5);
    std::vector<std::unique_ptr<TEntradaAlmacen>> pedidos, propuestas;
    d.GetDocumentosReferenciados(*s_, pedidos);
    d.GetPropuestasReferenciadas(*s_, propuestas);
    // Sorted so that the test does not depend on the order in which documents are found. The class
    // name shows that the right class was created, and the legend pads the key, so 3/12 reads
    // 0003/0000012.
    auto claves = [](const std::vector<std::unique_ptr<TEntradaAlmacen>> &l) {
        std::vector<std::string> r;
        for (const auto &doc : l) r.push_back(doc->NombreClase + " " + doc->Leyenda());
        std::sort(r.begin(), r.end());
        return r;
    };
    EXPECT_EQ(claves(pedidos), (std::vector<std::string>{"TPedidoCompra Pedido Compra : 0003/0000012",
                                                         "TPedidoCompra Pedido Compra : 0004/0000012"}));
    EXPECT_EQ(claves(propuestas), (std::vector<std::string>{"TPropuestaCompra Presupuesto Compra : 0003/0000002"}));
    EXPECT_EQ(pedidos[0]->GetTipo(), 9);
    EXPECT_TRUE(messages_.messages().empty());
}

}  // namespace
