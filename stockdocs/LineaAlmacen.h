#pragma once
// A line of a stock document: a row of LINEASALIDA when it belongs to a
// goods-out document (sales quote 8, customer order 9, sales delivery note
// 10), of LINEAENTRADA when it belongs to a goods-in one (purchase quote 8,
// purchase order 9, purchase delivery note 10). Exactly one of DocumentoVenta
// and DocumentoCompra is set on a line of a document; which one decides the
// table, the VAT type, the columns and the branch of every computation.
//
// Extends the sale line with three more cascaded discounts, the warehouse,
// the served, ordered and purchased quantities and states, withholding, a fee
// with its own VAT and surcharge, a picture, the e-invoice line extension
// and the lines of other documents linked to it (Referencias). Of the sale
// line's members: CUANTIADTO is IMPORTEDTO, CUANTIAIVA is IMPORTEIVA,
// PORRECARGO the surcharge percentage (RECARGO) and RECARGO its amount
// (IMPORTERECARGO); CAJAS and BULTOSLIN are the sale line's.
#include "db/DateTime.h"
#include "db/Query.h"
#include "framework/FilaLeida.h"
#include "framework/Picture.h"
#include "tickets/LineaVenta.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TAlmacen;
class TDocumento;
class TEntradaAlmacen;
class TSalidaAlmacen;
class TTasa;

class TLineaAlmacen : public TLineaVenta {
public:
    // Quantity 1, line number -1, no document, an empty warehouse, picture
    // and lists; every other number 0 and every text empty.
    TLineaAlmacen();
    // Frees the warehouse, fee, offer, texts, picture and the referenced lines
    // with their documents; not the documents nor the paired line.
    ~TLineaAlmacen() override;

    // Rates and amounts by side and document type (see the source); the
    // rounding direction it sets holds for the caller's computation and the
    // caller's own mode comes back when the outermost computation ends.
    void CalcularImportes() override;

    // The line's row and the rows that hang off it (LineaAlmacenFilas.cpp);
    // each needs the line's document, which gives the key with the line
    // number NUM_LIN_ART.
    //
    // Inserts the row of its side (LINEASALIDA or LINEAENTRADA), its SERVIDO
    // derived from the served quantity as the update derives it (a line
    // served whole into a note is stored served), then the
    // selected breakdown's DESGLOSE row when it is new and not stored, its
    // property values, its tariffs when the article is modified (else the
    // values kept in ValoresSinDesglose), the intrastat row and, for a sales
    // line, the e-invoice extension; what the line read and did not change
    // goes back as its rows held it (Memoria). Returns the rows of the
    // line's own insert. A failure reaches the caller, whose save reports
    // it once its own savepoint undid every row of the save.
    virtual int InsertarAlmacen(db::Statement &s);
    // Updates the row, deriving SERVIDO from the served quantity first (0
    // nothing, 2 less than CANTIDAD, 1 all of it; more than CANTIDAD keeps
    // the state), and rewrites its own property values (the selected
    // breakdown's, else those kept in ValoresSinDesglose; rows of another
    // article code or of none stay, but one of a property it writes gives
    // way), the intrastat row and the extension, each giving back what the
    // line did not change; the row's HORA stays while nothing else changed.
    // Returns the rows of the line's update; failures as the insert's.
    virtual int Actualizar(db::Statement &s);
    // 1 when the line's row exists, else 0 (also without a document);
    // loads nothing. Errors reach the caller.
    virtual int Consultar(db::Query &q);
    // Rewrites the sales line's FACE_AMP_LIN_FAC row: deleted, then written
    // when some member is set. The rows inserted, 0 when none was (and for
    // a line without a sales document, which has no extension). Errors
    // reach the caller.
    virtual int GuardarAmpliacionFace(db::Statement &s);

    // The amounts again with the stored discount amounts as base terms; the
    // first one stays as it is when keepFirst is set.
    virtual void RecalcularImportes(bool mantenerPrimerDto);
    // Reloads the discounts, their total and IMPORTETOTAL from the stored
    // row; returns the rows read (0 for a line not stored or on any error).
    virtual int CargarDescuentos(db::Query &q);

    // The quantity in units: times the stock formula of the selected
    // breakdown, and for a unit counted in boxes times the box factor, then
    // rounded to cents half away from zero.
    double GetUnidades() const;
    // The same for another quantity.
    double Unidades(double cantidad) const;
    // Whole boxes (truncated) of the units; 0 when the unit does not count
    // boxes or the box factor is 0. Stored in CAJAS and returned.
    double CalcularCajas();

    // Deep copy (see the source for what is and is not copied). The
    // referenced lines get key-carrier documents of their own class.
    TLineaAlmacen &Assign(const TLineaAlmacen &otra);
    // Frees the referenced lines and their documents.
    void LiberarReferencias();

    // ---- Links between lines, quantity updates, picture and the full read.
    // Every one of them needs the line's document (std::logic_error without
    // one): it gives TIPO_, SERIE_ and NUMERO_; NUM_LIN_ART is NUM_LIN.
    // Database errors reach the caller.

    // Reads the line's row with its property values (the rows of its
    // article, as the document's read takes them), fee, picture, the offer
    // of a sales line and, with conReferencias, its links: every column its
    // update writes back. When its values make a breakdown
    // (stockdocs::ValoresHacenDesglose) the line's breakdown is found again
    // among the article's (same trimmed values, property by property) or
    // rebuilt with the line's box factor and added; else its property rows
    // are kept in ValoresSinDesglose. A sales line then reads its e-invoice
    // extension, found or not. Returns the record count of the
    // line query (one row per property value; 0 when the line is not stored,
    // which leaves its row members as they were). The query ends closed.
    virtual int ConsultarConPropiedades(db::Query &q, bool conReferencias);
    // Replaces Referencias by the lines that name this one in REFERENCIASSALIDA
    // (held by sales lines) or REFERENCIASENTRADA (purchase lines), by their
    // line number; each carries key, article code, text, quantity and served
    // quantity, and a key-carrier document of the class its type and side
    // give (none for another type). LineaEnlazada ends on the last one.
    // Returns the rows read.
    virtual int CargarReferencias(db::Query &q);
    // Stores one link, `a` refers to `b`, in the table of a's side; nothing
    // when either is null. Returns the rows inserted. The line it is called
    // on plays no part.
    virtual int InsertarReferencias(db::Statement &s, TLineaAlmacen *a, TLineaAlmacen *b);
    // With Referencias empty, nothing: the stored links stay. Otherwise every
    // link this line holds is deleted and one row per entry written, this
    // line referring to it, all or nothing (framework::GuardarEntero: a
    // refusal leaves the stored links as they were and reaches the caller
    // in Spanish naming the line and its document); LineaEnlazada then ends
    // on the last entry. Returns the rows inserted.
    virtual int ActualizarReferencias(db::Statement &s);
    // What other terminals' steps take of the line (its served, ordered and
    // bought quantities and states), as it stands in memory; a refused save
    // or serving puts it back.
    struct TTomado {
        double CANT_SERVIDA = 0, CANT_PEDIDA = 0, CANT_COMPRADA = 0;
        int SERVIDO = 0, PEDIDO = 0, COMPRADO = 0;
    };
    TTomado Tomado() const;
    void SetTomado(const TTomado &t);
    // Add to the stored CANT_SERVIDA or CANT_PEDIDA (a negative amount
    // subtracts); the member stays. Return the rows updated. The served
    // quantity takes the stored SERVIDO with it, derived as the update
    // derives it, so that the row reads served before its document is saved.
    int SumarCantServida(db::Statement &s, double cantidad);
    int SumarCantPedida(db::Statement &s, double cantidad);
    // A sales line: CANT_COMPRADA takes the amount and is stored with the
    // current COMPRADO. A purchase line: 0, nothing done.
    int ActualizarCantComprada(db::Statement &s, double cantidad);
    // Stores RAPEL_GENERADO and RAPEL_CODIGO (NULL when not above 0) in the
    // LINEASALIDA row; 0 and nothing written for a line without a sales
    // document. Hides the sale line's, which writes LINEAVENTA.
    int ActualizarRapel(db::Statement &s);
    // Loads LSIMG into the picture; a missing row or a NULL column leaves the
    // picture as it was, and bytes of no known graphic are kept as they are
    // (stockdocs::LeerImagen). Returns the rows read.
    int CargarImagen(db::Query &q);

private:
    // The row key: TIPO_, SERIE_, NUMERO_ of the document and NUM_LIN.
    SqlParams ClaveLinea() const;
    // What the writes of the line's rows bind as the line stands (its
    // document needed): its own row, by parameter (the box factor of its
    // side as FACTOR, the time as now); its property value rows, key
    // included; its e-invoice extension, empty when it has nothing to store.
    SqlParams EscrituraFila();
    std::vector<SqlParams> EscrituraValores() const;
    SqlParams EscrituraAmpliacion() const;
    // Gives the line a key-carrier document of its own on that side.
    void PortarDocumento(std::unique_ptr<TSalidaAlmacen> documento);
    void PortarDocumento(std::unique_ptr<TEntradaAlmacen> documento);
    // The row's columns, fee, offer, picture, sale-only columns and labour.
    void LeerFila(const db::Query &q, db::Query &aux);
    // The line's breakdown from the property rows starting at the current one.
    void LeerDesglose(db::Query &q);
    // FACE_AMP_LIN_FAC of a sales line, on the caller's query.
    void LeerAmpliacionFace(db::Query &q);

public:

    // The line's document, whichever side; null without one.
    TDocumento *GetDocumento() const;
    bool EsCompra() const { return DocumentoVenta == nullptr && DocumentoCompra != nullptr; }

    void SetServido(int value) { SERVIDO = value; }
    void SetMargen(double value) { Margen = value; }
    void SetImporteMargen(double value) { ImporteMargen = value; }
    void SetPedido(int value) { PEDIDO = value; }
    void SetCantServida(double value) { CANT_SERVIDA = value; }
    void SetCantPedida(double value) { CANT_PEDIDA = value; }
    void SetComprado(int value) { COMPRADO = value; }
    void SetCantComprada(double value) { CANT_COMPRADA = value; }
    void SetDto2(double value) { DTO2 = value; }
    void SetDto3(double value) { DTO3 = value; }
    void SetDto4(double value) { DTO4 = value; }
    void SetImpDto2(double value) { IMPDTO2 = value; }
    void SetImpDto3(double value) { IMPDTO3 = value; }
    void SetImpDto4(double value) { IMPDTO4 = value; }
    void SetPorRetencion(double value) { PORRETENCION = value; }
    void SetImpRetencion(double value) { IMPRETENCION = value; }
    void SetCodBarras(const std::string &value) { CODBARRAS = value; }
    void SetEsManoObra(bool value) { es_mano_obra = value; }
    void SetVendedorManoObra(const std::string &value) { vendedor_ = value; }
    void SetRefContratoEmi(const std::string &value) { REF_CONTRATO_EMI = value; }
    void SetRefOpeEmi(const std::string &value) { REF_OPE_EMI = value; }
    void SetRefContratoRec(const std::string &value) { REF_CONTRATO_REC = value; }
    void SetRefOpeRec(const std::string &value) { REF_OPE_REC = value; }
    void SetRefExpediente(const std::string &value) { REF_EXPEDIENTE = value; }
    void SetFechaContratoEmi(db::DateTime value) { FECHA_CONTRATO_EMI = value; }
    void SetFechaOpeEmi(db::DateTime value) { FECHA_OPE_EMI = value; }
    void SetFechaContratoRec(db::DateTime value) { FECHA_CONTRATO_REC = value; }
    void SetFechaOpeRec(db::DateTime value) { FECHA_OPE_REC = value; }
    void SetFechaExpediente(db::DateTime value) { FECHA_EXPEDIENTE = value; }
    void SetInfoAdicional(const std::string &value) { INFO_ADICIONAL = value; }
    void SetNumLinPedido(double value) { num_lin_pedido = value; }
    void SetIndicarSerNumAlb(bool value) { indicar_sernum_alb = value; }
    void SetIndicarNumAlb(bool value) { indicar_num_alb = value; }
    void SetIndicarRefAlb(bool value) { indicar_ref_alb = value; }
    void SetImporteTasas(double value) { IMPORTETASAS = value; }
    void SetIvaTasas(double value) { IVA_TASAS = value; }
    void SetImpIvaTasas(double value) { IMPIVA_TASAS = value; }
    void SetRecargoTasas(double value) { RECARGO_TASAS = value; }
    void SetImpRecargoTasas(double value) { IMPRECARGO_TASAS = value; }
    void SetDescripcionTasa(const std::string &value) { descripcion_tasa = value; }
    void SetPorcentajeTasa(double value) { porcentaje_tasa = value; }
    void SetImporteTasa(double value) { importe_tasa = value; }
    void SetProcesada(int value) { Procesada = value; }
    void SetTarifa(const std::string &value) { TARIFA = value; }
    void SetRetoTipoPer(const std::string &value) { RETO_TIPOPER = value; }
    void SetPeriodIni(db::DateTime value) { PERIOD_INI = value; }
    void SetPeriodFin(db::DateTime value) { PERIOD_FIN = value; }

    // Fields, in this order.
    std::unique_ptr<TAlmacen> Almacen;  // ALMACEN_
    double Margen = 0;          // margin over cost, percent (sales lines)
    double ImporteMargen = 0;   // margin amount over cost
    double CANT_SERVIDA = 0;    // a delivery note's amounts use it when above 0
    double CANT_PEDIDA = 0;     // an order's amounts use it when above 0
    double CANT_COMPRADA = 0;   // already bought for this sales line
    double DTO2 = 0, IMPDTO2 = 0;
    double DTO3 = 0, IMPDTO3 = 0;
    double DTO4 = 0, IMPDTO4 = 0;
    double PORRETENCION = 0;
    double IMPRETENCION = 0;
    bool es_mano_obra = false;  // the line is labour
    double num_lin_pedido = 0;  // order line number of the e-invoice extension
    bool indicar_sernum_alb = false;
    bool indicar_num_alb = false;
    bool indicar_ref_alb = false;
    double IMPORTETASAS = 0;    // fee amount
    double IVA_TASAS = 0;       // fee VAT percentage
    double IMPIVA_TASAS = 0;    // VAT amount of the line's fees
    double RECARGO_TASAS = 0;   // fee surcharge percentage
    double IMPRECARGO_TASAS = 0;  // surcharge amount of the line's fees
    std::string descripcion_tasa;
    double porcentaje_tasa = 0;
    double importe_tasa = 0;
    std::unique_ptr<TPicture> Imagen;  // LSIMG
    int Procesada = 0;          // set to 1 by document line merging
    std::string TARIFA;         // sales lines only
    std::string RETO_TIPOPER;   // operation type code
    db::DateTime PERIOD_INI, PERIOD_FIN;
    std::vector<std::string> TextoAmpliacion;  // TEXTO_AMP, one entry a line
    // Read from a row of an invoiced sale: its stored VAT rates (the row's,
    // 0 when the sale was exempt) are what was sold, so the customer's VAT
    // exemption as it stands now does not apply to it. Copied by Assign, so
    // the invoice's copies of the note keep it.
    bool IvaFacturado = false;
    // The property value rows read with the line that made no breakdown (its
    // article, still in the catalogue, has no properties any more): each
    // row's PROPIEDAD_, DESGLOSE_, VALOR_ and VALOR_LIN as stored, and the
    // article the line had then. The insert and the update write them back
    // unchanged while the line has no breakdown selected and that article;
    // they take no part in amounts or stock. Not copied by Assign.
    struct TValoresSinDesglose {
        std::string articulo;
        std::vector<SqlParams> filas;
    } ValoresSinDesglose;
    // What the line remembers of its rows as it last read or wrote them, so
    // that writing them again gives back what it did not change
    // (framework::TFilaLeida): its own row (a NULL code while the line holds
    // the same, PEDIDO as stored while the line keeps the state it took
    // from it, the time of its last change while it is written as it
    // stood, every other column); its property value rows, by property;
    // its e-invoice extension; and the article code its property rows
    // carry (rows of another code, or of none, that other terminals left
    // under its number are not the line's to rewrite). The line's row
    // moves with it (renumbered within its document, or with the document)
    // and stays the one it remembers. Not copied by Assign.
    struct TMemoria {
        framework::TFilaLeida Fila;
        framework::TFilasLeidas Valores;
        framework::TFilaLeida Ampliacion;
        std::string ArticuloValores;
        // The property value rows of the read, as stored, until the read ends.
        std::vector<SqlParams> valoresLeidos;
    } Memoria;
    // The read of the line's row, from its first row: the row itself, where
    // the query stands (its line columns come first, its e-invoice
    // extension's after them); then each of its property value rows as the
    // read walks them (ARTICULO_VALOR is the property row's own article
    // code); then, once the line holds everything it read, what its writes
    // bind right now.
    void RecordarLectura(const db::Query &q);
    void RecordarValor(const db::Query &q);
    void RecordarEscritos();
    TEntradaAlmacen *DocumentoCompra = nullptr;  // not owned
    TLineaAlmacen *LineaEnlazada = nullptr;  // the line being linked to this one; not owned
    std::unique_ptr<TTasa> Tasa;  // tasa_, or none
    TSalidaAlmacen *DocumentoVenta = nullptr;  // not owned
    // Lines of other documents linked to this one; each owns its document.
    std::vector<std::unique_ptr<TLineaAlmacen>> Referencias;
    int SERVIDO = 0;            // 0 nothing, 1 all, 2 part served
    int PEDIDO = 0;
    int COMPRADO = 0;
    // The stock line's own bar code, apart from the sale line's scanned one.
    std::string CODBARRAS;
    std::string vendedor_;      // seller of the labour
    std::string REF_CONTRATO_EMI;
    db::DateTime FECHA_CONTRATO_EMI;
    std::string REF_OPE_EMI;
    db::DateTime FECHA_OPE_EMI;
    std::string REF_CONTRATO_REC;
    db::DateTime FECHA_CONTRATO_REC;
    std::string REF_OPE_REC;
    db::DateTime FECHA_OPE_REC;
    std::string REF_EXPEDIENTE;
    db::DateTime FECHA_EXPEDIENTE;
    std::string INFO_ADICIONAL;

private:
    // SERVIDO from the served quantity: 0 nothing, 2 less than CANTIDAD, 1
    // all of it; more than CANTIDAD keeps the state.
    void DerivarServido();
    // Before the update: what another terminal served, ordered or bought of
    // the line's row since it was read (framework::TFilaLeida::Almacenados,
    // the row locked), where the line still holds it as read, the line
    // takes as stored, so that a save of a stale copy does not open the line
    // to be served, ordered or bought again.
    void TomarAlmacenado(db::Transaction &tr);
    // The box factor: the selected breakdown's, else the article's, of the
    // line's side; false when the line has no document.
    bool FactorCaja(double &factor) const;
    // The quantity that counts for the document's type; 0 without one.
    double CantidadDocumento() const;
    // The sale or purchase VAT type's rate and surcharge; 0 without a document.
    void TiposIva();
    // VAT and surcharge from BASE and the rates; with recalcular the fee
    // terms are left alone.
    void Impuestos(bool exento, bool conRecargo, bool recalcular);
    // VAT, surcharge, margin and withholding of a sales line from BASE and q.
    void ImpuestosVenta(double q, bool recalcular);
    void ImpuestosCompra(bool recalcular);

    // The key-carrier document of a referenced line, owned by it.
    std::unique_ptr<TDocumento> DocumentoPropio;
};
