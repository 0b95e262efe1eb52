// Taking a purchase order's pending lines over into a purchase delivery
// note on the real engine: the header and the pending quantities, the
// sources that give nothing, the order's prospect made a supplier through
// scripted input boxes, and the split by breakdown quantities.
#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "catalogue/Propiedad.h"
#include "framework/Abort.h"
#include "framework/Magnitud.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "parties/FormaEnvio.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/PedidoCompra.h"
#include "testsupport/MasterDbTest.h"
#include "testsupport/MessageRecorder.h"
#include "treasury/FormaPago.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::MessageRecorder;

// to_string writes six decimals, so the zeros at the end are cut and then a bare point: 12 goes
// from "12.000000" through "12." to "12", and 2.5 stays "2.5". Zero keeps its first digit because
// the search stops at the point.
std::string N(double n) {
    std::string t = std::to_string(n);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t;
}

// The same wording is expected whether the code was taken or the last answer was blank.
const char *const kPregunta =
    "El código del posible proveedor ya existe en la tabla proveedores. Introduzca un código válido:";

// Pedido builds each order twice, as rows and as an object in memory, and the tests check both
// sides after ServirDocumento, since it changes the object's lines and the stored served
// quantities.
class AlbaranCompraServirTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANCOMPRA) VALUES (3, 'Tienda', 5)");
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (4, 'Obra')");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF) VALUES ('P1', 'Harinas Sur', 'B1')");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF) VALUES ('P2', 'Aceites Norte', 'B2')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        // Note 5 of series 3 is taken: the first free one is 6.
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (10, 3, 5)");
    }

    // In the tests servido goes with the quantities: 0 when nothing has been served, 2 when part
    // has, as in {10, 4, 2}, and 1 when all has, as in {5, 5, 1}.
    struct Linea {
        double cantidad;
        double servida;
        int servido;
    };

    // Purchase order 9/serie/numero of the supplier with one stored line per
    // entry (loaded as a caller loads it) and the header a note takes.
    TPedidoCompra &Pedido(int numero, const std::vector<Linea> &lineas, int serie = 3,
                          const std::string &proveedor = "P1") {
        // Only the key of the header is stored. Its other values exist just in the object, so what
        // a note takes from them must come from memory.
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (9, " + N(serie) + ", " + N(numero) +
             ")");
        auto p = std::make_unique<TPedidoCompra>();
        p->Serie->SetSerie(serie);
        p->SetNumero(numero);
        p->Proveedor->SetCodigo(proveedor);
        // An empty supplier code leaves the name empty too, which is how the prospect test makes
        // an order without a supplier.
        p->Proveedor->SetNombre(proveedor.empty() ? "" : "Harinas Sur");
        p->Almacen->SetCodigo("A1");
        p->Vendedor->SetVendedor("V1");
        p->SetPorDto(5);
        p->SetPortes(12);
        p->SetNumBultos(3);
        p->SetPorRecFinanciero(2);
        p->FormaPago->SetCodigo(4);
        p->FormaEnvio->FORMAENVIO_ = "MRW";
        p->IvaPortes->IVA_ = 2;
        for (std::size_t i = 0; i < lineas.size(); ++i) {
            Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_SERVIDA, "
                 "SERVIDO) VALUES (9, " +
                 N(serie) + ", " + N(numero) + ", " + N(double(i)) + ", 'ART', " + N(lineas[i].cantidad) + ", " +
                 N(lineas[i].servida) + ", " + N(lineas[i].servido) + ")");
            auto l = std::make_unique<TLineaAlmacen>();
            // A plain pointer back to the order. It stays valid because moving the unique_ptr into
            // pedidos_ does not move the order itself.
            l->DocumentoCompra = p.get();
            // Both line numbers equal the NUM_LIN of the row just inserted, so that the object and
            // its row can be matched when the served quantity is written.
            l->SetNumLinArt(static_cast<int>(i));
            l->NUM_LIN = static_cast<int>(i);
            l->Articulo.SetCodigo("ART");
            l->SetConcepto("Harina " + N(double(i)));
            l->SetCantidad(lineas[i].cantidad);
            l->SetCantServida(lineas[i].servida);
            l->SetServido(lineas[i].servido);
            l->SetPrecio(4);
            p->Lineas.push_back(std::move(l));
        }
        pedidos_.push_back(std::move(p));
        // The reference outlives later calls: when the vector grows it moves the pointers, not the
        // orders.
        return *pedidos_.back();
    }

    // Reads the row and not the object, so a quantity changed only in memory shows up as a
    // difference.
    double Servida(int numero, int numLin, int serie = 3) {
        return Scalar("SELECT CANT_SERVIDA FROM LINEAENTRADA WHERE TIPO_=9 AND SERIE_=" + N(serie) +
                      " AND NUMERO_=" + N(numero) + " AND NUM_LIN=" + N(numLin))
            .toDouble();
    }
    int Contar(const std::string &tabla, const std::string &donde = "1=1") {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }
    // REFERENCIASENTRADA rows from the note's line to the order's line and back.
    std::pair<int, int> Enlaces(int nota, int numLin, int pedido, int numLinPedido) {
        // The series is fixed at 3 on both sides, so this finds links only between notes and
        // orders of that series.
        const std::string a = "TIPO_=10 AND SERIE_=3 AND NUMERO_=" + N(nota) + " AND NUM_LIN=" + N(numLin) +
                              " AND TIPO_REF=9 AND SERIE_REF=3 AND NUMERO_REF=" + N(pedido) +
                              " AND NUM_LIN_REF=" + N(numLinPedido);
        const std::string b = "TIPO_=9 AND SERIE_=3 AND NUMERO_=" + N(pedido) + " AND NUM_LIN=" + N(numLinPedido) +
                              " AND TIPO_REF=10 AND SERIE_REF=3 AND NUMERO_REF=" + N(nota) +
                              " AND NUM_LIN_REF=" + N(numLin);
        return {Contar("REFERENCIASENTRADA", a), Contar("REFERENCIASENTRADA", b)};
    }

    // Owns the orders until the test ends, which keeps the references returned by Pedido usable.
    std::vector<std::unique_ptr<TPedidoCompra>> pedidos_;
};

TEST_F(AlbaranCompraServirTest, AnEmptyNoteTakesTheHeaderAndThePendingQuantities) {
    TPedidoCompra &pedido = Pedido(12, {{5, 5, 1}, {10, 4, 2}});
    TAlbaranCompra nota;
    MessageRecorder mensajes;
    ASSERT_EQ(nota.ServirDocumento(&pedido, *q_, *s_), 1);
    EXPECT_TRUE(mensajes.empty());

    EXPECT_TRUE(nota.GetNuevo());
    EXPECT_TRUE(nota.GetModificado());
    EXPECT_EQ(nota.Serie->SERIE_, 3);
    EXPECT_EQ(nota.Serie->DESCRIPCION, "Tienda");  // read
    // The free number is found by passing over note 5, which SetUp stored.
    EXPECT_EQ(nota.GetNumero(), 6);
    EXPECT_GT(nota.Fecha.days(), 40000);
    EXPECT_EQ(nota.Vendedor->VENDEDOR_, "V1");
    EXPECT_EQ(nota.Proveedor->PROVEEDOR_, "P1");
    EXPECT_EQ(nota.NOMPROVEEDOR, "Harinas Sur");
    EXPECT_EQ(nota.Almacen->ALMACEN_, "A1");
    EXPECT_EQ(nota.FormaPago->FORMAPAGO_, 4);
    EXPECT_EQ(nota.FormaEnvio->FORMAENVIO_, "MRW");
    EXPECT_EQ(nota.IvaPortes->IVA_, 2);
    EXPECT_DOUBLE_EQ(nota.PORDTO, 5);
    EXPECT_DOUBLE_EQ(nota.PORTES, 12);
    EXPECT_EQ(nota.NUMBULTOS, 3);
    EXPECT_DOUBLE_EQ(nota.GetPorRecFinanciero(), 2);

    // The served line stays behind; the other comes over with what is pending.
    ASSERT_EQ(nota.Lineas.size(), 1u);
    const TLineaAlmacen &nueva = *nota.Lineas[0];
    // The new line must belong to the note; a pointer kept from the order line would tie it to the
    // wrong document.
    EXPECT_EQ(nueva.DocumentoCompra, &nota);
    EXPECT_EQ(nueva.DocumentoVenta, nullptr);
    EXPECT_EQ(nueva.NUM_LIN_ART, 0);
    EXPECT_EQ(nueva.CONCEPTO, "Harina 1");
    EXPECT_DOUBLE_EQ(nueva.PRECIO, 4);
    // 10 ordered less 4 served gives 6, not the full quantity of the order line.
    EXPECT_DOUBLE_EQ(nueva.CANTIDAD, 6);
    EXPECT_DOUBLE_EQ(nueva.CANT_SERVIDA, 6);

    // The order line is served in memory; its row has 4 + 6.
    const TLineaAlmacen &origen = *pedido.Lineas[1];
    // The state goes from 2 to 1 while the ordered quantity stays at 10, so only the served side
    // of the order line changes.
    EXPECT_EQ(origen.SERVIDO, 1);
    EXPECT_DOUBLE_EQ(origen.CANT_SERVIDA, 10);
    EXPECT_DOUBLE_EQ(origen.CANTIDAD, 10);
    EXPECT_DOUBLE_EQ(Servida(12, 1), 10);
    EXPECT_DOUBLE_EQ(Servida(12, 0), 5);

    // Linked both ways in the database, no pointer left between the two.
    EXPECT_EQ(Enlaces(6, 0, 12, 1), std::make_pair(1, 1));
    // One row in each direction for the one line taken; the line already served adds none.
    EXPECT_EQ(Contar("REFERENCIASENTRADA"), 2);
    EXPECT_EQ(nueva.LineaEnlazada, nullptr);
    EXPECT_EQ(origen.LineaEnlazada, nullptr);
    // The note itself is not saved.
    EXPECT_EQ(Contar("ENTRADAALMACEN", "TIPO_=10"), 1);
    // The one header counted above is the note from SetUp, so neither a header nor lines were
    // written for the new note.
    EXPECT_EQ(Contar("LINEAENTRADA", "TIPO_=10"), 0);
}

// Once a note has lines its series and supplier are settled, so an order that differs in either
// must give nothing and be left as it was.
TEST_F(AlbaranCompraServirTest, WhatANoteWithLinesTakesOver) {
    struct Caso {
        const char *nombre;
        int serie;
        const char *proveedor;
        int resultado;
    };
    // The expected result serves both as the return value and as the number of lines added, which
    // the checks below use in their sums.
    const std::vector<Caso> casos = {
        {"same series and supplier", 3, "P1", 1},
        {"another supplier's lines", 3, "P2", 0},
        {"another series", 4, "P1", 0},
    };
    int numero = 20;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new order number for each case, 21 to 23, keeps the rows and links of one case out of
        // the counts of the next. Each order has 8 ordered and 2 served, so 6 are pending.
        TPedidoCompra &pedido = Pedido(++numero, {{8, 2, 2}}, c.serie, c.proveedor);
        TAlbaranCompra nota;
        nota.Serie->SetSerie(3);
        nota.SetNumero(5);
        nota.Proveedor->SetCodigo("P1");
        nota.SetNuevo(false);
        nota.SetModificado(false);
        // This line is what makes the note one with lines. It takes number 0, so a line taken over
        // has to follow as number 1.
        nota.Lineas.push_back(std::make_unique<TLineaAlmacen>());
        nota.Lineas[0]->DocumentoCompra = &nota;
        nota.Lineas[0]->SetNumLinArt(0);

        EXPECT_EQ(nota.ServirDocumento(&pedido, *q_, *s_), c.resultado);
        // The header stays the note's either way.
        EXPECT_EQ(nota.GetNumero(), 5);
        EXPECT_FALSE(nota.GetNuevo());
        EXPECT_EQ(nota.Lineas.size(), 1u + c.resultado);
        // A line taken over raises the stored quantity from 2 to 2 + 6 = 8; a refused one stays at
        // 2.
        EXPECT_DOUBLE_EQ(Servida(numero, 0, c.serie), c.resultado ? 8 : 2);
        EXPECT_EQ(pedido.Lineas[0]->SERVIDO, c.resultado ? 1 : 2);
        if (c.resultado) {
            EXPECT_EQ(nota.Lineas[1]->NUM_LIN_ART, 1);
            EXPECT_DOUBLE_EQ(nota.Lineas[1]->CANTIDAD, 6);
            EXPECT_EQ(Enlaces(5, 1, numero, 0), std::make_pair(1, 1));
        } else {
            // Looks for the order's number on either side, so a link left in just one direction
            // would be found too.
            EXPECT_EQ(Contar("REFERENCIASENTRADA", "NUMERO_REF=" + N(numero) + " OR NUMERO_=" + N(numero)), 0);
        }
    }
}

TEST_F(AlbaranCompraServirTest, NothingComesFromNoSourceOrAFullyServedOne) {
    TPedidoCompra &pedido = Pedido(30, {{8, 2, 2}});
    // The line still has 6 pending, so it is the state of the header alone that makes the order
    // give nothing.
    pedido.SetEstadoServido(1);
    TAlbaranCompra nota;
    EXPECT_EQ(nota.ServirDocumento(nullptr, *q_, *s_), 0);
    EXPECT_EQ(nota.ServirDocumento(&pedido, *q_, *s_), 0);
    EXPECT_TRUE(nota.Lineas.empty());
    EXPECT_EQ(nota.GetNumero(), 0);  // no header taken
    EXPECT_EQ(nota.Proveedor->PROVEEDOR_, "");
    EXPECT_DOUBLE_EQ(Servida(30, 0), 2);
    EXPECT_EQ(pedido.Lineas[0]->SERVIDO, 2);
}

// An order for a prospect: the supplier it already became, or a new one
// under the prospect's code, asked for again while that is taken or blank.
TEST_F(AlbaranCompraServirTest, TheOrdersProspectBecomesTheNotesSupplier) {
    struct Caso {
        const char *nombre;
        std::string posible;  // its code; its name is "Frutas " + code
        std::string enlazado;  // the supplier it already became
        std::vector<std::optional<std::string>> respuestas;
        std::string proveedor;  // the note's supplier; empty: cancelled
        std::size_t preguntas;
    };
    // The prospect's own code is tried first, and each code that is taken or blank costs one
    // question. In the third case P1, P2 and the blank answer give three questions before N1 is
    // accepted; in the last one P2 and P1 give two, and the second is cancelled.
    const std::vector<Caso> casos = {
        {"already a supplier", "PP1", "P2", {}, "P2", 0},
        {"its own code is free", "PP2", "", {}, "PP2", 0},
        {"taken, then taken, blank and free", "P1", "", {"P2", "  ", "N1"}, "N1", 3},
        {"cancelled", "P2", "", {"P1", std::nullopt}, "", 2},
    };
    int numero = 40;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A prospect that has not become a supplier is stored with NULL and not with an empty
        // text, and the cancelled case checks that it is still NULL.
        Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE, PROVEEDOR_) VALUES ('" + c.posible +
             "', 'Frutas " + c.posible + "', " + (c.enlazado.empty() ? "NULL" : "'" + c.enlazado + "'") + ")");
        TPedidoCompra &pedido = Pedido(++numero, {{10, 0, 0}}, 3, "");
        pedido.PosibleProveedor->SetCodigo(c.posible);
        // Cleared so that the flag found after a cancelled call is known to have been set by
        // ServirDocumento.
        pedido.SetModificado(false);
        // Counted in each pass because suppliers created by earlier cases, PP2 and N1, stay in the
        // table.
        const int proveedores = Contar("PROVEEDOR");
        MessageRecorder mensajes;
        // Answers are queued before the call and used in order; nullopt stands for a cancelled
        // box.
        for (const auto &r : c.respuestas) mensajes.answerInput(r);
        TAlbaranCompra nota;

        if (c.proveedor.empty()) {
            // Cancelling leaves by exception and not by a return of 0. No line, served quantity,
            // supplier or link may remain, although the order is marked as modified.
            EXPECT_THROW(nota.ServirDocumento(&pedido, *q_, *s_), EAbort);
            EXPECT_TRUE(pedido.GetModificado());
            EXPECT_TRUE(nota.Lineas.empty());
            EXPECT_DOUBLE_EQ(Servida(numero, 0), 0);
            EXPECT_EQ(Contar("PROVEEDOR"), proveedores);
            EXPECT_TRUE(Scalar("SELECT PROVEEDOR_ FROM POSIBLEPROVEEDOR WHERE POSIBLEPROVEEDOR_='" + c.posible + "'")
                            .isNull());
            EXPECT_TRUE(mensajes.messages().empty());
        } else {
            ASSERT_EQ(nota.ServirDocumento(&pedido, *q_, *s_), 1);
            EXPECT_EQ(nota.Proveedor->PROVEEDOR_, c.proveedor);
            EXPECT_EQ(nota.Lineas.size(), 1u);
            EXPECT_DOUBLE_EQ(Servida(numero, 0), 10);
            // The prospect's link to its supplier is checked in the order's object here and in the
            // table below, since both have to name the same code.
            EXPECT_EQ(pedido.PosibleProveedor->Proveedor->PROVEEDOR_, c.proveedor);
            EXPECT_EQ(Scalar("SELECT PROVEEDOR_ FROM POSIBLEPROVEEDOR WHERE POSIBLEPROVEEDOR_='" + c.posible + "'")
                          .toString(),
                      c.proveedor);
            if (c.enlazado.empty()) {
                // A new supplier from the prospect, announced once.
                const std::string nombre = "Frutas " + c.posible;
                EXPECT_EQ(nota.Proveedor->NOMBRE, nombre);
                EXPECT_EQ(nota.NOMPROVEEDOR, nombre);
                // Exactly one more supplier, stored under the accepted code with the prospect's
                // name, so the rejected answers created nothing.
                EXPECT_EQ(Contar("PROVEEDOR"), proveedores + 1);
                EXPECT_EQ(Scalar("SELECT NOMBRE FROM PROVEEDOR WHERE PROVEEDOR_='" + c.proveedor + "'").toString(),
                          nombre);
                ASSERT_EQ(mensajes.messages().size(), 1u);
                EXPECT_EQ(mensajes.last().message, "El posible proveedor " + nombre +
                                                       "\nha sido traspasado a la tabla proveedores \ncon código '" +
                                                       c.proveedor + "'");
                EXPECT_EQ(mensajes.last().caption, framework::applicationTitle());
                EXPECT_EQ(mensajes.last().flags & mb::IconMask, mb::IconInformation);
            } else {
                // The supplier it became, read.
                EXPECT_EQ(nota.Proveedor->NOMBRE, "Aceites Norte");
                EXPECT_EQ(Contar("PROVEEDOR"), proveedores);
                EXPECT_TRUE(mensajes.messages().empty());
            }
        }
        // The count also shows that no box appears when the prospect is already linked or its code
        // is free.
        ASSERT_EQ(mensajes.inputs().size(), c.preguntas);
        for (const auto &pregunta : mensajes.inputs()) {
            EXPECT_EQ(pregunta.caption, framework::applicationTitle());
            EXPECT_EQ(pregunta.prompt, kPregunta);
        }
    }
}

// A line whose article has dynamic property values becomes one line per
// breakdown with a quantity (sizes S, M and L of "Camisa").
TEST_F(AlbaranCompraServirTest, ALineIsSplitByItsBreakdownQuantities) {
    // seleccionado is a position counted from 0, while desgloses holds breakdown codes counted
    // from 1, so 0 and code 1 both mean size S.
    struct Caso {
        const char *nombre;
        bool dinamicas;
        bool cajas;
        std::vector<double> cantidades;  // per breakdown S, M, L
        int seleccionado;                // selected on the order line; -1: none
        double pendiente;
        std::vector<double> lineas;       // the note's quantities
        std::vector<int> desgloses;       // each line's selected breakdown code
        std::vector<double> suyas;        // that breakdown's quantity on the line
        std::vector<std::string> textos;  // each line's text
    };
    // With dynamic values, 2, 0 and 3 give two lines and the empty size is skipped. In boxes of 6
    // the lines keep the units, 12 and 18, while their breakdowns hold 12 / 6 = 2 and 18 / 6 = 3.
    // The selection on L, which has no quantity, must not carry over. Fixed values give one line
    // with all 5 pending, its text and selection unchanged.
    const std::vector<Caso> casos = {
        {"two of three", true, false, {2, 0, 3}, -1, 5, {2, 3}, {1, 3}, {2, 3}, {"Camisa Talla: S", "Camisa Talla: L"}},
        {"in boxes of 6, a stale selection", true, true, {12, 18, 0}, 2, 30, {12, 18}, {1, 2}, {2, 3},
         {"Camisa Talla: S", "Camisa Talla: M"}},
        {"fixed values", false, false, {2, 0, 3}, 0, 5, {5}, {1}, {2}, {"Camisa"}},
    };
    int numero = 60;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TPedidoCompra &pedido = Pedido(++numero, {{c.pendiente, 0, 0}});
        TLineaAlmacen &linea = *pedido.Lineas[0];
        linea.SetConcepto("Camisa");
        TArticulo &articulo = linea.Articulo;
        articulo.SetNombre("Camisa");
        // The factor is 6 in each case but counts only when the magnitude goes by boxes: the first
        // case keeps 2 and 3 undivided.
        articulo.SetFactor(6);
        articulo.Magnitud->SetPorCajas(c.cajas);
        auto talla = std::make_unique<TPropiedad>();
        talla->SetCodigo("TALLA");
        talla->SetNombre("Talla");
        talla->VALORESDINAMICOS = c.dinamicas;
        articulo.Propiedades->Add(std::move(talla));
        const char *valores[] = {"S", "M", "L"};
        for (int k = 0; k < 3; ++k) {
            auto d = std::make_unique<TDesglose>();
            d->SetCodigo(k + 1);
            auto v = std::make_unique<TValorPropiedad>();
            v->SetValor(valores[k]);
            v->SetDescripcion(valores[k]);
            d->AddValor(std::move(v));
            d->Cantidad = c.cantidades[k];
            d->Seleccionado = k == c.seleccionado;
            articulo.Desgloses->Add(std::move(d));
        }

        TAlbaranCompra nota;
        ASSERT_EQ(nota.ServirDocumento(&pedido, *q_, *s_), 1);
        ASSERT_EQ(nota.Lineas.size(), c.lineas.size());
        for (std::size_t i = 0; i < c.lineas.size(); ++i) {
            SCOPED_TRACE("line " + N(double(i)));
            const TLineaAlmacen &l = *nota.Lineas[i];
            EXPECT_EQ(l.NUM_LIN_ART, static_cast<int>(i));
            EXPECT_DOUBLE_EQ(l.CANTIDAD, c.lineas[i]);
            EXPECT_DOUBLE_EQ(l.CANT_SERVIDA, c.lineas[i]);
            EXPECT_EQ(l.CONCEPTO, c.textos[i]);
            // Lines made by the split are marked as processed; a line taken over whole is not.
            EXPECT_EQ(l.Procesada, c.dinamicas ? 1 : 0);
            EXPECT_EQ(l.DocumentoCompra, &nota);
            EXPECT_EQ(l.LineaEnlazada, nullptr);
            // Only its own breakdown is selected, and holds its quantity.
            const TConjuntoDesgloses &desgloses = *l.Articulo.Desgloses;
            EXPECT_EQ(desgloses.GetIdSeleccionado(), c.desgloses[i]);
            for (int k = 0; k < 3; ++k) {
                const TDesglose &d = *desgloses.GetItem(k);
                EXPECT_EQ(d.Seleccionado, d.DESGLOSE_ == c.desgloses[i]) << "breakdown " << k;
                // The quantities are compared only after a split, where the other sizes must be
                // set to 0 so that no line repeats what another one holds.
                if (c.dinamicas) {
                    EXPECT_DOUBLE_EQ(d.Cantidad, d.DESGLOSE_ == c.desgloses[i] ? c.suyas[i] : 0) << "breakdown " << k;
                }
            }
            EXPECT_EQ(Enlaces(6, static_cast<int>(i), numero, 0), std::make_pair(1, 1));
        }
        EXPECT_EQ(linea.LineaEnlazada, nullptr);
        // The one order line receives the sum of its parts, 2 + 3 = 5 or 12 + 18 = 30, so a later
        // part must add to the earlier one and not replace it.
        EXPECT_DOUBLE_EQ(Servida(numero, 0), c.pendiente);
    }
}

}  // namespace
