/*
 * Fills a database with a small set of linked stock documents and gives tests the means to find
 * them again. The table in Clases drives the writing: from its rows the helpers derive table
 * names, keys, column sets and advance ids. Escribir writes master data, then documents with their
 * advances, then the links between them, passes each document through a read and a save by the
 * program's own classes, and last adds the rows of later use. Tests go from a Clase to its rows
 * with the table and key helpers, or to an object with Nuevo.
 */
#pragma once
// A shop's stock documents of every kind as ordinary use leaves them, for the
// tests that read them, save them again and have their saves refused: a sales
// quote, a customer order and a sales delivery note, a purchase quote, a
// purchase order and a purchase delivery note, each with a line of a plain
// article (with its e-invoice extension on the sales side) and a line of a
// coloured article sold by its breakdown, linked quote to order to note;
// the orders' and notes' advances with a later movement, part of the order's
// applied to the note. Every document was last saved by this program.
#include "db/Query.h"
#include "db/Transaction.h"
#include "documents/Documento.h"
#include "framework/Serie.h"
#include "stockdocs/tests/DocumentosPrueba.h"
#include "testsupport/Filas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace libros {

using testsupport::Columnas;

// One kind of stock document in the books.
struct Clase {
    const char *nombre;
    // This flag picks the purchase or the sales tables. The type alone does not identify a kind,
    // as 8, 9 and 10 are used on both sides.
    bool compra;
    int tipo;
    int numero;                // its document in the books
    const char *registro;      // how a refusal names that document
    const char *registroNuevo; // how it names a new one of series 3
    int anticipo;              // its own advance, 0 for none
};

// GoogleTest finds this function by argument-dependent lookup and prints the kind's name for a
// test parameter instead of its raw bytes.
inline void PrintTo(const Clase &c, std::ostream *os) { *os << c.nombre; }

inline const std::vector<Clase> &Clases() {
    // The numbers follow a pattern that Escribir computes with: 101 to 103 for sales and 201 to
    // 203 for purchases, in the order quote, order, note. The advance ids of the orders, 701 and
    // 711, appear there as literals too, so a change here needs the same change there. Quotes
    // carry 0 and get no advance.
    static const std::vector<Clase> clases = {
        {"Presupuesto", false, 8, 101, "el presupuesto de venta 3/101", "el nuevo presupuesto de venta de la serie 3", 0},
        {"PedidoCliente", false, 9, 102, "el pedido de venta 3/102", "el nuevo pedido de venta de la serie 3", 701},
        {"AlbaranVenta", false, 10, 103, "el albarán de venta 3/103", "el nuevo albarán de venta de la serie 3", 702},
        {"PropuestaCompra", true, 8, 201, "el presupuesto de compra 3/201",
         "el nuevo presupuesto de compra de la serie 3", 0},
        {"PedidoCompra", true, 9, 202, "el pedido de compra 3/202", "el nuevo pedido de compra de la serie 3", 711},
        {"AlbaranCompra", true, 10, 203, "el albarán de compra 3/203", "el nuevo albarán de compra de la serie 3", 712},
    };
    return clases;
}

// A fresh document of the kind holding nothing but its series (and the
// number, when given).
inline std::unique_ptr<TDocumento> Nuevo(const Clase &c, int numero = 0) {
    std::unique_ptr<TDocumento> d;
    // The side chooses the factory and the type goes in with it, so the caller gets the matching
    // document behind the common TDocumento pointer. With the default number 0 the document is a
    // new one, still to be numbered; Escribir passes the stored number to read one back.
    if (c.compra)
        d = Entrada(c.tipo);
    else
        d = Salida(c.tipo);
    d->Serie->SetSerie(3);
    d->SetNumero(numero);
    return d;
}

inline const char *Cabecera(const Clase &c) { return c.compra ? "ENTRADAALMACEN" : "SALIDAALMACEN"; }
inline const char *Lineas(const Clase &c) { return c.compra ? "LINEAENTRADA" : "LINEASALIDA"; }
// The header tables name their number column by side, NUMEROENTRADA_ or NUMEROSALIDA_, while both
// line tables call it NUMERO_, hence two key builders. For the sales order this one gives TIPO_=9
// AND SERIE_=3 AND NUMEROSALIDA_=102.
inline std::string ClaveCabecera(const Clase &c) {
    return "TIPO_=" + std::to_string(c.tipo) + " AND SERIE_=3 AND " +
           (c.compra ? "NUMEROENTRADA_=" : "NUMEROSALIDA_=") + std::to_string(c.numero);
}
inline std::string ClaveLineas(const Clase &c) {
    return "TIPO_=" + std::to_string(c.tipo) + " AND SERIE_=3 AND NUMERO_=" + std::to_string(c.numero);
}

// Month comes before day and the year is fixed: Dia(3, 4) is 4 March 2026.
inline db::DateTime Dia(int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    return db::DateTime::fromParts(2026, mes, dia, hora, minuto, segundo);
}

namespace detalle {

inline void Exec(db::Transaction &tr, const std::string &sql) {
    db::Statement s(tr);
    s.sql().add(sql);
    s.execute();
    s.close();
}

inline void Fila(db::Transaction &tr, const std::string &tabla, const Columnas &c) {
    testsupport::InsertarFila(tr, tabla, c);
}

inline void Maestros(db::Transaction &tr) {
    // The six counters stand at 300, above the books' own numbers 101 to 203, so a new document of
    // series 3 is numbered clear of them.
    Exec(tr, "INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANVENTA, SIGALBARANCOMPRA, SIGPEDIDOVENTA, "
             "SIGPEDIDOCOMPRA, SIGPRESUPUESTOVENTA, SIGPRESUPUESTOCOMPRA) VALUES (3, 'Tienda', 300, 300, 300, 300, "
             "300, 300)");
    Exec(tr, "INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (21, 'Bar Sol', 'B21')");
    Exec(tr, "INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF) VALUES ('P1', 'Harinas', 'A11')");
    Exec(tr, "INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
    Exec(tr, "INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
    Exec(tr, "INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
    Exec(tr, "INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
    Exec(tr, "INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('FE1', 'Mensajero')");
    Exec(tr, "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, IVA_, IVACOMPRA_, FAMILIA_, SUBFAMILIA_, "
             "PROVEEDOR_) VALUES ('ART1', 'Harina', 'UD', 2, 2, 'FAM', 'SUB', 'P1')");
    Exec(tr, "INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART1', 'A1', 100)");
    // A coloured article sold by its breakdown 7, red.
    Exec(tr, "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, IVA_, IVACOMPRA_) VALUES ('ART2', 'Camiseta', "
             "'UD', 2, 2)");
    Exec(tr, "INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')");
    Exec(tr, "INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('COLOR', 'R', 'Rojo')");
    Exec(tr, "INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('ART2', 'COLOR')");
    Exec(tr, "INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('ART2', 7)");
    Exec(tr, "INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('COLOR', 'R', 7, 'ART2')");
    Exec(tr, "INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A1', 'ART2', 7, 10)");
    Exec(tr, "INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (4, 2)");
    Exec(tr, "INSERT INTO OFERTA_XY (OFERTA_, X, Y) VALUES (4, 3, 2)");
    // Both sides get concepts 5 and 6, told apart by TIPO_. PARTIDA is H for C and D for P, which
    // matches the side on which Anticipo books movement 2 and Escribir the regularisation: credit
    // for sales, debit for purchases.
    for (const char *tipo : {"C", "P"}) {
        const std::string t = tipo, partida = t == "C" ? "H" : "D";
        Exec(tr, "INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES (5, '" +
                     t + "', 'Anticipo', '" + partida + "', '43800000')");
        Exec(tr, "INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES (6, '" +
                     t + "', 'Regularización', '" + partida + "', '57000000')");
    }
}

// A line of the kind's document, every column with a value.
inline Columnas Linea(const Clase &c, int numLin, const std::string &articulo) {
    // The amounts agree with each other, so change them together: 4 units at 12.50 make 50, 10 %
    // off is 5, the base is 45 and 21 % of it is 9.45. IMPORTETOTAL stays at 45, without the tax.
    // One column changes its name with the side, FACTORC for purchases and FACTORV for sales.
    Columnas l = {{"TIPO_", c.tipo},
                  {"SERIE_", 3},
                  {"NUMERO_", c.numero},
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
                  {"CANT_SERVIDA", 0.0},
                  {"CANT_PEDIDA", 0.0},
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
                  {"SERVIDO", 0},
                  {"PEDIDO", 0},
                  {"COMPRADO", 0},
                  {"PORRETENCION", 0.0},
                  {"IMPRETENCION", 0.0},
                  {"IMPORTETASAS", 0.0},
                  {"CODBARRAS", "8400000000017"},
                  {"CAJAS", 0.0},
                  {"IVA_TASAS", 0.0},
                  {"IMPIVA_TASAS", 0.0},
                  {"RECARGO_TASAS", 0.0},
                  {"IMPRECARGO_TASAS", 0.0},
                  {"DESCRIPCION_TASA", ""},
                  {"PORCENTAJE_TASA", 0.0},
                  {"IMPORTE_TASA", 0.0},
                  {"RETO_TIPOPER", "01"},
                  {c.compra ? "FACTORC" : "FACTORV", 1.0},
                  {"BULTOSLIN", 0},
                  {"TEXTO_AMP", "Primera línea\r\nSegunda línea\r\n"}};
    // The sales table takes these columns as well. The commission is 5 % of the base of 45, which
    // is 2.25.
    if (!c.compra)
        l.insert(l.end(), {{"CANT_COMPRADA", 0.0},
                           {"PORCOMI", 5.0},
                           {"IMPCOMI", 2.25},
                           {"OFERTA_", 4},
                           {"TFIDE_PUNTOS_CANJEADOS", 0},
                           {"TARIFA", "T1"}});
    return l;
}

// The header columns both sides share, as the save writes them.
inline Columnas CabeceraComun(const Clase &c) {
    // FINALIZADO is S only for the purchase delivery note; the other five kinds start with N.
    return {{"SERIE_", 3},
            {"TIPO_", c.tipo},
            {"ALMACEN_", "A1"},
            {"VENDEDOR_", "V1"},
            {"NOMVENDEDOR", "Ana"},
            {"FECHA", Dia(3, 4, 10, 15, 30)},
            {"NUMLINEAS", 2},
            {"PORDTO", 0.0},
            {"STOCK", "N"},
            {"REFERENCIA", "R-" + std::to_string(c.numero)},
            {"FACTURADO", "N"},
            {"NUMBULTOS", 1},
            {"PORTES", 0.0},
            {"CODIVAPORTES", 2},
            {"FORMAPAGO_", 3},
            {"FORMAENVIO_", "FE1"},
            {"OBSERVACIONES", "Entregar por la mañana"},
            {"PORRETENCION", 0.0},
            {"FINALIZADO", c.compra && c.tipo == 10 ? "S" : "N"}};
}

inline void Documento(db::Transaction &tr, const Clase &c) {
    // The header is built in layers: the columns both sides share, those of the side, then those
    // of the type, and the advance if there is one. It goes in before the lines and their extras,
    // which repeat its key.
    Columnas cabecera = CabeceraComun(c);
    if (c.compra) {
        cabecera.insert(cabecera.end(), {{"NUMEROENTRADA_", c.numero},
                                         {"PROVEEDOR_", "P1"},
                                         {"NOMPROVEEDOR", "Harinas"},
                                         {"PAGADO", "N"},
                                         {"PORIVAIMPESPECIAL", 0},
                                         {"PORIMPESPECIAL", 0.0}});
        // On both sides a quote (type 8) and an order (type 9) get their own dates and state. A
        // delivery note (type 10) matches neither test and adds nothing.
        if (c.tipo == 8)
            cabecera.insert(cabecera.end(), {{"FECHAVIGENCIA", Dia(4, 4)},
                                             {"FECHARECEPCION", Dia(3, 20)},
                                             {"ESTADOPROPUESTA", 0},
                                             {"POSIBLEPROVEEDOR_", ""}});
        if (c.tipo == 9)
            cabecera.insert(cabecera.end(), {{"FECHAPREVRECEPCION", Dia(3, 8)},
                                             {"ESTADOPEDIDO", 0},
                                             {"POSIBLEPROVEEDOR_", ""}});
    } else {
        cabecera.insert(cabecera.end(), {{"NUMEROSALIDA_", c.numero},
                                         {"CLIENTE_", 21},
                                         {"NOMCLI", "Bar Sol"},
                                         {"CAJA_", 0},
                                         {"COBRADO", "N"},
                                         {"ENVIO_DIRECCION", "Calle Mayor 1"},
                                         {"ENVIO_POBLACION", "Soria"},
                                         {"ENVIO_CPOSTAL", "42001"},
                                         {"REPARTIDOR", "V1"},
                                         {"NOMREPARTIDOR", "Ana"},
                                         {"TRANSPORTISTA", "Transportes Duero"},
                                         {"CONDUCTOR", "Luis"},
                                         {"MATRICULA", "1234ABC"},
                                         {"NIFCLI", "B21"},
                                         {"ID_TERMINAL", "T2"},
                                         {"ENVIADO_EMAIL", "S"},
                                         {"SINCRONIZADO", "N"}});
        if (c.tipo == 8)
            cabecera.insert(cabecera.end(), {{"FECHAVIGENCIA", Dia(4, 4)},
                                             {"FECHAENTREGA", Dia(3, 20)},
                                             {"ESTADOPRESUPUESTO", 0},
                                             {"POSIBLECLIENTE_", 0}});
        if (c.tipo == 9)
            cabecera.insert(cabecera.end(), {{"FECHAPREVENTREGA", Dia(3, 8)},
                                             {"ESTADOPEDIDO", 0},
                                             {"POSIBLECLIENTE_", 0}});
    }
    // The 30 here must equal the amount that Anticipo books for the same document. Kinds whose
    // advance is 0 leave both columns out.
    if (c.anticipo) cabecera.insert(cabecera.end(), {{"ANTICIPO", 30.0}, {"ANTICIPOTOTAL", 30.0}});
    Fila(tr, Cabecera(c), cabecera);

    Fila(tr, Lineas(c), Linea(c, 0, "ART1"));
    Fila(tr, Lineas(c), Linea(c, 1, "ART2"));
    Fila(tr, c.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL",
         {{"TIPO_", c.tipo},
          {"SERIE_", 3},
          {"NUMERO_", c.numero},
          {"NUM_LIN", 1},
          {"PROPIEDAD_", "COLOR"},
          {"DESGLOSE_", 7},
          {"ARTICULO_", "ART2"},
          {"VALOR_", "R"},
          {"VALOR_LIN", "Rojo"}});
    if (!c.compra)
        Fila(tr, "FACE_AMP_LIN_FAC",
             {{"TIPO_", c.tipo},
              {"SERIE_", 3},
              {"NUMERO_", c.numero},
              {"NUM_LIN", 0},
              {"REF_CONTRATO_EMI", "C-7"},
              {"FECHA_CONTRATO_EMI", Dia(2, 1).date()},
              {"INFO_ADICIONAL", "Pedido por teléfono"},
              {"NUM_LIN_PEDIDO", 2.0},
              {"INDICAR_NUM_ALB", "S"},
              {"PERIOD_INI", Dia(3, 1).date()}});
}

// Line 0 of one document refers to line 0 of the other, both ways.
inline void Enlace(db::Transaction &tr, bool compra, int tipo, int numero, int tipoRef, int numeroRef) {
    const std::string tabla = compra ? "REFERENCIASENTRADA" : "REFERENCIASSALIDA", es = compra ? "'E'" : "'S'";
    // The parameter tr_ is the type of the referred document, an int; the captured tr is the
    // transaction.
    const auto fila = [&](int t, int n, int tr_, int nr) {
        Exec(tr, "INSERT INTO " + tabla +
                     " (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES, ES_REF) "
                     "VALUES (" + std::to_string(t) + ", 3, " + std::to_string(n) + ", 0, " + std::to_string(tr_) +
                     ", 3, " + std::to_string(nr) + ", 0, " + es + ", " + es + ")");
    };
    // For the sales order and its quote this writes 9/3/102 to 8/3/101 and then the reverse, so
    // either document finds the other from its own key.
    fila(tipo, numero, tipoRef, numeroRef);
    fila(tipoRef, numeroRef, tipo, numero);
}

// An advance of 30 taken on the kind's document, as its save writes it:
// movement 1 books it, movement 2 (concept 5) records it.
inline void Anticipo(db::Transaction &tr, const Clase &c) {
    // The key takes 12 characters plus the closing zero: order 102 gives 0003/0000102. Even a
    // ten-digit number still fits in 16.
    char clave[16];
    std::snprintf(clave, sizeof clave, "0003/%07d", c.numero);
    const std::string concepto = std::string("Anticipo ") + (c.tipo == 9 ? "Pedido " : "Albarán ") + clave;
    Fila(tr, "VENCIMIENTO", {{"VENCIMIENTO_", c.anticipo},
                             {"TIPO", c.compra ? "B" : "A"},
                             {"FECHA", Dia(3, 1).date()},
                             {"CONCEPTO", concepto},
                             {"IMPORTE", 30.0},
                             {"TIPOPAGO", "EF"},
                             {"REFERENCIA", ""},
                             {"VENDEDOR_", "V1"}});
    // This row ties the advance to its document. The party and number columns depend on the side,
    // and so does the table the row goes into.
    Columnas lado = {{"VENCIMIENTO_", c.anticipo}, {"SERIE_", 3}, {"TIPO_", c.tipo}, {"NUMERO", 1}};
    if (c.compra)
        lado.insert(lado.end(), {{"PROVEEDOR_", "P1"}, {"NUMEROENTRADA_", c.numero}});
    else
        lado.insert(lado.end(), {{"CLIENTE_", 21}, {"NUMEROSALIDA_", c.numero}});
    Fila(tr, c.compra ? "VTOANTIPAGO" : "VTOANTICOBRO", lado);
    const std::string t = c.compra ? "P" : "C";
    for (int numero : {1, 2}) {
        // The comparison flips the side for purchases. In sales, movement 1 is a debit of 30 and
        // movement 2 a credit of 30; in purchases it is the other way round, so each pair
        // balances.
        const bool debe = (numero == 1) != c.compra;
        Fila(tr, "MOVIMIENTOCARTERA", {{"FECHA", Dia(3, 1).date()},
                                       {"TIPO_", t},
                                       {"CONCEPTO_", numero == 2 ? db::Value(5) : db::Value()},
                                       {"VENCIMIENTO_", c.anticipo},
                                       {"NUMERO", numero},
                                       {"CONCEPTO", concepto},
                                       {"DEBE", debe ? 30.0 : 0.0},
                                       {"HABER", debe ? 0.0 : 30.0},
                                       {"CONTABILIZADO", "N"},
                                       {"CONTRAPARTIDA", numero == 2 ? db::Value("43800000") : db::Value()},
                                       {"SUBTIPO", "A"},
                                       {"USADO", 0.0},
                                       {"VENDEDOR_", "V1"}});
    }
}

}  // namespace detalle

// The books in the transaction; each document then read by a fresh object
// and saved once by this program, as the user's save leaves it; then what
// later use leaves: 12 of the order's advance applied to its note with a
// regularisation booked on it.
inline void Escribir(db::Transaction &tr) {
    using namespace detalle;
    Maestros(tr);
    for (const Clase &c : Clases()) {
        Documento(tr, c);
        if (c.anticipo) Anticipo(tr, c);
    }
    // The links wait until the six documents are in, because each link names two of them. With
    // base 100, order 102 refers to quote 101 and note 103 to order 102.
    for (bool compra : {false, true}) {
        const int base = compra ? 200 : 100;
        Enlace(tr, compra, 9, base + 2, 8, base + 1);
        Enlace(tr, compra, 10, base + 3, 9, base + 2);
    }
    {
        db::Query q(tr);
        db::Statement s(tr);
        for (const Clase &c : Clases()) {
            auto d = Nuevo(c, c.numero);
            // ASSERT_EQ needs a function that returns void, and on failure it leaves only
            // Escribir. A caller that does not check HasFatalFailure goes on with half-written
            // books.
            ASSERT_EQ(d->Consultar(q), 1) << c.nombre;
            ASSERT_EQ(d->Guardar(s), 1) << c.nombre;
        }
    }
    for (bool compra : {false, true}) {
        // The rows from here on come after the saves because they stand for later use; written
        // earlier, they would already be there when the documents are read and saved.
        const int pedido = compra ? 711 : 701;
        const std::string t = compra ? "P" : "C";
        // No TIPO_ condition is needed, as the advance ids of the two sides differ. Of the 30
        // taken, 12 are now used and 18 remain.
        Exec(tr, "UPDATE MOVIMIENTOCARTERA SET USADO = 12 WHERE NUMERO = 2 AND VENCIMIENTO_ = " +
                     std::to_string(pedido));
        // The regularisation of 1 is booked as movement 3, on the same side as movement 2: credit
        // for sales, debit for purchases. Unlike the first two movements it has CONTABILIZADO at
        // S.
        Fila(tr, "MOVIMIENTOCARTERA", {{"FECHA", Dia(3, 20).date()},
                                       {"TIPO_", t},
                                       {"CONCEPTO_", 6},
                                       {"VENCIMIENTO_", pedido},
                                       {"NUMERO", 3},
                                       {"CONCEPTO", "Regularización"},
                                       {"DEBE", compra ? 1.0 : 0.0},
                                       {"HABER", compra ? 0.0 : 1.0},
                                       {"CONTABILIZADO", "S"},
                                       {"SUBTIPO", "A"}});
        // IMPORTE_REF repeats the 12 put into USADO, so the two must change together. The row
        // leads from the order, 102 or 202, to its note, 103 or 203.
        Fila(tr, "REFERENCIASVTO", {{"VENCIMIENTO_", pedido},
                                    {"ES", compra ? "E" : "S"},
                                    {"SERIE_", 3},
                                    {"NUMERODOC_", compra ? 202 : 102},
                                    {"TIPODOC_", 9},
                                    {"SERIE_REF", 3},
                                    {"TIPO_REF", 10},
                                    {"NUMDOC_REF", compra ? 203 : 103},
                                    {"IMPORTE_REF", 12.0}});
    }
    // Days pass: every line was last written on 4 March.
    for (const char *lineas : {"LINEASALIDA", "LINEAENTRADA"})
        Exec(tr, std::string("UPDATE ") + lineas + " SET HORA = '2026-03-04 10:30:15'");
}

}  // namespace libros
