#include "tickets/LineaVenta.h"

#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"
#include "parties/Proveedor.h"

TLineaVenta::TLineaVenta()
    : SubFamilia(std::make_unique<TSubFamilia>()),
      Familia(std::make_unique<TFamilia>()),
      Iva(std::make_unique<TIva>()),
      Magnitud(std::make_unique<TMagnitud>()),
      Proveedor(std::make_unique<TProveedor>()) {
    Articulo.SubFamilia = SubFamilia.get();
    Articulo.Familia = Familia.get();
    Articulo.Iva = Iva.get();
    Articulo.Magnitud = Magnitud.get();
    Articulo.Proveedor = Proveedor.get();
    // The line's family is its subfamily's too, as a read of the article makes it.
    SubFamilia->Familia = Familia.get();
}

TLineaVenta::~TLineaVenta() {
    Articulo.SubFamilia = nullptr;
    Articulo.Familia = nullptr;
    Articulo.Iva = nullptr;
    Articulo.Magnitud = nullptr;
    Articulo.Proveedor = nullptr;
}
