// A delivery note invoiced at two and three terminals at once, each on its
// own thread and connection: every terminal read the note free and saves a
// new invoice of it under the invoice number it was given (the same for
// all). One keeps its invoice; every other is refused whole, in Spanish,
// naming its invoice and the note another terminal invoiced first, before
// its invoice meets the other's number; the note is invoiced once.
// Terminals each invoicing a note of their own are never refused.
#include "framework/Serie.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "testsupport/ALaVez.h"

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

}  // namespace
