// A delivery note invoiced at two and three terminals at once, each on its
// own thread and connection: every terminal read the note free and saves a
// new invoice of it under the invoice number it was given (the same for
// all). One keeps its invoice; every other is refused whole, in Spanish,
// naming its invoice and the note another terminal invoiced first, before
// its invoice meets the other's number; the note is invoiced once.
// Terminals each invoicing a note of their own are never refused.
//
// An invoice whose due dates are rewritten (an update or a delete of the
// invoice) gives back the advance it used while other terminals use the
// same advance: none of them is refused, and every use and give-back counts.
#include "framework/Serie.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "testsupport/ALaVez.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VtoAnticipoCobro.h"
#include "treasury/VtoAnticipoPago.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

namespace {

using testsupport::TestDatabase;

std::string N(int n) { return std::to_string(n); }
// Every note in a series of its own, so that the invoices of terminals that
// each invoice their own never meet for a number.
int Serie(int n) { return 100 + n; }

void Libros(TestDatabase &base) { base.exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')"); }

// Note 1 of source n's series, not invoiced, of a customer (a supplier) of
// its own: an invoice writes its party's balance, which is not what is
// checked here.
template <bool compra>
void Nota(TestDatabase &base, int n) {
    const std::string serie = N(Serie(n));
    base.exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (" + serie + ", 'Serie')");
    if (compra) {
        base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P" + N(n) + "', 'Harinas')");
        base.exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, FECHA, PROVEEDOR_, ALMACEN_) "
                  "VALUES (10, " + serie + ", 1, '2026-03-05', 'P" + N(n) + "', 'A1')");
    } else {
        base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (" + N(1000 + n) + ", 'Bar Sol')");
        base.exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, FECHA, CLIENTE_, ALMACEN_) "
                  "VALUES (10, " + serie + ", 1, '2026-03-05', " + N(1000 + n) + ", 'A1')");
    }
}

// Invoice 1 of the note's series gathering note 1 of source n, as the
// terminal's screen holds it once it read the note.
template <bool compra>
std::shared_ptr<TDocumento> Factura(db::Transaction &tr, int n) {
    db::Query q(tr);
    if constexpr (compra) {
        TAlbaranCompra nota;
        nota.Serie->SetSerie(Serie(n));
        nota.SetNumero(1);
        if (nota.Consultar(q) != 1) throw std::runtime_error("the note was not read");
        auto f = std::make_shared<TFacturaEntradaAlmacen>();
        f->Serie->SetSerie(Serie(n));
        if (f->AgregarAlbaran(&nota, q) <= 0) throw std::runtime_error("the invoice did not gather the note");
        f->SetNumero(1);
        return f;
    } else {
        TAlbaranVenta nota;
        nota.Serie->SetSerie(Serie(n));
        nota.SetNumero(1);
        if (nota.Consultar(q) != 1) throw std::runtime_error("the note was not read");
        auto f = std::make_shared<TFacturaSalidaAlmacen>();
        if (!f->AgregarAlbaran(&nota, &q, nullptr)) throw std::runtime_error("the invoice did not gather the note");
        f->SetNumero(1);
        return f;
    }
}

template <bool compra>
testsupport::Toma Facturado(const char *nombre) {
    const char *tabla = compra ? "ENTRADAALMACEN" : "SALIDAALMACEN";
    const char *facturas = compra ? "FACTURACOMPRA" : "FACTURA";
    const char *serieFacturas = compra ? "SERIEFAC_" : "SERIE_";
    return {nombre,
            Libros,
            Nota<compra>,
            [](db::Transaction &tr, int, int n) -> std::function<void()> {
                std::shared_ptr<TDocumento> factura = Factura<compra>(tr, n);
                return [factura, &tr] {
                    db::Statement s(tr);
                    factura->Guardar(s);
                };
            },
            [](int, int n) { return std::string(compra ? "la factura de compra " : "la factura ") + N(Serie(n)) + "/1"; },
            [](int n) {
                return std::string("otro terminal ya ha facturado el albarán de ") + (compra ? "compra " : "venta ") +
                       N(Serie(n)) + "/1 en la factura " + N(Serie(n)) + "/1.";
            },
            [=](TestDatabase &base, int n) -> ::testing::AssertionResult {
                const std::string serie = N(Serie(n));
                const double guardadas =
                    base.scalar(std::string("SELECT COUNT(*) FROM ") + facturas + " WHERE " + serieFacturas + " = " +
                                serie)
                        .toDouble();
                const std::string facturado =
                    base.scalar(std::string("SELECT FACTURADO FROM ") + tabla + " WHERE TIPO_ = 10 AND SERIE_ = " + serie)
                        .toString();
                if (guardadas == 1 && facturado == "S") return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << guardadas << " invoices stored, the note's FACTURADO '"
                                                     << facturado << "'";
            }};
}

ZEL_TOMAS_A_LA_VEZ(FacturadoALaVez,
                   (std::vector{Facturado<false>("AlbaranVenta"), Facturado<true>("AlbaranCompra")}), 4, 2);

// Advance 900 of 1000 (a customer's, or a supplier's on the purchase side).
// Round n: invoice 4/n, stored before the round, whose due date 10+n
// mirrors 5 of it (its movement 2, VTO_REF 900), the advance's USADO grown
// by those 5; terminal 0 rewrites the invoice's due dates (giving the 5
// back) while every other terminal uses 1 of the advance.
template <bool compra>
testsupport::Importe AnticipoDevuelto(const char *nombre) {
    auto esperado = std::make_shared<double>(0);
    const std::string tipo = compra ? "'P'" : "'C'";
    return {nombre,
            [=](TestDatabase &base) {
                *esperado = 0;
                base.exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (4, 'Facturas')");
                base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (21, 'Ana', 0, 0, 0)");
                base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, DEBE, HABER, SALDO) VALUES ('P1', 'Harinas', 0, 0, 0)");
                base.exec(std::string("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (900, ") +
                          (compra ? "'B'" : "'A'") + ", 1000)");
                base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (900, 1, " + tipo +
                          ", 1000)");
                base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, HABER, SUBTIPO, USADO) VALUES "
                          "(900, 2, " + tipo + ", 1000, 'A', 0)");
            },
            [=](TestDatabase &base, int n) {
                const std::string id = N(10 + n);
                base.exec(std::string("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (") + id + ", " +
                          (compra ? "'P'" : "'C'") + ", 50)");
                if (compra)
                    base.exec("INSERT INTO VENCIMIENTOPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, FACTURA_, NUMERO) "
                              "VALUES (" + id + ", 'P1', 4, " + N(n) + ", 1)");
                else
                    base.exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO) VALUES (" +
                              id + ", 21, 4, " + N(n) + ", 1)");
                base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, " +
                          std::string(compra ? "HABER" : "DEBE") + ") VALUES (" + id + ", 1, " + tipo + ", 50)");
                base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, " +
                          std::string(compra ? "DEBE" : "HABER") + ", VTO_REF, NUM_REF) VALUES (" + id + ", 2, " + tipo +
                          ", 5, 900, 2)");
                base.exec("UPDATE MOVIMIENTOCARTERA SET USADO = USADO + 5 WHERE VENCIMIENTO_ = 900 AND NUMERO = 2");
                *esperado += 5;
            },
            [](db::Transaction &tr, int t, int n) -> std::function<void()> {
                db::Query q(tr);
                if (t == 0) {
                    if constexpr (compra) {
                        auto f = std::make_shared<TFacturaEntradaAlmacen>();
                        f->Serie->SetSerie(4);
                        f->SetNumero(n);
                        f->Proveedor->SetCodigo("P1");
                        if (f->Proveedor->Consultar(q) != 1) throw std::runtime_error("the supplier was not read");
                        return [f, &tr] {
                            db::Statement s(tr);
                            if (f->EliminarVencimientos(s) != 1) throw std::runtime_error("no due date was rewritten");
                        };
                    } else {
                        auto f = std::make_shared<TFacturaSalidaAlmacen>();
                        f->Serie->SetSerie(4);
                        f->SetNumero(n);
                        f->Cliente.SetCodigo(21);
                        f->Cliente.ConsultarSaldo(q);
                        return [f, &tr] {
                            db::Statement s(tr);
                            if (f->EliminarVencimientos(s) != 1) throw std::runtime_error("no due date was rewritten");
                        };
                    }
                }
                std::shared_ptr<TVtoAnticipo> anticipo;
                if constexpr (compra) anticipo = std::make_shared<TVtoAnticipoPago>();
                else anticipo = std::make_shared<TVtoAnticipoCobro>();
                anticipo->SetCodigo(900);
                anticipo->LoadMovimientos(q);
                TMovimientoCartera *segundo = nullptr;
                for (const auto &m : anticipo->Movimientos)
                    if (m && m->NUMERO == 2) segundo = m.get();
                if (!segundo) throw std::runtime_error("the advance's movement 2 was not read");
                return [anticipo, segundo, &tr] {
                    db::Statement s(tr);
                    if (segundo->ActualizarUsado(s, 1) != 1) throw std::runtime_error("the advance was not used");
                };
            },
            [](int t, int n) { return t == 0 ? "la factura 4/" + N(n) : std::string("el anticipo 900"); },
            true,
            [=](TestDatabase &base, int, const std::vector<bool> &guardados) -> ::testing::AssertionResult {
                *esperado += guardados[0] ? -5 : 0;
                for (std::size_t t = 1; t < guardados.size(); ++t) *esperado += guardados[t] ? 1 : 0;
                const double usado =
                    base.scalar("SELECT USADO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = 900 AND NUMERO = 2").toDouble();
                if (usado == *esperado) return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << "the advance has " << usado << " used where " << *esperado
                                                     << " is right";
            }};
}

class AnticipoDevueltoALaVez : public ::testing::TestWithParam<std::tuple<testsupport::Importe, int>> {};

TEST_P(AnticipoDevueltoALaVez, EveryUseAndGiveBackCountsAndNoneIsRefused) {
    EXPECT_TRUE(testsupport::ImporteCuadra(std::get<0>(GetParam()), std::get<1>(GetParam()), 20));
}

INSTANTIATE_TEST_SUITE_P(Anticipos, AnticipoDevueltoALaVez,
                         ::testing::Combine(::testing::Values(AnticipoDevuelto<false>("FacturaVenta"),
                                                              AnticipoDevuelto<true>("FacturaCompra")),
                                            ::testing::Values(2, 3)),
                         testsupport::NombreDeImporte);

}  // namespace
