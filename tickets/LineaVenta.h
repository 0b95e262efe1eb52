#pragma once
// One line of a sales document: a ticket, a parked or reserved ticket, or a
// point-of-sale invoice; also the base of the stock-document line.
//
// The line holds the sold article with its own subfamily, family, VAT type,
// unit and supplier (the article's builder frees those: here the line), the
// seller, quantities, prices, discount, VAT and surcharge, the kitchen-order
// state, the offer applied and, for a set menu or a composite article, its
// own copy of the menu or kit. The document that owns the line sets its
// document link and its position NUM_LIN_ART.
//
// Lines are held by the base type (documents hold lists of TLineaVenta, and
// TLineaAlmacen derives from it), so the destructor is virtual.
#include "catalogue/Articulo.h"
#include "db/DateTime.h"
#include "db/Query.h"
#include "framework/FilaLeida.h"
#include "parties/Vendedor.h"
#include "tickets/KitchenOrderWriter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TDocumento;
class TDocumentoVenta;
class TFamilia;
class TIva;
class TKit;
class TMagnitud;
class TMenuTPV;
class TOferta;
class TProveedor;
class TSubFamilia;

class TLineaVenta {
public:
    TLineaVenta();
    TLineaVenta(const TLineaVenta &) = delete;
    TLineaVenta &operator=(const TLineaVenta &) = delete;
    virtual ~TLineaVenta();

    // The virtual operations, in this order.

    // Opens the caller's query on the distinct non-empty comments used on
    // sale lines (column COMENTARIO), of the article's family when it has a
    // family code, in ascending order; returns the record count.
    virtual int GetComentariosUsados(db::Query &q);
    // Writes the line to the named line table (LINEAVENTA, LINEAFACTURA,
    // LINEAVENTA_TEMP, LINEAVENTA_APARCADO, LINEAVENTA_RESERVADO; any other
    // name throws std::invalid_argument before writing): the line's row, its
    // breakdown's property rows (a new breakdown stored first), the rows of
    // its menu's dishes with their extras, the rows of its article's extras
    // and, for a voucher line of a new closed ticket or point-of-sale
    // invoice, one customer voucher per whole unit. Every row takes the
    // owning document's counter NumLinea as NUM_LIN and increments it. The
    // rows of LINEAVENTA and LINEAFACTURA carry the line's rebate. What the
    // line's rows held when read (FilasLeidas) goes back only when the rows
    // written are those again (the table and document they were read from):
    // rows of another table or document are new, written as any first write.
    // Returns the rows of the line's own insert; errors reach the caller.
    virtual int Insertar(db::Statement &s, const std::string &tabla);
    // Rates and amounts from the article, quantity, price and discount, the
    // customer and the register's series of the owning document; a line
    // taxed as it was sold (GravadaComoSeVendio) at its VAT type's rates
    // alone, whatever the customer's exemption or surcharge. No rounding.
    virtual void CalcularImportes();
    // Adds to the article one extra built from the data set's current row (an
    // article extra, a comment extra, or nothing for a row with neither);
    // always 1.
    virtual int CargarExtra(const db::Query &ds, TArticulo &articulo);
    // Writes the line's kitchen-order rows (LINEACOMANDA) for one monitor and
    // one sending: the dish row of a plain line (rewritten in place on every
    // sending, its old extras deleted and written again), or the menu's
    // dishes (GuardarLineaComandaMenu). The line must belong to a ticket,
    // whose parked number is the order identifier IDCOMANDA. The affected-row
    // count of the line's own row; nothing commits.
    virtual int GuardarLineaComanda(db::Statement &s, const std::string &codMon, int idEnvio);

    // The dish rows of a menu line (with their property rows and extras), in
    // course and dish order; a parked dish without a kitchen-order line
    // number gets one. Returns the rows of the last statement.
    int InsertarMenu(db::Statement &s, const std::string &tabla);
    // One row per extra of `padre` (the line's article or a dish), whose row
    // is NUM_LIN `numLinPadre`, in course `grupo` (empty outside a menu).
    // Returns the rows of the last insert.
    int InsertarExtras(db::Statement &s, const std::string &tabla, const TArticulo &padre, int numLinPadre,
                       const std::string &grupo);
    // Issues one customer voucher of the line's voucher kit to the
    // document's customer; the result of TBono::InsertarCliBono.
    int InsertarBonoCliente(db::Statement &s);
    // Stores RAPEL_GENERADO and RAPEL_CODIGO in the LINEAVENTA row the line
    // stands for: a ticket's own line (no ticket reference) its row NUM_LIN
    // of the ticket's number and series; any other line the row at its
    // position NUM_LIN_ART of the ticket it refers to (none without a
    // reference). Returns the rows updated.
    int ActualizarRapel(db::Statement &s);
    // The rows of the menu's dishes routed to the monitor, skipping a printed
    // dish unless it or the line is marked ACTCOM. A dish gets its kitchen
    // line number (TGrupo::GetNumLinComandaLibre) at its first sending and
    // keeps it. The affected-row count of the last statement.
    int GuardarLineaComandaMenu(db::Statement &s, const std::string &codMon, int idEnvio);
    // The extra rows of one article (the line's own, or a dish of its menu):
    // `idLinComanda`, `numLinComanda` and `numLinMenu` (negative: none) of the
    // parent row, `grupo` the course name (empty for a plain line). The
    // affected-row count of the last insert.
    int GuardarExtrasComanda(db::Statement &s, const std::string &codMon, int idEnvio, const TArticulo &articulo,
                             int idLinComanda, int numLinComanda, const std::string &grupo, int numLinMenu);

    // Copies another line into this one (a menu or kit this line held is
    // freed first); the rebate values and the offer-used mark are not copied,
    // and of the offer only its kind, code and promotion code.
    TLineaVenta &Assign(const TLineaVenta &otra);
    // COMISION = BASE × PORCOMISION / 100, stored and returned.
    double CalcularComision();

    void SetConcepto(const std::string &value) { CONCEPTO = value; }
    void SetCantidad(double value) { CANTIDAD = value; }
    void SetPrecio(double value) { PRECIO = value; }
    void SetBase(double value) { BASE = value; }
    void SetComentario(const std::string &value) { COMENTARIO = value; }
    void SetImporteTotal(double value) { IMPORTETOTAL = value; }
    void SetDto(double value) { DTO = value; }
    void SetImpDto(double value) { IMPDTO = value; }
    void SetCuantiaDto(double value) { CUANTIADTO = value; }
    void SetHora(db::DateTime value) { HORA = value; }
    void SetIva(double value) { IVA = value; }
    void SetCuantiaIva(double value) { CUANTIAIVA = value; }
    void SetPorRecargo(double value) { PORRECARGO = value; }
    void SetRecargo(double value) { RECARGO = value; }
    void SetEnOferta(bool value) { ENOFERTA = value; }
    void SetInvitacion(bool value) { INVITACION = value; }
    void SetBultosLin(int value) { BULTOSLIN = value; }
    // Printed for the kitchen means the whole quantity was sent: UDS_COMANDA
    // becomes CANTIDAD, and 0 when the mark is cleared.
    void SetComandaImpresa(bool value) {
        COMANDAIMPRESA = value;
        UDS_COMANDA = value ? CANTIDAD : 0;
    }
    void SetUdsComanda(double value) { UDS_COMANDA = value; }
    void SetActCom(bool value) { ACTCOM = value; }
    void SetNumLinArt(int value) { NUM_LIN_ART = value; }
    void SetPorComision(double value) { PORCOMISION = value; }
    void SetCodBarras(const std::string &value) { CODBARRAS = value; }
    void SetCajas(double value) { CAJAS = value; }
    void SetRapelGenerado(double value) { RAPEL_GENERADO = value; }
    void SetRapelCodigo(int value) { RAPEL_CODIGO = value; }
    void SetOrdEnviado(bool value) { ORDENVIADO = value; }
    void SetLinAnulada(bool value) { LIN_ANULADA = value; }
    std::string GetIdTerminalLin() const { return ID_TERMINAL_LIN; }
    void SetIdTerminalLin(const std::string &value) { ID_TERMINAL_LIN = value; }
    void SetPuntosCanjeados(int value) { TFIDE_PUNTOS_CANJEADOS = value; }
    void SetArtCargAuto(bool value) { ARTCARGAUTO = value; }
    void SetCodTarifa(const std::string &value) { CODTARIFA = value; }

    // Fields, in this order; the stored ones are named after their column.
    TArticulo Articulo;           // for a menu line the menu's article, for a kit line the kit's
    std::unique_ptr<TMenuTPV> Menu;  // the set menu of a menu line, with the chosen dishes
    bool EsMenu = false;          // the line is a menu line
    bool PARTEDEMENU = false;
    std::unique_ptr<TKit> Kit;    // a TCombinado, TPack or TBono; COMBINADO_ of a combined article
    bool EsKit = false;           // the line is a kit line
    TVendedor Vendedor;           // VENDEDOR_
    std::string CONCEPTO;         // line text
    double CANTIDAD = 0;          // may be negative
    double PRECIO = 0;            // unit price
    double BASE = 0;              // taxable amount
    std::string COMENTARIO;       // for the kitchen or the customer
    double IMPORTETOTAL = 0;      // line amount (not stored); the loyalty points read it
    double DTO = 0;               // discount percentage
    double IMPDTO = 0;            // discount per unit (not stored)
    double CUANTIADTO = 0;        // discount amount of the line
    db::DateTime HORA;
    double IVA = 0;               // VAT rate, percent
    double CUANTIAIVA = 0;        // VAT amount
    double PORRECARGO = 0;        // equivalence-surcharge rate, percent (not stored)
    double RECARGO = 0;           // surcharge amount
    bool ENOFERTA = false;
    bool INVITACION = false;      // on the house
    int BULTOSLIN = 0;            // packages (stock-document lines; not stored here)
    bool COMANDAIMPRESA = false;  // kitchen order printed
    double UDS_COMANDA = 0;       // units already sent to the kitchen
    bool ACTCOM = false;          // kitchen order to be updated
    int NUM_LIN_ART = -1;         // position in the document's line list, set by the document
    double CAJAS = 0;             // boxes
    int SERIE_TICKET = 0;         // an invoice line's originating ticket
    int NUM_TICKET = 0;
    bool ConTicket = false;       // SERIE_TICKET and NUM_TICKET are set
    double RAPEL_GENERADO = 0;    // rebate amount generated
    int RAPEL_CODIGO = 0;         // rebate agreement
    bool ORDENVIADO = false;      // the course order was sent
    bool LIN_ANULADA = false;     // the line cancels another
    TLineaVenta *LineaAnulada = nullptr;  // the line of the same document it cancels; not owned
    std::string ID_TERMINAL_LIN;  // terminal that entered the line
    bool OfertaUsada = false;     // the ticket's offers applied one to the line (not stored)
    // An X-for-Y offer took whole units of this line (not stored): the
    // line's article no longer counts as wholly discountable for a
    // two-for-one; taking the offers off keeps it.
    bool MarcaOfertaXY = false;
    int TFIDE_PUNTOS_CANJEADOS = 0;  // loyalty points redeemed
    int CITA_ = 0;                // appointment; 0: none
    bool ARTCARGAUTO = false;     // added automatically
    int ESTADO_ART = 0;           // article state
    std::string CODTARIFA;        // tariff code
    TDocumentoVenta *Documento = nullptr;  // the owning sales document; not owned
    TDocumento *DocumentoAlmacen = nullptr;  // the owning stock document (stock lines); not owned
    std::unique_ptr<TOferta> Oferta;  // a TOfertaDto, TOfertaXY or TOfertaVol; its code is OFERTA_
    double PRECIO_TAR = 0;        // price before offers
    double PORCOMISION = 0;       // seller commission, percent
    double COMISION = 0;          // commission amount
    std::string CODBARRAS;        // scanned bar code
    int NUM_LIN = -1;             // NUM_LIN of the line's own row when last written or read; -1: none
    // Read from a closed sale (LINEAVENTA, LINEAFACTURA): its VAT type holds
    // the rates the line was sold with (no VAT when sold exempt, no
    // surcharge when none was charged), and computed again it is taxed at
    // them; its customer's regime of today has no say. A copy keeps it.
    bool GravadaComoSeVendio = false;

    // What a stored row of the line held, recorded by the line readings for
    // the part the row was written for (the line's own article, a dish of
    // its menu, an extra), so that writing the same rows again stores what
    // was read: the row itself (framework::TFilaLeida: every column the
    // write still binds as the read made it goes back as the row held it,
    // a NULL, a lower-case flag, a code that names no row), the units a
    // dish or extra row had sent to the kitchen with the printed mark they
    // went with (kept while the part's mark is the same), and the property
    // value rows under the row (framework::TFilasLeidas, by property: each
    // row written again gives back what it held where the part did not
    // change it, the article code it had among them; the rows no breakdown
    // of the part writes are kept as they were while the row's article is
    // the same). SERIE_ of a property row is kept where the reading names it
    // (SERIE_VALOR): a reserved line's key has no series.
    struct FilaDeParte {
        framework::TFilaLeida fila;         // the row, and what its write bound right after the read
        bool conUds = false;                // the row had UDS_COMANDA
        bool impresa = false;               // the printed mark its units went with
        double udsComanda = 0;
        std::string articulo;               // the row's ARTICULO_
        framework::TFilasLeidas valores;
        // The property rows as stored, by column, until the line is read
        // whole (RecordarEscritos).
        std::vector<SqlParams> valoresLeidos;
    };
    // Records the current row of a line reading for `parte`, with the
    // printed mark that decides its units sent; the property rows are those
    // of the same NUM_LIN from here on (V.ARTICULO_ read as ARTICULO_VALOR
    // when the reading names it, V.SERIE_ as SERIE_VALOR). The reading stays
    // on the row.
    void RecordarFila(const void *parte, db::Query &q, bool impresa);
    std::map<const void *, FilaDeParte> FilasLeidas;
    // Once the line is read whole: what writing it again to the table it was
    // read from binds for each row, right now, given to each part's row
    // (TFilaLeida::Escritos) and property rows (TFilasLeidas::Leer); nothing
    // is run and nothing of the line changes. The rows' numbers (NUM_LIN,
    // NUM_LIN_REF) are the writing's own.
    void RecordarEscritos(db::Transaction &tr);
    // The line table the rows were read from and the document's number and
    // series there (an empty table: never read). Set by the line readings.
    std::string TablaLeida;
    int NumeroLeido = 0;
    int SerieLeida = 0;

private:
    // The parked key of the owning ticket (std::logic_error without one) and
    // the line's values as the kitchen rows take them, for one monitor.
    KitchenOrder PedidoCocina() const;
    KitchenLine LineaCocina(const std::string &codMon);

    // The article's parts, which the article does not free.
    std::unique_ptr<TSubFamilia> SubFamilia;
    std::unique_ptr<TFamilia> Familia;
    std::unique_ptr<TIva> Iva;
    std::unique_ptr<TMagnitud> Magnitud;
    std::unique_ptr<TProveedor> Proveedor;
};
