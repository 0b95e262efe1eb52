// The goods-out document on the real engine: numbering, the lines' bulk
// writes (removed lines, renumbered rows keeping what belongs to them,
// documents past the engine's list limit), state summaries, captions, copies
// and the e-mailed flag.
#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "framework/Serie.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/SalidaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoCobro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test a delivery note 3/77 with warehouse A1, to which Linea adds lines in memory. The
// tests call one save, delete or calculation on it and read the tables back, through Conceptos for
// the line texts and Contar for the number of rows. The SQL here repeats the key 10, 3, 77, so it
// must change together with SetUp.
class SalidaAlmacenTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        doc_.Serie->SetSerie(3);
        doc_.SetNumero(77);
        doc_.Almacen->SetCodigo("A1");
    }

    // A line of the note with its text; `fila` is the stored row it holds.
    TLineaAlmacen &Linea(const std::string &concepto, int fila = -1) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoVenta = &doc_;
        l->Articulo.SetCodigo("ART1");
        l->SetConcepto(concepto);
        l->SetCantidad(1);
        // A line built without a row holds -1, which no stored line has because numbering starts
        // at 0. Both row numbers are set alike, as in a line just read.
        l->NUM_LIN = fila;
        l->SetNumLinArt(fila);
        doc_.Lineas.push_back(std::move(l));
        return *doc_.Lineas.back();
    }

    // Besides returning the texts in order, this checks the numbering: rows 0, 1 and 3 would fail
    // at the third, where 2 is expected.
    std::vector<std::string> Conceptos() {
        std::vector<std::string> r;
        db::Query q(*tr_);
        q.sql().add("SELECT NUM_LIN, CONCEPTO FROM LINEASALIDA WHERE TIPO_=10 AND SERIE_=3 AND NUMERO_=77 "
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

    TAlbaranVenta doc_;
};

// The rows a stored line carries besides what the line update writes: the
// purchased quantity, the rebate, an intrastat row and references from both
// ends (held, named by a sales line, named by a purchase line).
void Satelites(const std::function<void(const std::string &)> &exec, int numLin, int marca) {
    // The mark identifies a line wherever its row ends up. Row 1 with mark 2 gets purchased
    // quantity 2, rebate 2.5 and rebate code 2, and the number 2 in the other document of each
    // reference.
    const std::string n = std::to_string(numLin), m = std::to_string(marca);
    exec("UPDATE LINEASALIDA SET CANT_COMPRADA=" + m + ", RAPEL_GENERADO=" + m + ".5, RAPEL_CODIGO=" + m +
         " WHERE TIPO_=10 AND SERIE_=3 AND NUMERO_=77 AND NUM_LIN=" + n);
    // Here the line is the holder of the reference, in TIPO_ to NUM_LIN. In the next two rows it
    // is the one named, in the _REF columns, so a renumbering has to follow it in both places.
    exec("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
         "NUM_LIN, ES, ES_REF) VALUES (9, 1, " + m + ", 0, 10, 3, 77, " + n + ", 'S', 'S')");
    exec("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
         "NUM_LIN, ES, ES_REF) VALUES (10, 3, 77, " + n + ", 11, 1, " + m + ", 0, 'S', 'S')");
    exec("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, NUMERO_, "
         "NUM_LIN, ES, ES_REF) VALUES (10, 3, 77, " + n + ", 9, 2, " + m + ", 0, 'E', 'S')");
    exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CN8_) VALUES ('S', 10, 3, 77, " + n +
         ", " + m + ")");
}

TEST_F(SalidaAlmacenTest, FirstFreeNumberBecomesTheDocumentsNumber) {
    struct Caso {
        int tipo;
        std::vector<int> guardados;
        int esperado;
    };
    doc_.Serie->SIGALBARANVENTA = 5;
    doc_.Serie->INIALBARANVENTA = 100;
    doc_.Serie->SIGPEDIDOVENTA = 40;
    // Notes start at 100, so {100, 101, 103} leaves 102 free, and {5, 6, 99} gives 100 because
    // lower numbers do not matter. Orders start at their counter, 40, and give 43. Type 7 starts
    // at 1, takes the gap at 3, and with nothing stored gives 1.
    const std::vector<Caso> casos = {
        {10, {100, 101, 103}, 102}, {10, {5, 6, 99}, 100}, {9, {40, 41, 42}, 43}, {7, {1, 2, 4}, 3}, {7, {}, 1}};
    for (const Caso &c : casos) {
        SCOPED_TRACE("type " + std::to_string(c.tipo));
        Exec("DELETE FROM SALIDAALMACEN");
        for (int n : c.guardados)
            Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (" + std::to_string(c.tipo) +
                 ", 3, " + std::to_string(n) + ")");
        // A note of another series does not count.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (" + std::to_string(c.tipo) + ", 4, " +
             std::to_string(c.esperado) + ")");
        // Naming the base class calls its setter directly, which lets one object stand for several
        // types.
        doc_.TDocumento::SetTipo(c.tipo);  // the note's own setter keeps 10
        // Without this the number found for the previous case would still be in the document.
        doc_.SetNumero(0);
        EXPECT_EQ(doc_.GetPrimerNumeroLibre(*q_).toInt(), c.esperado);
        EXPECT_EQ(doc_.GetNumero(), c.esperado);
    }
}

TEST_F(SalidaAlmacenTest, InsertedLinesAreNumberedFromZeroWithTheDocumentsWarehouse) {
    // The line's own warehouse must lose: both rows are expected with A1, the document's.
    Linea("uno").Almacen->SetCodigo("ZZ");
    Linea("dos");
    EXPECT_EQ(doc_.InsertarLineas(*s_), 2);
    EXPECT_EQ(Conceptos(), (std::vector<std::string>{"uno", "dos"}));
    EXPECT_EQ(Contar("LINEASALIDA", "ALMACEN_='A1'"), 2);
    EXPECT_EQ(doc_.Lineas[1]->NUM_LIN, 1);
}

// Saving a stored note whose line list changed: every row ends at its line's
// new number with what the line update leaves alone (purchased quantity,
// rebate, references from both ends); a removed line goes with all of it.
TEST_F(SalidaAlmacenTest, SavedLinesKeepTheirRowsWhateverTheListBecame) {
    struct Caso {
        std::string nombre;
        std::vector<std::string> lista;  // stored texts in their new order; "nueva" a new line
    };
    // The swap and the reversal are the hard cases, as each line's new number is still held by
    // another stored line. In the swap, C moves from row 1's neighbour, row 2, to row 1 and must
    // arrive there with its mark 3, while B takes row 2 with mark 2.
    const std::vector<Caso> casos = {
        {"middle line removed", {"A", "C", "D"}},
        {"first line removed and a line appended", {"B", "C", "D", "nueva"}},
        {"new line in the middle", {"A", "nueva", "B", "C", "D"}},
        {"lines swapped", {"A", "C", "B", "D"}},
        {"reversed, one removed", {"D", "B", "A"}},
        {"all removed", {}},
    };
    const std::map<std::string, int> marca = {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}};
    // Satelites is a free function and cannot reach the fixture's Exec, so it is handed over in a
    // lambda.
    auto exec = [this](const std::string &sql) { Exec(sql); };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM LINEASALIDA");
        Exec("DELETE FROM REFERENCIASSALIDA");
        Exec("DELETE FROM REFERENCIASENTRADA");
        Exec("DELETE FROM INTST_DECLARACION");
        // Drops the lines of the previous case. The series and number must survive it, since the
        // queries below still look for 3/77.
        doc_.Init();
        for (const char *t : {"A", "B", "C", "D"}) Linea(t);
        ASSERT_EQ(doc_.InsertarLineas(*s_), 4);
        // Row i gets mark i + 1, matching the map above; 0 is left free to mean a new line.
        for (int i = 0; i < 4; ++i) Satelites(exec, i, i + 1);

        // The new list: the stored lines as read (holding their rows), in the new order.
        std::vector<std::unique_ptr<TLineaAlmacen>> viejas = std::move(doc_.Lineas);
        doc_.Lineas.clear();
        for (const std::string &t : c.lista) {
            if (t == "nueva") {
                Linea(t);
                continue;
            }
            // The stored line is moved, not copied, and keeps the row number it had. A text may
            // therefore appear only once in a list, or the second use would push a null pointer.
            doc_.Lineas.push_back(std::move(viejas[marca.at(t) - 1]));
        }
        // The result counts the lines the note ends with, new ones included, not the ones removed.
        EXPECT_EQ(doc_.EliminarLineasBorradas(*s_), static_cast<int>(c.lista.size()));

        EXPECT_EQ(Conceptos(), c.lista);
        for (int i = 0; i < static_cast<int>(c.lista.size()); ++i) {
            SCOPED_TRACE("line " + c.lista[i]);
            EXPECT_EQ(doc_.Lineas[i]->NUM_LIN, i);
            // A new line has mark 0: no purchased quantity, no rebate code and no references. It
            // must not inherit those of the line that had its number before.
            const int m = c.lista[i] == "nueva" ? 0 : marca.at(c.lista[i]);
            const std::string fila = "TIPO_=10 AND SERIE_=3 AND NUMERO_=77 AND NUM_LIN=" + std::to_string(i);
            EXPECT_EQ(Scalar("SELECT COALESCE(CANT_COMPRADA, 0) FROM LINEASALIDA WHERE " + fila).toDouble(), m);
            EXPECT_EQ(Scalar("SELECT COALESCE(RAPEL_CODIGO, 0) FROM LINEASALIDA WHERE " + fila).toInt(), m);
            const std::string ref = "TIPO_REF=10 AND SERIE_REF=3 AND NUMERO_REF=77 AND NUM_LIN_REF=" +
                                    std::to_string(i) + " AND NUMERO_=" + std::to_string(m);
            // The first two checks follow the line as holder and as the one named in sales
            // references. The same condition then serves the purchase table, whose columns have
            // the same names.
            EXPECT_EQ(Contar("REFERENCIASSALIDA", fila + " AND NUMERO_REF=" + std::to_string(m)), m ? 1 : 0);
            EXPECT_EQ(Contar("REFERENCIASSALIDA", ref), m ? 1 : 0);
            EXPECT_EQ(Contar("REFERENCIASENTRADA", ref), m ? 1 : 0);
        }
        // Nothing is left of the removed lines, nor below 0.
        const int n = static_cast<int>(c.lista.size());
        // Only lines that were stored before have references. In the list B, C, D, nueva there are
        // 4 rows but 3 references of each kind.
        const int guardadas = n - static_cast<int>(std::count(c.lista.begin(), c.lista.end(), "nueva"));
        EXPECT_EQ(Contar("LINEASALIDA", "1=1"), n);
        EXPECT_EQ(Contar("REFERENCIASSALIDA", "TIPO_=10"), guardadas);
        EXPECT_EQ(Contar("REFERENCIASSALIDA", "TIPO_REF=10"), guardadas);
        EXPECT_EQ(Contar("REFERENCIASENTRADA", "1=1"), guardadas);
        // Intrastat rows of numbers no line holds any more are gone.
        EXPECT_EQ(Contar("INTST_DECLARACION", "NUM_LIN >= " + std::to_string(n) + " OR NUM_LIN < 0"), 0);
    }
}

// A stored note of more lines than the engine takes in one list saves again
// with one line removed, and the right one goes.
TEST_F(SalidaAlmacenTest, ANoteOfMoreThanFifteenHundredLinesSavesWithALineRemoved) {
    constexpr int kLineas = 1501;
    // The rows are made in a single statement on the server. The purchased quantity equals the
    // original row number, so a row can still be recognised after it moves.
    Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(kLineas) +
         ") DO BEGIN INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, "
         "CANT_COMPRADA) VALUES (10, 3, 77, :I, 'ART1', 'L' || :I, 1, :I); I = I + 1; END END");
    // Each line is given the row it was stored in, as if the note had been read, so that nothing
    // looks new to the save.
    for (int i = 0; i < kLineas; ++i) Linea("L" + std::to_string(i), i);
    const int quitada = 1200;
    doc_.Lineas.erase(doc_.Lineas.begin() + quitada);

    EXPECT_EQ(doc_.EliminarLineasBorradas(*s_), kLineas - 1);

    EXPECT_EQ(Contar("LINEASALIDA", "1=1"), kLineas - 1);
    EXPECT_EQ(Contar("LINEASALIDA", "CONCEPTO='L1200'"), 0);
    // Everything after the removed line moves down by one: L1201 is now in row 1200, and the last
    // line, from row 1500, brings its quantity to row 1499.
    EXPECT_EQ(Scalar("SELECT CONCEPTO FROM LINEASALIDA WHERE NUM_LIN=1200").toString(), "L1201");
    EXPECT_EQ(Scalar("SELECT CANT_COMPRADA FROM LINEASALIDA WHERE NUM_LIN=1499").toDouble(), 1500.0);
    EXPECT_EQ(Scalar("SELECT MAX(NUM_LIN) FROM LINEASALIDA").toInt(), kLineas - 2);
}

TEST_F(SalidaAlmacenTest, AllLinesGoWithTheirIntrastatRows) {
    Linea("uno");
    Linea("dos");
    doc_.InsertarLineas(*s_);
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('S', 10, 3, 77, 1)");
    // An E declaration with the same key must stay, and so must the line of note 78; only the S
    // rows of this note go.
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('E', 10, 3, 77, 1)");
    Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (10, 3, 78, 0, 'ART1')");
    EXPECT_EQ(doc_.EliminarTodasLineas(*s_), 2);
    EXPECT_EQ(Contar("LINEASALIDA", "NUMERO_=77"), 0);
    EXPECT_EQ(Contar("LINEASALIDA", "NUMERO_=78"), 1);
    EXPECT_EQ(Contar("INTST_DECLARACION", "ES='S'"), 0);
    EXPECT_EQ(Contar("INTST_DECLARACION", "ES='E'"), 1);
}

TEST_F(SalidaAlmacenTest, StateSummariesOverTheLines) {
    struct Caso {
        std::vector<int> estados;
        int servido, comprado;
    };
    // Served and ordered agree when all lines do, 0 for {0, 0} and 1 for {1, 1}; any mixture gives
    // 2 and no lines give 0. Purchased works otherwise: a single 1 gives 1, failing that a 0 gives
    // 0, and 2 remains for only twos or no lines. So {1, 1, 0} is 2 served but 1 purchased.
    const std::vector<Caso> casos = {{{}, 0, 2},       {{1, 1, 0}, 2, 1}, {{1, 1}, 1, 1},
                                     {{0, 0}, 0, 0},   {{2, 2}, 2, 2},    {{2, 0}, 2, 0},
                                     {{2, 1}, 2, 1}};
    for (const Caso &c : casos) {
        doc_.Init();
        for (int e : c.estados) {
            TLineaAlmacen &l = Linea("x");
            l.SetServido(e);
            l.SetPedido(e);
            l.SetComprado(e);
        }
        SCOPED_TRACE(::testing::PrintToString(c.estados));
        EXPECT_EQ(doc_.CalcularEstadoServido(), c.servido);
        EXPECT_EQ(doc_.CalcularEstadoPedido(), c.servido);
        EXPECT_EQ(doc_.CalcularEstadoComprado(), c.comprado);
    }
}

TEST_F(SalidaAlmacenTest, CaptionPadsSeriesAndNumber) {
    struct Caso {
        int serie, numero;
        std::string texto;
    };
    // Four and seven digits are minimum widths: a series of five or a number of nine is shown
    // whole.
    for (const Caso &c : std::vector<Caso>{{1, 23, "Albarán de Venta : 0001/0000023"},
                                           {12345, 7, "Albarán de Venta : 12345/0000007"},
                                           {2, 123456789, "Albarán de Venta : 0002/123456789"}}) {
        // A plain TSalidaAlmacen with no type set must give the same caption as the note class.
        TSalidaAlmacen d;
        d.Serie->SetSerie(c.serie);
        d.SetNumero(c.numero);
        EXPECT_EQ(d.GetDescripcion(), c.texto);
        doc_.Serie->SetSerie(c.serie);
        doc_.SetNumero(c.numero);
        EXPECT_EQ(doc_.GetDescripcion(), c.texto);
    }
}

TEST_F(SalidaAlmacenTest, AssignCopiesTheHeaderAndLinesButNotAdvancesNorInvoice) {
    TSalidaAlmacen otro;
    otro.SetTipo(9);
    otro.SetNumero(12);
    otro.Serie->SetSerie(4);
    otro.Almacen->SetCodigo("A2");
    otro.Cliente.SetCodigo(21);
    otro.Vendedor->SetVendedor("V1");
    otro.IvaPortes->SetCodigo(2);
    otro.FormaPago->SetCodigo(3);
    otro.NOMCLI = "Luis";
    otro.PORTES = 4.5;
    otro.TOTALBASE = 100;
    otro.SetTotal(121);
    otro.OBSERVACIONES = "frágil";
    otro.TOTALTASAS = 1.5;
    otro.SetFinalizado(true);
    otro.SetFacturado(true);
    otro.SetAnticipo(10);
    otro.SetAnticipoTotal(20);
    otro.SetSerieFac(5);
    otro.SetNumeroFac(6);
    otro.SetEnviadoEmail(true);
    otro.SetSincronizado(true);
    otro.Anticipos.push_back(std::make_unique<TVtoAnticipoCobro>());
    for (const char *t : {"uno", "dos"}) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoVenta = &otro;
        l->SetConcepto(t);
        otro.Lineas.push_back(std::move(l));
    }
    int avisos = 0;
    // The handler is set after all the fields, so none of the setters above can add to the count.
    otro.OnCambio = [&avisos](void *) { ++avisos; };

    TSalidaAlmacen copia;
    copia.Assign(otro);

    EXPECT_EQ(copia.GetTipo(), 9);
    EXPECT_EQ(copia.GetNumero(), 12);
    EXPECT_EQ(copia.Serie->SERIE_, 4);
    EXPECT_EQ(copia.Almacen->ALMACEN_, "A2");
    EXPECT_EQ(copia.Cliente.CLIENTE_, 21);
    EXPECT_EQ(copia.Vendedor->VENDEDOR_, "V1");
    EXPECT_EQ(copia.IvaPortes->IVA_, 2);
    EXPECT_EQ(copia.FormaPago->FORMAPAGO_, 3);
    EXPECT_EQ(copia.NOMCLI, "Luis");
    EXPECT_EQ(copia.PORTES, 4.5);
    EXPECT_EQ(copia.TOTALBASE, 100);
    EXPECT_EQ(copia.Total, 121);
    EXPECT_EQ(copia.OBSERVACIONES, "frágil");
    EXPECT_EQ(copia.TOTALTASAS, 1.5);
    EXPECT_TRUE(copia.FINALIZADO);
    EXPECT_TRUE(copia.GetFacturado());
    copia.OnCambio(nullptr);
    // Exactly 1 means that the handler was copied and that Assign itself did not call it.
    EXPECT_EQ(avisos, 1);
    // Not copied.
    EXPECT_EQ(copia.ANTICIPO, 0);
    EXPECT_EQ(copia.ANTICIPOTOTAL, 0);
    EXPECT_EQ(copia.SERIEFAC_, 0);
    EXPECT_EQ(copia.NUMEROFAC_, 0);
    EXPECT_FALSE(copia.GetEnviadoEmail());
    EXPECT_FALSE(copia.GetSincronizado());
    EXPECT_TRUE(copia.Anticipos.empty());
    // The lines are copies that belong to the copy.
    ASSERT_EQ(copia.Lineas.size(), 2u);
    // Different addresses show that the lines were duplicated. Shared ones would leave two
    // documents owning the same object.
    EXPECT_NE(copia.Lineas[0].get(), otro.Lineas[0].get());
    EXPECT_EQ(copia.Lineas[1]->CONCEPTO, "dos");
    for (const auto &l : copia.Lineas) {
        EXPECT_EQ(l->DocumentoVenta, &copia);
        // The source lines set only DocumentoVenta; the copy must point both links at itself, or
        // its lines would go on referring to the original document.
        EXPECT_EQ(l->DocumentoAlmacen, &copia);
        EXPECT_EQ(l->DocumentoCompra, nullptr);
    }
}

TEST_F(SalidaAlmacenTest, EmailedFlagIsStored) {
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, ENVIADO_EMAIL) VALUES (10, 3, 77, 'N')");
    // The row starts as N, so the first pass proves that S is written and the second that the flag
    // can be taken back.
    for (bool enviado : {true, false}) {
        doc_.SetEnviadoEmail(enviado);
        EXPECT_EQ(doc_.ActualizarEnviadoEmail(*s_), 1);
        EXPECT_EQ(Scalar("SELECT ENVIADO_EMAIL FROM SALIDAALMACEN").toString(), enviado ? "S" : "N");
    }
}

}  // namespace
