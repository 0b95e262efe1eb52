#pragma once
// A document series (table SERIE, integer key SERIE_): the issuer's fiscal
// identity and address, the ledger accounts, the next number of each kind of
// document, the first numbers, the report format and printer of each printed
// document and the fiscal flags. Every document owns one.
//
// The counters hold the next number to give, one past the last number given.
// The numbering of new documents from these counters is in NumeracionSerie.h.
#include "framework/FilaLeida.h"
#include "framework/Municipio.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TSerie : public TObjetoGestion {
public:
    TSerie();
    ~TSerie() override;

    // Texts empty, flags clear but ACTIVO, counters and first numbers 1,
    // SERIE_ 0, CRITERIOCAJA 'N', province, country (724) and municipality reset.
    void Init() override;
    // Columns that older tables lack are read only when present; a missing
    // column of either optional group ends that group silently.
    void SetDatos(const db::Query &ds) override;
    // Insertar and Actualizar write every column but SIGMOVIMIENTOCAJA. An
    // error is shown ("Save - Series de facturación: " / "Update - …", then
    // why in Spanish, naming the series) and gives 0; a statement whose
    // parameters cannot all be bound is not run. The update writes what the
    // series still holds as read as the row held it (framework::TFilaLeida)
    // and leaves out the counters and first numbers it did not change, which
    // other terminals move on as they number their documents.
    int Insertar(db::Statement &s) override;
    // The row, then the country's name and codes.
    int Consultar(db::Query &q) override;
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(SERIE_); }
    void SetKeyValue(const db::Value &value) override { SERIE_ = value.toInt(); }
    std::string GetDescripcion() const override { return DESCRIPCION; }
    std::string GetDescripcionAux() const override { return {}; }

    void SetSerie(int value) { SERIE_ = value; }
    // Every field but SIGMOVIMIENTOCAJA, FmtUdsClienteArticulo and
    // PrinterFmtUdsClienteArticulo, which stay this series' own.
    TSerie &Assign(const TSerie &other);

    // Each stores the value unchanged in its counter column of this series'
    // row; the object takes the value only when a row was written. Returns
    // the rows affected. Errors reach the caller.
    int ActualizarSiguienteFactura(db::Statement &s, int value);
    int ActualizarSigFacturaCompra(db::Statement &s, int value);
    int ActualizarSigAlbaranVenta(db::Statement &s, int value);
    int ActualizarSigAlbaranCompra(db::Statement &s, int value);
    int ActualizarSigPedidoCompra(db::Statement &s, int value);
    int ActualizarSigMovimientoCaja(db::Statement &s, int value);
    int ActualizarSigPedidoVenta(db::Statement &s, int value);
    int ActualizarSigPresupuestoVenta(db::Statement &s, int value);
    int ActualizarSigPresupuestoCompra(db::Statement &s, int value);

    int SERIE_ = 0;
    std::string PREFIJO;
    std::string SUFIJO;
    bool RECTIFICATIVA = false;
    bool RETENCIONES = false;
    std::string DESCRIPCION;
    std::string NIF;
    std::string NOMBRE_FISCAL;
    std::string NOMBRE_COMERCIAL;
    bool ACTIVO = true;
    std::string DIRECCION;
    std::string POBLACION;
    std::string PROVINCIA;  // as read; the row takes the province object's name
    std::string CPOSTAL;
    std::string EMAIL;
    std::string WWW;
    std::string TELEFONO1, TELEFONO2, FAX;
    std::string CTACON_VENTAS, CTACON_IVA_REP, CTACON_RETENCIONES;
    std::string CTACON_COMPRAS, CTACON_IVA_SOP, CTACON_RETEN_COMPRAS;
    std::string REG_MERCANTIL;
    int SIGUIENTETICKET = 1, SIGUIENTEFACTURA = 1, SIGFACTURACOMPRA = 1, SIGALBARANVENTA = 1, SIGALBARANCOMPRA = 1,
        SIGPEDIDOVENTA = 1, SIGPEDIDOCOMPRA = 1, SIGPRESUPUESTOVENTA = 1, SIGPRESUPUESTOCOMPRA = 1,
        SIGPARTEENTRADA = 1, SIGPARTESALIDA = 1, SIGPARTETRANSFERENCIA = 1, SIGPARTEINVENTARIO = 1,
        SIGPARTEFABRICACION = 1;
    int INIFACTURAVENTA = 1, INIFACTURACOMPRA = 1, INIALBARANVENTA = 1, INIALBARANCOMPRA = 1;
    int SIGMOVIMIENTOCAJA = 1;
    int SIGNUMCOMANDA = 1;
    int SIGORDENREPARACION = 1;
    int INIPEDIDOCLI = 1, INIPEDIDOCOM = 1;
    int INIOFERTACOM = 1, INIOFERTACLI = 1;
    std::string FmtAlbaranVenta, FmtAlbaranCompra, FmtFacturaVenta, FmtFacturaCompra, FmtParteInventario,
        FmtParteSalida, FmtParteEntrada, FmtPedidoProveedor, FmtPedidoCliente, FmtPresupuestoVenta,
        FmtPropuestaCompra, FmtParteTransferencia, FmtFormulaFabricacion, FmtParteFabricacion, FmtOrdenReparacion,
        FmtUdsClienteArticulo;
    std::string PrinterFmtAlbaranVenta, PrinterFmtAlbaranCompra, PrinterFmtFacturaVenta, PrinterFmtFacturaCompra,
        PrinterFmtParteInventario, PrinterFmtParteSalida, PrinterFmtParteEntrada, PrinterFmtPedidoProveedor,
        PrinterFmtParteTransferencia, PrinterFmtFormulaFabricacion, PrinterFmtParteFabricacion,
        PrinterFmtPedidoCliente, PrinterFmtPresupuestoVenta, PrinterFmtPropuestaCompra, PrinterFmtOrdenReparacion,
        PrinterFmtUdsClienteArticulo;
    bool TASAS = false;
    bool IMPESPECIALES = false;
    std::string EAN13;
    std::string FmtRecibo, PrinterFmtRecibo, FmtPagare, PrinterFmtPagare;
    TProvincia Provincia;  // PROVINCIA_ and the PROVINCIA name
    TPais Pais;            // PAIS_
    bool DAZUDAZED = false;
    std::string IDDISPOSITIVO;
    bool RetSobreTotal = false;
    char CRITERIOCAJA = 'N';  // cash-basis VAT; '\0' when the column is empty
    std::string TEXTORGPD;
    int SIGRESERVAHOTEL = 1, INIRESERVAHOTEL = 1;
    std::string FmtReservaHotel, PrinterFmtReservaHotel, FmtCartaBienvenida, PrinterFmtCartaBienvenida;
    std::string ROPO;
    bool CONRECARGO = false;
    std::string FmtJustificanteDeposito, PrinterFmtJustificanteDeposito;
    std::unique_ptr<TMunicipio> Municipio;  // MUNICIPIO_, MUNICIPIO

protected:
    // The parameters of the row's insert and update, each named after its column.
    virtual SqlParams Parametros() const;

private:
    int ActualizarContador(db::Statement &s, const char *columna, int &contador, int value);
    framework::TFilaLeida fila_;
};
