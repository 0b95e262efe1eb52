// The goods-in document on the real engine: numbering, the lines' bulk
// writes (a removed line, the references of the later lines staying with
// them, documents at and past the engine's list limit), the whole delete,
// state summaries, captions and copies.
#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "framework/Serie.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoPago.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture keeps one purchase delivery note, doc_, in two forms: an object with its list of
// lines, and rows that the tests write by plain SQL. Each test brings the two into a chosen state,
// calls an operation of the document and then reads or counts rows to see what it left. Both forms
// meet in the key 10/3/77, which the helpers carry as literals, so a change of key in SetUp has to
// be made in their SQL too.
class EntradaAlmacenTest : public MasterDbTest<> {
protected:
    // The base class goes first, as the database objects tr_, q_ and s_ that the tests use come
    // from it. Only series, number and warehouse are set here; type 10 is expected from the class
    // of doc_ itself.
    void SetUp() override {
        MasterDbTest::SetUp();
        doc_.Serie->SetSerie(3);
        doc_.SetNumero(77);
        doc_.Almacen->SetCodigo("A1");
    }

    // A line of the note with its text; `fila` is the stored row it holds.
    TLineaAlmacen &Linea(const std::string &concepto, int fila = -1) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoCompra = &doc_;
        l->Articulo.SetCodigo("ART1");
        l->SetConcepto(concepto);
        l->SetCantidad(1);
        // The default of -1 stands for a line with no stored row yet. LineasGuardadas passes the
        // real row instead, so its list looks like one read back from the database.
        l->NUM_LIN = fila;
        l->SetNumLinArt(fila);
        doc_.Lineas.push_back(std::move(l));
        return *doc_.Lineas.back();
    }

    // The stored texts of note 10/3/77 in row order; the rows are 0, 1, 2…
    std::vector<std::string> Conceptos() {
        std::vector<std::string> r;
        db::Query q(*tr_);
        q.sql().add("SELECT NUM_LIN, CONCEPTO FROM LINEAENTRADA WHERE TIPO_=10 AND SERIE_=3 AND NUMERO_=77 "
                    "ORDER BY NUM_LIN");
        q.open();
        for (int i = 0; !q.eof(); q.next(), ++i) {
            EXPECT_EQ(q.field("NUM_LIN").asInteger(), i);
            r.push_back(q.field("CONCEPTO").asString());
        }
        return r;
    }

    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }

    // Stored lines of note 10/3/77 with texts "L0", "L1"… at their rows, and
    // the same lines in the list holding them.
    void LineasGuardadas(int n) {
        // One block runs the loop inside the database, so even 1,502 rows cost a single statement.
        // Rows start at 0, as the places in the list do, and the text is built from the row: row 5
        // gets L5.
        Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(n) +
             ") DO BEGIN INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD) "
             "VALUES (10, 3, 77, :I, 'ART1', 'L' || :I, 1); I = I + 1; END END");
        for (int i = 0; i < n; ++i) Linea("L" + std::to_string(i), i);
    }

    TAlbaranCompra doc_;
};

TEST_F(EntradaAlmacenTest, FirstFreeNumberBecomesTheDocumentsNumber) {
    struct Caso {
        int tipo;
        std::vector<int> guardados;
        int esperado;
    };
    // The delivery notes' counter (5) is below their first number (100).
    doc_.Serie->SIGALBARANCOMPRA = 5;
    doc_.Serie->INIALBARANCOMPRA = 100;
    doc_.Serie->SIGPEDIDOCOMPRA = 40;
    // Type 10 starts at 100, the higher of its counter and first number. With 100, 101 and 103
    // taken the gap at 102 wins; 5, 6 and 7 lie below the start, so 100 is still free. Type 9
    // starts at its counter 40 and, with 40 to 42 taken, goes on to 43. Type 7 has no counter set
    // here and is expected to start at 1, so 1, 2 and 4 give 3.
    const std::vector<Caso> casos = {{10, {100, 101, 103}, 102}, {10, {5, 6, 7}, 100}, {10, {}, 100},
                                     {9, {40, 41, 42}, 43},      {7, {1, 2, 4}, 3},    {7, {}, 1}};
    for (const Caso &c : casos) {
        SCOPED_TRACE("type " + std::to_string(c.tipo) + ", first expected " + std::to_string(c.esperado));
        Exec("DELETE FROM ENTRADAALMACEN");
        for (int n : c.guardados)
            Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (" + std::to_string(c.tipo) +
                 ", 3, " + std::to_string(n) + ")");
        // A document of another series or of the other side does not count.
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (" + std::to_string(c.tipo) +
             ", 4, " + std::to_string(c.esperado) + ")");
        // Both decoys carry the very number expected, so counting either as taken would push the
        // result on: in the first case from 102 to 104.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (" + std::to_string(c.tipo) + ", 3, " +
             std::to_string(c.esperado) + ")");
        doc_.SetTipo(c.tipo);
        // The number is reset so that the check of GetNumero below passes only if the call itself
        // has written the number into the document.
        doc_.SetNumero(0);
        EXPECT_EQ(doc_.GetPrimerNumeroLibre(*q_).toInt(), c.esperado);
        EXPECT_EQ(doc_.GetNumero(), c.esperado);
        Exec("DELETE FROM SALIDAALMACEN");
    }
}

TEST_F(EntradaAlmacenTest, InsertedLinesAreNumberedFromZeroWithTheDocumentsWarehouse) {
    // The first line gets another warehouse, so the count of 2 for A1 below shows that the
    // document's warehouse replaces the line's own.
    Linea("uno").Almacen->SetCodigo("ZZ");
    Linea("dos");
    EXPECT_EQ(doc_.InsertarLineas(*s_), 2);
    EXPECT_EQ(Conceptos(), (std::vector<std::string>{"uno", "dos"}));
    EXPECT_EQ(Contar("LINEAENTRADA", "ALMACEN_='A1'"), 2);
    EXPECT_EQ(Contar("LINEASALIDA", "1=1"), 0);
    EXPECT_EQ(doc_.Lineas[1]->NUM_LIN, 1);
}

TEST_F(EntradaAlmacenTest, SavingNoLinesDeletesEveryStoredLineOfTheDocument) {
    LineasGuardadas(3);
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (10, 3, 78, 0, 'ART1')");
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (9, 3, 77, 0, 'ART1')");
    // Init empties the list but has to leave type, series and number alone, as the call below
    // still finds the stored rows by 10/3/77.
    doc_.Init();
    // The result counts the lines left in the list, here none, and not the three rows deleted.
    EXPECT_EQ(doc_.EliminarLineasBorradas(*s_), 0);
    EXPECT_EQ(Contar("LINEAENTRADA", "TIPO_=10 AND NUMERO_=77"), 0);
    EXPECT_EQ(Contar("LINEAENTRADA", "1=1"), 2);
}

// Lines B..D of note 10/3/77 each hold a reference to an order line, are named
// by a sales line and by a purchase invoice line, and have an intrastat row;
// B is removed. C and D end at rows 1 and 2 with all of theirs.
TEST_F(EntradaAlmacenTest, ARemovedLineGoesAndTheLaterLinesKeepTheirReferences) {
    for (const char *t : {"A", "B", "C", "D"}) Linea(t);
    ASSERT_EQ(doc_.InsertarLineas(*s_), 4);
    // The loop covers A as well. m is the line's mark, one more than its row: A 1, B 2, C 3, D 4.
    // It goes into the number of each linked document and into the intrastat code, so once rows
    // are renumbered the mark still tells which line a reference belonged to.
    for (int n = 0; n < 4; ++n) {
        const std::string i = std::to_string(n), m = std::to_string(n + 1);
        Exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
             "NUM_LIN, ES, ES_REF) VALUES (9, 1, " + m + ", 0, 10, 3, 77, " + i + ", 'E', 'E')");
        // Here the note's line stands on the REF side, named by a line of sales document 9/2/m;
        // ES_REF 'E' says that the named line is a purchase one. The next insert does the same
        // from purchase document 11/1/m.
        Exec("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
             "NUM_LIN, ES, ES_REF) VALUES (10, 3, 77, " + i + ", 9, 2, " + m + ", 0, 'S', 'E')");
        Exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
             "NUM_LIN, ES, ES_REF) VALUES (10, 3, 77, " + i + ", 11, 1, " + m + ", 0, 'E', 'E')");
        Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CN8_) VALUES ('E', 10, 3, 77, " + i +
             ", " + m + ")");
    }
    // The same key on the sales side is another document's.
    Exec("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
         "NUM_LIN, ES, ES_REF) VALUES (10, 3, 77, 1, 9, 2, 50, 0, 'S', 'S')");

    // C and D still hold rows 2 and 3 but now stand at places 1 and 2, so the save must drop row 1
    // and also move two rows down with what hangs on them.
    doc_.Lineas.erase(doc_.Lineas.begin() + 1);
    EXPECT_EQ(doc_.EliminarLineasBorradas(*s_), 3);

    EXPECT_EQ(Conceptos(), (std::vector<std::string>{"A", "C", "D"}));
    // The marks expected at rows 0, 1 and 2 are those of A, C and D. If C moved to row 1 without
    // its references, the search there for mark 3 would find nothing and count 0.
    const std::vector<int> marca = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(doc_.Lineas[i]->NUM_LIN, i);
        const std::string fila = "TIPO_=10 AND SERIE_=3 AND NUMERO_=77 AND NUM_LIN=" + std::to_string(i);
        const std::string m = std::to_string(marca[i]);
        const std::string ref = "ES_REF='E' AND TIPO_REF=10 AND SERIE_REF=3 AND NUMERO_REF=77 AND NUM_LIN_REF=" +
                                std::to_string(i) + " AND NUMERO_=" + m;
        EXPECT_EQ(Contar("REFERENCIASENTRADA", fila + " AND TIPO_REF=9 AND NUMERO_REF=" + m), 1);
        EXPECT_EQ(Contar("REFERENCIASSALIDA", ref), 1);
        EXPECT_EQ(Contar("REFERENCIASENTRADA", ref), 1);
    }
    // Nothing is left of B; the sales-side row naming the same key is untouched.
    EXPECT_EQ(Contar("REFERENCIASENTRADA", "TIPO_=10 AND TIPO_REF=9"), 3);
    EXPECT_EQ(Contar("REFERENCIASENTRADA", "TIPO_REF=10"), 3);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "ES_REF='E'"), 3);
    // The lines write their own intrastat rows; none is left past the last line.
    EXPECT_EQ(Contar("INTST_DECLARACION", "NUM_LIN >= 3 OR NUM_LIN < 0"), 0);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "ES_REF='S' AND NUM_LIN_REF=1 AND NUMERO_=50"), 1);
}

// At and past the engine's limit of 1,500 values in a list: a stored note of
// n + 1 lines saves again as n lines with one removed.
TEST_F(EntradaAlmacenTest, NotesAtAndPastFifteenHundredLinesSaveWithALineRemoved) {
    for (int n : {1500, 1501}) {
        SCOPED_TRACE(std::to_string(n) + " lines");
        Exec("DELETE FROM LINEAENTRADA");
        doc_.Init();
        LineasGuardadas(n + 1);
        // The removed line has 100 lines after it, so one save has to delete a row and move a
        // hundred. With n at 1500, L1400 goes, rows 0 to 1399 stay as they are and row 1400 must
        // then hold L1401, which is what the IIF in the query below allows for.
        const int quitada = n - 100;
        doc_.Lineas.erase(doc_.Lineas.begin() + quitada);

        EXPECT_EQ(doc_.EliminarLineasBorradas(*s_), n);

        EXPECT_EQ(Contar("LINEAENTRADA", "1=1"), n);
        EXPECT_EQ(Contar("LINEAENTRADA", "CONCEPTO='L" + std::to_string(quitada) + "'"), 0);
        // Every present line is stored at its position in the list.
        EXPECT_EQ(Contar("LINEAENTRADA", "CONCEPTO = 'L' || (NUM_LIN + IIF(NUM_LIN >= " + std::to_string(quitada) +
                                             ", 1, 0))"),
                  n);
        EXPECT_EQ(Scalar("SELECT MAX(NUM_LIN) FROM LINEAENTRADA").toInt(), n - 1);
    }
}

TEST_F(EntradaAlmacenTest, DeletingTheLinesTakesTheirPurchaseIntrastatRowsOnly) {
    Linea("uno");
    Linea("dos");
    doc_.InsertarLineas(*s_);
    // The two intrastat rows share type, series, number and line and differ only in ES, so the
    // delete has to choose by side as well as by key.
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('E', 10, 3, 77, 1)");
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('S', 10, 3, 77, 1)");
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (10, 3, 78, 0, 'ART1')");
    Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (10, 3, 77, 0, 'ART1')");
    EXPECT_EQ(doc_.EliminarLineas(*s_), 2);
    EXPECT_EQ(Contar("LINEAENTRADA", "NUMERO_=77"), 0);
    EXPECT_EQ(Contar("LINEAENTRADA", "NUMERO_=78"), 1);
    EXPECT_EQ(Contar("LINEASALIDA", "NUMERO_=77"), 1);
    EXPECT_EQ(Contar("INTST_DECLARACION", "ES='E'"), 0);
    EXPECT_EQ(Contar("INTST_DECLARACION", "ES='S'"), 1);
}

TEST_F(EntradaAlmacenTest, ServedAndOrderedStatesOverTheLines) {
    struct Caso {
        std::vector<int> servido, pedido;
        int estadoServido, estadoPedido;
    };
    // State 0 means that no line is marked, 1 that each line is at 1, and 2 anything between:
    // served 1, 0, 1 gives 2. A 2 on a line is itself partial, so 2, 2 gives 2 although no line is
    // at 0. A document without lines gives 0, not 1.
    const std::vector<Caso> casos = {{{}, {}, 0, 0},
                                     {{1, 0, 1}, {0, 0, 0}, 2, 0},
                                     {{1, 1}, {1, 0}, 1, 2},
                                     {{0, 0}, {1, 1}, 0, 1},
                                     {{2, 2}, {2, 1}, 2, 2}};
    for (const Caso &c : casos) {
        doc_.Init();
        for (std::size_t i = 0; i < c.servido.size(); ++i) {
            TLineaAlmacen &l = Linea("x");
            l.SetServido(c.servido[i]);
            l.SetPedido(c.pedido[i]);
        }
        doc_.Lineas.push_back(nullptr);  // an empty entry counts for nothing
        SCOPED_TRACE(::testing::PrintToString(c.servido) + " " + ::testing::PrintToString(c.pedido));
        EXPECT_EQ(doc_.CalcularEstadoServido(), c.estadoServido);
        EXPECT_EQ(doc_.CalcularEstadoPedido(), c.estadoPedido);
    }
}

TEST_F(EntradaAlmacenTest, CaptionPadsSeriesAndNumber) {
    struct Caso {
        int serie, numero;
        std::string texto;
    };
    // The series is padded to four digits and the number to seven. These are minimum widths: 12345
    // has five digits and is kept whole.
    for (const Caso &c : std::vector<Caso>{{1, 23, "Albarán de Compra : 0001/0000023"},
                                           {12345, 7, "Albarán de Compra : 12345/0000007"}}) {
        TEntradaAlmacen d;
        d.Serie->SetSerie(c.serie);
        d.SetNumero(c.numero);
        EXPECT_EQ(d.GetDescripcion(), c.texto);
    }
}

TEST_F(EntradaAlmacenTest, ANewDocumentIsDatedNowWithOnePackageAndItsOwnParts) {
    const db::DateTime antes = db::DateTime::now();
    TEntradaAlmacen d;
    // The comparison is in days, so 1.0 / 86400 is one second of slack, in case the date is kept
    // less finely than the clock reading.
    EXPECT_GE(d.GetFecha().days(), antes.days() - 1.0 / 86400);
    EXPECT_EQ(d.NUMBULTOS, 1);
    EXPECT_TRUE(d.GetMueveStock());
    EXPECT_FALSE(d.GetCobrado());
    EXPECT_EQ(d.NombreClase, "TEntradaAlmacen");
    ASSERT_TRUE(d.Proveedor && d.Almacen && d.Vendedor && d.IvaPortes && d.IvaImpEspecial && d.FormaPago &&
                d.Ficheros);
    // The two tax parts must be separate objects, or setting the code of one would change the
    // other.
    EXPECT_NE(d.IvaPortes.get(), d.IvaImpEspecial.get());
}

TEST_F(EntradaAlmacenTest, AssignCopiesTheHeaderAndLinesButNotAdvancesNorInvoice) {
    // The source gets values unlike those of a new document, such as 4 packages against 1, so a
    // field that Assign skips shows up in the copy. The fields expected to stay behind, such as
    // the advances and the invoice, are filled too, since an empty source would prove nothing
    // about them.
    TEntradaAlmacen otro;
    otro.SetTipo(9);
    otro.SetNumero(12);
    otro.Serie->SetSerie(4);
    otro.SetFecha(db::DateTime::fromParts(2026, 3, 2));
    otro.Almacen->SetCodigo("A2");
    otro.Proveedor->SetCodigo("P1");
    otro.Vendedor->SetVendedor("V1");
    otro.IvaPortes->SetCodigo(2);
    otro.IvaImpEspecial->SetCodigo(3);
    otro.FormaPago->SetCodigo(3);
    otro.SetNomProveedor("Harinas");
    otro.REFERENCIA = "R-9";
    otro.CodigoVendedor = "V1";
    otro.SetNumBultos(4);
    otro.NUMLINEAS = 2;
    otro.SetPortes(4.5);
    otro.SetPorDto(3);
    otro.TOTALBASE = 100;
    otro.IVA2 = 10;
    otro.TOTALIMPESPECIAL = 7;
    otro.IMPRETENCION = 1.25;
    otro.SetTotal(121);
    otro.PORIMPESPECIAL = 5;
    otro.SetObservaciones("frágil");
    otro.SetFinalizado(true);
    otro.SetFacturado(true);
    otro.SetStockActualizado(true);
    otro.SetCobrado(true);
    otro.SetAnticipo(10);
    otro.SetAnticipoTotal(20);
    otro.SetSerieFactura(5);
    otro.SetNumFactura(6);
    otro.SetFechaFactura(db::DateTime::fromParts(2026, 4, 1));
    TAlbaranCompra factura;
    otro.Factura = &factura;
    otro.Anticipos.push_back(std::make_unique<TVtoAnticipoPago>());
    otro.ReferenciasAnticipos.push_back(std::make_unique<TVtoAnticipoPago>());
    TSalidaAlmacen venta;
    for (const char *t : {"uno", "dos"}) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoCompra = &otro;
        l->DocumentoVenta = &venta;  // a line still pointing at a goods-out document
        l->SetConcepto(t);
        otro.Lineas.push_back(std::move(l));
    }
    int avisos = 0;
    otro.OnCambio = [&avisos](void *) { ++avisos; };

    TEntradaAlmacen copia;
    copia.Assign(otro);

    EXPECT_EQ(copia.GetTipo(), 9);
    EXPECT_EQ(copia.GetNumero(), 12);
    EXPECT_EQ(copia.Serie->SERIE_, 4);
    EXPECT_EQ(copia.GetFecha(), otro.GetFecha());
    EXPECT_EQ(copia.Almacen->ALMACEN_, "A2");
    EXPECT_EQ(copia.Proveedor->PROVEEDOR_, "P1");
    EXPECT_EQ(copia.Vendedor->VENDEDOR_, "V1");
    EXPECT_EQ(copia.IvaPortes->IVA_, 2);
    EXPECT_EQ(copia.IvaImpEspecial->IVA_, 3);
    EXPECT_EQ(copia.FormaPago->FORMAPAGO_, 3);
    EXPECT_EQ(copia.NOMPROVEEDOR, "Harinas");
    EXPECT_EQ(copia.REFERENCIA, "R-9");
    EXPECT_EQ(copia.CodigoVendedor, "V1");
    EXPECT_EQ(copia.NUMBULTOS, 4);
    EXPECT_EQ(copia.NUMLINEAS, 2);
    EXPECT_EQ(copia.PORTES, 4.5);
    EXPECT_EQ(copia.PORDTO, 3);
    EXPECT_EQ(copia.TOTALBASE, 100);
    EXPECT_EQ(copia.IVA2, 10);
    EXPECT_EQ(copia.TOTALIMPESPECIAL, 7);
    EXPECT_EQ(copia.IMPRETENCION, 1.25);
    EXPECT_EQ(copia.Total, 121);
    EXPECT_TRUE(copia.FINALIZADO);
    EXPECT_TRUE(copia.GetFacturado());
    EXPECT_TRUE(copia.GetStockActualizado());
    EXPECT_TRUE(copia.GetCobrado());
    // Calling the copy's handler raises the counter captured for the source, which shows that the
    // handler was copied. A total of exactly 1 also shows that Assign did not fire it.
    copia.OnCambio(nullptr);
    EXPECT_EQ(avisos, 1);
    // Not copied.
    EXPECT_EQ(copia.PORIMPESPECIAL, 0);
    EXPECT_EQ(copia.OBSERVACIONES, "");
    EXPECT_EQ(copia.ANTICIPO, 0);
    EXPECT_EQ(copia.ANTICIPOTOTAL, 0);
    EXPECT_EQ(copia.SERIEFAC_, 0);
    EXPECT_EQ(copia.FACTURA_, 0);
    EXPECT_EQ(copia.FECHAFAC.days(), 0.0);
    EXPECT_EQ(copia.Factura, nullptr);
    EXPECT_TRUE(copia.Anticipos.empty());
    EXPECT_TRUE(copia.ReferenciasAnticipos.empty());
    // The lines are copies that belong to the copy, on the purchase side only.
    ASSERT_EQ(copia.Lineas.size(), 2u);
    EXPECT_NE(copia.Lineas[0].get(), otro.Lineas[0].get());
    EXPECT_EQ(copia.Lineas[1]->CONCEPTO, "dos");
    // The source lines pointed at a purchase and a sales document. In the copies the purchase
    // pointers must lead to copia, because one still aimed at otro would dangle once the source is
    // gone.
    for (const auto &l : copia.Lineas) {
        EXPECT_EQ(l->DocumentoCompra, &copia);
        EXPECT_EQ(l->DocumentoAlmacen, &copia);
        EXPECT_EQ(l->DocumentoVenta, nullptr);
        EXPECT_EQ(l->Documento, nullptr);
        EXPECT_TRUE(l->EsCompra());
    }
}

}  // namespace
