// Every stock document and invoice read by a fresh object and saved again,
// unchanged, leaves every row of every table as it was; a save that is
// refused leaves them as they were too. The save is the user's (the totals
// first). The fixture is a shop's books as ordinary use leaves them, saved
// by this program: advances taken on orders and delivery notes with a later
// movement and applied to notes and invoices, invoices with a collected and
// a remitted due date, lines and headers whose codes other terminals left
// NULL, property value rows of another article code or of none, dates with
// their time, lines last written days ago, a VAT rate changed since.
#include "catalogue/Almacen.h"
#include "framework/Serie.h"
#include "invoices/FacturaDirectaEntrada.h"
#include "invoices/FacturaDirectaSalida.h"
#include "invoices/FacturaDirectaSalidaRectificativa.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "invoices/FacturaSalidaRectificativa.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/LineaAlmacen.h"
#include "stockdocs/tests/DocumentosPrueba.h"
#include "stockdocs/tests/LineaAlmacenDb.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VencimientoPago.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::Diferencias;
using testsupport::Instantanea;

db::DateTime Dia(int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    return db::DateTime::fromParts(2026, mes, dia, hora, minuto, segundo);
}

// Every row of every table.
Instantanea Foto(db::Transaction &tr) { return testsupport::TomarInstantanea(tr); }

// What one case reads and saves: a fresh object that holds only the key.
struct Caso {
    const char *nombre;
    std::function<std::unique_ptr<TDocumento>()> nuevo;
    bool guardado;  // false: the save is to be refused, writing nothing
    // An invoiced sale of customer 21: it keeps the VAT it was issued with
    // whatever became of the customer since.
    bool emitida = false;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

class DocumentoGuardadoDeNuevoTest : public MasterDbTest<>, public ::testing::WithParamInterface<Caso> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Maestros();
        Ventas();
        Compras();
        GuardadosPorElPrograma();
        UsoPosterior();
        Directas();
        // Days pass: every line was last written on 4 March (a write stamps
        // its time), and the VAT rate changes.
        for (const char *lineas : {"LINEASALIDA", "LINEAENTRADA"})
            Exec(std::string("UPDATE ") + lineas + " SET HORA='2026-03-04 10:30:15'");
        Exec("UPDATE IVA SET IVA=10, REC=1.4 WHERE IVA_=2");
    }

    void Fila(const std::string &tabla, const Columnas &columnas) { InsertarFila(*tr_, tabla, columnas); }

    void Maestros() {
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGUIENTEFACTURA, SIGFACTURACOMPRA, SIGALBARANVENTA, "
             "SIGALBARANCOMPRA) VALUES (3, 'Tienda', 60, 60, 300, 300)");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, DEBE, HABER, SALDO) VALUES (21, 'Bar Sol', 'B21', 500, 200, "
             "300)");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF, DEBE, HABER, SALDO) VALUES ('P1', 'Harinas', 'A11', 100, "
             "400, 300)");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
        Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('FE1', 'Mensajero')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, IVA_, IVACOMPRA_, FAMILIA_, SUBFAMILIA_, "
             "PROVEEDOR_) VALUES ('ART1', 'Harina', 'UD', 2, 2, 'FAM', 'SUB', 'P1')");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART1', 'A1', 100)");
        // A coloured article sold by its breakdown 7, red.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, IVA_, IVACOMPRA_) VALUES ('ART2', 'Camiseta', "
             "'UD', 2, 2)");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('COLOR', 'R', 'Rojo')");
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('ART2', 'COLOR')");
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('ART2', 7)");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('COLOR', 'R', 7, 'ART2')");
        Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A1', 'ART2', 7, 10)");
        Exec("INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (4, 2)");
        Exec("INSERT INTO OFERTA_XY (OFERTA_, X, Y) VALUES (4, 3, 2)");
        for (const char *tipo : {"C", "P"}) {
            const std::string t = tipo, partida = t == "C" ? "H" : "D";
            Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES (5, '" + t +
                 "', 'Anticipo', '" + partida + "', '43800000')");
            Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES (6, '" + t +
                 "', 'Cobro', '" + partida + "', '57000000')");
        }
    }

    // ---- Lines -----------------------------------------------------------------

    // A line as a save of this program leaves it, every column with a value
    // the read shows as stored (the document's warehouse, the quantity the
    // type reads, the commission its base gives).
    static Columnas Linea(bool compra, int tipo, int numero, int numLin, const std::string &articulo) {
        Columnas c = {{"TIPO_", tipo},
                      {"SERIE_", 3},
                      {"NUMERO_", numero},
                      {"NUM_LIN", numLin},
                      {"ARTICULO_", articulo},
                      {"MAGNITUD_", "UD"},
                      {"IVA_", 2},
                      {"SUBFAMILIA_", "SUB"},
                      {"FAMILIA_", "FAM"},
                      {"PROVEEDOR_", "P1"},
                      {"ALMACEN_", "A1"},
                      {"COMENTARIO", "Comentario"},
                      {"CONCEPTO", "Concepto " + std::to_string(numLin)},
                      {"CANTIDAD", 4.0},
                      {"CANT_SERVIDA", 4.0},
                      {"CANT_PEDIDA", 4.0},
                      {"PRECIO", 12.5},
                      {"DTO", 10.0},
                      {"IMPDTO", 5.0},
                      {"DTO2", 0.0},
                      {"IMPDTO2", 0.0},
                      {"DTO3", 0.0},
                      {"IMPDTO3", 0.0},
                      {"DTO4", 0.0},
                      {"IMPDTO4", 0.0},
                      {"IMPORTEDTO", 5.0},
                      {"PRECIOCOSTE", 6.0},
                      {"BASE", 45.0},
                      {"IVA", 21.0},
                      {"IMPORTEIVA", 9.45},
                      {"RECARGO", 0.0},
                      {"IMPORTERECARGO", 0.0},
                      {"IMPORTETOTAL", 45.0},
                      {"HORA", Dia(3, 4, 10, 30, 15)},
                      {"SERVIDO", 1},
                      // A sales order's or note's line reads as ordered.
                      {"PEDIDO", compra || tipo == 8 ? 0 : 1},
                      {"COMPRADO", 0},
                      {"PORRETENCION", 0.0},
                      {"IMPRETENCION", 0.0},
                      {"IMPORTETASAS", 0.0},
                      {"CAJAS", 0.0},
                      {"IVA_TASAS", 0.0},
                      {"IMPIVA_TASAS", 0.0},
                      {"RECARGO_TASAS", 0.0},
                      {"IMPRECARGO_TASAS", 0.0},
                      {"DESCRIPCION_TASA", ""},
                      {"PORCENTAJE_TASA", 0.0},
                      {"IMPORTE_TASA", 0.0},
                      {"RETO_TIPOPER", ""},
                      {compra ? "FACTORC" : "FACTORV", 1.0},
                      {"BULTOSLIN", 0}};
        if (!compra)
            c.insert(c.end(), {{"CANT_COMPRADA", 0.0},
                               {"PORCOMI", 5.0},
                               {"IMPCOMI", 2.25},
                               {"OFERTA_", 4},
                               {"TFIDE_PUNTOS_CANJEADOS", 0},
                               {"TARIFA", "T1"}});
        return c;
    }

    // A document's four lines: ART1 three times and ART2 of breakdown 7.
    void Lineas(bool compra, int tipo, int numero) {
        const char *lineas = compra ? "LINEAENTRADA" : "LINEASALIDA";
        const char *valores = compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
        for (int numLin : {0, 1, 3}) Fila(lineas, Linea(compra, tipo, numero, numLin, "ART1"));
        Fila(lineas, Linea(compra, tipo, numero, 2, "ART2"));
        Columnas rojo = {{"TIPO_", tipo}, {"SERIE_", 3}, {"NUMERO_", numero}, {"NUM_LIN", 2}};
        rojo.insert(rojo.end(),
                    {{"PROPIEDAD_", "COLOR"}, {"DESGLOSE_", 7}, {"ARTICULO_", "ART2"}, {"VALOR_", "R"}, {"VALOR_LIN", "Rojo"}});
        Fila(valores, rojo);
    }

    // What other terminals leave in those lines: property value rows under
    // the first (of an old code of the article, and of no article); the
    // second made a text line, every code NULL; the third's family,
    // subfamily and supplier empty; the fourth's unit, VAT type, family,
    // subfamily and supplier NULL.
    void LineasDeOtraTerminal(bool compra, int tipo, int numero) {
        const std::string lineas = compra ? "LINEAENTRADA" : "LINEASALIDA";
        const std::string clave = " WHERE TIPO_=" + std::to_string(tipo) + " AND SERIE_=3 AND NUMERO_=" +
                                  std::to_string(numero) + " AND NUM_LIN=";
        const Columnas clave0 = {{"TIPO_", tipo}, {"SERIE_", 3}, {"NUMERO_", numero}, {"NUM_LIN", 0}};
        Columnas vieja = clave0, sinArticulo = clave0;
        vieja.insert(vieja.end(), {{"PROPIEDAD_", "TALLA"}, {"ARTICULO_", "ART0"}, {"VALOR_", "M"}});
        sinArticulo.insert(sinArticulo.end(), {{"PROPIEDAD_", "LOTE"}, {"VALOR_", "L-7"}});
        const char *valores = compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
        Fila(valores, vieja);
        Fila(valores, sinArticulo);
        Exec("UPDATE " + lineas + " SET ARTICULO_=NULL, MAGNITUD_=NULL, IVA_=NULL, SUBFAMILIA_=NULL, FAMILIA_=NULL, "
             "PROVEEDOR_=NULL" + std::string(compra ? "" : ", OFERTA_=NULL") + clave + "1");
        Exec("UPDATE " + lineas + " SET SUBFAMILIA_='', FAMILIA_='', PROVEEDOR_=''" + clave + "2");
        Exec("UPDATE " + lineas + " SET MAGNITUD_=NULL, IVA_=NULL, SUBFAMILIA_=NULL, FAMILIA_=NULL, PROVEEDOR_=NULL" +
             clave + "3");
    }

    // ---- Headers ----------------------------------------------------------------

    // The discount, financial surcharge and tax breakdown columns the stock
    // documents and the purchase invoice share, none of them used here.
    inline static const Columnas kImportes = {
        {"PORDTO", 0.0}, {"IMPORTEDTO", 0.0}, {"PORRECFINANCIERO", 0.0}, {"IMPORTERECFINANCIERO", 0.0},
        {"BASE1", 0.0},  {"BASE2", 0.0},      {"BASE3", 0.0},            {"BASEEXENTA", 0.0},
        {"IVA1", 0.0},   {"IVA2", 0.0},       {"IVA3", 0.0},             {"RECARGO1", 0.0},
        {"RECARGO2", 0.0}, {"RECARGO3", 0.0}};

    // A goods-out header as the save writes it; `extra` adds or replaces columns.
    void Salida(int tipo, int numero, const Columnas &extra = {}) {
        Columnas c = {{"NUMEROSALIDA_", numero},
                      {"SERIE_", 3},
                      {"TIPO_", tipo},
                      {"CLIENTE_", 21},
                      {"ALMACEN_", "A1"},
                      {"VENDEDOR_", "V1"},
                      {"NOMVENDEDOR", "Ana"},
                      {"FECHA", Dia(3, 4, 10, 15, 30)},
                      {"NUMLINEAS", 4},
                      {"NOMCLI", "Bar Sol"},
                      {"TOTALBASE", 180.0},
                      {"TOTALIVA", 37.8},
                      {"TOTALRECARGO", 0.0},
                      {"TOTAL", 217.8},
                      {"STOCK", "N"},
                      {"REFERENCIA", "R-" + std::to_string(numero)},
                      {"FACTURADO", "N"},
                      {"NUMBULTOS", 1},
                      {"SUBTOTAL", 180.0},
                      {"PORTES", 0.0},
                      {"CODIVAPORTES", 2},
                      {"CAJA_", 0},
                      {"COBRADO", "N"},
                      {"IVAPORTES", 0.0},
                      {"RECPORTES", 0.0},
                      {"FORMAPAGO_", 3},
                      {"SERVIDO", 1},
                      {"PEDIDO", 1},
                      {"COMPRADO", 0},
                      {"ENVIO_DIRECCION", "Calle Mayor 1"},
                      {"ENVIO_POBLACION", "Soria"},
                      {"ENVIO_PROVINCIA", "Soria"},
                      {"ENVIO_CPOSTAL", "42001"},
                      {"ENVIO_PAIS", "España"},
                      {"ENVIO_TELEFONO1", "975000000"},
                      {"ENVIO_TELEFONO2", ""},
                      {"ENVIO_FAX", ""},
                      {"ENVIO_EMAIL", "bar@sol.es"},
                      {"ENVIO_OBRA", ""},
                      {"FORMAENVIO_", "FE1"},
                      {"REPARTIDOR", "V1"},
                      {"NOMREPARTIDOR", "Ana"},
                      {"TRANSPORTISTA", "Transportes Duero"},
                      {"CONDUCTOR", "Luis"},
                      {"MATRICULA", "1234ABC"},
                      {"OBSERVACIONES", "Entregar por la mañana"},
                      {"NOMCOMERCIALCLI", ""},
                      {"NIFCLI", "B21"},
                      {"DIRECCIONCLI", ""},
                      {"CPOSTALCLI", ""},
                      {"POBLACIONCLI", ""},
                      {"PROVINCIACLI", ""},
                      {"EMAIL_CLI", ""},
                      {"PORRETENCION", 0.0},
                      {"IMPRETENCION", 0.0},
                      {"TOTALTASAS", 0.0},
                      {"ANTICIPO", 0.0},
                      {"ANTICIPOTOTAL", 0.0},
                      {"FINALIZADO", "N"},
                      {"TOTALIVA_TASAS", 0.0},
                      {"TOTALRECARGO_TASAS", 0.0},
                      {"ENVIADO_EMAIL", "N"},
                      {"SINCRONIZADO", "N"}};
        c.insert(c.end(), kImportes.begin(), kImportes.end());
        Cabecera("SALIDAALMACEN", c, extra);
        Lineas(false, tipo, numero);
    }

    void Entrada(int tipo, int numero, const Columnas &extra = {}) {
        Columnas c = {{"NUMEROENTRADA_", numero},
                      {"SERIE_", 3},
                      {"TIPO_", tipo},
                      {"PROVEEDOR_", "P1"},
                      {"ALMACEN_", "A1"},
                      {"VENDEDOR_", "V1"},
                      {"NOMVENDEDOR", "Ana"},
                      {"FECHA", Dia(3, 5, 9, 45, 10)},
                      {"NUMLINEAS", 4},
                      {"NOMPROVEEDOR", "Harinas"},
                      {"TOTALBASE", 180.0},
                      {"TOTALIVA", 37.8},
                      {"TOTALRECARGO", 0.0},
                      {"TOTAL", 217.8},
                      {"STOCK", "N"},
                      {"REFERENCIA", "RC-" + std::to_string(numero)},
                      {"FACTURADO", "N"},
                      {"NUMBULTOS", 1},
                      {"SUBTOTAL", 180.0},
                      {"PORTES", 0.0},
                      {"CODIVAPORTES", 2},
                      {"PAGADO", "N"},
                      {"IVAPORTES", 0.0},
                      {"RECPORTES", 0.0},
                      {"SERVIDO", 1},
                      {"PEDIDO", 0},
                      {"FORMAPAGO_", 3},
                      {"IMPIVAIMPESPECIAL", 0.0},
                      {"PORIVAIMPESPECIAL", 0},
                      {"RECIMPESPECIAL", 0.0},
                      {"PORIMPESPECIAL", 0.0},
                      {"TOTALIMPESPECIAL", 0.0},
                      {"OBSERVACIONES", "Muelle 2"},
                      {"PORRETENCION", 0.0},
                      {"IMPRETENCION", 0.0},
                      {"TOTALTASAS", 0.0},
                      {"ANTICIPO", 0.0},
                      {"ANTICIPOTOTAL", 0.0},
                      {"FINALIZADO", "N"},
                      {"TOTALIVA_TASAS", 0.0},
                      {"TOTALRECARGO_TASAS", 0.0},
                      {"FORMAENVIO_", "FE1"}};
        c.insert(c.end(), kImportes.begin(), kImportes.end());
        Cabecera("ENTRADAALMACEN", c, extra);
        Lineas(true, tipo, numero);
    }

    void Cabecera(const std::string &tabla, Columnas c, const Columnas &extra) {
        for (const auto &[nombre, valor] : extra) {
            bool hecho = false;
            for (auto &[n, v] : c)
                if (n == nombre) {
                    v = valor;
                    hecho = true;
                }
            if (!hecho) c.emplace_back(nombre, valor);
        }
        Fila(tabla, c);
    }

    // ---- The portfolio ----------------------------------------------------------

    void Vencimiento(int id, const char *tipo, db::DateTime fecha, const std::string &concepto, double importe,
                     const Columnas &extra = {}) {
        Columnas c = {{"VENCIMIENTO_", id},    {"TIPO", tipo},          {"FECHA", fecha.date()},
                      {"CONCEPTO", concepto},  {"IMPORTE", importe},    {"ESTADO", "N"},
                      {"REMESADO", "N"},       {"TIPOPAGO", "EF"},      {"CONTABILIZADO", "N"},
                      {"REFERENCIA", ""},      {"DEVUELTO", "N"},       {"VENDEDOR_", "V1"}};
        Cabecera("VENCIMIENTO", c, extra);
    }

    void Movimiento(int vto, int numero, char tipo, const db::Value &concepto, const std::string &texto, double debe,
                    double haber, const db::Value &subtipo, const Columnas &extra = {}) {
        Columnas c = {{"FECHA", Dia(3, 1)},
                      {"TIPO_", std::string(1, tipo)},
                      {"CONCEPTO_", concepto},
                      {"VENCIMIENTO_", vto},
                      {"NUMERO", numero},
                      {"CONCEPTO", texto},
                      {"DEBE", debe},
                      {"HABER", haber},
                      {"CONTABILIZADO", "N"},
                      {"SUBTIPO", subtipo},
                      {"USADO", 0.0},
                      {"VENDEDOR_", "V1"}};
        Cabecera("MOVIMIENTOCARTERA", c, extra);
    }

    // An advance of `importe` taken on a document, as a save of the document
    // writes it: movement 1 books it, movement 2 (concept 5) records it.
    void Anticipo(bool compra, int id, int tipo, int numero, double importe) {
        const char *palabra = tipo == 9 ? "Pedido " : "Albarán ";
        char clave[32];
        std::snprintf(clave, sizeof clave, "0003/%07d", numero);
        const std::string concepto = std::string("Anticipo ") + palabra + clave;
        Vencimiento(id, compra ? "B" : "A", Dia(3, 1), concepto, importe);
        if (compra)
            Fila("VTOANTIPAGO", {{"VENCIMIENTO_", id},
                                 {"PROVEEDOR_", "P1"},
                                 {"SERIE_", 3},
                                 {"NUMEROENTRADA_", numero},
                                 {"TIPO_", tipo},
                                 {"NUMERO", 1}});
        else
            Fila("VTOANTICOBRO", {{"VENCIMIENTO_", id},
                                  {"CLIENTE_", 21},
                                  {"SERIE_", 3},
                                  {"NUMEROSALIDA_", numero},
                                  {"TIPO_", tipo},
                                  {"NUMERO", 1}});
        const char lado = compra ? 'P' : 'C';
        Movimiento(id, 1, lado, db::Value(), concepto, compra ? 0 : importe, compra ? importe : 0, "A");
        Movimiento(id, 2, lado, 5, concepto, compra ? importe : 0, compra ? 0 : importe, "A",
                   {{"CONTRAPARTIDA", "43800000"}});
    }

    // What invoices used of an advance, and a later movement 3 other
    // operations wrote.
    void AnticipoUsado(bool compra, int id, double usado) {
        Exec("UPDATE MOVIMIENTOCARTERA SET USADO=" + std::to_string(usado) + " WHERE NUMERO=2 AND VENCIMIENTO_=" +
             std::to_string(id));
        const char lado = compra ? 'P' : 'C';
        Movimiento(id, 3, lado, 6, "Regularización", compra ? 1.0 : 0, compra ? 0 : 1.0, "A",
                   {{"FECHA", Dia(3, 20)}, {"CONTABILIZADO", "S"}});
    }

    void Referencia(bool compra, int vto, int tipoDoc, int numDoc, const db::Value &tipoRef, const db::Value &numRef,
                    const db::Value &factura, double importe) {
        Fila("REFERENCIASVTO", {{"VENCIMIENTO_", vto},
                                {"ES", compra ? "E" : "S"},
                                {"SERIE_", 3},
                                {"NUMERODOC_", numDoc},
                                {"TIPODOC_", tipoDoc},
                                {"SERIE_REF", 3},
                                {"TIPO_REF", tipoRef},
                                {"NUMDOC_REF", numRef},
                                {"FACTURA_REF", factura},
                                {"IMPORTE_REF", importe}});
    }

    // An invoice's two due dates, as its save writes them.
    void VencimientosFactura(bool compra, int factura, int primero) {
        const char lado = compra ? 'P' : 'C';
        const char *tabla = compra ? "VENCIMIENTOPAGO" : "VENCIMIENTOCOBRO";
        const char *saldado = compra ? "PAGADO" : "COBRADO";
        const std::string concepto = "Factura 0003/" + std::to_string(factura);
        for (int i = 0; i < 2; ++i) {
            const int id = primero + i;
            const double importe = i == 0 ? 60 : 40;
            Vencimiento(id, compra ? "P" : "C", Dia(4, 1 + i), concepto, importe);
            Fila(tabla, {{"VENCIMIENTO_", id},
                         {compra ? "PROVEEDOR_" : "CLIENTE_", compra ? db::Value("P1") : db::Value(21)},
                         {"SERIE_", 3},
                         {"FACTURA_", factura},
                         {"NUMERO", i + 1},
                         {saldado, "N"}});
            Movimiento(id, 1, lado, db::Value(), concepto, compra ? 0 : importe, compra ? importe : 0, db::Value());
        }
    }

    // Then the first collected (or paid) with its collection movement, the
    // second remitted, holding the movements that mirror the advances
    // applied to the invoice.
    void VencimientosCobrados(bool compra, int primero, const std::vector<std::pair<int, double>> &espejos) {
        const char lado = compra ? 'P' : 'C';
        Exec(std::string("UPDATE ") + (compra ? "VENCIMIENTOPAGO SET PAGADO" : "VENCIMIENTOCOBRO SET COBRADO") +
             "='S' WHERE VENCIMIENTO_=" + std::to_string(primero));
        Exec("UPDATE VENCIMIENTO SET REMESADO='S' WHERE VENCIMIENTO_=" + std::to_string(primero + 1));
        Exec(std::string("UPDATE ") + (compra ? "VENCIMIENTOPAGO" : "VENCIMIENTOCOBRO") +
             " SET REMESA_=9 WHERE VENCIMIENTO_=" + std::to_string(primero + 1));
        Movimiento(primero, 2, lado, 6, "Cobro", compra ? 60.0 : 0, compra ? 0 : 60.0, db::Value(),
                   {{"FECHA", Dia(4, 1)}});
        int numero = 2;
        for (const auto &[vto, importe] : espejos)
            Movimiento(primero + 1, numero++, lado, 5, "Anticipo", compra ? importe : 0, compra ? 0 : importe, "F",
                       {{"VTO_REF", vto}, {"NUM_REF", 2}});
    }

    // A sales invoice over delivery notes as its insert writes it.
    void Factura(int numero, const Columnas &extra = {}) {
        Columnas c = {{"CAJA_", db::Value()},
                      {"SERIE_", 3},
                      {"FACTURA_", numero},
                      {"CLIENTE_", 21},
                      {"VENDEDOR_", "V1"},
                      {"NOMVENDEDOR", "Ana"},
                      {"FECHACIERRE", Dia(3, 10, 12, 5, 40)},
                      {"NUMLINEAS", 1},
                      {"NOMCLI", "Bar Sol"},
                      {"PORDTO", 0.0},
                      {"IMPORTEDTO", 0.0},
                      {"PORRECFINANCIERO", 0.0},
                      {"IMPORTERECFINANCIERO", 0.0},
                      {"BASE1", 0.0},
                      {"BASE2", 0.0},
                      {"BASE3", 0.0},
                      {"BASEEXENTA", 0.0},
                      {"IMPORTEIVA1", 0.0},
                      {"IMPORTEIVA2", 0.0},
                      {"IMPORTEIVA3", 0.0},
                      {"RECARGO1", 0.0},
                      {"RECARGO2", 0.0},
                      {"RECARGO3", 0.0},
                      {"BASE", 180.0},
                      {"CUANTIAIVA", 37.8},
                      {"CUANTIARECARGO", 0.0},
                      {"IMPORTETOTAL", 217.8},
                      {"REFERENCIA", ""},
                      {"VALIDADO", "N"},
                      {"SUBTOTAL", 180.0},
                      {"PORTES", 0.0},
                      {"CODIVAPORTES", 2},
                      {"TIPO_FACTURA", 2},
                      {"ALMACEN_", "0"},
                      {"TURNO", 0},
                      {"FECHA_APERTURA", Dia(3, 10)},
                      {"COBRADO", "N"},
                      {"OBSERVACIONES", "Pagará en dos plazos"},
                      {"NOMCOMERCIALCLI", ""},
                      {"NIF", "B21"},
                      {"DIRECCIONCLI", ""},
                      {"CPOSTALCLI", ""},
                      {"POBLACIONCLI", ""},
                      {"PROVINCIACLI", ""},
                      {"PORRETENCION", 0.0},
                      {"IMPRETENCION", 0.0},
                      {"TOTALTASAS", 0.0},
                      {"ANTICIPOFAC", 0.0},
                      {"ANTICIPOTOTAL", 0.0},
                      {"CCARTANTICIPO", "0"},
                      {"EFACTURADO", "N"},
                      {"TOTALIVA_TASAS", 0.0},
                      {"TOTALRECARGO_TASAS", 0.0},
                      {"CRITERIOCAJA", "N"},
                      {"EFAC_ENVIADA", "N"},
                      {"NUM_REG_FACE", ""},
                      {"ERROR_ENVIO_FACE", ""},
                      {"ENVIADO_EMAIL", "N"},
                      {"TICKETBAI_ID", 0},
                      {"FDIRECTA", 0},
                      {"SINCRONIZADO", "N"}};
        Cabecera("FACTURA", c, extra);
    }

    void FacturaCompra(int numero, const Columnas &extra = {}) {
        Columnas c = {{"SERIEFAC_", 3},
                      {"FACTURA_", numero},
                      {"PROVEEDOR_", "P1"},
                      {"VENDEDOR_", "V1"},
                      {"NOMVENDEDOR", "Ana"},
                      {"FECHA", Dia(3, 12, 8, 20, 0)},
                      {"NUMLINEAS", 1},
                      {"NOMPROVEEDOR", "Harinas"},
                      {"TOTALBASE", 180.0},
                      {"TOTALIVA", 37.8},
                      {"TOTALRECARGO", 0.0},
                      {"TOTAL", 217.8},
                      {"REFERENCIA", "F-778"},
                      {"VALIDADO", "N"},
                      {"SUBTOTAL", 180.0},
                      {"PORTES", 0.0},
                      {"CODIVAPORTES", 2},
                      {"PAGADO", "N"},
                      {"PORIVAIMPESPECIAL", 0},
                      {"IMPIVAIMPESPECIAL", 0.0},
                      {"RECIMPESPECIAL", 0.0},
                      {"TOTALIMPESPECIAL", 0.0},
                      {"OBSERVACIONES", "Llegó en dos palés"},
                      {"PORRETENCION", 0.0},
                      {"IMPRETENCION", 0.0},
                      {"TOTALTASAS", 0.0},
                      {"ANTICIPOFAC", 0.0},
                      {"ANTICIPOTOTAL", 0.0},
                      {"CCARTANTICIPO", "0"},
                      {"TOTALIVA_TASAS", 0.0},
                      {"TOTALRECARGO_TASAS", 0.0},
                      {"CRITERIOCAJA", "N"},
                      {"FECHA_CONTABLE", Dia(3, 12, 17, 40, 5)},
                      {"FDIRECTA", 0},
                      {"XMLEFACTURA", ""},
                      {"TICKETBAI_ID", 0}};
        c.insert(c.end(), kImportes.begin(), kImportes.end());
        Cabecera("FACTURACOMPRA", c, extra);
    }

    // ---- The books ----------------------------------------------------------------

    // The stock documents by type and number, on either side.
    static constexpr std::pair<int, int> kSalidas[] = {{8, 101}, {9, 102}, {10, 103}, {10, 104}, {10, 105}};
    static constexpr std::pair<int, int> kEntradas[] = {{8, 201}, {9, 202}, {10, 203}, {10, 204}};

    // Quote 101; order 102 with advance 701; note 103 with advance 702; note
    // 104 invoiced by 41, with advance 703; note 105 invoiced by 42, which
    // rectifies 41.
    void Ventas() {
        Salida(8, 101, {{"FECHAVIGENCIA", Dia(4, 4)}, {"FECHAENTREGA", Dia(3, 20)}, {"ESTADOPRESUPUESTO", 0},
                        {"PEDIDO", 0}, {"SERVIDO", 0}, {"POSIBLECLIENTE_", 0}});
        // Served in full, so under way.
        Salida(9, 102, {{"FECHAPREVENTREGA", Dia(3, 8)}, {"ESTADOPEDIDO", 1}, {"ANTICIPO", 50.0},
                        {"ANTICIPOTOTAL", 50.0}, {"POSIBLECLIENTE_", 0}});
        Anticipo(false, 701, 9, 102, 50);
        Salida(10, 103, {{"ANTICIPO", 30.0}, {"ANTICIPOTOTAL", 30.0}});
        Anticipo(false, 702, 10, 103, 30);
        Salida(10, 104, {{"ANTICIPO", 25.0}, {"ANTICIPOTOTAL", 45.0}, {"FACTURADO", "S"}, {"FINALIZADO", "S"},
                         {"SERIEFAC_", 3}, {"NUMEROFAC_", 41}, {"FECHAFAC", Dia(3, 10, 12, 5, 40)}});
        Anticipo(false, 703, 10, 104, 25);
        Factura(41, {{"ANTICIPOTOTAL", 45.0}});
        VencimientosFactura(false, 41, 801);
        Fila("FACE_AMP_CABE_FAC", {{"SERIE_", 3},
                                   {"FACTURA_", 41},
                                   {"FECHA_OPERACION", Dia(3, 9)},
                                   {"LITERAL_LEGAL", "Exenta"},
                                   {"SUBVEN_IMP", 12.5},
                                   {"SUBVEN_DESC", "Ayuda"}});

        Salida(10, 105, {{"FACTURADO", "S"}, {"FINALIZADO", "S"}, {"SERIEFAC_", 3}, {"NUMEROFAC_", 42},
                         {"FECHAFAC", Dia(3, 15, 9, 0, 5)}});
        Factura(42, {{"FECHACIERRE", Dia(3, 15, 9, 0, 5)}, {"FECHA_APERTURA", Dia(3, 15)},
                     {"SERIEFRA_RECTIFICADA_", 3}, {"NUMFRA_RECTIFICADA_", 41}});
    }

    // The same on the purchase side: proposal 201; order 202 with advance
    // 711; note 203 with advance 712; note 204 invoiced by 51, with advance 713.
    void Compras() {
        Entrada(8, 201, {{"FECHAVIGENCIA", Dia(4, 4)}, {"FECHARECEPCION", Dia(3, 20)}, {"ESTADOPROPUESTA", 0},
                         {"SERVIDO", 0}, {"POSIBLEPROVEEDOR_", ""}});
        Entrada(9, 202, {{"FECHAPREVRECEPCION", Dia(3, 8)}, {"ESTADOPEDIDO", 1}, {"ANTICIPO", 50.0},
                         {"ANTICIPOTOTAL", 50.0}, {"POSIBLEPROVEEDOR_", ""}});
        Anticipo(true, 711, 9, 202, 50);
        Entrada(10, 203, {{"ANTICIPO", 30.0}, {"ANTICIPOTOTAL", 30.0}});
        Anticipo(true, 712, 10, 203, 30);
        Entrada(10, 204, {{"ANTICIPO", 25.0}, {"ANTICIPOTOTAL", 37.5}, {"FACTURADO", "S"}, {"FINALIZADO", "S"},
                          {"SERIEFAC_", 3}, {"FACTURA_", 51}, {"FECHAFAC", Dia(3, 12, 8, 20, 0)}});
        Anticipo(true, 713, 10, 204, 25);
        FacturaCompra(51, {{"ANTICIPOTOTAL", 37.5}});
        VencimientosFactura(true, 51, 811);
    }

    // Every one of them read and saved by this program, as ordinary use
    // leaves them: the stored totals are those its save computes from the
    // lines.
    void GuardadosPorElPrograma() {
        std::vector<std::unique_ptr<TDocumento>> documentos;
        for (const auto &[tipo, numero] : kSalidas) documentos.push_back(::Salida(tipo));
        for (const auto &[tipo, numero] : kEntradas) documentos.push_back(::Entrada(tipo));
        documentos.push_back(std::make_unique<TFacturaSalidaAlmacen>());
        documentos.push_back(std::make_unique<TFacturaSalidaRectificativa>());
        documentos.push_back(std::make_unique<TFacturaEntradaAlmacen>());
        std::vector<int> numeros;
        for (const auto &[tipo, numero] : kSalidas) numeros.push_back(numero);
        for (const auto &[tipo, numero] : kEntradas) numeros.push_back(numero);
        numeros.insert(numeros.end(), {41, 42, 51});
        for (std::size_t i = 0; i < documentos.size(); ++i) {
            TDocumento &d = *documentos[i];
            d.Serie->SetSerie(3);
            d.SetNumero(numeros[i]);
            ASSERT_GE(d.Consultar(*q_), 1);
            ASSERT_GE(d.Guardar(*s_), 1) << numeros[i];
        }
        ASSERT_TRUE(messages_.empty()) << messages_.last().message;
    }

    // The advances of one side used: `aplicado` of the order's (`primero`)
    // applied to the invoiced note, the rest of it and the note's own
    // (`primero` + 2) used whole by the invoice, the plain note's (`primero`
    // + 1) not at all, each with a later movement; the invoice's first due
    // date (`vto`) collected or paid and the second remitted.
    void AnticiposUsados(bool compra, int primero, int pedido, int nota, int factura, int vto, double aplicado) {
        AnticipoUsado(compra, primero, aplicado);
        AnticipoUsado(compra, primero + 1, 0);
        AnticipoUsado(compra, primero + 2, 25);
        Referencia(compra, primero, 9, pedido, 10, nota, db::Value(), aplicado);
        Referencia(compra, primero + 2, 10, nota, db::Value(), db::Value(), factura, 25);
        Referencia(compra, primero, 9, pedido, db::Value(), db::Value(), factura, aplicado);
        VencimientosCobrados(compra, vto, {{primero + 2, 25}, {primero, aplicado}});
    }

    // What later use and other terminals leave: the advances used (below),
    // lines and headers another terminal touched, the e-invoice hub's
    // columns of invoice 41 never written.
    void UsoPosterior() {
        AnticiposUsados(false, 701, 102, 104, 41, 801, 20);
        AnticiposUsados(true, 711, 202, 204, 51, 811, 12.5);
        for (const auto &[tipo, numero] : kSalidas) LineasDeOtraTerminal(false, tipo, numero);
        for (const auto &[tipo, numero] : kEntradas) LineasDeOtraTerminal(true, tipo, numero);
        Exec("UPDATE FACTURA SET NUM_REG_FACE=NULL, ERROR_ENVIO_FACE=NULL WHERE SERIE_=3 AND FACTURA_=41");
        CabecerasDeOtraTerminal();
    }

    // Headers as another terminal leaves them: no prospect on the quotes,
    // orders and proposal; the plain notes and the purchase invoice with no
    // seller, register, carriage VAT type or remarks; the rectifying
    // invoice with no warehouse, shift, seller or reference.
    void CabecerasDeOtraTerminal() {
        Exec("UPDATE SALIDAALMACEN SET POSIBLECLIENTE_=NULL WHERE TIPO_ IN (8, 9)");
        Exec("UPDATE ENTRADAALMACEN SET POSIBLEPROVEEDOR_=NULL WHERE TIPO_ IN (8, 9)");
        Exec("UPDATE SALIDAALMACEN SET VENDEDOR_=NULL, NOMVENDEDOR=NULL, CAJA_=NULL, CODIVAPORTES=NULL, "
             "OBSERVACIONES=NULL WHERE TIPO_=10 AND NUMEROSALIDA_=103");
        Exec("UPDATE ENTRADAALMACEN SET VENDEDOR_=NULL, NOMVENDEDOR=NULL, CODIVAPORTES=NULL, OBSERVACIONES=NULL "
             "WHERE TIPO_=10 AND NUMEROENTRADA_=203");
        Exec("UPDATE FACTURACOMPRA SET VENDEDOR_=NULL, NOMVENDEDOR=NULL, OBSERVACIONES=NULL WHERE FACTURA_=51");
        Exec("UPDATE FACTURA SET ALMACEN_=NULL, TURNO=NULL, VENDEDOR_=NULL, NOMVENDEDOR=NULL, REFERENCIA=NULL "
             "WHERE SERIE_=3 AND FACTURA_=42");
    }

    // Read and saved by one fresh object, then by another: nothing changes,
    // or, for a save to be refused, nothing is written (it says why in one
    // box and returns 0).
    void GuardarDeNuevo(const Caso &c) {
        EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, [&c](db::Query &q, db::Statement &s) {
            std::unique_ptr<TDocumento> d = c.nuevo();
            ASSERT_GE(d->Consultar(q), 1);
            EXPECT_FALSE(d->GetNuevo());  // a save updates what was read
            if (c.guardado) {
                EXPECT_GE(d->Guardar(s), 1);  // the user's save: the totals first
                return;
            }
            testsupport::MessageRecorder rechazo;
            EXPECT_EQ(d->Guardar(s), 0);
            EXPECT_EQ(rechazo.messages().size(), 1u);
        }));
    }

    // ---- Direct invoices, made by this program ---------------------------------------

    // A line of ART1 as the user picks it: the article read, with its VAT types.
    TLineaAlmacen &NuevaLinea(std::vector<std::unique_ptr<TLineaAlmacen>> &lineas, double cantidad) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->Articulo.SetCodigo("ART1");
        l->Articulo.Consultar(*q_);
        l->SetCantidad(cantidad);
        l->SetPrecio(10);
        lineas.push_back(std::move(l));
        return *lineas.back();
    }

    // A direct sales invoice's note for customer 21 from A1, of ART1 lines.
    TAlbaranVenta &NotaDirecta(TFacturaDirectaSalida &d, db::DateTime fecha, std::initializer_list<double> cantidades) {
        TAlbaranVenta &a = *d.Albaran;
        a.Serie->SetSerie(3);
        a.Cliente.SetCodigo(21);
        a.Almacen->SetCodigo("A1");
        a.SetFecha(fecha);
        for (double cantidad : cantidades) NuevaLinea(a.Lineas, cantidad).DocumentoVenta = &a;
        return a;
    }

    template <class Vencimiento, class Directa>
    static void DosPlazos(Directa &d, double total) {
        std::uint16_t numero = 1;
        for (double parte : {0.6, 0.4}) {
            auto v = std::make_unique<Vencimiento>();
            v->SetNumero(numero);
            v->SetFecha(Dia(5, numero++));
            v->SetImporte(total * parte);
            d.Factura->Vencimientos.push_back(std::move(v));
        }
    }

    // Direct sales invoice 60 (note 300), its rectifying direct invoice 61
    // (note 301), direct purchase invoice 60 (note 300) and direct sales
    // invoice 62 (note 302); then what later use leaves: a line's codes NULL,
    // property rows of other codes, collections.
    void Directas() {
        {
            TFacturaDirectaSalida d;
            NotaDirecta(d, Dia(3, 18, 11, 30, 0), {3, 2}).SetReferencia("Directa");
            DosPlazos<TVencimientoCobro>(d, 36.3);
            ASSERT_EQ(d.Guardar(*s_), 1);
        }
        {
            TFacturaDirectaSalidaRectificativa d;
            NotaDirecta(d, Dia(3, 19, 16, 0, 0), {-1});
            d.Rectificativa()->Rectificada = std::make_unique<TFacturaSalidaAlmacen>();
            d.Rectificativa()->Rectificada->Serie->SetSerie(3);
            d.Rectificativa()->Rectificada->SetNumero(41);
            ASSERT_EQ(d.Guardar(*s_), 1);
        }
        {
            TFacturaDirectaEntrada d;
            TAlbaranCompra &a = *d.Albaran;
            a.Serie->SetSerie(3);
            a.Proveedor->SetCodigo("P1");
            a.Proveedor->Consultar(*q_);
            a.Almacen->SetCodigo("A1");
            a.SetFecha(Dia(3, 18, 7, 15, 0));
            NuevaLinea(a.Lineas, 5).DocumentoCompra = &a;
            NuevaLinea(a.Lineas, 1).DocumentoCompra = &a;
            DosPlazos<TVencimientoPago>(d, 60.5);
            ASSERT_EQ(d.Guardar(*s_), 1);
        }
        {
            TFacturaDirectaSalida d;
            NotaDirecta(d, Dia(3, 21, 13, 0, 0), {4});
            DosPlazos<TVencimientoCobro>(d, 40);
            ASSERT_EQ(d.Guardar(*s_), 1);
        }
        ASSERT_TRUE(messages_.empty()) << messages_.last().message;
        // Direct sales invoice 62 collected in its first instalment.
        const int cobrado = Scalar("SELECT VENCIMIENTO_ FROM VENCIMIENTOCOBRO WHERE SERIE_=3 AND FACTURA_=62 AND "
                                   "NUMERO=1").toInt();
        Exec("UPDATE VENCIMIENTOCOBRO SET COBRADO='S' WHERE VENCIMIENTO_=" + std::to_string(cobrado));
        Movimiento(cobrado, 2, 'C', 6, "Cobro", 0, 24, db::Value(), {{"FECHA", Dia(5, 1)}});
        // The direct sales invoice's note completed on another terminal, a
        // partial collection of its first due date, its first movement booked.
        Exec("UPDATE SALIDAALMACEN SET FORMAENVIO_='FE1', REPARTIDOR='V1', NOMREPARTIDOR='Ana', "
             "TRANSPORTISTA='Transportes Duero', CONDUCTOR='Luis', MATRICULA='1234ABC', OBSERVACIONES='Frágil', "
             "ENVIO_DIRECCION='Calle Mayor 1', ID_TERMINAL='T2', ANTICIPO=0 WHERE TIPO_=10 AND NUMEROSALIDA_=300");
        const int plazo = Scalar("SELECT MIN(VENCIMIENTO_) FROM VENCIMIENTOCOBRO WHERE SERIE_=3 AND FACTURA_=60").toInt();
        Movimiento(plazo, 2, 'C', 6, "Cobro parcial", 0, 5, db::Value(), {{"FECHA", Dia(5, 2)}});
        Exec("UPDATE MOVIMIENTOCARTERA SET CONTABILIZADO='S' WHERE NUMERO=1 AND VENCIMIENTO_=" + std::to_string(plazo));
        for (const char *tabla : {"LINEASALIDA", "LINEAENTRADA"}) {
            Exec(std::string("UPDATE ") + tabla +
                 " SET MAGNITUD_=NULL, IVA_=NULL, FAMILIA_=NULL, SUBFAMILIA_=NULL, PROVEEDOR_=NULL WHERE TIPO_=10 AND "
                 "NUMERO_>=300 AND NUM_LIN=1");
            Exec(std::string("INSERT INTO ") + (std::string(tabla) == "LINEASALIDA" ? "VAL_PROP_LIN_SAL" : "VAL_PROP_LIN_ENT") +
                 " (TIPO_, SERIE_, NUMERO_, NUM_LIN, PROPIEDAD_, ARTICULO_, VALOR_) SELECT TIPO_, SERIE_, NUMERO_, 0, "
                 "'TALLA', 'ART0', 'M' FROM " + tabla + " WHERE TIPO_=10 AND NUMERO_>=300 AND NUM_LIN=0");
        }
    }
};

TEST_P(DocumentoGuardadoDeNuevoTest, AFreshObjectReadsItAndSavesItUnchanged) { GuardarDeNuevo(GetParam()); }

// The customer made exempt from VAT after the books were saved: an invoiced
// sale saved again keeps the VAT it was issued with, in its lines, its
// notes' lines and its totals. (An open sale follows the customer: it is
// taxed when it is invoiced.)
class DocumentoConClienteExentoTest : public DocumentoGuardadoDeNuevoTest {
protected:
    void SetUp() override {
        DocumentoGuardadoDeNuevoTest::SetUp();
        Exec("UPDATE CLIENTE SET EXENTOIVA='S' WHERE CLIENTE_=21");
    }
};

TEST_P(DocumentoConClienteExentoTest, AnInvoicedSaleSavedAgainKeepsItsVat) { GuardarDeNuevo(GetParam()); }

// A header column read NULL stays NULL only while the document leaves it
// empty: a seller given after the read is stored, the rest stays NULL.
TEST_F(DocumentoGuardadoDeNuevoTest, AHeaderCodeGivenAfterTheReadIsStored) {
    TAlbaranVenta nota;
    nota.Serie->SetSerie(3);
    nota.SetNumero(103);
    ASSERT_EQ(nota.Consultar(*q_), 1);
    nota.Vendedor->SetVendedor("V1");
    nota.Vendedor->SetNombre("Ana");
    ASSERT_EQ(nota.Guardar(*s_), 1);
    TFacturaEntradaAlmacen factura;
    factura.Serie->SetSerie(3);
    factura.SetNumero(51);
    ASSERT_EQ(factura.Consultar(*q_), 1);
    factura.Vendedor.SetVendedor("V1");
    ASSERT_EQ(factura.Guardar(*s_), 1);
    EXPECT_TRUE(messages_.empty()) << messages_.last().message;

    EXPECT_EQ("V1|Ana|NULL|NULL|NULL",
              Scalar("SELECT VENDEDOR_ || '|' || NOMVENDEDOR || '|' || COALESCE(CAJA_, 'NULL') || '|' || "
                     "COALESCE(CODIVAPORTES, 'NULL') || '|' || COALESCE(OBSERVACIONES, 'NULL') FROM SALIDAALMACEN "
                     "WHERE TIPO_=10 AND SERIE_=3 AND NUMEROSALIDA_=103")
                  .toString());
    EXPECT_EQ("V1|NULL", Scalar("SELECT VENDEDOR_ || '|' || COALESCE(NOMVENDEDOR, 'NULL') FROM FACTURACOMPRA WHERE "
                                "SERIEFAC_=3 AND FACTURA_=51")
                             .toString());
}

// A line changed after the read takes the time of the write that changed
// it; the others keep the time they were last written at.
TEST_F(DocumentoGuardadoDeNuevoTest, ALineChangedAfterTheReadTakesTheTimeOfItsWrite) {
    for (bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "compra" : "venta");
        std::unique_ptr<TDocumento> d;
        if (compra)
            d = ::Entrada(10);
        else
            d = ::Salida(10);
        d->Serie->SetSerie(3);
        d->SetNumero(compra ? 203 : 103);
        ASSERT_EQ(d->Consultar(*q_), 1);
        auto &lineas = compra ? static_cast<TEntradaAlmacen &>(*d).Lineas : static_cast<TSalidaAlmacen &>(*d).Lineas;
        lineas[0]->SetCantidad(5);
        ASSERT_EQ(d->Guardar(*s_), 1);
        EXPECT_TRUE(messages_.empty()) << messages_.last().message;
        const std::string tabla = compra ? "LINEAENTRADA" : "LINEASALIDA";
        const std::string clave = " WHERE TIPO_=10 AND SERIE_=3 AND NUMERO_=" + std::string(compra ? "203" : "103");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + tabla + clave + " AND HORA='2026-03-04 10:30:15'").toInt(), 3);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + tabla + clave + " AND NUM_LIN=0 AND CANTIDAD=5 AND "
                         "HORA>'2026-03-04 10:30:15'")
                      .toInt(),
                  1);
    }
}

using Fabrica = std::function<std::unique_ptr<TDocumento>()>;

// What `hacer` makes, holding series 3 and `numero` as its key.
Fabrica ConClave(Fabrica hacer, int numero) {
    return [hacer, numero] {
        std::unique_ptr<TDocumento> d = hacer();
        d->Serie->SetSerie(3);
        d->SetNumero(numero);
        return d;
    };
}

template <class T>
Fabrica De(int numero) {
    return ConClave([] { return std::unique_ptr<TDocumento>(std::make_unique<T>()); }, numero);
}

Fabrica Salida(int tipo, int numero) {
    return ConClave([tipo] { return std::unique_ptr<TDocumento>(::Salida(tipo)); }, numero);
}

Fabrica Entrada(int tipo, int numero) {
    return ConClave([tipo] { return std::unique_ptr<TDocumento>(::Entrada(tipo)); }, numero);
}

// Direct purchase invoice 60: the caller gives both halves their keys.
std::unique_ptr<TDocumento> DirectaDeCompra() {
    auto d = std::make_unique<TFacturaDirectaEntrada>();
    d->Factura->Serie->SetSerie(3);
    d->Factura->SetNumero(60);
    d->Albaran->Serie->SetSerie(3);
    d->Albaran->SetNumero(300);
    return d;
}

const Caso kCasos[] = {
    {"PresupuestoDeVenta", Salida(8, 101), true},
    {"PedidoDeCliente", Salida(9, 102), true},
    {"AlbaranDeVenta", Salida(10, 103), true},
    {"AlbaranDeVentaFacturado", Salida(10, 104), true, true},
    {"FacturaDeVenta", De<TFacturaSalidaAlmacen>(41), true, true},
    {"FacturaRectificativa", De<TFacturaSalidaRectificativa>(42), true, true},
    {"PropuestaDeCompra", Entrada(8, 201), true},
    {"PedidoDeCompra", Entrada(9, 202), true},
    {"AlbaranDeCompra", Entrada(10, 203), true},
    {"AlbaranDeCompraFacturado", Entrada(10, 204), true},
    {"FacturaDeCompra", De<TFacturaEntradaAlmacen>(51), true},
    {"FacturaDirectaDeVenta", De<TFacturaDirectaSalida>(60), true, true},
    {"FacturaDirectaRectificativa", De<TFacturaDirectaSalidaRectificativa>(61), true, true},
    // Collected: its save is refused.
    {"FacturaDirectaCobrada", De<TFacturaDirectaSalida>(62), false, true},
    {"FacturaDirectaDeCompra", DirectaDeCompra, true},
};

std::string NombreCaso(const ::testing::TestParamInfo<Caso> &i) { return i.param.nombre; }

INSTANTIATE_TEST_SUITE_P(Documentos, DocumentoGuardadoDeNuevoTest, ::testing::ValuesIn(kCasos), NombreCaso);

std::vector<Caso> VentasEmitidas() {
    std::vector<Caso> casos;
    std::copy_if(std::begin(kCasos), std::end(kCasos), std::back_inserter(casos), [](const Caso &c) { return c.emitida; });
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Documentos, DocumentoConClienteExentoTest, ::testing::ValuesIn(VentasEmitidas()), NombreCaso);

// The direct invoice's own save with its note, after the user's totals.
template <class Directa>
int ActualizarConAlbaran(TDocumento &d, db::Statement &s, db::Query &q) {
    d.CalcularTotales(q);
    return static_cast<Directa &>(d).ActualizarConAlbaran(s, q);
}

// A direct invoice that gathers a further note, as another terminal's may:
// saved as the one note it is read as, the other notes' lines would become
// the first note's, or the other notes would be let go. Its save is
// refused, either way it is saved, writing nothing; reading it still works.
TEST_F(DocumentoGuardadoDeNuevoTest, ADirectInvoiceThatGathersSeveralNotesIsNotSaved) {
    struct Directa {
        const char *nombre;
        Fabrica nuevo;
        int (*conAlbaran)(TDocumento &, db::Statement &, db::Query &);
        int factura;
        bool compra;  // its further note: purchase note 203, else sales note 103
    };
    const Directa casos[] = {
        {"venta", De<TFacturaDirectaSalida>(60), ActualizarConAlbaran<TFacturaDirectaSalida>, 60, false},
        {"rectificativa", De<TFacturaDirectaSalidaRectificativa>(61),
         ActualizarConAlbaran<TFacturaDirectaSalidaRectificativa>, 61, false},
        {"compra", DirectaDeCompra, ActualizarConAlbaran<TFacturaDirectaEntrada>, 60, true},
    };
    for (const Directa &c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string nota = c.compra ? "ENTRADAALMACEN" : "SALIDAALMACEN";
        const std::string numeroFactura = c.compra ? "FACTURA_" : "NUMEROFAC_";
        const std::string clave =
            std::string(" WHERE TIPO_=10 AND SERIE_=3 AND ") + (c.compra ? "NUMEROENTRADA_=203" : "NUMEROSALIDA_=103");
        Exec("UPDATE " + nota + " SET SERIEFAC_=3, " + numeroFactura + "=" + std::to_string(c.factura) +
             ", FECHAFAC='2026-03-18 11:30:00', FACTURADO='S', FINALIZADO='S'" + clave);
        const Instantanea antes = Foto(*tr_);
        for (const bool conAlbaran : {false, true}) {
            SCOPED_TRACE(conAlbaran ? "ActualizarConAlbaran" : "Guardar");
            std::unique_ptr<TDocumento> d = c.nuevo();
            ASSERT_EQ(d->Consultar(*q_), 1);
            EXPECT_FALSE(d->GetNuevo());
            EXPECT_EQ(conAlbaran ? c.conAlbaran(*d, *s_, *q_) : d->Guardar(*s_), 0);
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_NE(messages_.last().message.find("reúne varios albaranes"), std::string::npos)
                << messages_.last().message;
            messages_.clear();
            const std::string cambios = Diferencias(antes, Foto(*tr_));
            EXPECT_TRUE(cambios.empty()) << cambios;
        }
        // Back to the books as they were, for the next kind.
        Exec("UPDATE " + nota + " SET SERIEFAC_=NULL, " + numeroFactura +
             "=NULL, FECHAFAC=NULL, FACTURADO='N', FINALIZADO='N'" + clave);
    }
}

}  // namespace
