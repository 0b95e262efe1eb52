#pragma once
// Base of the goods-in documents (table ENTRADAALMACEN, keyed by TIPO_,
// SERIE_ and NUMEROENTRADA_): purchase quotes (8), purchase orders (9) and
// purchase delivery notes (10); the numbering also knows the internal stock
// sheets (20, 21, 22). Its lines are stock lines of LINEAENTRADA; its
// supplier advances are due dates of the portfolio (VENCIMIENTO with a
// VTOANTIPAGO row), and their application to documents is REFERENCIASVTO
// (purchase side, ES 'E').
//
// What every goods-in document shares: the header record, the copy, the
// line list and its bulk writes, the state summaries of the lines, the next
// free number and the advances. Reading and saving the header belong to the
// purchase delivery note; the treasury and the purchase invoice also use
// plain goods-in documents as carriers of a document's key.
//
// None of these operations catches errors: a failing statement reaches the
// caller, and the objects keep what was already loaded or written.
#include "documents/Documento.h"
#include "framework/FilaLeida.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/LineaAlmacen.h"

#include <memory>
#include <string>
#include <vector>

class TAlmacen;
class TFormaPago;
class TIva;
class TProveedor;
class TVendedor;
class TVtoAnticipoPago;

class TEntradaAlmacen : public TDocumento {
public:
    // Dated now, one package, not paid, moves stock; every other number 0.
    TEntradaAlmacen();
    // The advances, the referenced advances (with the documents read for
    // them), the masters, then the lines.
    ~TEntradaAlmacen() override;

    // The persistence of the base does nothing (0): the purchase delivery
    // note reads and writes its kinds.
    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    // Frees every line and empties the list.
    void Init() override;
    void Reservado13() override;
    // "Albarán de Compra : 0001/0000023"; a series above 9999 is printed whole.
    std::string GetDescripcion() const override;
    // "el albarán de compra 3/23".
    std::string NombreDocumento() const override;

    // The goods-in slots; the purchase delivery note gives the first four a
    // body (here they do nothing and return 0).
    virtual int SetDatos(const db::Query &ds);
    virtual int ConsultarCabecera(db::Query &q);
    virtual int ActualizarServido(db::Statement &s, const std::vector<TEntradaAlmacen *> &documentos);
    // Appends new key-carrier documents the caller owns.
    virtual int GetDocumentosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TEntradaAlmacen>> &lista);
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

    // The document's intrastat rows ('E') and its LINEAENTRADA rows; the
    // lines deleted.
    int EliminarLineas(db::Statement &s);
    // The first number at or above the series' counter of the type that no
    // stored document of the type and series holds (a delivery note starts
    // at the larger of its counter and its first number; a type without a
    // counter at 1); also becomes the number.
    db::Value GetPrimerNumeroLibre(db::Query &q);
    // 0 when no line has the state (also without lines), 1 when all have
    // it, 2 otherwise. They compute; the stored states are the base's
    // GetEstadoServido / GetEstadoPedido.
    int CalcularEstadoServido() const;
    int CalcularEstadoPedido() const;

    // Copies the header, the lines (pointing to this document), the masters
    // and the notification callbacks; not the observations, PORIMPESPECIAL,
    // ANTICIPO, ANTICIPOTOTAL, the invoice key, date and link, the advances,
    // the attachments nor the signature.
    TEntradaAlmacen &Assign(const TEntradaAlmacen &otro);

    // Advances (EntradaAlmacenAnticipos.cpp), for orders (9) and delivery
    // notes (10). Both lists are emptied and loaded: the own advances, and
    // the REFERENCIASVTO rows that apply advances to this note (type 10) or
    // this order's advances to other documents (type 9). The rows read.
    int CargarAnticipos(db::Query &q);
    // Inserts the own advances with their concept text, then the referenced
    // ones, then each own advance's next movement; the sum of the advances'
    // insert results.
    int GuardarAnticipos(db::Statement &s);
    // One REFERENCIASVTO row per referenced advance with an amount, and per
    // one read and not changed since (as it was read); the rows written.
    int GuardarReferenciasAnticipos(db::Statement &s);
    // The due dates of the own advances (their side rows and movements go
    // with them), then the references; the due dates deleted.
    int EliminarAnticipos(db::Statement &s);
    // The REFERENCIASVTO rows naming this document from either end; the rows
    // deleted.
    int EliminarReferenciasAnticipos(db::Statement &s);
    // Free one list; the number freed.
    int VaciarAnticipos();
    int VaciarAnticiposReferenciados();

    void SetNomProveedor(const std::string &value) { NOMPROVEEDOR = value; }
    void SetNumBultos(int value) { NUMBULTOS = value; }
    void SetPorDto(double value) { PORDTO = value; }
    void SetPortes(double value) { PORTES = value; }
    void SetSerieFactura(int value) { SERIEFAC_ = value; }
    void SetNumFactura(int value) { FACTURA_ = value; }
    void SetFechaFactura(db::DateTime value) { FECHAFAC = value; }
    void SetObservaciones(const std::string &value) { OBSERVACIONES = value; }
    void SetAnticipo(double value) { ANTICIPO = value; }
    void SetAnticipoTotal(double value) { ANTICIPOTOTAL = value; }
    void SetFinalizado(bool value) { FINALIZADO = value; }

    // Fields, in this order.
    std::unique_ptr<TAlmacen> Almacen;      // ALMACEN_: the goods enter it
    std::unique_ptr<TProveedor> Proveedor;  // PROVEEDOR_, with its intrastat terms
    std::unique_ptr<TVendedor> Vendedor;    // VENDEDOR_, NOMVENDEDOR
    double TOTALIVA = 0;
    double TOTALRECARGO = 0;
    double IMPORTEDTO = 0;
    std::string NOMPROVEEDOR;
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
    double PORIMPESPECIAL = 0;
    double TOTALIMPESPECIAL = 0;
    double IMPIVAIMPESPECIAL = 0;
    double RECIMPESPECIAL = 0;
    std::unique_ptr<TIva> IvaImpEspecial;  // PORIVAIMPESPECIAL (a VAT code)
    double ANTICIPO = 0;
    double ANTICIPOTOTAL = 0;
    bool FINALIZADO = false;
    double TOTALIVA_TASAS = 0;
    double TOTALRECARGO_TASAS = 0;
    // REFERENCIASVTO rows: how advances are applied to or from this document.
    std::vector<std::unique_ptr<TVtoAnticipoPago>> ReferenciasAnticipos;
    std::vector<std::unique_ptr<TLineaAlmacen>> Lineas;  // in order; an entry may be empty
    std::unique_ptr<TFormaPago> FormaPago;  // FORMAPAGO_
    std::vector<std::unique_ptr<TVtoAnticipoPago>> Anticipos;  // paid on this document
    double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
    std::string CodigoVendedor;  // the seller's code as the header was read
    // The header row as the document read it (Consultar): its saves
    // give back what the document did not change (a NULL, a flag in lower
    // case, a value it could not use). Not copied by Assign.
    framework::TFilaLeida FilaCabecera{framework::Reenvio::Siempre};
    double IVA1 = 0, IVA2 = 0, IVA3 = 0;
    int NUMLINEAS = 0;
    double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;
    int SERIEFAC_ = 0;  // the purchase invoice including it
    int FACTURA_ = 0;
    TDocumento *Factura = nullptr;  // that invoice, when a caller attached it; not owned

private:
    // The documents the referenced advances were taken on, as read: key
    // carriers that go with their list.
    std::vector<std::unique_ptr<TEntradaAlmacen>> PortadoresAnticipos;
    // Their applications to or from this document as read (REFERENCIASVTO):
    // one saved unchanged is written as it was.
    framework::TFilasLeidas AplicacionesLeidas;
};
