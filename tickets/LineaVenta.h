#pragma once
// One line of a sales document: a ticket, a parked or reserved ticket, or a
// point-of-sale invoice. The line holds the sold article and its own copies
// of the article's subfamily, family, VAT type, unit and supplier.
#include "catalogue/Articulo.h"

#include <memory>

class TFamilia;
class TIva;
class TMagnitud;
class TProveedor;
class TSubFamilia;

class TLineaVenta {
public:
    TLineaVenta();
    TLineaVenta(const TLineaVenta &) = delete;
    TLineaVenta &operator=(const TLineaVenta &) = delete;
    virtual ~TLineaVenta();

    TArticulo Articulo;  // its code is ARTICULO_; its subfamily and brand are the line's
    double IMPORTETOTAL = 0.0;  // the taxable amount after discounts
    double CUANTIAIVA = 0.0;    // VAT amount
    double RECARGO = 0.0;       // surcharge amount

private:
    // The article's parts, which the article does not free.
    std::unique_ptr<TSubFamilia> SubFamilia;
    std::unique_ptr<TFamilia> Familia;
    std::unique_ptr<TIva> Iva;
    std::unique_ptr<TMagnitud> Magnitud;
    std::unique_ptr<TProveedor> Proveedor;
};
