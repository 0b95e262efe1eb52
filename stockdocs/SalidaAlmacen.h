#pragma once
// Base of the goods-out documents (table SALIDAALMACEN, keyed by TIPO_,
// SERIE_ and NUMEROSALIDA_): sales quotes (8), customer orders (9) and sales
// delivery notes (10). Its lines are stock lines of LINEASALIDA; its customer
// advances are due dates of the portfolio (VENCIMIENTO with a VTOANTICOBRO
// row), and their application to documents is REFERENCIASVTO.
//
// What every goods-out document shares: the header record, the copy, the
// line list and its bulk writes, the state summaries of the lines, the next
// free number and the advances. Reading a note is the delivery note's; the
// treasury and the sales invoice also use plain goods-out documents as
// carriers of a note's key and amounts.
//
// None of these operations catches errors: a failing statement reaches the
// caller, and the objects keep what was already loaded or written.
#include "documents/Documento.h"
#include "framework/FilaLeida.h"
#include "parties/Cliente.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/LineaAlmacen.h"

#include <memory>
#include <string>
#include <vector>

class TAlmacen;
class TFormaPago;
class TIva;
class TVendedor;
class TVtoAnticipoCobro;

class TSalidaAlmacen : public TDocumento {
public:
    // Dated now, one package, not paid, moves stock; every other number 0.
    TSalidaAlmacen();
    ~TSalidaAlmacen() override;

    // The persistence of the base does nothing (0): the delivery note reads
    // and writes its kinds.
    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    // Frees every line and empties the list.
    void Init() override;
    void Reservado13() override;
    // "Albarán de Venta : 0001/0000023"; a series above 9999 is printed whole.
    std::string GetDescripcion() const override;
    // "el albarán de venta 3/23".
    std::string NombreDocumento() const override;

    // The goods-out slots; the delivery note gives the reading ones a body.
    virtual int SetDatos(const db::Query &ds);
    virtual int ConsultarCabecera(db::Query &q);
    virtual int ActualizarServido(db::Statement &s, const std::vector<TSalidaAlmacen *> &documentos);
    // Appends new key-carrier documents the caller owns.
    virtual int GetDocumentosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TSalidaAlmacen>> &lista);
    // Stores the e-mailed flag; the rows affected.
    virtual int ActualizarEnviadoEmail(db::Statement &s);
    virtual int ConsultarLineas(db::Query &q);
    // Inserts every line numbered from 0 with the document's warehouse; the
    // number of lines.
    virtual int InsertarLineas(db::Statement &s);
    // Saving a stored document's lines: the stored lines no line holds any
    // more go with their intrastat rows and their references; each remaining
    // row, with its intrastat row and the references held by it or naming it,
    // moves to its line's new number (0, 1, 2… in list order), so the
    // columns the line update leaves alone stay with their line; then every
    // line is updated in place, or inserted when it has no row. A line's row
    // is the one it was read or last written with (NUM_LIN; -1 for a new
    // line). Returns the number of lines.
    virtual int EliminarLineasBorradas(db::Statement &s);

    // The document's intrastat rows and lines; the LINEASALIDA rows deleted.
    int EliminarTodasLineas(db::Statement &s);
    // The first number at or above the series' counter of the type that no
    // stored document of the type and series holds; also becomes the number.
    db::Value GetPrimerNumeroLibre(db::Query &q);
    // 0 when no line has the state (also without lines), 1 when all have
    // it, 2 otherwise.
    int CalcularEstadoServido() const;
    int CalcularEstadoPedido() const;
    // 2 when every line is bought (also without lines), else 1 when some
    // line is partly bought, else 0.
    int CalcularEstadoComprado() const;

    // Copies the header, the lines (pointing to this document) and the
    // payment method; not the advances, ANTICIPO, ANTICIPOTOTAL, the invoice
    // key, date and link, nor the e-mailed and synchronised flags.
    TSalidaAlmacen &Assign(const TSalidaAlmacen &otro);

    // Advances (SalidaAlmacenAnticipos.cpp). Both lists are emptied and
    // loaded: the own advances that have their portfolio movement 2, and the
    // REFERENCIASVTO rows that apply advances to this note (type 10) or this
    // order's advances to other documents (type 9).
    void CargarAnticipos(db::Query &q);
    // Inserts the own advances with their concept text, then the referenced
    // ones, then each own advance's second movement; the sum of the
    // advances' insert results.
    int GuardarAnticipos(db::Statement &s);
    // One REFERENCIASVTO row per referenced advance with an amount and a
    // target, and per one read and not changed since (as it was read); the
    // rows written.
    int GuardarReferenciasAnticipos(db::Statement &s);
    // The due dates of the own advances (their side rows and movements go
    // with them), then the references.
    void EliminarAnticipos(db::Statement &s);
    // The REFERENCIASVTO rows naming this document from either end.
    void EliminarReferenciasAnticipos(db::Statement &s);
    int LiberarAnticipos();
    int LiberarReferenciasAnticipos();

    void SetNomCli(const std::string &value) { NOMCLI = value; }
    void SetNumBultos(int value) { NUMBULTOS = value; }
    void SetPorDto(double value) { PORDTO = value; }
    void SetPortes(double value) { PORTES = value; }
    void SetReferencia(const std::string &value) { REFERENCIA = value; }
    void SetSerieFac(int value) { SERIEFAC_ = value; }
    void SetNumeroFac(int value) { NUMEROFAC_ = value; }
    void SetFechaFac(db::DateTime value) { FECHAFAC = value; }
    void SetObservaciones(const std::string &value) { OBSERVACIONES = value; }
    void SetImpRetencion(double value) { IMPRETENCION = value; }
    void SetTotalTasas(double value) { TOTALTASAS = value; }
    void SetAnticipo(double value) { ANTICIPO = value; }
    void SetAnticipoTotal(double value) { ANTICIPOTOTAL = value; }
    void SetFinalizado(bool value) { FINALIZADO = value; }
    void SetTotalIvaTasas(double value) { TOTALIVA_TASAS = value; }
    void SetTotalRecargoTasas(double value) { TOTALRECARGO_TASAS = value; }

    // Fields, in this order.
    std::unique_ptr<TAlmacen> Almacen;  // ALMACEN_: the goods leave from it
    TCliente Cliente;                   // CLIENTE_, with the customer snapshot columns
    std::unique_ptr<TVendedor> Vendedor;  // VENDEDOR_, NOMVENDEDOR
    double TOTALIVA = 0;
    double TOTALRECARGO = 0;
    double IMPORTEDTO = 0;
    std::string NOMCLI;
    int NUMBULTOS = 1;
    double PORDTO = 0;
    double PORTES = 0;
    std::string REFERENCIA;
    double SUBTOTAL = 0;
    double TOTALBASE = 0;
    std::unique_ptr<TIva> IvaPortes;  // CODIVAPORTES
    double IVAPORTES = 0;
    double RECPORTES = 0;
    db::DateTime FECHAFAC;
    std::string OBSERVACIONES;
    double PORRETENCION = 0;
    double IMPRETENCION = 0;
    double TOTALTASAS = 0;
    double ANTICIPO = 0;
    double ANTICIPOTOTAL = 0;
    bool FINALIZADO = false;
    double TOTALIVA_TASAS = 0;
    double TOTALRECARGO_TASAS = 0;
    // REFERENCIASVTO rows: how advances are applied to or from this document.
    // Each owns the key-carrier document a read gave it.
    std::vector<std::unique_ptr<TVtoAnticipoCobro>> ReferenciasAnticipos;
    std::unique_ptr<TFormaPago> FormaPago;  // FORMAPAGO_
    std::vector<std::unique_ptr<TVtoAnticipoCobro>> Anticipos;  // taken on this document
    std::vector<std::unique_ptr<TLineaAlmacen>> Lineas;  // in order; an entry may be empty
    double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
    std::string CodigoVendedor;  // the seller's code as the header was read
    // The header row as the document read it (Consultar): its saves
    // give back what the document did not change (a NULL, a flag in lower
    // case, a value it could not use), while SINCRONIZADO is always written
    // 'N', a rewritten row being sent again. Not copied by Assign.
    framework::TFilaLeida FilaCabecera{framework::Reenvio::Siempre};
    double IVA1 = 0, IVA2 = 0, IVA3 = 0;
    int NUMLINEAS = 0;
    double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;
    int SERIEFAC_ = 0;
    int NUMEROFAC_ = 0;
    TDocumento *Factura = nullptr;  // the sales invoice including it; not owned

private:
    // The documents the referenced advances were taken on, as read: key
    // carriers that go with their list.
    std::vector<std::unique_ptr<TSalidaAlmacen>> PortadoresAnticipos;
    // Their applications to or from this document as read (REFERENCIASVTO):
    // one saved unchanged is written as it was.
    framework::TFilasLeidas AplicacionesLeidas;
};
