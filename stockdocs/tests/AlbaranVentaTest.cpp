// The sales delivery note read back on the real engine: the header with its
// masters, the customer as the note was made out to, the lines from one
// query (property values, breakdowns found again or added, quantities by
// document type, offers by kind, packs, the e-invoice extension), the header
// alone, the orders a note comes from, references and copied lines.
#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/TipoVenta.h"
#include "framework/Serie.h"
#include "parties/Contacto.h"
#include "parties/DireccionEnvio.h"
#include "parties/FormaEnvio.h"
#include "parties/Subcuenta.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/Presupuesto.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads documents back from rows that the helpers insert with plain SQL, so what is stored does
// not depend on the class's own writing code. SetUp() only gives nota_ its key, series 3 and
// number 23, and stores nothing; each test picks the masters, header and lines it needs, and can
// therefore also leave some out.
class AlbaranVentaTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        nota_.Serie->SetSerie(3);
        nota_.SetNumero(23);
    }

    // Masters of the note: series, customer with two contacts and a
    // sub-account, payment and shipping methods, warehouses, seller, VAT.
    void Maestros() {
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tienda')");
        // Name and NIF differ on purpose from the ones Cabecera() stores in the note, so a test
        // can tell which of the two sources a value came from.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (21, 'Nombre nuevo', 'B999')");
        Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (21, 1, 'Eva')");
        Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (21, 2, 'Pablo')");
        Exec("INSERT INTO SUBCUENTA (CLIENTE_, NUMERO, DESCRIPCION) VALUES (21, 2, 'Obra norte')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
        Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('MRW', 'Mensajero')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('ZZ', 'Otro')");
        // Only V1 gets a row. The header's R1 has none, so the name expected for Repartidor has to
        // come from the header's own NOMREPARTIDOR.
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
    }

    // Contact 2 and authorised contact 1 are deliberately different, as are most neighbouring
    // codes, so a value read into the wrong member shows up. The series is fixed at 3, while type
    // and number vary so that the same header can serve for customer orders.
    void Cabecera(int tipo = 10, int numero = 23, const std::string &extra = "", const std::string &valores = "") {
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, VENDEDOR_, FECHA, TOTAL, "
             "TOTALBASE, NOMCLI, NIFCLI, NOMCOMERCIALCLI, DIRECCIONCLI, CPOSTALCLI, POBLACIONCLI, PROVINCIACLI, "
             "EMAIL_CLI, NUMEROCONT_, AUTORIZADO_, SUBCUENTA, FORMAPAGO_, FORMAENVIO_, ENVIO_DIRECCION, "
             "ENVIO_POBLACION, TRANSPORTISTA, CONDUCTOR, MATRICULA, REPARTIDOR, NOMREPARTIDOR, OBSERVACIONES, "
             "CODIVAPORTES, PORTES, NUMBULTOS, STOCK, COBRADO, FACTURADO, SERIEFAC_, NUMEROFAC_, FECHAFAC, "
             "ANTICIPO, ANTICIPOTOTAL, FINALIZADO, ID_TERMINAL, ENVIADO_EMAIL, SINCRONIZADO, TIPOVENTA_, "
             "DESCTIPOVENTA, TFIDE_NUMERO_, TFIDE_MOV_PUNTOS, SERVIDO, PEDIDO" + extra + ") VALUES (" +
             std::to_string(tipo) + ", 3, " + std::to_string(numero) +
             ", 21, 'A1', 'V1', '2026-03-04 10:00:00', 121, 100, 'Nombre viejo', 'B111', 'Viejo SL', 'Calle 1', "
             "'28001', 'Madrid', 'Madrid', 'viejo@x.es', 2, 1, 2, 3, 'MRW', 'Obra 5', 'Getafe', 'Trans', 'Juan', "
             "'1234ABC', 'R1', 'Rafa', 'frágil', 2, 4.5, 3, 'S', 'N', 'S', 1, 2, '2026-03-05', 10, 20, 'S', 'T1', "
             "'S', 'N', 'TV1', 'Mayorista', 'F-77', 12, 1, 1" + valores + ")");
    }

    // Article A1 with properties COLOR and TALLA and a stored breakdown 1
    // (COLOR R, TALLA M); article A2 with three properties and none stored.
    void Articulos() {
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_) VALUES ('A1', 'Camiseta', 2)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A2', 'Mesa')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('PK1', 'Lote')");
        // PK1 is the one article here that also has a PACK row, and its line is the one expected
        // to come back with a Kit.
        Exec("INSERT INTO PACK (PACK_, NOMBRE) VALUES ('PK1', 'Lote')");
        // Each property's name is its code with an N in front, so "NALTO" proves that the name was
        // read from PROPIEDAD and not copied from the key.
        for (const char *p : {"COLOR", "TALLA", "ALTO", "ANCHO", "FONDO"})
            Exec(std::string("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('") + p + "', 'N" + p + "')");
        for (const char *ap : {"('A1', 'COLOR')", "('A1', 'TALLA')", "('A2', 'ALTO')", "('A2', 'ANCHO')",
                               "('A2', 'FONDO')"})
            Exec(std::string("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ") + ap);
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('COLOR', 'R')");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('TALLA', 'M')");
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('A1', 1)");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('COLOR', 'R', 1, 'A1')");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TALLA', 'M', 1, 'A1')");
    }

    // The row holds PEDIDO 2 and warehouse ZZ whatever the arguments, so a line read back with
    // PEDIDO 1 or warehouse A1 shows that the loading code replaced the stored value. Both extra
    // and valores begin with a comma and must list the same number of items in the same order,
    // since they are pasted into the two halves of the INSERT.
    void Linea(int tipo, int numero, int numLin, const std::string &articulo, double cantidad, double servida,
               double pedida, const std::string &extra = "", const std::string &valores = "") {
        Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, CANT_SERVIDA, "
             "CANT_PEDIDA, SERVIDO, PEDIDO, ALMACEN_" + extra + ") VALUES (" + std::to_string(tipo) + ", 3, " +
             std::to_string(numero) + ", " + std::to_string(numLin) + ", '" + articulo + "', 'L" +
             std::to_string(numLin) + "', " + std::to_string(cantidad) + ", " + std::to_string(servida) + ", " +
             std::to_string(pedida) + ", 1, 2, 'ZZ'" + valores + ")");
    }

    // Writes for note 10/3/23 only. The description is the value with a d in front, so "d60" tells
    // VALOR_LIN from VALOR_.
    void Valor(int numLin, const std::string &articulo, const std::string &propiedad, const std::string &valor,
               int desglose = 0) {
        Exec("INSERT INTO VAL_PROP_LIN_SAL (TIPO_, SERIE_, NUMERO_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, "
             "VALOR_LIN) VALUES (10, 3, 23, " + std::to_string(numLin) + ", '" + propiedad + "', " +
             std::to_string(desglose) + ", '" + articulo + "', '" + valor + "', 'd" + valor + "')");
    }

    // The note's three lines: A1 with its stored breakdown's values (blanks
    // around one), an offer of kind 2 and the e-invoice extension; A2 with
    // three property values; the pack with an offer of an unknown kind.
    void LineasNota() {
        // Inserts the articles itself, so a test that calls this must not call Articulos() as well
        // or the same keys would be inserted twice.
        Articulos();
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (4, 2)");
        Exec("INSERT INTO OFERTA_XY (OFERTA_, X, Y) VALUES (4, 3, 2)");
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (9, 7)");
        // The extended text ends in a line break, and the read test expects just "uno" and "dos",
        // with no empty third entry.
        Linea(10, 23, 0, "A1", 5, 2, 0, ", OFERTA_, TARIFA, TEXTO_AMP", ", 4, 'T2', 'uno\r\ndos\r\n'");
        // The blanks must be trimmed before comparing, or this value would not match the stored R
        // and a second breakdown would be added to the article.
        Valor(0, "A1", "COLOR", " R ");
        Valor(0, "A1", "TALLA", "M");
        Exec("INSERT INTO FACE_AMP_LIN_FAC (TIPO_, SERIE_, NUMERO_, NUM_LIN, INFO_ADICIONAL, REF_OPE_EMI, "
             "FECHA_OPE_EMI, NUM_LIN_PEDIDO, INDICAR_NUM_ALB, PERIOD_FIN) VALUES (10, 3, 23, 0, 'info', 'OP1', "
             "'2026-02-01', 7, 'N', '2026-12-31')");
        Linea(10, 23, 1, "A2", 3, 0, 0);
        // Stored as FONDO, ALTO, ANCHO, so the order ALTO, ANCHO, FONDO expected later has to come
        // from the reading.
        Valor(1, "A2", "FONDO", "60");
        Valor(1, "A2", "ALTO", "80");
        Valor(1, "A2", "ANCHO", "120");
        // Offer 9 exists but is of kind 7, which gives no offer object; this is a different case
        // from a line without an offer.
        Linea(10, 23, 2, "PK1", 4, 0, 0, ", OFERTA_", ", 9");
    }

    // The condition goes into the SQL as it is, so "1=1" counts the whole table.
    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }

    // Renders each value as "PROPERTY=value" in the breakdown's own order, so one comparison
    // checks both content and order. A value with no property shows as "?" and makes the
    // comparison fail instead of dereferencing null.
    static std::vector<std::string> Valores(const TDesglose &d) {
        std::vector<std::string> v;
        for (int i = 0; i < d.GetNumValores(); ++i)
            v.push_back((d.GetValor(i)->Propiedad ? d.GetValor(i)->Propiedad->PROPIEDAD_ : "?") + "=" +
                        d.GetValor(i)->VALOR);
        return v;
    }

    TAlbaranVenta nota_;
};

TEST_F(AlbaranVentaTest, AStoredNoteIsReadBackWhole) {
    Maestros();
    Cabecera();
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_, NATURALEZA_, "
         "TRANSPORTE_, PUERTO_, REG_) VALUES ('S', 10, 3, 23, 0, 'FOB', 11, 3, 4, 1)");
    LineasNota();
    nota_.Almacen->SetCodigo("A1");

    // The result counts the header found, not the lines: it is 1 here although three lines are
    // loaded.
    EXPECT_EQ(nota_.Consultar(*q_), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(nota_.GetNuevo());
    EXPECT_FALSE(nota_.GetModificado());

    // Header and masters.
    EXPECT_EQ(nota_.GetTipo(), 10);
    EXPECT_EQ(nota_.Total, 121);
    EXPECT_EQ(nota_.TOTALBASE, 100);
    EXPECT_EQ(nota_.NUMBULTOS, 3);
    EXPECT_EQ(nota_.PORTES, 4.5);
    EXPECT_EQ(nota_.GetFecha(), db::DateTime::fromParts(2026, 3, 4, 10, 0, 0));
    EXPECT_EQ(nota_.Serie->DESCRIPCION, "Tienda");
    EXPECT_EQ(nota_.Almacen->NOMBRE, "Central");
    EXPECT_EQ(nota_.Vendedor->NOMBRE, "Ana");
    EXPECT_EQ(nota_.CodigoVendedor, "V1");
    EXPECT_EQ(nota_.IvaPortes->IVA, 21);
    EXPECT_EQ(nota_.FormaPago->FORMAPAGO_, 3);
    EXPECT_EQ(nota_.FormaPago->DESCRIPCION, "Contado");
    EXPECT_EQ(nota_.FormaEnvio->FORMAENVIO_, "MRW");
    EXPECT_EQ(nota_.FormaEnvio->DESCRIPCION, "Mensajero");
    EXPECT_EQ(nota_.TipoVenta->TIPOVENTA_, "TV1");
    EXPECT_EQ(nota_.DireccionEnvio->ENVIO_Direccion, "Obra 5");
    EXPECT_EQ(nota_.DireccionEnvio->ENVIO_Poblacion, "Getafe");
    EXPECT_EQ(nota_.Subcuenta->NUMERO, 2);
    EXPECT_EQ(nota_.Subcuenta->DESCRIPCION, "Obra norte");
    EXPECT_EQ(nota_.TRANSPORTISTA, "Trans");
    EXPECT_EQ(nota_.CONDUCTOR, "Juan");
    EXPECT_EQ(nota_.MATRICULA, "1234ABC");
    EXPECT_EQ(nota_.Repartidor->VENDEDOR_, "R1");
    EXPECT_EQ(nota_.Repartidor->NOMBRE, "Rafa");
    EXPECT_EQ(nota_.OBSERVACIONES, "frágil");
    // The stored flags are a mix of S and N, so a getter tied to a neighbouring column would be
    // likely to give the wrong answer here.
    EXPECT_TRUE(nota_.GetStockActualizado());
    EXPECT_FALSE(nota_.GetCobrado());
    EXPECT_TRUE(nota_.FINALIZADO);
    EXPECT_TRUE(nota_.GetEnviadoEmail());
    EXPECT_FALSE(nota_.GetSincronizado());
    EXPECT_EQ(nota_.IdTerminal, "T1");
    EXPECT_EQ(nota_.ANTICIPO, 10);
    EXPECT_EQ(nota_.ANTICIPOTOTAL, 20);
    EXPECT_EQ(nota_.GetTarjetaFidelizacion(), "F-77");
    EXPECT_EQ(nota_.PuntosFidelizacion, 12);
    EXPECT_TRUE(nota_.GetFacturado());
    // No Factura is attached to the note in this test, so the key is the one stored in the row, 1
    // and 2.
    EXPECT_EQ(nota_.SERIEFAC_, 1);
    EXPECT_EQ(nota_.NUMEROFAC_, 2);
    // Contacts by number; the customer as the note was made out to.
    EXPECT_EQ(nota_.ContactoCliente->CONTACTO_NOMBRE, "Pablo");
    EXPECT_EQ(nota_.Autorizado->CONTACTO_NOMBRE, "Eva");
    EXPECT_EQ(nota_.Cliente.CLIENTE_, 21);
    EXPECT_EQ(nota_.Cliente.NOMBRE, "Nombre viejo");
    EXPECT_EQ(nota_.Cliente.NIF, "B111");
    EXPECT_EQ(nota_.Cliente.NOMCOMERCIAL, "Viejo SL");
    EXPECT_EQ(nota_.Cliente.EMAIL, "viejo@x.es");
    // These three come from the INTST_DECLARACION row inserted above; neither the CLIENTE row nor
    // the header sets them.
    EXPECT_EQ(nota_.Cliente.INTST_CONDICIONES_, "FOB");
    EXPECT_EQ(nota_.Cliente.INTST_NATURALEZA_, 11);
    EXPECT_EQ(nota_.Cliente.INTST_REG_, 1);

    // Lines.
    ASSERT_EQ(nota_.Lineas.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const TLineaAlmacen &l = *nota_.Lineas[i];
        EXPECT_EQ(l.NUM_LIN_ART, i);
        EXPECT_EQ(l.NUM_LIN, i);
        // Each line points back to the document that loaded it, so the lines depend on nota_
        // staying at the same address.
        EXPECT_EQ(l.DocumentoVenta, &nota_);
        EXPECT_EQ(l.Almacen->ALMACEN_, "A1");  // the document's, whatever the row holds
        EXPECT_EQ(l.Almacen->NOMBRE, "Central");
        EXPECT_EQ(l.PEDIDO, 1);                // a note's lines are ordered
        EXPECT_EQ(l.Vendedor.VENDEDOR_, "V1");
    }
    const TLineaAlmacen &l0 = *nota_.Lineas[0];
    EXPECT_EQ(l0.CONCEPTO, "L0");
    EXPECT_EQ(l0.CANTIDAD, 2);  // the served quantity of a note
    EXPECT_EQ(l0.CANT_SERVIDA, 2);
    EXPECT_EQ(l0.Articulo.ARTICULO_, "A1");
    EXPECT_EQ(l0.TARIFA, "T2");
    EXPECT_EQ(l0.TextoAmpliacion, (std::vector<std::string>{"uno", "dos"}));
    // Checked with ASSERT because the next line dereferences the offer.
    ASSERT_NE(dynamic_cast<TOfertaXY *>(l0.Oferta.get()), nullptr);
    EXPECT_EQ(l0.Oferta->OFERTA_, 4);
    EXPECT_EQ(l0.INFO_ADICIONAL, "info");
    EXPECT_EQ(l0.REF_OPE_EMI, "OP1");
    EXPECT_EQ(l0.FECHA_OPE_EMI, db::DateTime::fromParts(2026, 2, 1));
    // The column was left out of the INSERT, and a NULL date comes back as a default DateTime.
    EXPECT_EQ(l0.FECHA_CONTRATO_EMI, db::DateTime());
    EXPECT_EQ(l0.num_lin_pedido, 7);
    EXPECT_TRUE(l0.indicar_num_alb);  // set whatever it holds
    // Unlike the flag above, this one stays false when its column is not filled in.
    EXPECT_FALSE(l0.indicar_ref_alb);
    EXPECT_EQ(l0.PERIOD_FIN, db::DateTime::fromParts(2026, 12, 31));
    // Its values match the stored breakdown 1, which is selected; nothing added.
    ASSERT_EQ(l0.Articulo.Desgloses->GetCount(), 1);
    EXPECT_EQ(l0.Articulo.Desgloses->GetItem(0)->DESGLOSE_, 1);
    EXPECT_TRUE(l0.Articulo.Desgloses->GetItem(0)->Seleccionado);

    // Three values in property order make one breakdown, added to the article's.
    const TLineaAlmacen &l1 = *nota_.Lineas[1];
    EXPECT_EQ(l1.CANTIDAD, 3);
    EXPECT_EQ(l1.INFO_ADICIONAL, "");
    ASSERT_EQ(l1.Articulo.Desgloses->GetCount(), 1);
    const TDesglose &nuevo = *l1.Articulo.Desgloses->GetItem(0);
    EXPECT_TRUE(nuevo.Seleccionado);
    // The breakdown was built from the line's values and has no DESGLOSE row, yet it is not marked
    // as new.
    EXPECT_FALSE(nuevo.Nuevo);
    EXPECT_EQ(nuevo.Articulo, &l1.Articulo);
    EXPECT_EQ(Valores(nuevo), (std::vector<std::string>{"ALTO=80", "ANCHO=120", "FONDO=60"}));
    EXPECT_EQ(nuevo.GetValor(0)->Propiedad->NOMBRE, "NALTO");
    EXPECT_EQ(nuevo.GetValor(2)->DESCRIPCION, "d60");

    // The pack line: its pack, no offer object for an unknown kind.
    const TLineaAlmacen &l2 = *nota_.Lineas[2];
    EXPECT_EQ(l2.CANTIDAD, 4);
    EXPECT_EQ(l2.Oferta, nullptr);
    ASSERT_NE(dynamic_cast<TPack *>(l2.Kit.get()), nullptr);
    EXPECT_TRUE(l2.EsKit);
    EXPECT_EQ(nota_.Lineas[0]->Kit, nullptr);

    EXPECT_EQ(nota_.GetEstadoServido(), 1);
}

// Uses two keys in turn: number 23 has a line but no header, and number 99 has neither. The first
// read fills Lineas, so the second one can show that the list is emptied even when nothing is
// found.
TEST_F(AlbaranVentaTest, AnUnknownKeyLeavesTheHeaderAndEmptiesTheLines) {
    Articulos();
    Linea(10, 23, 0, "A1", 1, 0, 0);
    ASSERT_EQ(nota_.Consultar(*q_), 0);  // no header row: the lines are read all the same
    ASSERT_EQ(nota_.Lineas.size(), 1u);
    // A marker in memory: if a failed read cleared or reset the header, this text would be lost.
    nota_.NOMCLI = "sin tocar";
    nota_.SetNumero(99);
    EXPECT_EQ(nota_.Consultar(*q_), 0);
    EXPECT_EQ(nota_.NOMCLI, "sin tocar");
    EXPECT_TRUE(nota_.Lineas.empty());
    EXPECT_EQ(nota_.GetEstadoServido(), 0);
    EXPECT_FALSE(nota_.GetNuevo());
}

TEST_F(AlbaranVentaTest, QuantityAndOrderedStateFollowTheDocumentType) {
    Articulos();
    struct Caso {
        int tipo;
        double cantidad, servida, pedida;
        // The CANTIDAD expected in the loaded line, as against the three stored quantities above;
        // the field after it is the expected PEDIDO, where Linea() stores 2.
        double mostrada;
        int pedido;
    };
    // Type 10 shows the served quantity unless it is 0: 5 with 0 served gives 5, 5 with 2 served
    // gives 2. Type 9 does the same with the ordered quantity, giving 5 for 0 and 3 for 3. Type 8
    // keeps the stored 5 and the stored PEDIDO 2. Type 20 gives 1, which is 3 ordered less 2
    // served.
    const std::vector<Caso> casos = {
        {10, 5, 0, 3, 5, 1}, {10, 5, 2, 3, 2, 1}, {9, 5, 2, 0, 5, 1}, {9, 5, 2, 3, 3, 1},
        {8, 5, 2, 3, 5, 2},  {20, 5, 2, 3, 1, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + " " + std::to_string(c.servida) + " " + std::to_string(c.pedida));
        // Cases of the same type share the key, for example 10/3/23/0, so the earlier row has to
        // go before the next is inserted.
        Exec("DELETE FROM LINEASALIDA");
        Linea(c.tipo, 23, 0, "A1", c.cantidad, c.servida, c.pedida);
        // A new document for each case, so no line or type is left over from the one before.
        TAlbaranVenta doc;
        doc.TDocumento::SetTipo(c.tipo);  // the note's own setter keeps 10
        doc.Serie->SetSerie(3);
        doc.SetNumero(23);
        EXPECT_EQ(doc.ConsultarLineas(*q_), 1);
        // A customer order's own loading goes on with the query.
        EXPECT_EQ(q_->active(), c.tipo == 9);
        // Type 9 leaves the query open, and it must be closed before the next case uses it again.
        q_->close();
        ASSERT_EQ(doc.Lineas.size(), 1u);
        EXPECT_EQ(doc.Lineas[0]->CANTIDAD, c.mostrada);
        EXPECT_EQ(doc.Lineas[0]->CANT_SERVIDA, c.servida);
        EXPECT_EQ(doc.Lineas[0]->CANT_PEDIDA, c.pedida);
        EXPECT_EQ(doc.Lineas[0]->PEDIDO, c.pedido);
    }
}

TEST_F(AlbaranVentaTest, ABreakdownWithFewerValuesIsNotTheLinesOne) {
    Articulos();
    // A stored breakdown 2 of A1 holding only COLOR R comes first, then 1 (COLOR R, TALLA M).
    Exec("UPDATE DESGLOSE SET DESGLOSE_=3 WHERE DESGLOSE_=1");
    // The values have to follow their breakdown to number 3, which leaves 2 free for the partial
    // one and puts that one first in the list.
    Exec("UPDATE DESG_PROP_VAL SET DESGLOSE_=3 WHERE DESGLOSE_=1");
    Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('A1', 2)");
    // The trap: comparing only the values this breakdown has would accept it for a line with COLOR
    // R and TALLA M, because its single value matches.
    Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('COLOR', 'R', 2, 'A1')");
    Linea(10, 23, 0, "A1", 1, 0, 0);
    Valor(0, "A1", "COLOR", "R", 3);
    Valor(0, "A1", "TALLA", "M", 3);
    Linea(10, 23, 1, "A1", 1, 0, 0);
    // No stored breakdown is numbered 9. The line carries that number itself, and the breakdown
    // added for it is expected to keep it.
    Valor(1, "A1", "COLOR", "R", 9);
    Valor(1, "A1", "TALLA", "XL", 9);
    // The count is of rows, not lines: 2 lines with 2 property values each give 4.
    EXPECT_EQ(nota_.ConsultarLineas(*q_), 4);
    ASSERT_EQ(nota_.Lineas.size(), 2u);
    const TArticulo &a0 = nota_.Lineas[0]->Articulo;
    ASSERT_EQ(a0.Desgloses->GetCount(), 2);
    EXPECT_FALSE(a0.Desgloses->GetItem(0)->Seleccionado);  // only COLOR R
    EXPECT_TRUE(a0.Desgloses->GetItem(1)->Seleccionado);
    EXPECT_EQ(a0.Desgloses->GetItem(1)->DESGLOSE_, 3);
    // Values no stored breakdown holds: a new one, added.
    const TArticulo &a1 = nota_.Lineas[1]->Articulo;
    // The two stored breakdowns plus the added one. The first line's article still has two, so
    // each line keeps a list of its own even for the same article.
    ASSERT_EQ(a1.Desgloses->GetCount(), 3);
    EXPECT_EQ(a1.Desgloses->GetItem(2)->DESGLOSE_, 9);
    EXPECT_TRUE(a1.Desgloses->GetItem(2)->Seleccionado);
    EXPECT_EQ(Valores(*a1.Desgloses->GetItem(2)), (std::vector<std::string>{"COLOR=R", "TALLA=XL"}));
}

TEST_F(AlbaranVentaTest, OffersByKind) {
    Articulos();
    Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (1, 1)");
    Exec("INSERT INTO OFERTA_DTO (OFERTA_, DTO) VALUES (1, 10)");
    Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (2, 2)");
    Exec("INSERT INTO OFERTA_XY (OFERTA_, X, Y) VALUES (2, 3, 2)");
    Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (3, 3)");
    Exec("INSERT INTO OFERTA_VOL (OFERTA_, DTO) VALUES (3, 5)");
    Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (4, NULL)");
    for (int i = 0; i < 5; ++i)
        Linea(10, 23, i, "A1", 1, 0, 0, ", OFERTA_", i < 4 ? ", " + std::to_string(i + 1) : std::string(", NULL"));
    nota_.ConsultarLineas(*q_);
    ASSERT_EQ(nota_.Lineas.size(), 5u);
    // Kinds 1, 2 and 3 become TOfertaDto, TOfertaXY and TOfertaVol. The concrete class is checked
    // because the line holds the offer through a common base pointer.
    EXPECT_NE(dynamic_cast<TOfertaDto *>(nota_.Lineas[0]->Oferta.get()), nullptr);
    EXPECT_NE(dynamic_cast<TOfertaXY *>(nota_.Lineas[1]->Oferta.get()), nullptr);
    EXPECT_NE(dynamic_cast<TOfertaVol *>(nota_.Lineas[2]->Oferta.get()), nullptr);
    EXPECT_EQ(nota_.Lineas[2]->Oferta->OFERTA_, 3);
    // An offer row whose kind is NULL ends up like a line with no offer at all: a null pointer.
    EXPECT_EQ(nota_.Lineas[3]->Oferta, nullptr);
    EXPECT_EQ(nota_.Lineas[4]->Oferta, nullptr);
}

TEST_F(AlbaranVentaTest, InvoiceKeyFromTheAttachedInvoiceAndLoyaltyColumnsWhenPresent) {
    Maestros();
    Cabecera();
    TAlbaranVenta factura;  // stands for the sales invoice that includes the note
    factura.Serie->SetSerie(7);
    factura.SetNumero(9);
    factura.SetFecha(db::DateTime::fromParts(2026, 4, 1));
    nota_.Factura = &factura;
    // Every column but the loyalty ones.
    const std::string columnas =
        Scalar("SELECT LIST('S.' || TRIM(RDB$FIELD_NAME)) FROM RDB$RELATION_FIELDS WHERE "
               "RDB$RELATION_NAME='SALIDAALMACEN' AND RDB$FIELD_NAME NOT STARTING WITH 'TFIDE'")
            .toString();
    // SetDatos() reads the row on which an already open query stands, so the test can hand it a
    // select of its own. The join adds the shipping method's description, which SALIDAALMACEN does
    // not hold.
    q_->sql().add("SELECT " + columnas + ", FE.DESCRIPCION FROM SALIDAALMACEN S LEFT JOIN FORMAENVIO FE ON "
                  "S.FORMAENVIO_=FE.FORMAENVIO_");
    q_->open();
    // Set before the read, because without the TFIDE columns the test expects the values already
    // in memory to survive.
    nota_.SetTarjetaFidelizacion("propia");
    nota_.SetPuntosFidelizacion(5);
    // The result does not tell success from failure: it is 0 here and also in the failed-read
    // test. The empty messages_ below is what shows a good read.
    EXPECT_EQ(nota_.SetDatos(*q_), 0);
    q_->close();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(nota_.GetTarjetaFidelizacion(), "propia");
    EXPECT_EQ(nota_.PuntosFidelizacion, 5);
    // The row itself holds 1, 2 and 2026-03-05, so these values show that the attached invoice
    // takes precedence over the stored columns.
    EXPECT_EQ(nota_.SERIEFAC_, 7);
    EXPECT_EQ(nota_.NUMEROFAC_, 9);
    EXPECT_EQ(nota_.FECHAFAC, db::DateTime::fromParts(2026, 4, 1));
    // A NUMEROCONT_ the customer does not have leaves the contact as it was.
    Exec("UPDATE SALIDAALMACEN SET NUMEROCONT_=7, CODIVAPORTES=0");
    // Customer 21 has contacts 1 and 2 only, so contact 7 is not found and this marker must
    // survive.
    nota_.ContactoCliente->CONTACTO_NOMBRE = "sin tocar";
    // Cleared by hand, so that a rate fetched for code 0 would be noticed below.
    nota_.IvaPortes->IVA = 0;
    nota_.Consultar(*q_);
    EXPECT_EQ(nota_.ContactoCliente->CONTACTO_NOMBRE, "sin tocar");
    EXPECT_EQ(nota_.IvaPortes->IVA_, 0);
    EXPECT_EQ(nota_.IvaPortes->IVA, 0);  // not read
}

TEST_F(AlbaranVentaTest, AFailedReadShowsItsBoxAndKeepsWhatWasRead) {
    struct Caso {
        int tipo;
        // The text with which the message must begin; empty means that no box is expected for that
        // type.
        std::string caja;
    };
    for (const Caso &c : std::vector<Caso>{{10, "SetDatos - Albarán de Venta: \n\n"},
                                           {9, "SetDatos - Pedido de Venta: \n\n"},
                                           {8, ""}}) {
        SCOPED_TRACE(c.tipo);
        messages_.clear();
        // The query is still open from the previous pass, and its old text must also go before the
        // new select is added.
        q_->close();
        q_->sql().clear();
        // RDB$DATABASE has exactly one row, so this yields a single record with just three
        // columns. The read gets those three and then fails on a column that is not there.
        q_->sql().add("SELECT " + std::to_string(c.tipo) + " AS TIPO_, 41 AS NUMEROSALIDA_, 7.5 AS BASE1 "
                      "FROM RDB$DATABASE");
        q_->open();
        TAlbaranVenta doc;
        EXPECT_EQ(doc.SetDatos(*q_), 0);
        EXPECT_EQ(doc.GetTipo(), c.tipo);
        EXPECT_EQ(doc.GetNumero(), 41);
        // Values read before the failure stay in the document; nothing is rolled back, not even
        // for type 8, which fails without a message.
        EXPECT_EQ(doc.BASE1, 7.5);
        if (c.caja.empty()) {
            EXPECT_TRUE(messages_.empty());
        } else {
            ASSERT_EQ(messages_.messages().size(), 1u);
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            EXPECT_EQ(messages_.last().message.rfind(c.caja, 0), 0u) << messages_.last().message;
            // Some text must follow the title, so the box carries a reason for the failure and not
            // just the heading.
            EXPECT_GT(messages_.last().message.size(), c.caja.size());
        }
    }
}

TEST_F(AlbaranVentaTest, HeaderAloneAndExistence) {
    Maestros();
    // Asked before Cabecera() runs: the masters alone do not make the note exist.
    EXPECT_FALSE(nota_.Existe(*q_));
    Cabecera();
    EXPECT_TRUE(nota_.Existe(*q_));
    Articulos();
    // This line is stored so that the empty Lineas below means the lines were not read, rather
    // than that there were none.
    Linea(10, 23, 0, "A1", 1, 0, 0);
    EXPECT_EQ(nota_.ConsultarCabecera(*q_), 1);
    EXPECT_EQ(nota_.Total, 121);
    EXPECT_EQ(nota_.GetEstadoServido(), 1);
    EXPECT_EQ(nota_.GetEstadoPedido(), 1);
    EXPECT_EQ(nota_.Almacen->ALMACEN_, "A1");
    // The name stays empty although the masters are stored, which separates this read from
    // Consultar(), where the same warehouse comes back as "Central".
    EXPECT_EQ(nota_.Almacen->NOMBRE, "");  // no master is read
    EXPECT_EQ(nota_.Cliente.CLIENTE_, 21);
    EXPECT_EQ(nota_.Cliente.NOMBRE, "");
    EXPECT_EQ(nota_.CodigoVendedor, "V1");
    EXPECT_EQ(nota_.DireccionEnvio->ENVIO_Direccion, "Obra 5");
    EXPECT_EQ(nota_.OBSERVACIONES, "frágil");
    EXPECT_TRUE(nota_.Lineas.empty());
    EXPECT_FALSE(nota_.GetNuevo());
}

TEST_F(AlbaranVentaTest, OrdersTheNoteComesFromAndTheirServedState) {
    Maestros();
    Articulos();
    Cabecera();
    // Note lines referring to order 5 twice, to order 6 and to a quote.
    for (const char *r : {"(9, 3, 5, 0, 10, 3, 23, 0)", "(9, 3, 5, 1, 10, 3, 23, 1)", "(9, 3, 6, 0, 10, 3, 23, 2)",
                          "(8, 3, 2, 0, 10, 3, 23, 2)", "(9, 3, 8, 0, 10, 3, 24, 0)"})
        Exec(std::string("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, "
                         "NUMERO_, NUM_LIN) VALUES ") + r);
    std::vector<std::unique_ptr<TSalidaAlmacen>> pedidos;
    // The result counts reference rows while the list holds distinct orders: two rows for order 5
    // and one for order 6 give 3 rows but 2 documents. The quote is of type 8 and the last row
    // belongs to note 24, so neither counts.
    EXPECT_EQ(nota_.GetDocumentosReferenciados(*s_, pedidos), 3);
    ASSERT_EQ(pedidos.size(), 2u);
    std::vector<int> numeros;
    for (const auto &p : pedidos) {
        EXPECT_NE(dynamic_cast<TPedidoCliente *>(p.get()), nullptr);
        EXPECT_EQ(p->GetTipo(), 9);
        EXPECT_EQ(p->Serie->SERIE_, 3);
        numeros.push_back(p->GetNumero());
    }
    // Sorted first, so the test does not depend on the order in which the documents are returned.
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (std::vector<int>{5, 6}));

    // Order 5 all served, order 6 part served; both stored as not served.
    Cabecera(9, 5);
    Cabecera(9, 6);
    // Cabecera() stores SERVIDO 1, so it is reset to make sure that the states checked below were
    // worked out from the lines.
    Exec("UPDATE SALIDAALMACEN SET SERVIDO=0 WHERE TIPO_=9");
    Linea(9, 5, 0, "A1", 1, 1, 1);
    Linea(9, 6, 0, "A1", 1, 1, 1);
    Linea(9, 6, 1, "A1", 1, 0, 1);
    // Linea() marks every line as served. Clearing one of order 6's two lines makes that order
    // part served, which is stored as 2, while order 5 with its only line served becomes 1.
    Exec("UPDATE LINEASALIDA SET SERVIDO=0 WHERE TIPO_=9 AND NUMERO_=6 AND NUM_LIN=1");
    std::vector<TSalidaAlmacen *> lista;
    // An empty list changes nothing and gives 0.
    EXPECT_EQ(nota_.ActualizarServido(*s_, lista), 0);
    // The list only borrows the orders; pedidos still owns them and must outlive the call.
    for (const auto &p : pedidos) lista.push_back(p.get());
    // Success gives 1, not the number of orders updated, which is 2 here.
    EXPECT_EQ(nota_.ActualizarServido(*s_, lista), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Scalar("SELECT SERVIDO FROM SALIDAALMACEN WHERE TIPO_=9 AND NUMEROSALIDA_=5").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT SERVIDO FROM SALIDAALMACEN WHERE TIPO_=9 AND NUMEROSALIDA_=6").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT SERVIDO FROM SALIDAALMACEN WHERE TIPO_=10").toInt(), 1);  // untouched
}

TEST_F(AlbaranVentaTest, DeletingReferencesTakesBothDirectionsAndTheLines) {
    Articulos();
    Linea(10, 23, 0, "A1", 1, 0, 0);
    Linea(10, 23, 1, "A1", 1, 0, 0);
    Linea(10, 24, 0, "A1", 1, 0, 0);
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('S', 10, 3, 23, 1)");
    // The note stands on the receiving side of the first reference and on the referred side of the
    // second, and both must go. The third has the same source order but belongs to note 24, so it
    // must stay; deleting by source order would take it too.
    for (const char *r : {"(9, 3, 5, 0, 10, 3, 23, 0)", "(10, 3, 23, 1, 11, 1, 4, 0)", "(9, 3, 5, 0, 10, 3, 24, 0)"})
        Exec(std::string("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, "
                         "NUMERO_, NUM_LIN) VALUES ") + r);
    EXPECT_EQ(nota_.EliminarReferencias(*s_), 2);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "1=1"), 1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "NUMERO_=24"), 1);
    EXPECT_EQ(Contar("LINEASALIDA", "NUMERO_=23"), 0);
    EXPECT_EQ(Contar("LINEASALIDA", "NUMERO_=24"), 1);
    EXPECT_EQ(Contar("INTST_DECLARACION", "1=1"), 0);
}

TEST_F(AlbaranVentaTest, AppendingTheLinesOfAnotherDocument) {
    TPedidoCliente pedido;
    pedido.Almacen->SetCodigo("A2");
    pedido.IvaPortes->SetCodigo(3);
    pedido.ContactoCliente->CONTACTO_NOMBRE = "Eva";
    pedido.Autorizado->CONTACTO_NOMBRE = "Pablo";
    pedido.TipoVenta->TIPOVENTA_ = "TV2";
    pedido.PORTES = 6;
    for (const char *t : {"uno", "dos"}) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoVenta = &pedido;
        l->SetConcepto(t);
        // Served, ordered and line number get values other than the expected 0, 0 and -1, so the
        // checks below prove that the copies were reset.
        l->SetServido(1);
        l->SetPedido(2);
        l->NUM_LIN = 4;
        pedido.Lineas.push_back(std::move(l));
    }
    // A line already in the note: the appended ones must go after it, which is why the checks
    // start at index 1.
    auto propia = std::make_unique<TLineaAlmacen>();
    propia->DocumentoVenta = &nota_;
    nota_.Lineas.push_back(std::move(propia));

    // Returns the note itself, so calls can be chained.
    EXPECT_EQ(&nota_.AgregarLineasDe(pedido), &nota_);
    ASSERT_EQ(nota_.Lineas.size(), 3u);
    for (int i = 1; i < 3; ++i) {
        const TLineaAlmacen &l = *nota_.Lineas[i];
        // The lines are copied, not moved or shared, so the order keeps its own.
        EXPECT_NE(&l, pedido.Lineas[i - 1].get());
        EXPECT_EQ(l.CONCEPTO, pedido.Lineas[i - 1]->CONCEPTO);
        EXPECT_EQ(l.SERVIDO, 0);
        EXPECT_EQ(l.PEDIDO, 0);
        // The copies must point to their new owner, as a pointer left on the order would dangle
        // once the order is destroyed.
        EXPECT_EQ(l.DocumentoVenta, &nota_);
        EXPECT_EQ(l.DocumentoAlmacen, &nota_);
        EXPECT_EQ(l.DocumentoCompra, nullptr);
        EXPECT_EQ(l.NUM_LIN, -1);  // no row of this note yet
    }
    // More than the lines is taken over: the warehouse, VAT code, contacts, sale type and shipping
    // charge of the order also reach the note.
    EXPECT_EQ(nota_.Almacen->ALMACEN_, "A2");
    EXPECT_EQ(nota_.IvaPortes->IVA_, 3);
    EXPECT_EQ(nota_.ContactoCliente->CONTACTO_NOMBRE, "Eva");
    EXPECT_EQ(nota_.Autorizado->CONTACTO_NOMBRE, "Pablo");
    EXPECT_EQ(nota_.TipoVenta->TIPOVENTA_, "TV2");
    EXPECT_EQ(nota_.PORTES, 6);
}

TEST_F(AlbaranVentaTest, MembersAfterConstruction) {
    // A local note is used because SetUp() has already changed the key of nota_.
    TAlbaranVenta nota;
    EXPECT_EQ(nota.GetTipo(), 10);
    EXPECT_EQ(nota.NombreClase, "TAlbaranVenta");
    EXPECT_EQ(nota.NUMBULTOS, 1);
    EXPECT_FALSE(nota.GetCobrado());
    // The parts hold pointers back to the note that contains them, so the constructor has to aim
    // them at this very object.
    EXPECT_EQ(nota.DireccionEnvio->Cliente, &nota.Cliente);
    EXPECT_EQ(nota.Subcuenta->AlbaranVenta, &nota);
    EXPECT_NE(nota.Ficheros, nullptr);
    EXPECT_EQ(nota.Reservado29() + nota.Reservado33() + nota.Reservado34(), 0);
    nota.Serie->SetSerie(1);
    nota.SetNumero(23);
    // The series is padded to 4 digits and the number to 7, so 1 and 23 become 0001 and 0000023.
    EXPECT_EQ(nota.GetDescripcion(), "Albarán de Venta : 0001/0000023");
}

}  // namespace
