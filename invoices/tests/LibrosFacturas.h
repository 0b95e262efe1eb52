#pragma once
// A shop's invoices of every kind as ordinary use leaves them, over the stock
// books (stockdocs/tests/LibrosAlmacen.h), for the tests that read them, save
// them again and have their saves refused: sales invoice 3/60 gathering
// delivery note 103, with its public-sector e-invoice extension; purchase
// invoice 3/60 gathering purchase note 203; point-of-sale invoice 3/25 at
// register 3 with two lines and two payments. Each was made and saved by
// this program.
#include "invoices/FacturaEntradaAlmacen.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "invoices/FacturaTPV.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/tests/LibrosAlmacen.h"
#include "tickets/tests/LineasPrueba.h"
#include "treasury/Caja.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace facturas_libros {

enum class Tipo { Venta, Compra, TPV };

// One kind of invoice in the books.
struct Clase {
    const char *nombre;
    Tipo tipo;
    int numero;                // its invoice in the books
    const char *registro;      // how a refusal names that invoice
    int libre;                 // a number of the series no invoice holds
    const char *registroLibre; // how a refusal names an invoice of that number
};

inline void PrintTo(const Clase &c, std::ostream *os) { *os << c.nombre; }

inline const std::vector<Clase> &Clases() {
    static const std::vector<Clase> clases = {
        {"FacturaVenta", Tipo::Venta, 60, "la factura 3/60", 61, "la factura 3/61"},
        {"FacturaCompra", Tipo::Compra, 60, "la factura de compra 3/60", 61, "la factura de compra 3/61"},
        {"FacturaTPV", Tipo::TPV, 25, "la factura TPV 3/25", 26, "la factura TPV 3/26"},
    };
    return clases;
}

// The header's table and the condition that selects the invoice's row.
inline const char *Cabecera(const Clase &c) { return c.tipo == Tipo::Compra ? "FACTURACOMPRA" : "FACTURA"; }
inline std::string ClaveCabecera(const Clase &c, int numero = 0) {
    return std::string(c.tipo == Tipo::Compra ? "SERIEFAC_" : "SERIE_") + " = 3 AND FACTURA_ = " +
           std::to_string(numero ? numero : c.numero);
}

// A fresh invoice of the kind holding nothing but its series and number.
inline std::unique_ptr<TDocumento> Nueva(const Clase &c, int numero) {
    std::unique_ptr<TDocumento> d;
    switch (c.tipo) {
    case Tipo::Venta: d = std::make_unique<TFacturaSalidaAlmacen>(); break;
    case Tipo::Compra: d = std::make_unique<TFacturaEntradaAlmacen>(); break;
    case Tipo::TPV: {
        auto f = std::make_unique<TFacturaTPV>();
        f->SetSerie(3);
        d = std::move(f);
        break;
    }
    }
    d->Serie->SetSerie(3);
    d->SetNumero(numero);
    return d;
}

// The point-of-sale invoice as a till fills it before its first save.
inline void LlenarTPV(TFacturaTPV &f, int numero) {
    f.SetNumero(numero);
    f.SetSerie(3);
    f.Turno.Caja->SetCodigo(3);
    f.Turno.Caja->Almacen.SetCodigo("A1");
    f.Turno.SetTurno(9);
    f.Turno.SetFechaApertura(libros::Dia(3, 1, 8));
    f.Vendedor.SetVendedor("V1");
    f.Vendedor.SetNombre("Ana");
    f.Localizador.SetCodigo("M07");
    f.Localizador.SetTipo("MESA");
    f.Localizador.SetNComensales(4);
    f.SetFechaCierre(libros::Dia(3, 1, 14));
    f.Cliente.SetCodigo(21);
    f.CONTADO = 5;
    f.SetObservaciones("Sin gluten");
    f.SetNumComanda(118);
    f.SetReferencia("REF-" + std::to_string(numero));
    f.SetIdTerminal("TPV-1");
    f.SetId("ID-" + std::to_string(numero));
    f.TpvpcCecabank = "ceca";
    f.SetEnviadoEmail(true);
}

// The stock books, then each invoice made and saved by this program.
inline void Escribir(db::Transaction &tr) {
    libros::Escribir(tr);
    libros::detalle::Exec(tr, "INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (1, 'Efectivo', "
                              "'5700')");
    db::Query q(tr);
    db::Statement s(tr);
    {
        TAlbaranVenta nota;
        nota.Serie->SetSerie(3);
        nota.SetNumero(103);
        ASSERT_EQ(nota.Consultar(q), 1);
        TFacturaSalidaAlmacen f;
        ASSERT_TRUE(f.AgregarAlbaran(&nota, &q, nullptr));
        f.SetNumero(60);
        f.SetFecha(libros::Dia(3, 5, 12, 30));
        f.SetReferencia("F-60");
        f.SetObservaciones("Pagar por transferencia");
        f.SetFechaOperacion(libros::Dia(3, 4));
        f.SetLiteralLegal("Operación exenta");
        f.SetValidado(true);
        f.SetEnviadoEmail(true);
        ASSERT_EQ(f.Guardar(s), 1);
    }
    {
        TAlbaranCompra nota;
        nota.Serie->SetSerie(3);
        nota.SetNumero(203);
        ASSERT_EQ(nota.Consultar(q), 1);
        TFacturaEntradaAlmacen f;
        f.Serie->SetSerie(3);
        ASSERT_GT(f.AgregarAlbaran(&nota, q), 0);
        f.SetNumero(60);
        f.SetFecha(libros::Dia(3, 5, 12, 30));
        f.SetReferencia("FC-60");
        f.SetObservaciones("Recibida por correo");
        f.SetValidado(true);
        ASSERT_EQ(f.Guardar(s), 1);
    }
    {
        TFacturaTPV f;
        LlenarTPV(f, 25);
        ASSERT_EQ(f.Cliente.Consultar(q), 1);
        prueba::Linea(*f.Lineas, f, "ART1");
        prueba::Linea(*f.Lineas, f, "ART1", 2);
        prueba::Pago(f, 1, "Caja", "", 5);
        prueba::Pago(f, 3, "Contado", "", 2.5);
        f.SetValidado(true);
        ASSERT_EQ(f.Guardar(s), 1);
    }
    // Each invoice read and saved once more, as a user's later save leaves it.
    for (const Clase &c : Clases()) {
        auto d = Nueva(c, c.numero);
        ASSERT_EQ(d->Consultar(q), 1) << c.nombre;
        ASSERT_EQ(d->Guardar(s), 1) << c.nombre;
    }
}

}  // namespace facturas_libros
