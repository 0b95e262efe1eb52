// The full read of one stock line against the engine: its row, fee, offer,
// links, e-invoice extension and the breakdown found again from its property
// values.
#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "framework/Magnitud.h"
#include "parties/Proveedor.h"
#include "stockdocs/tests/LineaAlmacenDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fixture for reading one stock line with ConsultarConPropiedades. The helpers write rows straight
// into the tables, so the expected values don't depend on the code that writes lines, except in
// the round-trip test, which stores its line with InsertarAlmacen. Key columns come from Clave and
// are joined to the rest of a row with Mas. Connection, query and statement objects such as tr_,
// q_ and s_ are inherited.
class LineaAlmacenLecturaTest : public LineaAlmacenDbTest {
protected:
    // A row of any table, every value bound.
    void Insertar(const std::string &tabla, const Columnas &columnas) { InsertarFila(*tr_, tabla, columnas); }
    // The side is left out because it is not a column: it decides which table a row goes to. The
    // same four numbers can therefore exist once as a sale and once as a purchase, which the
    // purchase test relies on.
    static Columnas Clave(const ClaveLinea &k) {
        return {{"TIPO_", k.tipo}, {"SERIE_", k.serie}, {"NUMERO_", k.numero}, {"NUM_LIN", k.numLin}};
    }
    // The first list is taken by value and extended, so the caller's list stays unchanged. Nothing
    // removes duplicates: a column named in both lists would appear twice in the insert.
    static Columnas Mas(Columnas a, const Columnas &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // A property value row of the line.
    void Valor(const ClaveLinea &k, const std::string &propiedad, const std::string &valor, int desglose = 0,
               const std::string &descripcion = "") {
        // The side picks the table. The article is fixed to A1, so a line using this helper has to
        // be a line of A1. The value is stored exactly as given, blanks included, which is what
        // the trimming test needs.
        Insertar(k.lado == Lado::Compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL",
                 Mas(Clave(k), {{"PROPIEDAD_", propiedad},
                                {"DESGLOSE_", desglose},
                                {"ARTICULO_", std::string("A1")},
                                {"VALOR_", valor},
                                {"VALOR_LIN", descripcion}}));
    }

    // Article A1 with properties COLOR (R, A) and TALLA (S, M), and a stored
    // breakdown of each of these codes and values (property, value).
    void Articulo(const std::vector<std::pair<int, std::vector<std::pair<std::string, std::string>>>> &desgloses) {
        // Rows go in from parent to child: the article and the properties, then the allowed
        // values, then the links between article and property, and the breakdowns last.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A1', 'Camiseta')");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION) VALUES ('TALLA', 'Talla', 'Tallas')");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION) VALUES ('COLOR', 'Color', 'Colores')");
        for (const char *v : {"('TALLA', 'S')", "('TALLA', 'M')", "('COLOR', 'R')", "('COLOR', 'A')"})
            Exec(std::string("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ") + v);
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('A1', 'TALLA')");
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('A1', 'COLOR')");
        // Each entry gives one DESGLOSE row and one DESG_PROP_VAL row per pair. For example {2,
        // {{"COLOR", "R"}, {"TALLA", "M"}}} stores breakdown 2 with two value rows.
        for (const auto &[codigo, valores] : desgloses) {
            Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('A1', " + std::to_string(codigo) + ")");
            for (const auto &[propiedad, valor] : valores)
                Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('" + propiedad +
                     "', '" + valor + "', " + std::to_string(codigo) + ", 'A1')");
        }
    }
    // Flattens a breakdown to (property, value) pairs in its own index order, so comparing the
    // result also checks the order. A value with no property shows as "?" instead of dereferencing
    // a null pointer.
    static std::vector<std::pair<std::string, std::string>> Valores(const TDesglose &d) {
        std::vector<std::pair<std::string, std::string>> v;
        for (int i = 0; i < d.GetNumValores(); ++i)
            v.emplace_back(d.GetValor(i)->Propiedad ? d.GetValor(i)->Propiedad->PROPIEDAD_ : "?", d.GetValor(i)->VALOR);
        return v;
    }
    // Counts the flags over the whole set. GetSeleccionado hands back a single breakdown and would
    // not reveal that a second one is flagged too.
    static int Seleccionados(const TConjuntoDesgloses &c) {
        int n = 0;
        for (int i = 0; i < c.GetCount(); ++i) n += c.GetItem(i)->Seleccionado ? 1 : 0;
        return n;
    }
};

db::DateTime Dia(int y, int m, int d) { return db::DateTime::fromParts(y, m, d); }

// ---- The row ------------------------------------------------------------------

TEST_F(LineaAlmacenLecturaTest, ASalesLineReadsEveryColumnItsOfferItsExtensionAndItsLinks) {
    // The four key numbers are all different, so a read that mixed up two key columns would not
    // find this row.
    const ClaveLinea k{Lado::Venta, 10, 2, 15, 3};
    const db::DateTime hora = db::DateTime::fromParts(2026, 3, 4, 10, 20, 30);
    // The amounts agree with each other: 10 x 2.5 = 25, and the discounts 2.5 + 1.125 + 0.43 +
    // 0.21 add up to 4.265, which leaves a base of 20.735. With 4.35 of VAT and 1.08 of surcharge
    // the total is 26.165, stored as 26.17. IVA_ holds the code of the VAT type, while IVA holds
    // the rate.
    Insertar("LINEASALIDA",
             Mas(Clave(k), {{"ARTICULO_", std::string("A9")},     {"MAGNITUD_", std::string("KG")},
                            {"IVA_", 2},                          {"SUBFAMILIA_", std::string("SUB")},
                            {"FAMILIA_", std::string("FAM")},     {"PROVEEDOR_", std::string("PRV")},
                            {"ALMACEN_", std::string("A02")},     {"COMENTARIO", std::string("Frágil")},
                            {"CONCEPTO", std::string("Tuerca")},  {"CANTIDAD", 10.0},
                            {"CANT_SERVIDA", 4.0},                {"CANT_PEDIDA", 3.0},
                            {"PRECIO", 2.5},                      {"DTO", 10.0},
                            {"IMPDTO", 2.5},                      {"DTO2", 5.0},
                            {"IMPDTO2", 1.125},                   {"DTO3", 2.0},
                            {"IMPDTO3", 0.43},                    {"DTO4", 1.0},
                            {"IMPDTO4", 0.21},                    {"IMPORTEDTO", 4.265},
                            {"PORCOMI", 3.0},                     {"IMPCOMI", 0.62},
                            {"ES_MANO_OBRA", std::string("S")},   {"VENDEDOR_", std::string("V7")},
                            {"OFERTA_", 4},                       {"TFIDE_PUNTOS_CANJEADOS", 12},
                            {"PRECIOCOSTE", 1.2},                 {"BASE", 20.735},
                            {"IVA", 21.0},                        {"IMPORTEIVA", 4.35},
                            {"RECARGO", 5.2},                     {"IMPORTERECARGO", 1.08},
                            {"IMPORTETOTAL", 26.17},              {"HORA", hora},
                            {"SERVIDO", 2},                       {"PEDIDO", 1},
                            {"COMPRADO", 2},                      {"PORRETENCION", 15.0},
                            {"IMPRETENCION", 3.11},               {"IMPORTETASAS", 0.5},
                            {"CODBARRAS", std::string("8412345")}, {"CAJAS", 2.0},
                            {"IVA_TASAS", 10.0},                  {"IMPIVA_TASAS", 0.05},
                            {"RECARGO_TASAS", 1.4},               {"IMPRECARGO_TASAS", 0.01},
                            {"TASA_", 3},                         {"DESCRIPCION_TASA", std::string("Ecotasa")},
                            {"PORCENTAJE_TASA", 1.5},             {"IMPORTE_TASA", 0.25},
                            {"RETO_TIPOPER", std::string("OP1")}, {"TEXTO_AMP", std::string("uno\r\ndos\ntres\r\n")},
                            {"RAPEL_GENERADO", 0.75},             {"RAPEL_CODIGO", 6},
                            {"TARIFA", std::string("T2")}}));
    // The offer's TIPO_ of 2 is what makes the read build a TOfertaXY. X and Y sit in a second
    // table under the same offer code.
    Exec("INSERT INTO OFERTA (OFERTA_, TIPO_, CODIGO_PROMOCION) VALUES (4, 2, 'PROMO')");
    Exec("INSERT INTO OFERTA_XY (OFERTA_, X, Y) VALUES (4, 3, 2)");
    // The extension row shares the line's four key columns. INDICAR_NUM_ALB is not among the
    // values given, so it stays NULL and its flag has to come back false.
    Insertar("FACE_AMP_LIN_FAC",
             Mas(Clave(k), {{"REF_CONTRATO_EMI", std::string("CE")},
                            {"FECHA_CONTRATO_EMI", Dia(2026, 1, 2)},
                            {"REF_OPE_EMI", std::string("OE")},
                            {"FECHA_OPE_EMI", Dia(2026, 1, 3)},
                            {"REF_CONTRATO_REC", std::string("CR")},
                            {"FECHA_CONTRATO_REC", Dia(2026, 1, 4)},
                            {"REF_OPE_REC", std::string("OR")},
                            {"FECHA_OPE_REC", Dia(2026, 1, 5)},
                            {"REF_EXPEDIENTE", std::string("EX")},
                            {"FECHA_EXPEDIENTE", Dia(2026, 1, 6)},
                            {"INFO_ADICIONAL", std::string("Entrega en muelle")},
                            {"NUM_LIN_PEDIDO", 4.0},
                            {"INDICAR_SERNUM_ALB", std::string("N")},  // any stored value counts as set
                            {"INDICAR_REF_ALB", std::string("S")},
                            {"PERIOD_INI", Dia(2026, 2, 1)},
                            {"PERIOD_FIN", Dia(2026, 2, 28)}}));
    // The order line it was made from names it.
    const ClaveLinea kPedido{Lado::Venta, 9, 2, 11, 0};
    // The order line is the one that holds the link: its key fills the plain columns, and the line
    // under test appears only in the _REF columns. The read has to find links that point at the
    // line, not just links that start from it.
    Fila(kPedido, "A9", "Tuerca pedida", 10);
    Insertar("REFERENCIASSALIDA", {{"TIPO_", 9}, {"SERIE_", 2}, {"NUMERO_", 11}, {"NUM_LIN", 0},
                                   {"TIPO_REF", 10}, {"SERIE_REF", 2}, {"NUMERO_REF", 15}, {"NUM_LIN_REF", 3},
                                   {"ES", std::string("S")}, {"ES_REF", std::string("S")}});

    TLineaAlmacen &l = Linea(k);
    // A fee with code 8 is already in memory. Finding code 3 after the read shows that the row's
    // fee replaces it.
    l.Tasa = std::make_unique<TTasa>();
    l.Tasa->SetCodigo(8);
    l.SetIndicarNumAlb(true);  // NULL in the row: cleared
    // The line has no property values, and the result is still 1, for the line's own row.
    EXPECT_EQ(l.ConsultarConPropiedades(*q_, true), 1);
    // The shared query must be closed once the read ends, also after the further reads for offer,
    // extension and links.
    EXPECT_FALSE(q_->active());

    // This test inserts no ARTICULO row for A9, so the article, unit, VAT, family and supplier
    // values checked below are taken from the columns of the line.
    EXPECT_EQ(l.Articulo.ARTICULO_, "A9");
    EXPECT_EQ(l.CONCEPTO, "Tuerca");
    EXPECT_EQ(l.Articulo.Magnitud->MAGNITUD_, "KG");
    EXPECT_EQ(l.Articulo.Iva->IVA_, 2);
    // The article's VAT type gets its rate and surcharge from the line's IVA and RECARGO columns,
    // so the article carries the rates stored with the line.
    EXPECT_EQ(l.Articulo.Iva->IVA, 21.0);
    EXPECT_EQ(l.Articulo.Iva->REC, 5.2);
    EXPECT_EQ(l.Articulo.SubFamilia->SUBFAMILIA_, "SUB");
    EXPECT_EQ(l.Articulo.Familia->FAMILIA_, "FAM");
    EXPECT_EQ(l.Articulo.Proveedor->PROVEEDOR_, "PRV");
    EXPECT_EQ(l.Almacen->ALMACEN_, "A02");
    EXPECT_EQ(l.COMENTARIO, "Frágil");
    EXPECT_EQ(l.DTO, 10.0);
    EXPECT_EQ(l.IMPDTO, 2.5);
    EXPECT_EQ(l.DTO2, 5.0);
    EXPECT_EQ(l.IMPDTO2, 1.125);
    EXPECT_EQ(l.DTO3, 2.0);
    EXPECT_EQ(l.IMPDTO3, 0.43);
    EXPECT_EQ(l.DTO4, 1.0);
    EXPECT_EQ(l.IMPDTO4, 0.21);
    // Some fields are named differently from their columns. This one is read from IMPORTEDTO, and
    // the two commission fields below come from PORCOMI and IMPCOMI.
    EXPECT_EQ(l.CUANTIADTO, 4.265);
    EXPECT_EQ(l.PORCOMISION, 3.0);
    EXPECT_EQ(l.COMISION, 0.62);
    EXPECT_TRUE(l.es_mano_obra);
    EXPECT_EQ(l.vendedor_, "V7");
    EXPECT_EQ(l.TFIDE_PUNTOS_CANJEADOS, 12);
    EXPECT_EQ(l.CANTIDAD, 10.0);
    EXPECT_EQ(l.CANT_SERVIDA, 4.0);
    EXPECT_EQ(l.CANT_PEDIDA, 3.0);
    EXPECT_EQ(l.PRECIO, 2.5);
    EXPECT_EQ(l.Articulo.PRECIOCOSTE, 1.2);
    EXPECT_EQ(l.BASE, 20.735);
    EXPECT_EQ(l.IVA, 21.0);
    EXPECT_EQ(l.CUANTIAIVA, 4.35);
    EXPECT_EQ(l.HORA.days(), hora.days());
    // Mind the names here: the column RECARGO holds the percentage and goes to PORRECARGO, while
    // the field RECARGO takes the amount from IMPORTERECARGO. Swapping them would give 1.08 for
    // 5.2.
    EXPECT_EQ(l.PORRECARGO, 5.2);
    EXPECT_EQ(l.RECARGO, 1.08);
    EXPECT_EQ(l.IMPORTETOTAL, 26.17);
    // No such column is inserted. The 3 is the NUM_LIN of the key.
    EXPECT_EQ(l.NUM_LIN_ART, 3);
    EXPECT_EQ(l.SERVIDO, 2);
    EXPECT_EQ(l.PEDIDO, 1);
    EXPECT_EQ(l.COMPRADO, 2);
    EXPECT_EQ(l.PORRETENCION, 15.0);
    EXPECT_EQ(l.IMPRETENCION, 3.11);
    EXPECT_EQ(l.CODBARRAS, "8412345");
    EXPECT_EQ(l.CAJAS, 2.0);
    EXPECT_EQ(l.IMPORTETASAS, 0.5);
    EXPECT_EQ(l.IVA_TASAS, 10.0);
    EXPECT_EQ(l.IMPIVA_TASAS, 0.05);
    EXPECT_EQ(l.RECARGO_TASAS, 1.4);
    EXPECT_EQ(l.IMPRECARGO_TASAS, 0.01);
    ASSERT_NE(l.Tasa, nullptr);
    EXPECT_EQ(l.Tasa->TASA_, 3);
    EXPECT_EQ(l.descripcion_tasa, "Ecotasa");
    EXPECT_EQ(l.porcentaje_tasa, 1.5);
    EXPECT_EQ(l.importe_tasa, 0.25);
    EXPECT_EQ(l.RETO_TIPOPER, "OP1");
    // The stored text mixes both kinds of line end, and each one splits. The final line end closes
    // "tres" and does not add an empty fourth entry.
    EXPECT_EQ(l.TextoAmpliacion, (std::vector<std::string>{"uno", "dos", "tres"}));
    EXPECT_EQ(l.RAPEL_GENERADO, 0.75);
    EXPECT_EQ(l.RAPEL_CODIGO, 6);
    EXPECT_EQ(l.TARIFA, "T2");

    // The offer of its kind, read.
    auto *oferta = dynamic_cast<TOfertaXY *>(l.Oferta.get());
    // The cast gives null for an offer of another kind, so the test has to stop here before the
    // pointer is used.
    ASSERT_NE(oferta, nullptr);
    EXPECT_EQ(oferta->OFERTA_, 4);
    EXPECT_EQ(oferta->CODIGO_PROMOCION, "PROMO");
    EXPECT_EQ(oferta->X, 3);

    // The extension.
    EXPECT_EQ(l.REF_CONTRATO_EMI, "CE");
    EXPECT_EQ(l.FECHA_CONTRATO_EMI.days(), Dia(2026, 1, 2).days());
    EXPECT_EQ(l.REF_OPE_EMI, "OE");
    EXPECT_EQ(l.FECHA_OPE_EMI.days(), Dia(2026, 1, 3).days());
    EXPECT_EQ(l.REF_CONTRATO_REC, "CR");
    EXPECT_EQ(l.FECHA_CONTRATO_REC.days(), Dia(2026, 1, 4).days());
    EXPECT_EQ(l.REF_OPE_REC, "OR");
    EXPECT_EQ(l.FECHA_OPE_REC.days(), Dia(2026, 1, 5).days());
    EXPECT_EQ(l.REF_EXPEDIENTE, "EX");
    EXPECT_EQ(l.FECHA_EXPEDIENTE.days(), Dia(2026, 1, 6).days());
    EXPECT_EQ(l.INFO_ADICIONAL, "Entrega en muelle");
    EXPECT_EQ(l.num_lin_pedido, 4.0);
    // The row holds "N", yet the flag is true: what counts is that the column is not NULL, not the
    // letter in it.
    EXPECT_TRUE(l.indicar_sernum_alb);
    // The flag was set to true before the read, so false here means that NULL actively cleared it.
    EXPECT_FALSE(l.indicar_num_alb);
    EXPECT_TRUE(l.indicar_ref_alb);
    EXPECT_EQ(l.PERIOD_INI.days(), Dia(2026, 2, 1).days());
    EXPECT_EQ(l.PERIOD_FIN.days(), Dia(2026, 2, 28).days());

    // The links.
    ASSERT_EQ(l.Referencias.size(), 1u);
    // The linked row has type 9 on the sales side, which the read turns into a customer order
    // document. The concept checked next belongs to the order line, so the linked line itself was
    // read as well.
    EXPECT_NE(dynamic_cast<TPedidoCliente *>(l.Referencias[0]->DocumentoVenta), nullptr);
    EXPECT_EQ(l.Referencias[0]->CONCEPTO, "Tuerca pedida");
}

TEST_F(LineaAlmacenLecturaTest, APurchaseLineReadsNoSalesColumnAndKeepsItsVatTypeForTheWriteBack) {
    const ClaveLinea k{Lado::Compra, 9, 1, 7, 0};
    Insertar("LINEAENTRADA", Mas(Clave(k), {{"ARTICULO_", std::string("A9")},
                                            {"IVA_", 3},
                                            {"IVA", 10.0},
                                            {"RECARGO", 1.4},
                                            {"CANTIDAD", 5.0},
                                            {"PRECIO", 3.0},
                                            {"TEXTO_AMP", std::string("sola")}}));
    // A sales line with the same key and every sales-only value set.
    Insertar("LINEASALIDA", Mas(Clave({Lado::Venta, 9, 1, 7, 0}),
                                {{"ARTICULO_", std::string("OTRO")}, {"PORCOMI", 9.0}, {"TARIFA", std::string("T9")}}));
    // These four values have no counterpart in the purchase row. They are set beforehand to show
    // that the read leaves them alone, neither resetting them nor taking them from the sales row
    // with the same key.
    TLineaAlmacen &l = Linea(k);
    l.SetPorComision(4);
    l.SetTarifa("T1");
    l.SetRapelCodigo(5);
    l.SetEsManoObra(true);
    EXPECT_EQ(l.ConsultarConPropiedades(*q_, false), 1);
    EXPECT_EQ(l.Articulo.ARTICULO_, "A9");
    EXPECT_EQ(l.CANTIDAD, 5.0);
    EXPECT_EQ(l.PRECIO, 3.0);
    EXPECT_EQ(l.IVA, 10.0);
    EXPECT_EQ(l.PORRECARGO, 1.4);
    // On a purchase the VAT code and rates go to IvaCompra, where a sale uses Iva. A later update
    // takes the code from the same place, so filling the wrong one would change the stored VAT
    // type.
    EXPECT_EQ(l.Articulo.IvaCompra->IVA_, 3);
    EXPECT_EQ(l.Articulo.IvaCompra->IVA, 10.0);
    EXPECT_EQ(l.Articulo.IvaCompra->REC, 1.4);
    // A text without any line end still gives one entry.
    EXPECT_EQ(l.TextoAmpliacion, std::vector<std::string>{"sola"});
    // Still the 4 set in memory. A 9 would mean that the sales row had been read.
    EXPECT_EQ(l.PORCOMISION, 4);
    EXPECT_EQ(l.TARIFA, "T1");
    EXPECT_EQ(l.RAPEL_CODIGO, 5);
    EXPECT_TRUE(l.es_mano_obra);
    EXPECT_TRUE(l.Referencias.empty());
}

TEST_F(LineaAlmacenLecturaTest, LabourFeeAndOfferFollowTheirNullRules) {
    // One line row with what its read must give. The first four members go into the row as they
    // are, with an empty db::Value standing for NULL, and the last four are the expected result.
    struct Caso {
        db::Value manoObra, vendedor, tasa, oferta;
        int tipoOferta;  // 0: no OFERTA row
        bool labour;
        std::string vendedorLeido;
        bool conTasa, conOferta;
    };
    const std::string v = "V1";
    // The seller depends on whether ES_MANO_OBRA is NULL, not on its letter: the first case stores
    // V1 but reads "", while the third, with "N", reads V1 although it is not labour. An offer
    // needs an OFERTA row of a known type: type 1 gives an object, whereas type 9 and the absent
    // row for code 23 give none.
    const Caso casos[] = {
        {db::Value(), db::Value(v), db::Value(), db::Value(), 0, false, "", false, false},
        {db::Value(std::string("S")), db::Value(v), db::Value(5), db::Value(21), 1, true, "V1", true, true},
        {db::Value(std::string("N")), db::Value(v), db::Value(), db::Value(22), 9, false, "V1", false, false},
        {db::Value(std::string("S")), db::Value(), db::Value(), db::Value(23), 0, true, "", false, false},
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE("caso " + std::to_string(n));
        // The counter is also the line number, so each case has its own row. It is raised here,
        // after the trace above has used it, so both show the same number.
        const ClaveLinea k{Lado::Venta, 10, 1, 5, n++};
        Insertar("LINEASALIDA", Mas(Clave(k), {{"ES_MANO_OBRA", c.manoObra},
                                               {"VENDEDOR_", c.vendedor},
                                               {"TASA_", c.tasa},
                                               {"OFERTA_", c.oferta}}));
        if (c.tipoOferta)
            Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (" + c.oferta.toString() + ", " +
                 std::to_string(c.tipoOferta) + ")");
        TLineaAlmacen &l = Linea(k);
        // The line starts with the opposite of what is expected: a fee, an offer, the inverted
        // labour flag and another seller. A read that merely skipped NULL columns would leave
        // these behind and fail.
        l.Tasa = std::make_unique<TTasa>();
        l.Oferta = std::make_unique<TOfertaDto>();
        l.SetEsManoObra(!c.labour);
        l.SetVendedorManoObra("antes");
        EXPECT_EQ(l.ConsultarConPropiedades(*q_, false), 1);
        EXPECT_EQ(l.es_mano_obra, c.labour);
        EXPECT_EQ(l.vendedor_, c.vendedorLeido);
        EXPECT_EQ(l.Tasa != nullptr, c.conTasa);
        EXPECT_EQ(l.Oferta != nullptr, c.conOferta);
        // Cases without an offer hold a null pointer, so the code is compared only where one is
        // expected.
        if (c.conOferta) {
            EXPECT_EQ(l.Oferta->OFERTA_, c.oferta.toInt());
        }
    }
}

TEST_F(LineaAlmacenLecturaTest, ALineThatIsNotStoredReadsAsZeroAndKeepsItsValues) {
    // Nothing is inserted for this key. With no row found the read returns 0 and must not blank
    // the fields already filled in memory.
    TLineaAlmacen &l = Linea({Lado::Venta, 10, 1, 5, 0});
    l.SetConcepto("en memoria");
    l.SetCantidad(3);
    l.SetInfoAdicional("sin fila");
    EXPECT_EQ(l.ConsultarConPropiedades(*q_, true), 0);
    EXPECT_EQ(l.CONCEPTO, "en memoria");
    EXPECT_EQ(l.CANTIDAD, 3);
    EXPECT_EQ(l.INFO_ADICIONAL, "sin fila");
    EXPECT_EQ(l.NUM_LIN_ART, 0);
    // The query has to be closed on the empty path too, not just after a row has been read.
    EXPECT_FALSE(q_->active());
}

// What the line's own writes store, its read gives back; a line read and
// written again keeps its row.
TEST_F(LineaAlmacenLecturaTest, ALineWrittenByItsInsertReadsBackAndRewritesTheSameRow) {
    // Stored breakdown 2 has the same values as the one built below, so the read can recognise it
    // instead of adding a rebuilt one.
    Articulo({{2, {{"COLOR", "R"}, {"TALLA", "M"}}}});
    // The offer must exist in its own table: a line that only holds the code of an absent offer
    // reads back without one.
    Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (4, 2)");
    Exec("INSERT INTO OFERTA_XY (OFERTA_, X, Y) VALUES (4, 3, 2)");
    for (Lado lado : {Lado::Venta, Lado::Compra}) {
        SCOPED_TRACE(lado == Lado::Venta ? "venta" : "compra");
        const bool venta = lado == Lado::Venta;
        const ClaveLinea k{lado, 10, 1, 5, 2};
        TLineaAlmacen &escrita = Linea(k);
        TArticulo &a = escrita.Articulo;
        a.SetCodigo("A1");
        a.Magnitud->SetCodigo("KG");
        // The two VAT codes differ on purpose, so the stored IVA_ tells which one was written: 2
        // for the sale, 5 for the purchase.
        a.Iva->SetCodigo(2);
        a.IvaCompra->SetCodigo(5);
        escrita.SetConcepto("Camiseta");
        escrita.SetCantidad(3);
        escrita.SetIva(21);
        // The empty entry in the middle checks that blank lines survive both the joining on write
        // and the splitting on read.
        escrita.TextoAmpliacion = {"uno", "", "tres"};
        escrita.Tasa = std::make_unique<TTasa>();
        escrita.Tasa->SetCodigo(6);
        escrita.Oferta = std::make_unique<TOfertaXY>();
        escrita.Oferta->SetCodigo(4);
        escrita.SetInfoAdicional("muelle 3");
        escrita.SetPeriodFin(Dia(2026, 5, 31));
        escrita.SetIndicarRefAlb(true);
        auto d = std::make_unique<TDesglose>();
        d->SetCodigo(2);
        d->Seleccionado = true;
        // Articulo() has already stored breakdown 2, so it is marked as not new.
        d->SetNuevo(false);
        for (const auto &[propiedad, valor] : {std::pair{"COLOR", "R"}, std::pair{"TALLA", "M"}}) {
            auto p = std::make_unique<TPropiedad>();
            p->SetCodigo(propiedad);
            auto v = std::make_unique<TValorPropiedad>();
            v->SetValor(valor);
            // Ownership moves inwards: value and property go to the breakdown, and the breakdown
            // then goes to the article's set. None of these local pointers may be used after its
            // move.
            d->AddValor(std::move(v), std::move(p));
        }
        a.Desgloses->Add(std::move(d));
        ASSERT_EQ(escrita.InsertarAlmacen(*s_), 1);

        TLineaAlmacen &leida = Linea(k);
        // The result counts the rows read, one per property value, so COLOR and TALLA give 2 for
        // this single line.
        EXPECT_EQ(leida.ConsultarConPropiedades(*q_, false), 2);
        EXPECT_EQ(leida.CONCEPTO, "Camiseta");
        EXPECT_EQ(leida.CANTIDAD, 3);
        EXPECT_EQ(leida.IVA, 21);
        EXPECT_EQ(leida.TextoAmpliacion, (std::vector<std::string>{"uno", "", "tres"}));
        ASSERT_NE(leida.Tasa, nullptr);
        EXPECT_EQ(leida.Tasa->TASA_, 6);
        ASSERT_NE(leida.Articulo.Desgloses->GetSeleccionado(), nullptr);
        EXPECT_EQ(leida.Articulo.Desgloses->GetSeleccionado()->DESGLOSE_, 2);
        // The offer is set on both sides but comes back only on the sale. A purchase has to read
        // as having none, even though offer 4 exists.
        if (venta) {
            ASSERT_NE(dynamic_cast<TOfertaXY *>(leida.Oferta.get()), nullptr);
            EXPECT_EQ(leida.Oferta->OFERTA_, 4);
            EXPECT_EQ(leida.INFO_ADICIONAL, "muelle 3");
            EXPECT_EQ(leida.PERIOD_FIN.days(), Dia(2026, 5, 31).days());
            EXPECT_TRUE(leida.indicar_ref_alb);
            EXPECT_FALSE(leida.indicar_num_alb);
        } else {
            EXPECT_EQ(leida.Oferta, nullptr);
        }

        // Written again as read: the VAT type of its side, unit and values stay.
        ASSERT_EQ(leida.Actualizar(*s_), 1);
        EXPECT_EQ(Columna(k, "IVA_").toInt(), venta ? 2 : 5);
        EXPECT_EQ(Columna(k, "MAGNITUD_").toString(), "KG");
        // On write each entry is followed by a line end, the last one included. The blank entry
        // therefore shows as two line ends in a row, and the text splits into the same three
        // entries when read again.
        EXPECT_EQ(Columna(k, "TEXTO_AMP").toString(), "uno\r\n\r\ntres\r\n");
        // Two rows under code 2 after the update mean that the values were neither lost nor
        // doubled, and that the breakdown kept its code.
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + (venta ? "VAL_PROP_LIN_SAL" : "VAL_PROP_LIN_ENT") +
                         " WHERE NUMERO_=5 AND NUM_LIN=2 AND DESGLOSE_=2")
                      .toInt(),
                  2);
    }
    EXPECT_TRUE(messages_.empty());
}

// ---- The breakdown ------------------------------------------------------------

TEST_F(LineaAlmacenLecturaTest, AStoredBreakdownWithTheSameTrimmedValuesIsSelectedAndTheRebuiltOneDropped) {
    // The two breakdowns differ only in TALLA, so comparing COLOR alone could pick the wrong one.
    // The line's values R and M belong to number 2.
    Articulo({{1, {{"COLOR", "R"}, {"TALLA", "S"}}}, {2, {{"COLOR", "R"}, {"TALLA", "M"}}}});
    const ClaveLinea k{Lado::Venta, 10, 1, 5, 0};
    Fila(k);
    // Blanks around the values; the rows in another order than the breakdown's values.
    Valor(k, "TALLA", " M ", 2, "Mediana");
    Valor(k, "COLOR", "R  ", 2, "Rojo");
    TLineaAlmacen &l = Linea(k);
    EXPECT_EQ(l.ConsultarConPropiedades(*q_, false), 2);  // one row per value

    TConjuntoDesgloses &d = *l.Articulo.Desgloses;
    ASSERT_NE(d.GetSeleccionado(), nullptr);
    EXPECT_EQ(d.GetSeleccionado()->DESGLOSE_, 2);
    // The order is that of the stored breakdown, COLOR first, although the line's rows were
    // inserted with TALLA first.
    EXPECT_EQ(Valores(*d.GetSeleccionado()), (std::vector<std::pair<std::string, std::string>>{{"COLOR", "R"},
                                                                                               {"TALLA", "M"}}));
    EXPECT_EQ(Seleccionados(d), 1);
    for (int i = 0; i < d.GetCount(); ++i) EXPECT_NE(d.GetItem(i)->GetValor(0)->VALOR, "R  ");  // not added
    // The article has two properties, and finding them again among the line's values must not add
    // them a second time.
    EXPECT_EQ(l.Articulo.Propiedades->GetCount(), 2);
}

TEST_F(LineaAlmacenLecturaTest, ABreakdownWithFewerValuesDoesNotMatchAndTheRebuiltOneIsAdded) {
    // The article's breakdown holds two of the line's three values; LARGO is
    // no longer a property of the article.
    Articulo({{1, {{"COLOR", "R"}, {"TALLA", "S"}}}});
    // LARGO gets a PROPIEDAD row but no ART_PROP row, so it exists as a property without belonging
    // to the article. That is why its name is expected to be empty further down.
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('LARGO', 'Largo')");
    const ClaveLinea k{Lado::Compra, 10, 1, 5, 0};
    Fila(k);
    // Code 7 has no DESGLOSE row. It is known only from these value rows, and the rebuilt
    // breakdown must still carry it.
    Valor(k, "COLOR", "R", 7, "Rojo");
    Valor(k, "TALLA", "S", 7, "Pequeña");
    Valor(k, "LARGO", "120", 7, "Largo 120");
    TLineaAlmacen &l = Linea(k);
    EXPECT_EQ(l.ConsultarConPropiedades(*q_, false), 3);

    TConjuntoDesgloses &d = *l.Articulo.Desgloses;
    // At least one breakdown loaded from the article must be there besides the rebuilt one.
    // Otherwise the check for the last position would prove nothing.
    ASSERT_GT(d.GetCount(), 1);
    TDesglose *leido = d.GetSeleccionado();
    ASSERT_NE(leido, nullptr);
    EXPECT_EQ(leido, d.GetItem(d.GetCount() - 1));  // added at the end
    EXPECT_EQ(Seleccionados(d), 1);
    EXPECT_EQ(leido->DESGLOSE_, 7);
    // The back pointer must lead to the article inside this very line, not to a copy or a
    // temporary used during the read.
    EXPECT_EQ(leido->Articulo, &l.Articulo);
    ASSERT_EQ(leido->GetNumValores(), 3);
    std::vector<std::pair<std::string, std::string>> descripciones;
    for (int i = 0; i < 3; ++i) {
        const TValorPropiedad &v = *leido->GetValor(i);
        descripciones.emplace_back(v.VALOR, v.DESCRIPCION);
        // The properties the article has take its names; the other none.
        EXPECT_EQ(v.Propiedad->NOMBRE, v.Propiedad->PROPIEDAD_ == "TALLA"   ? "Talla"
                                       : v.Propiedad->PROPIEDAD_ == "COLOR" ? "Color"
                                                                            : "");
    }
    // The order in which the values are read is not part of the check, so they are sorted first.
    // Compared as text, "120" comes before "R" and "S".
    std::sort(descripciones.begin(), descripciones.end());
    EXPECT_EQ(descripciones, (std::vector<std::pair<std::string, std::string>>{
                                 {"120", "Largo 120"}, {"R", "Rojo"}, {"S", "Pequeña"}}));
}

TEST_F(LineaAlmacenLecturaTest, ALineWithoutPropertyValuesSelectsNoBreakdown) {
    Articulo({{1, {{"COLOR", "R"}, {"TALLA", "S"}}}});
    const ClaveLinea k{Lado::Venta, 10, 1, 5, 0};
    Fila(k);
    TLineaAlmacen &l = Linea(k);
    // A line without values still gives one row, so a result of 1 does not tell whether it has one
    // value or none.
    EXPECT_EQ(l.ConsultarConPropiedades(*q_, false), 1);
    EXPECT_GT(l.Articulo.Desgloses->GetCount(), 0);  // loaded all the same
    // Having breakdowns to choose from is not enough: with no values to compare, none may be
    // selected, not even when the article has just one.
    EXPECT_EQ(l.Articulo.Desgloses->GetSeleccionado(), nullptr);
}

}  // namespace
