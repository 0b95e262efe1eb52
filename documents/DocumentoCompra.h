/*
 * Holds the header amounts of a purchase document as plain values: discount, subtotal, tax,
 * surcharge and their breakdown. The setters store what they are given, with no check or
 * recalculation, so keeping the totals consistent is the caller's task. A derived class fills the
 * header from a row in SetDatos and handles its lines through ConsultarLineas and EliminarLineas.
 */
#pragma once
// Base of the purchase invoices: a shift, a buyer and a place, and the
// supplier the document owns.
#include "documents/Documento.h"
#include "tickets/Localizador.h"
#include "treasury/Turno.h"
#include "parties/Vendedor.h"

#include <memory>
#include <string>

class TProveedor;

class TDocumentoCompra : public TDocumento {
public:
    TDocumentoCompra();
    // Defined in the .cpp file, because destroying the unique_ptr needs the complete TProveedor
    // and this header has just its forward declaration.
    ~TDocumentoCompra() override;

    // The virtual operations the purchase documents add, in this order.
    virtual void SetDatos(const db::Query &ds) = 0;  // the header from the current row
    virtual int ConsultarLineas(db::Query &q) = 0;
    virtual int EliminarLineas(db::Statement &s) = 0;

    void SetNombreProveedor(const std::string &value) { NOMPROVEEDOR = value; }
    void SetPorDto(double value) { PORDTO = value; }
    void SetImporteDto(double value) { IMPORTEDTO = value; }
    void SetSubtotal(double value) { SUBTOTAL = value; }
    void SetTotalIva(double value) { TOTALIVA = value; }
    void SetTotalRecargo(double value) { TOTALRECARGO = value; }
    void SetBase1(double value) { BASE1 = value; }
    void SetBase2(double value) { BASE2 = value; }
    void SetBase3(double value) { BASE3 = value; }
    void SetBaseExenta(double value) { BASEEXENTA = value; }
    void SetIva1(double value) { IVA1 = value; }
    void SetIva2(double value) { IVA2 = value; }
    void SetIva3(double value) { IVA3 = value; }
    void SetRecargo1(double value) { RECARGO1 = value; }
    void SetRecargo2(double value) { RECARGO2 = value; }
    void SetRecargo3(double value) { RECARGO3 = value; }

    TTurno Turno;
    TVendedor Vendedor;
    TLocalizador Localizador;
    std::unique_ptr<TProveedor> Proveedor;  // always present
    std::string NOMPROVEEDOR;
    double PORDTO = 0.0;
    double IMPORTEDTO = 0.0;
    double SUBTOTAL = 0.0;
    double TOTALIVA = 0.0;
    double TOTALRECARGO = 0.0;
    // BASE1 to BASE3 pair by number with the IVA and RECARGO fields below; BASEEXENTA has neither
    // beside it.
    double BASE1 = 0.0, BASE2 = 0.0, BASE3 = 0.0, BASEEXENTA = 0.0;
    double IVA1 = 0.0, IVA2 = 0.0, IVA3 = 0.0;
    double RECARGO1 = 0.0, RECARGO2 = 0.0, RECARGO3 = 0.0;
};
