// A stock document of either side read and saved again stores the line rows
// it read, on the real engine: every column its lines' update writes, lines
// of no catalogue article (a text line, a line whose article is gone); and
// for every line that has an article the read's statement gives the rows of
// the inner join the read was first built on.
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "stockdocs/tests/DocumentosPrueba.h"
#include "stockdocs/tests/LineaAlmacenDb.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A PNG the picture loader accepts: signature, IHDR, IDAT and IEND chunks.
db::Bytes Png() {
    db::Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&b](const std::string &tipo, std::uint8_t largo) {
        b.insert(b.end(), {0, 0, 0, largo});
        b.insert(b.end(), tipo.begin(), tipo.end());
        for (int i = 0; i < largo + 4; ++i) b.push_back(static_cast<std::uint8_t>(i + 1));
    };
    chunk("IHDR", 13);
    chunk("IDAT", 3);
    chunk("IEND", 0);
    return b;
}

// A value as a test message shows it.
std::string Mostrar(const db::Value &v) {
    if (v.isNull()) return "NULL";
    if (v.type() != db::Value::Type::Blob) return v.toString();
    std::ostringstream o;
    o << "blob(" << v.toBytes().size() << ")";
    for (auto b : v.toBytes()) o << ' ' << int(b);
    return o.str();
}

struct Documento {
    bool compra;
    int tipo;
    const char *nombre;
};

const Documento kDocumentos[] = {{false, 8, "presupuesto de venta"}, {false, 9, "pedido de cliente"},
                                 {false, 10, "albarán de venta"},    {true, 8, "propuesta de compra"},
                                 {true, 9, "pedido de compra"},      {true, 10, "albarán de compra"}};

class LineasDocumentoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tienda')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (21, 'Bar Sol')");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Harinas')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, IVA_, IVACOMPRA_) VALUES ('ART1', 'Camiseta', "
             "'UD', 2, 2)");
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (4, 2)");
        Exec("INSERT INTO OFERTA_XY (OFERTA_, X, Y) VALUES (4, 3, 2)");
    }

    static const char *Tabla(bool compra) { return compra ? "LINEAENTRADA" : "LINEASALIDA"; }
    static std::string Clave(const Documento &d, int numero) {
        return "TIPO_=" + std::to_string(d.tipo) + " AND SERIE_=3 AND NUMERO_=" + std::to_string(numero);
    }

    void Cabecera(const Documento &d, int numero) {
        const std::string n = std::to_string(numero), t = std::to_string(d.tipo);
        if (d.compra)
            Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, VENDEDOR_, FECHA) "
                 "VALUES (" + t + ", 3, " + n + ", 'P1', 'A1', 'V1', '2026-03-04 10:00:00')");
        else
            Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, VENDEDOR_, FECHA) "
                 "VALUES (" + t + ", 3, " + n + ", 21, 'A1', 'V1', '2026-03-04 10:00:00')");
    }

    // Every column of a line with a value of its own: those its update
    // writes and those only other operations write (purchased quantity,
    // rebate). The values are the ones the read shows as they are stored:
    // the document's warehouse; served, ordered and quantity alike, so
    // that every document type shows the stored quantity and the served
    // state the update derives is the stored one; a sales line of a note
    // or order ordered (1), as its read takes it; the commission the
    // update computes from base and percentage.
    static Columnas TodasLasColumnas(const Documento &d, int numLin, const std::string &articulo) {
        Columnas c = {{"NUM_LIN", numLin},
                      {"ARTICULO_", articulo},
                      {"MAGNITUD_", "UD"},
                      {"IVA_", 2},
                      {"SUBFAMILIA_", "SUB"},
                      {"FAMILIA_", "FAM"},
                      {"PROVEEDOR_", "P1"},
                      {"ALMACEN_", "A1"},
                      {"COMENTARIO", "Comentario de la línea"},
                      {"CONCEPTO", "Concepto " + std::to_string(numLin)},
                      {"CANTIDAD", 4.0},
                      {"CANT_SERVIDA", 4.0},
                      {"CANT_PEDIDA", 4.0},
                      {"PRECIO", 12.5},
                      {"DTO", 10.0},
                      {"IMPDTO", 5.0},
                      {"DTO2", 5.0},
                      {"IMPDTO2", 2.25},
                      {"DTO3", 2.0},
                      {"IMPDTO3", 0.855},
                      {"DTO4", 1.0},
                      {"IMPDTO4", 0.41895},
                      {"IMPORTEDTO", 8.52395},
                      {"PRECIOCOSTE", 6.0},
                      {"BASE", 40.0},
                      {"IVA", 21.0},
                      {"IMPORTEIVA", 8.4},
                      {"RECARGO", 5.2},
                      {"IMPORTERECARGO", 2.08},
                      {"IMPORTETOTAL", 50.48},
                      {"HORA", db::DateTime::fromParts(2026, 3, 4, 10, 30, 0)},
                      {"SERVIDO", 1},
                      {"PEDIDO", d.compra || d.tipo == 8 ? 2 : 1},
                      {"COMPRADO", 2},
                      {"PORRETENCION", 15.0},
                      {"IMPRETENCION", 6.0},
                      {"IMPORTETASAS", 1.5},
                      {"CODBARRAS", "8412345678905"},
                      {"CAJAS", 2.0},
                      {"IVA_TASAS", 21.0},
                      {"IMPIVA_TASAS", 0.315},
                      {"RECARGO_TASAS", 5.2},
                      {"IMPRECARGO_TASAS", 0.078},
                      {"TASA_", 6},
                      {"DESCRIPCION_TASA", "Ecotasa"},
                      {"PORCENTAJE_TASA", 3.0},
                      {"IMPORTE_TASA", 1.5},
                      {"RETO_TIPOPER", "R1"},
                      {d.compra ? "FACTORC" : "FACTORV", 2.0},
                      {"BULTOSLIN", 3},
                      {"LSIMG", Png()},
                      {"TEXTO_AMP", "uno\r\n\r\ntres\r\n"}};
        if (!d.compra)
            c.insert(c.end(), {{"CANT_COMPRADA", 1.5},
                               {"PORCOMI", 5.0},
                               {"IMPCOMI", 2.0},
                               {"ES_MANO_OBRA", "S"},
                               {"VENDEDOR_", "V1"},
                               {"OFERTA_", 4},
                               {"TFIDE_PUNTOS_CANJEADOS", 7},
                               {"TARIFA", "T1"},
                               {"RAPEL_GENERADO", 3.3},
                               {"RAPEL_CODIGO", 8}});
        return c;
    }

    void Insertar(const std::string &tabla, const Documento &d, int numero, const Columnas &columnas) {
        Columnas c = {{"TIPO_", d.tipo}, {"SERIE_", 3}, {"NUMERO_", numero}};
        c.insert(c.end(), columnas.begin(), columnas.end());
        InsertarFila(*tr_, tabla, c);
    }

    // The e-invoice extension of a sales line, every column set.
    void Ampliacion(const Documento &d, int numero, int numLin) {
        Insertar("FACE_AMP_LIN_FAC", d, numero,
                 {{"NUM_LIN", numLin},
                  {"REF_CONTRATO_EMI", "CE"},
                  {"FECHA_CONTRATO_EMI", db::DateTime::fromParts(2026, 1, 2)},
                  {"REF_OPE_EMI", "OE"},
                  {"FECHA_OPE_EMI", db::DateTime::fromParts(2026, 1, 3)},
                  {"REF_CONTRATO_REC", "CR"},
                  {"FECHA_CONTRATO_REC", db::DateTime::fromParts(2026, 1, 4)},
                  {"REF_OPE_REC", "OR"},
                  {"FECHA_OPE_REC", db::DateTime::fromParts(2026, 1, 5)},
                  {"REF_EXPEDIENTE", "EX"},
                  {"FECHA_EXPEDIENTE", db::DateTime::fromParts(2026, 1, 6)},
                  {"INFO_ADICIONAL", "muelle 3"},
                  {"NUM_LIN_PEDIDO", 7.0},
                  {"INDICAR_SERNUM_ALB", "S"},
                  {"INDICAR_NUM_ALB", "S"},
                  {"INDICAR_REF_ALB", "S"},
                  {"PERIOD_INI", db::DateTime::fromParts(2026, 1, 1)},
                  {"PERIOD_FIN", db::DateTime::fromParts(2026, 12, 31)}});
    }

    using FilasPorClave = std::map<std::string, std::map<std::string, std::string>>;

    // The rows of a table under the document's key by line number (and
    // property, for property values), each column shown; HORA is left out:
    // every write of a line stamps it.
    FilasPorClave Filas(const std::string &tabla, const Documento &d, int numero) {
        db::Query q(*tr_);
        q.sql().add("SELECT * FROM " + tabla + " WHERE " + Clave(d, numero) + " ORDER BY NUM_LIN");
        q.open();
        FilasPorClave filas;
        for (; !q.eof(); q.next()) {
            std::string clave = "NUM_LIN " + q.field("NUM_LIN").asString();
            if (q.hasField("PROPIEDAD_")) clave += " " + q.field("PROPIEDAD_").asString();
            EXPECT_EQ(filas.count(clave), 0u) << "dos filas de " << clave;
            auto &fila = filas[clave];
            for (int i = 0; i < q.fieldCount(); ++i)
                if (q.columns()[i].name != "HORA") fila[q.columns()[i].name] = Mostrar(q.field(i).value());
        }
        q.close();
        return filas;
    }

    // The document of that key, not read yet.
    static std::unique_ptr<TDocumento> Nuevo(const Documento &d, int numero) {
        std::unique_ptr<TDocumento> doc;
        if (d.compra)
            doc = Entrada(d.tipo);
        else
            doc = Salida(d.tipo);
        doc->Serie->SetSerie(3);
        doc->SetNumero(numero);
        return doc;
    }

    // The document read whole, as a caller holds it.
    std::unique_ptr<TDocumento> Leido(const Documento &d, int numero) {
        auto doc = Nuevo(d, numero);
        db::Query q(*tr_);
        EXPECT_EQ(doc->Consultar(q), 1);
        return doc;
    }

    // A line of the document, by its number, to be read on its own.
    static void DelDocumento(TLineaAlmacen &linea, const Documento &d, TDocumento &doc, int numLin) {
        if (d.compra)
            linea.DocumentoCompra = static_cast<TEntradaAlmacen *>(&doc);
        else
            linea.DocumentoVenta = static_cast<TSalidaAlmacen *>(&doc);
        linea.SetNumLinArt(numLin);
    }

    static void Comparar(const FilasPorClave &antes, const FilasPorClave &despues) {
        EXPECT_EQ(despues.size(), antes.size());
        for (const auto &[clave, fila] : antes) {
            SCOPED_TRACE(clave);
            const auto it = despues.find(clave);
            if (it == despues.end()) {
                ADD_FAILURE() << "la fila ya no está guardada";
                continue;
            }
            for (const auto &[columna, valor] : fila) EXPECT_EQ(it->second.at(columna), valor) << columna;
        }
    }
};

// Line 0 of catalogue article ART1, line 1 a text line of no article, line 2
// of an article removed since, with the two property values it was sold
// with.
TEST_F(LineasDocumentoTest, ADocumentReadAndSavedAgainStoresTheLineRowsItRead) {
    int numero = 40;
    for (const Documento &d : kDocumentos) {
        SCOPED_TRACE(d.nombre);
        ++numero;
        Cabecera(d, numero);
        const char *articulos[] = {"ART1", "", "BORRADO"};
        for (int numLin = 0; numLin < 3; ++numLin) {
            Insertar(Tabla(d.compra), d, numero, TodasLasColumnas(d, numLin, articulos[numLin]));
            if (!d.compra) Ampliacion(d, numero, numLin);
        }
        const char *valores = d.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
        for (const auto &[propiedad, valor] : {std::pair{"COLOR", "R"}, std::pair{"TALLA", "M"}})
            Insertar(valores, d, numero,
                     {{"NUM_LIN", 2}, {"PROPIEDAD_", propiedad}, {"DESGLOSE_", 7}, {"ARTICULO_", "BORRADO"},
                      {"VALOR_", valor}, {"VALOR_LIN", std::string("de ") + valor}});
        const auto lineas = Filas(Tabla(d.compra), d, numero);
        const auto ampliaciones = Filas("FACE_AMP_LIN_FAC", d, numero);
        const auto propiedades = Filas(valores, d, numero);

        auto doc = Leido(d, numero);
        EXPECT_EQ(doc->Actualizar(*s_), 1);
        EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.last().message);
        messages_.clear();

        Comparar(lineas, Filas(Tabla(d.compra), d, numero));
        Comparar(ampliaciones, Filas("FACE_AMP_LIN_FAC", d, numero));
        Comparar(propiedades, Filas(valores, d, numero));
    }
}

// Line 0 of catalogue article ART1, which has no properties (any more), with
// the two property values it was stored with (one of no description): they
// make no breakdown, and the document read and saved again stores them as
// they were. The sales delivery note's stock then moves the article's units
// as for a line without values, and no breakdown row is made.
TEST_F(LineasDocumentoTest, PropertyValuesOfAnArticleWithoutPropertiesAreStoredAgainAsTheyWere) {
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART1', 'A1', 10)");
    int numero = 100;
    for (const Documento &d : kDocumentos) {
        SCOPED_TRACE(d.nombre);
        ++numero;
        Cabecera(d, numero);
        Insertar(Tabla(d.compra), d, numero, TodasLasColumnas(d, 0, "ART1"));
        const char *valores = d.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
        Insertar(valores, d, numero,
                 {{"NUM_LIN", 0}, {"PROPIEDAD_", "COLOR"}, {"DESGLOSE_", 7}, {"ARTICULO_", "ART1"}, {"VALOR_", "R"},
                  {"VALOR_LIN", "Rojo"}});
        Insertar(valores, d, numero, {{"NUM_LIN", 0}, {"PROPIEDAD_", "TALLA"}, {"ARTICULO_", "ART1"}, {"VALOR_", " M "}});
        const auto lineas = Filas(Tabla(d.compra), d, numero);
        const auto propiedades = Filas(valores, d, numero);
        ASSERT_EQ(propiedades.size(), 2u);

        auto doc = Leido(d, numero);
        EXPECT_EQ(doc->Actualizar(*s_), 1);
        EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.last().message);
        messages_.clear();

        Comparar(lineas, Filas(Tabla(d.compra), d, numero));
        Comparar(propiedades, Filas(valores, d, numero));

        if (d.compra || d.tipo != 10) continue;
        doc->ActualizarStock(*s_);
        EXPECT_TRUE(messages_.empty());
        db::Query q(*tr_);
        q.sql().add("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_='ART1' AND ALMACEN_='A1'");
        q.open();
        EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 10.0 - 4.0 * 2.0);  // four units of box factor 2
        q.close();
        for (const char *tabla : {"DESGLOSE", "DESG_ALMACEN"}) {
            q.sql().clear();
            q.sql().add(std::string("SELECT COUNT(*) FROM ") + tabla);
            q.open();
            EXPECT_EQ(q.field(0).asInteger(), 0) << tabla;
            q.close();
        }
    }
}

// A line is one line however many property rows it has: here those of an
// article that has no properties (any more), which make no breakdown.
TEST_F(LineasDocumentoTest, PropertyRowsThatMakeNoBreakdownDoNotRepeatTheLine) {
    for (const Documento &d : {kDocumentos[2], kDocumentos[5]}) {
        SCOPED_TRACE(d.nombre);
        Cabecera(d, 90);
        for (int numLin = 0; numLin < 2; ++numLin)
            Insertar(Tabla(d.compra), d, 90,
                     {{"NUM_LIN", numLin}, {"ARTICULO_", "ART1"}, {"CONCEPTO", "L" + std::to_string(numLin)}});
        for (const char *propiedad : {"COLOR", "TALLA"})
            Insertar(d.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL", d, 90,
                     {{"NUM_LIN", 0}, {"PROPIEDAD_", propiedad}, {"ARTICULO_", "ART1"}, {"VALOR_", "X"}});
        auto doc = Leido(d, 90);
        std::vector<std::string> conceptos;
        if (d.compra)
            for (const auto &l : static_cast<TEntradaAlmacen &>(*doc).Lineas) conceptos.push_back(l->CONCEPTO);
        else
            for (const auto &l : static_cast<TSalidaAlmacen &>(*doc).Lineas) conceptos.push_back(l->CONCEPTO);
        EXPECT_EQ(conceptos, (std::vector<std::string>{"L0", "L1"}));
        EXPECT_EQ(doc->Actualizar(*s_), 1);
        EXPECT_EQ(Filas(Tabla(d.compra), d, 90).size(), 2u);
    }
}

// A delivery note's stock moves for its catalogue article only: a text line
// and a line whose article is gone move nothing and make no stock row.
TEST_F(LineasDocumentoTest, LinesWithoutACatalogueArticleMoveNoStock) {
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART1', 'A1', 10)");
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "albarán de compra" : "albarán de venta");
        const Documento d{compra, 10, ""};
        Cabecera(d, 80);
        const char *articulos[] = {"ART1", "", "BORRADO"};
        for (int numLin = 0; numLin < 3; ++numLin)
            Insertar(Tabla(compra), d, 80,
                     {{"NUM_LIN", numLin}, {"ARTICULO_", articulos[numLin]}, {"CANTIDAD", 4.0},
                      {compra ? "FACTORC" : "FACTORV", 1.0}});
        auto doc = Leido(d, 80);
        doc->ActualizarStock(*s_);
        EXPECT_TRUE(messages_.empty());
        db::Query q(*tr_);
        q.sql().add("SELECT ARTICULO_, STOCK FROM ARTALMACEN ORDER BY ARTICULO_");
        q.open();
        std::map<std::string, double> stocks;
        for (; !q.eof(); q.next()) stocks[q.field(0).asString()] = q.field(1).asFloat();
        q.close();
        EXPECT_EQ(stocks, (std::map<std::string, double>{{"ART1", compra ? 10.0 : 6.0}}));
    }
}

// One line read on its own (as serving or ordering it does) and written
// again keeps its row, its extension and its property values: line 0 of
// catalogue article ART1, line 1 of an article removed since, line 2 of ART1
// (which has no properties) with the values it was stored with.
TEST_F(LineasDocumentoTest, ALineReadOnItsOwnAndWrittenAgainKeepsItsRow) {
    int numero = 50;
    for (const Documento &d : kDocumentos) {
        SCOPED_TRACE(d.nombre);
        ++numero;
        const char *valores = d.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
        const char *articulos[] = {"ART1", "BORRADO", "ART1"};
        for (int numLin = 0; numLin < 3; ++numLin) {
            Insertar(Tabla(d.compra), d, numero, TodasLasColumnas(d, numLin, articulos[numLin]));
            if (!d.compra) Ampliacion(d, numero, numLin);
        }
        for (int numLin : {1, 2})
            for (const auto &[propiedad, valor] : {std::pair{"COLOR", "R"}, std::pair{"TALLA", "M"}})
                Insertar(valores, d, numero,
                         {{"NUM_LIN", numLin}, {"PROPIEDAD_", propiedad}, {"DESGLOSE_", 7},
                          {"ARTICULO_", articulos[numLin]}, {"VALOR_", valor}, {"VALOR_LIN", std::string("de ") + valor}});
        const auto lineas = Filas(Tabla(d.compra), d, numero);
        const auto ampliaciones = Filas("FACE_AMP_LIN_FAC", d, numero);
        const auto propiedades = Filas(valores, d, numero);

        auto doc = Nuevo(d, numero);
        for (int numLin = 0; numLin < 3; ++numLin) {
            TLineaAlmacen linea;
            DelDocumento(linea, d, *doc, numLin);
            ASSERT_EQ(linea.ConsultarConPropiedades(*q_, true), numLin == 0 ? 1 : 2);
            EXPECT_EQ(linea.Actualizar(*s_), 1);
        }
        EXPECT_TRUE(messages_.empty());

        Comparar(lineas, Filas(Tabla(d.compra), d, numero));
        Comparar(ampliaciones, Filas("FACE_AMP_LIN_FAC", d, numero));
        Comparar(propiedades, Filas(valores, d, numero));
    }
}

// A partly served order of either side: 10 units with 4 served (amounts
// 100 + 21 + 0) and a line of no quantity with a served quantity below 0,
// whose pending share is 0, not a division by 0.
TEST_F(LineasDocumentoTest, ALineOfNoQuantityAddsNothingToThePendingAmountOfAnOrder) {
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "pedido de compra" : "pedido de cliente");
        const Documento d{compra, 9, ""};
        Insertar(Tabla(compra), d, 70,
                 {{"NUM_LIN", 0}, {"CANTIDAD", 10.0}, {"CANT_SERVIDA", 4.0}, {"IMPORTETOTAL", 100.0},
                  {"IMPORTEIVA", 21.0}, {"IMPORTERECARGO", 0.0}});
        Insertar(Tabla(compra), d, 70,
                 {{"NUM_LIN", 1}, {"CANTIDAD", 0.0}, {"CANT_SERVIDA", -2.0}, {"IMPORTETOTAL", 30.0},
                  {"IMPORTEIVA", 6.3}, {"IMPORTERECARGO", 0.0}});
        double pendiente = 0;
        if (compra) {
            TPedidoCompra pedido;
            pedido.Serie->SetSerie(3);
            pedido.SetNumero(70);
            pedido.SetEstadoServido(2);
            pendiente = pedido.GetImportePendiente(*q_);
        } else {
            TPedidoCliente pedido;
            pedido.Serie->SetSerie(3);
            pedido.SetNumero(70);
            pedido.SetEstadoServido(2);
            pendiente = pedido.GetImportePendiente(*q_);
        }
        EXPECT_NEAR(pendiente, 72.6, 1e-9);
    }
}

// The line statements the reads were built on, which join each line with its
// article: for every line that has one, the read's statement gives their rows.
const std::vector<std::string> kConArticuloVenta = {
    "SELECT L.*, A.*,I.*,IC.*,IVT.*,ICT.*,M.*,V.*,V.ARTICULO_ AS ARTICULO_VALOR,D.FACTOR AS FACTOR_DESG_V,"
    "D.FACTORCOMPRA AS FACTOR_DESG_C, D.PORTASA AS PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG,F.*, O.TIPO_ AS TIPO_OFERTA",
    "FROM LINEASALIDA L JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_",
    "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ ",
    "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ ",
    "LEFT OUTER JOIN IVA IVT ON A.IVAVENTATASAS_=IVT.IVA_ ",
    "LEFT OUTER JOIN IVA ICT ON A.IVACOMPRATASAS_=ICT.IVA_ ",
    "LEFT OUTER JOIN MAGNITUD M ON A.MAGNITUD_=M.MAGNITUD_ LEFT OUTER JOIN VAL_PROP_LIN_SAL V ON (L.TIPO_=V.TIPO_ AND "
    "L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=V.ARTICULO_)",
    "LEFT OUTER JOIN DESGLOSE D ON (V.DESGLOSE_=D.DESGLOSE_ AND L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND "
    "L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=D.ARTICULO_)",
    "LEFT OUTER JOIN FACE_AMP_LIN_FAC F ON (L.TIPO_=F.TIPO_ AND L.SERIE_=F.SERIE_ AND L.NUMERO_=F.NUMERO_ AND "
    "L.NUM_LIN=F.NUM_LIN)",
    "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
    "WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_ ",
    "ORDER BY L.NUM_LIN ASC, V.PROPIEDAD_ ASC;"};

const std::vector<std::string> kConArticuloCompra = {
    "SELECT ROUND(L.CANT_SERVIDA,10) AS CANT_SERVIDA, L.*, A.*,I.*,I.IVA_ AS ARTIVAVENTA_, IC.*,IC.IVA_ AS "
    "ARTIVACOMPRA_,IVT.*,ICT.*,M.*,V.*,V.ARTICULO_ AS ARTICULO_VALOR,D.FACTOR AS FACTOR_DESG_V,D.FACTORCOMPRA AS "
    "FACTOR_DESG_C, D.PORTASA AS PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG",
    "FROM LINEAENTRADA L JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_",
    "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ ",
    "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ ",
    "LEFT OUTER JOIN IVA IVT ON A.IVAVENTATASAS_=IVT.IVA_ ",
    "LEFT OUTER JOIN IVA ICT ON A.IVACOMPRATASAS_=ICT.IVA_ ",
    "LEFT OUTER JOIN MAGNITUD M ON A.MAGNITUD_=M.MAGNITUD_ LEFT OUTER JOIN VAL_PROP_LIN_ENT V ON (L.TIPO_=V.TIPO_ AND "
    "L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=V.ARTICULO_)",
    "LEFT OUTER JOIN DESGLOSE D ON (V.DESGLOSE_=D.DESGLOSE_ AND L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND "
    "L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=D.ARTICULO_)",
    "WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_ ",
    "ORDER BY L.NUM_LIN ASC, V.PROPIEDAD_ ASC;"};

// Every row of an open query, its columns in order.
std::vector<std::vector<db::Value>> Resultado(db::Query &q) {
    std::vector<std::vector<db::Value>> filas;
    for (q.first(); !q.eof(); q.next()) {
        filas.emplace_back();
        for (int i = 0; i < q.fieldCount(); ++i) filas.back().push_back(q.field(i).value());
    }
    return filas;
}

// Lines 0 and 3 of article ART1, line 0 with two property values (two rows);
// line 1 a text line, line 2 of an article removed since, line 4 with no
// article code at all.
TEST_F(LineasDocumentoTest, LinesWithoutACatalogueArticleAreReadAndThoseWithOneGiveTheRowsOfTheInnerJoin) {
    for (const char *p : {"COLOR", "TALLA"}) {
        Exec(std::string("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('") + p + "', '" + p + "')");
        Exec(std::string("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('ART1', '") + p + "')");
    }
    int numero = 60;
    for (const Documento &d : kDocumentos) {
        SCOPED_TRACE(d.nombre);
        ++numero;
        Cabecera(d, numero);
        const char *articulos[] = {"ART1", "", "BORRADO", "ART1"};
        for (int numLin = 0; numLin < 4; ++numLin)
            Insertar(Tabla(d.compra), d, numero,
                     {{"NUM_LIN", numLin}, {"ARTICULO_", articulos[numLin]}, {"CONCEPTO", "L" + std::to_string(numLin)}});
        Insertar(Tabla(d.compra), d, numero, {{"NUM_LIN", 4}, {"CONCEPTO", "L4"}});
        for (const auto &[propiedad, valor] : {std::pair{"COLOR", "R"}, std::pair{"TALLA", "M"}})
            Insertar(d.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL", d, numero,
                     {{"NUM_LIN", 0}, {"PROPIEDAD_", propiedad}, {"ARTICULO_", "ART1"}, {"VALOR_", valor}});
        if (!d.compra) Ampliacion(d, numero, 1);

        db::Query leida(*tr_);
        auto doc = Nuevo(d, numero);
        ASSERT_EQ(doc->Consultar(leida), 1);
        std::vector<std::string> conceptos;
        if (d.compra)
            for (const auto &l : static_cast<TEntradaAlmacen &>(*doc).Lineas) conceptos.push_back(l->CONCEPTO);
        else
            for (const auto &l : static_cast<TSalidaAlmacen &>(*doc).Lineas) conceptos.push_back(l->CONCEPTO);
        EXPECT_EQ(conceptos, (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4"}));

        // The read's own statement, run again with the document's key.
        const SqlParams clave = {{"NUMERO_", numero}, {"SERIE_", 3}, {"TIPO_", d.tipo}};
        const std::vector<std::string> texto = leida.sql().lines();
        framework::SetSql(leida, texto, clave);
        leida.open();
        const auto nuevas = Resultado(leida);
        const int columnaLinea = leida.fieldIndex("NUM_LIN");
        db::Query interna(*tr_);
        framework::SetSql(interna, d.compra ? kConArticuloCompra : kConArticuloVenta, clave);
        interna.open();
        const auto conArticulo = Resultado(interna);
        ASSERT_EQ(interna.fieldCount(), leida.fieldCount());

        std::set<int> lineasConArticulo;
        for (const auto &fila : conArticulo) lineasConArticulo.insert(fila[columnaLinea].toInt());
        EXPECT_EQ(lineasConArticulo, (std::set<int>{0, 3}));
        std::vector<std::vector<db::Value>> deEsas;
        std::vector<int> lasDemas;
        for (const auto &fila : nuevas)
            if (lineasConArticulo.count(fila[columnaLinea].toInt()))
                deEsas.push_back(fila);
            else
                lasDemas.push_back(fila[columnaLinea].toInt());
        EXPECT_TRUE(deEsas == conArticulo);
        EXPECT_EQ(conArticulo.size(), 3u);
        EXPECT_EQ(lasDemas, (std::vector<int>{1, 2, 4}));
        leida.close();
        interna.close();
    }
}

// Lines whose codes other terminals left NULL: line 0 a text line with no
// code at all, line 1 of article ART1 with its unit, VAT type, subfamily,
// family and supplier NULL. Read with their document, or each on its own,
// and saved again, they keep them NULL (not '' nor 0, nor the article's
// purchase VAT type); a code set since is written.
TEST_F(LineasDocumentoTest, CodesStoredAsNullAreStoredAgainAsNull) {
    int numero = 120;
    for (const Documento &d : kDocumentos) {
        for (const bool sola : {false, true}) {
            SCOPED_TRACE(std::string(d.nombre) + (sola ? ", cada línea leída sola" : ", leído el documento"));
            ++numero;
            Cabecera(d, numero);
            for (int numLin = 0; numLin < 2; ++numLin) {
                Columnas c = TodasLasColumnas(d, numLin, "ART1");
                for (auto &[nombre, valor] : c)
                    if ((nombre == "ARTICULO_" && numLin == 0) || nombre == "MAGNITUD_" || nombre == "IVA_" ||
                        nombre == "SUBFAMILIA_" || nombre == "FAMILIA_" || nombre == "PROVEEDOR_")
                        valor = db::Value();
                Insertar(Tabla(d.compra), d, numero, c);
            }
            const auto lineas = Filas(Tabla(d.compra), d, numero);

            auto doc = Leido(d, numero);
            if (sola) {
                for (int numLin = 0; numLin < 2; ++numLin) {
                    TLineaAlmacen linea;
                    DelDocumento(linea, d, *doc, numLin);
                    ASSERT_EQ(linea.ConsultarConPropiedades(*q_, false), 1);
                    EXPECT_EQ(linea.Actualizar(*s_), 1);
                }
            } else {
                EXPECT_EQ(doc->Actualizar(*s_), 1);
            }
            EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.last().message);
            messages_.clear();
            Comparar(lineas, Filas(Tabla(d.compra), d, numero));
            if (sola) continue;

            // A family given since is stored; the codes still unset stay NULL.
            auto &l = d.compra ? *static_cast<TEntradaAlmacen &>(*doc).Lineas[1]
                               : *static_cast<TSalidaAlmacen &>(*doc).Lineas[1];
            l.Articulo.Familia->SetCodigo("FAM2");
            EXPECT_EQ(doc->Actualizar(*s_), 1);
            auto despues = Filas(Tabla(d.compra), d, numero);
            EXPECT_EQ(despues["NUM_LIN 1"]["FAMILIA_"], "FAM2");
            EXPECT_EQ(despues["NUM_LIN 1"]["SUBFAMILIA_"], "NULL");
            EXPECT_EQ(despues["NUM_LIN 1"]["IVA_"], "NULL");
        }
    }
}

// A sales order's or delivery note's line reads as ordered, whatever it
// stored (0, as this program's insert stores a new line, or 2): saved again
// unchanged it keeps what it stored; set to another state, it stores that.
TEST_F(LineasDocumentoTest, TheOrderedStateAsStoredIsStoredAgain) {
    int numero = 160;
    for (const Documento &d : {kDocumentos[1], kDocumentos[2]}) {
        for (const int pedido : {0, 2}) {
            SCOPED_TRACE(std::string(d.nombre) + ", PEDIDO " + std::to_string(pedido));
            ++numero;
            Cabecera(d, numero);
            Columnas c = TodasLasColumnas(d, 0, "ART1");
            for (auto &[nombre, valor] : c)
                if (nombre == "PEDIDO") valor = pedido;
            Insertar(Tabla(d.compra), d, numero, c);
            const auto lineas = Filas(Tabla(d.compra), d, numero);
            auto doc = Leido(d, numero);
            auto &linea = *static_cast<TSalidaAlmacen &>(*doc).Lineas[0];
            EXPECT_EQ(linea.PEDIDO, 1);
            EXPECT_EQ(doc->Actualizar(*s_), 1);
            Comparar(lineas, Filas(Tabla(d.compra), d, numero));
            linea.SetPedido(0);
            EXPECT_EQ(doc->Actualizar(*s_), 1);
            EXPECT_EQ(Filas(Tabla(d.compra), d, numero)["NUM_LIN 0"]["PEDIDO"], "0");
        }
    }
}

// Line 0 of ART1 with its own property value (no breakdown: ART1 has no
// properties) and the rows other terminals left under NUM_LIN 0: one of an
// old code of the article, one of no article. Read with the document or on
// its own and saved again, the line keeps every row; changed to ART2, whose
// property COLOR the old code's row also names, the line's own row goes,
// the old code's COLOR row gives way to the new breakdown's, and the row of
// no article stays.
TEST_F(LineasDocumentoTest, PropertyValueRowsOfAnotherArticleCodeAreKept) {
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART2', 'Camiseta')");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')");
    Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('COLOR', 'R', 'Rojo')");
    Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('ART2', 'COLOR')");
    Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('ART2', 7)");
    Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('COLOR', 'R', 7, 'ART2')");
    int numero = 140;
    for (const Documento &d : kDocumentos) {
        for (const bool sola : {false, true}) {
            SCOPED_TRACE(std::string(d.nombre) + (sola ? ", la línea leída sola" : ", leído el documento"));
            ++numero;
            Cabecera(d, numero);
            Insertar(Tabla(d.compra), d, numero, TodasLasColumnas(d, 0, "ART1"));
            const char *valores = d.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
            Insertar(valores, d, numero, {{"NUM_LIN", 0}, {"PROPIEDAD_", "LOTE"}, {"ARTICULO_", "ART1"}, {"VALOR_", "L1"}});
            Insertar(valores, d, numero, {{"NUM_LIN", 0}, {"PROPIEDAD_", "COLOR"}, {"ARTICULO_", "ART0"}, {"VALOR_", "V"}});
            Insertar(valores, d, numero, {{"NUM_LIN", 0}, {"PROPIEDAD_", "TALLA"}, {"VALOR_", "M"}});
            const auto propiedades = Filas(valores, d, numero);
            ASSERT_EQ(propiedades.size(), 3u);

            auto doc = Leido(d, numero);
            TLineaAlmacen sola0;
            TLineaAlmacen *linea = nullptr;
            if (sola) {
                DelDocumento(sola0, d, *doc, 0);
                ASSERT_GE(sola0.ConsultarConPropiedades(*q_, false), 1);
                EXPECT_EQ(sola0.Actualizar(*s_), 1);
                linea = &sola0;
            } else {
                EXPECT_EQ(doc->Actualizar(*s_), 1);
                linea = d.compra ? static_cast<TEntradaAlmacen &>(*doc).Lineas[0].get()
                                 : static_cast<TSalidaAlmacen &>(*doc).Lineas[0].get();
            }
            EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.last().message);
            messages_.clear();
            Comparar(propiedades, Filas(valores, d, numero));

            linea->Articulo.SetCodigo("ART2");
            db::Query aux(*tr_);
            linea->Articulo.CargarPropiedades(aux);
            linea->Articulo.Desgloses->Cargar(aux, true);
            ASSERT_GT(linea->Articulo.Desgloses->GetCount(), 0);
            linea->Articulo.Desgloses->GetItem(0)->Seleccionado = true;
            EXPECT_EQ(sola ? linea->Actualizar(*s_) : doc->Actualizar(*s_), 1);
            EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.last().message);
            messages_.clear();
            const auto despues = Filas(valores, d, numero);
            ASSERT_EQ(despues.size(), 2u);
            EXPECT_EQ(despues.at("NUM_LIN 0 COLOR").at("ARTICULO_"), "ART2");
            EXPECT_EQ(despues.at("NUM_LIN 0 COLOR").at("VALOR_"), "R");
            EXPECT_EQ(despues.at("NUM_LIN 0 TALLA"), propiedades.at("NUM_LIN 0 TALLA"));
        }
    }
}

}  // namespace
