#pragma once
// Base of the sales documents that carry a shift and a place: tickets,
// point-of-sale invoices and sales invoices. The ticket and the point-of-sale
// invoice create its line list and its payment split.
#include "documents/Documento.h"
#include "framework/FilaLeida.h"
#include "tickets/Localizador.h"
#include "treasury/Turno.h"
#include "parties/Vendedor.h"
#include "parties/Cliente.h"

#include <memory>
#include <string>
#include <vector>

class TLineaVenta;
class TConjuntoImportesFP;

using TListaLineasVenta = std::vector<std::unique_ptr<TLineaVenta>>;

class TDocumentoVenta : public TDocumento {
public:
    TDocumentoVenta();
    ~TDocumentoVenta() override;

    // The virtual operations the sales documents add, in this order.
    virtual void SetDatos(const db::Query &ds) = 0;  // the header from the current row
    virtual bool Existe(db::Query &q) = 0;
    virtual int InitCompleto();  // nothing here; the ticket's full reset
    virtual int ConsultarLineas(db::Query &q) = 0;
    virtual int EliminarLineas(db::Statement &s) = 0;
    // The numbering block and branch of the customer vouchers its voucher
    // lines issue: none here (block 0, branch -1).
    virtual int GetInicioIdCliBono() const { return 0; }
    virtual int GetDelegacion() const { return -1; }

    // The lines of a ticket or a point-of-sale invoice as the loyalty points
    // count them (without taxes when netos), at the opening of the shift.
    bool LineasPuntosVenta(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento) const;

    // Sets the running total of the payment split (none: nothing to set).
    void InitImportesFP(double value);

    // From a ticket's or point-of-sale invoice's row, in this order:
    // IMPORTEDTO, PORCOMI_VENDEDOR, BASE, CUANTIAIVA, CUANTIARECARGO,
    // IMPORTETOTAL (the total), CONTADO, CUENTA, TARJETA and VALE.
    void LeerTotales(const db::Query &ds);
    // From the same row, the tax breakdown BASE1 ... RECARGO3.
    void LeerDesgloseImpuestos(const db::Query &ds);

    void SetNombreCliente(const std::string &value) { NOMCLI = value; }
    void SetBonificacion(double value) { BONIFICACION = value; }
    void SetAPagar(double value) { APAGAR = value; }
    void SetObservaciones(const std::string &value) { OBSERVACIONES = value; }
    void SetIdTerminalCobro(const std::string &value) { ID_TERMINAL_COBRO = value; }
    void SetFechaCierre(db::DateTime value) { FECHACIERRE = value; }
    void SetPorDto(double value) { PORDTO = value; }
    void SetImporteDto(double value) { IMPORTEDTO = value; }
    void SetBase(double value) { BASE = value; }
    void SetCuantiaIva(double value) { CUANTIAIVA = value; }
    void SetCuantiaRecargo(double value) { CUANTIARECARGO = value; }
    void SetBase1(double value) { BASE1 = value; }
    void SetBase2(double value) { BASE2 = value; }
    void SetBase3(double value) { BASE3 = value; }
    void SetBaseExenta(double value) { BASEEXENTA = value; }
    void SetImporteIva1(double value) { IMPORTEIVA1 = value; }
    void SetImporteIva2(double value) { IMPORTEIVA2 = value; }
    void SetImporteIva3(double value) { IMPORTEIVA3 = value; }
    void SetRecargo1(double value) { RECARGO1 = value; }
    void SetRecargo2(double value) { RECARGO2 = value; }
    void SetRecargo3(double value) { RECARGO3 = value; }

    TTurno Turno;
    TVendedor Vendedor;
    TLocalizador Localizador;
    TCliente Cliente;
    std::string NOMCLI;
    double BONIFICACION = 0.0;
    double APAGAR = 0.0;  // total minus bonus
    std::string OBSERVACIONES;
    std::string ID_TERMINAL_COBRO;
    std::unique_ptr<TListaLineasVenta> Lineas;        // or none; an entry may be empty
    std::unique_ptr<TConjuntoImportesFP> ImportesFP;  // or none
    // The payment rows as read (TICKET_FP, FACTURA_FP), which a save writes
    // back where the entry is unchanged.
    framework::TFilasLeidas PagosLeidos;
    db::DateTime FECHACIERRE;
    double PORCOMI_VENDEDOR = 0.0;
    double PORDTO = 0.0;
    double IMPORTEDTO = 0.0;
    double BASE = 0.0;
    double CUANTIAIVA = 0.0;
    double CUANTIARECARGO = 0.0;
    double BASE1 = 0.0, BASE2 = 0.0, BASE3 = 0.0, BASEEXENTA = 0.0;
    double IMPORTEIVA1 = 0.0, IMPORTEIVA2 = 0.0, IMPORTEIVA3 = 0.0;
    double RECARGO1 = 0.0, RECARGO2 = 0.0, RECARGO3 = 0.0;
    double CONTADO = 0.0, CAMBIO = 0.0, CUENTA = 0.0, TARJETA = 0.0, VALE = 0.0;
    // Set: a rewrite keeps the stored opening date-time of the shift.
    bool MantenerFechaApertura = false;
};
