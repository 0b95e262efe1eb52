/*
 * Marks the object as a sales-or-purchase document, creates its supplier, and destroys it where
 * TProveedor is complete.
 */
#include "documents/DocumentoCompra.h"

#include "parties/Proveedor.h"

TDocumentoCompra::TDocumentoCompra() : Proveedor(std::make_unique<TProveedor>()) {
    SetEsDocumentoVentaCompra(true);
    NombreClase = "TDocumentoCompra";
}

TDocumentoCompra::~TDocumentoCompra() = default;
