/*
 * Loads an invoice and what hangs from it: customer, lines, due date and payments. Consultar finds
 * the FACTURA row by its key and hands it to SetDatos, which fills the object and runs the
 * dependent reads with the key it has just set. The header as read is remembered beside the
 * columns a save would write, so the reading has to end with RecordarCabecera. The series is held
 * both in the till and in the document, and SetSerie keeps the two equal.
 */
#include "invoices/FacturaTPV.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "tickets/LecturaLineasVenta.h"
#include "tickets/LineaVenta.h"
#include "tickets/VentaTPV.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/VencimientoTPV.h"

#include <stdexcept>
#include <string>

TFacturaTPV::TFacturaTPV()
    : Repartidor(std::make_unique<TVendedor>()),
      DocumentosOrigen(std::make_unique<std::vector<TDocumentoVenta *>>()) {
    NombreClase = "TFacturaTPV";
    SetTipo(12);
    Lineas = std::make_unique<TListaLineasVenta>();
    ImportesFP = std::make_unique<TConjuntoImportesFP>();
    OBSERVACIONES.clear();
}

// Init empties the lines before the lists and helper objects are released. Called from a
// destructor, it is this class's version that runs, even for a derived object.
TFacturaTPV::~TFacturaTPV() {
    Init();
    Lineas.reset();
    DocumentosOrigen.reset();
    Vencimiento.reset();
    ImportesFP.reset();
    Repartidor.reset();
}

// ---- Key and lines ------------------------------------------------------------

int TFacturaTPV::GetSerie() const { return Turno.Caja->Serie.SERIE_; }

// GetSerie and Clave read the till's series while inherited code can use Serie, so changing only
// one would make the object answer with two different keys.
void TFacturaTPV::SetSerie(int serie) {
    Turno.Caja->Serie.SetSerie(serie);
    Serie->SetSerie(serie);
}

SqlParams TFacturaTPV::Clave() const { return {{"FACTURA_", Numero}, {"SERIE_", GetSerie()}}; }

void TFacturaTPV::Init() {
    // The list may already be gone, and then there is nothing to empty.
    if (Lineas) Lineas->clear();
}

TLineaVenta *TFacturaTPV::GetLinea(int i) const {
    // A negative index is refused before the cast, which would turn -1 into the largest
    // std::size_t. The returned pointer still belongs to the list.
    if (!Lineas || i < 0) throw std::out_of_range("La factura no tiene la línea " + std::to_string(i));
    return Lineas->at(static_cast<std::size_t>(i)).get();
}

// ---- Reading ------------------------------------------------------------------

bool TFacturaTPV::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM FACTURA WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"}, Clave());
    q.open();
    const bool existe = q.recordCount() == 1;
    q.close();
    return existe;
}

// Returns the number of rows found. With none, SetDatos is not run and the object keeps its header
// and lines.
int TFacturaTPV::Consultar(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM FACTURA WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"}, Clave());
    q.open();
    if (!q.isEmpty()) {
        q.first();
        SetDatos(q);
    }
    // Counted before q goes on to ConsultarImportesFP, since a query used again there would no
    // longer count invoices.
    const int n = q.recordCount();
    ConsultarImportesFP(q);
    q.close();
    // What a save writes right after the read, its payments read too.
    if (n > 0) RecordarCabecera();
    return n;
}

void TFacturaTPV::SetDatos(const db::Query &ds) {
    // A row that cannot be read ends the reading with its error, so that no
    // caller takes (or saves over its row) an invoice read in part.
    FilaCabecera.Leer(ds);
    // The dependent reads use a second query in the same transaction, because ds must stay on its
    // row until the last column is taken.
    db::Query work(ds.transaction());
    auto f = [&ds](const char *name) { return ds.field(name); };
    auto flag = [&ds](const char *name) { return MarcaSi(ds.field(name).asString()); };

    Numero = f("FACTURA_").asInteger();
    Turno.SetTurno(f("TURNO").asInteger());
    Vendedor.SetVendedor(f("VENDEDOR_").asString());
    Vendedor.SetNombre(f("NOMVENDEDOR").asString());
    Turno.Caja->Almacen.SetCodigo(f("ALMACEN_").asString());
    Turno.Caja->SetCodigo(f("CAJA_").asInteger());
    // Numero and the series are both set from here on, so Clave gives this row's key to the line
    // query further down.
    SetSerie(f("SERIE_").asInteger());
    Turno.SetFechaApertura(f("FECHA_APERTURA").asDateTime());
    Cliente.SetCodigo(f("CLIENTE_").asInteger());
    // Has to run before the setters below; in the other order the customer's stored data would
    // replace what the invoice carries.
    Cliente.Consultar(work);
    Localizador.SetCodigo(f("LOCALIZADOR").asString());
    Localizador.SetTipo(f("TIPOLOCALIZADOR").asString());
    Localizador.SetNComensales(f("NCOMENSALES").asInteger());
    FECHACIERRE = f("FECHACIERRE").asDateTime();

    // The name, tax number and discount stored with the invoice win over
    // the customer's.
    const std::string nomcli = f("NOMCLI").asString();
    Cliente.SetNombre(nomcli);
    SetNombreCliente(nomcli);
    Cliente.SetNIF(f("NIF").asString());
    ClienteLeido = Cliente.CLIENTE_;
    // Cleared first, so a row without the column leaves it unset and not with the surnames of an
    // earlier read.
    ApellidosLeidos.reset();
    if (ds.hasField("APELLIDOSCLI")) ApellidosLeidos = f("APELLIDOSCLI").asString();
    PORDTO = f("PORDTO").asFloat();
    Cliente.SetDto(PORDTO);

    LeerTotales(ds);
    LeerDesgloseImpuestos(ds);
    CAMBIO = f("CAMBIO").asFloat();
    Validado = flag("VALIDADO");
    BONIFICACION = f("BONIFICACION").asFloat();
    APAGAR = f("APAGAR").asFloat();
    Sincronizado = flag("SINCRONIZADO");
    SetObservaciones(f("OBSERVACIONES").asString());

    // Columns that older tables lack.
    LeerColumnasOpcionalesVenta(*this, ds);
    auto has = [&ds](const char *name) { return ds.hasField(name); };
    // A member whose column is absent keeps the value it had before the read.
    if (has("CID")) CID = f("CID").asString();
    if (has("EFACTURADO")) EFacturado = flag("EFACTURADO");
    if (has("EFAC_ENVIADA")) EFacturaEnviada = flag("EFAC_ENVIADA");
    if (has("NUM_REG_FACE")) NumRegFace = f("NUM_REG_FACE").asString();
    if (has("FECHA_RECEP_FACE")) FechaRecepFace = f("FECHA_RECEP_FACE").asDateTime();
    if (has("ERROR_ENVIO_FACE")) ErrorEnvioFace = f("ERROR_ENVIO_FACE").asString();

    // A new list keeps a repeated read from adding the same lines again.
    Lineas = std::make_unique<TListaLineasVenta>();
    ConsultarLineas(work);
    ConsultarVencimiento(work);
    // The invoice is stored: saving it again updates its row, and gives back
    // what it leaves as read.
    SetNuevo(false);
    SetModificado(false);
    RecordarCabecera();
}

// Gives FilaCabecera, which already has the row as read, the columns a save would write for the
// invoice as it now stands, with the two key columns named apart.
void TFacturaTPV::RecordarCabecera() { FilaCabecera.Escritos(Columnas(), {"FACTURA_", "SERIE_"}); }

std::string TFacturaTPV::NombreDocumento() const {
    return "la factura TPV " + std::to_string(GetSerie()) + "/" + std::to_string(Numero);
}

int TFacturaTPV::ConsultarLineas(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT DISTINCT L.*, V.*, A.*, M.*, AGE.ARTICULO_ AS TIENEEXTRAS, EMP.NOMBRE AS NOMVENDEDOR, "
                       "O.TIPO_ AS TIPO_OFERTA, V.ARTICULO_ AS ARTICULO_VALOR",
                       "FROM LINEAFACTURA L ",
                       "LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ ",
                       "LEFT OUTER JOIN MAGNITUD M ON M.MAGNITUD_=A.MAGNITUD_ ",
                       "LEFT OUTER JOIN ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_ ",
                       "LEFT OUTER JOIN VAL_PROP_LINEAFACTURA V ON (L.SERIE_=V.SERIE_ AND L.FACTURA_=V.FACTURA_ AND "
                       "L.NUM_LIN=V.NUM_LIN)",
                       "LEFT OUTER JOIN VENDEDOR EMP ON L.VENDEDOR_=EMP.VENDEDOR_",
                       "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
                       "WHERE L.FACTURA_ = :FACTURA_ AND L.SERIE_ = :SERIE_",
                       "ORDER BY L.NUM_LIN ASC;"},
                      Clave());
    return LeerLineasVenta(q, *this, LecturaLineas::Factura);
}

// ---- Numbering ----------------------------------------------------------------

db::Value TFacturaTPV::GetListaNumeros(db::Query &q) {
    // Returns a single number and not a list: the one PrimerNumeroLibre picks from the series'
    // ascending numbers, which also replaces Numero. Nothing is written, so the number is not
    // reserved.
    framework::SetSql(q, {"SELECT DISTINCT factura_ FROM factura WHERE serie_=:serie_ ORDER BY factura_ ASC;"},
                      {{"serie_", GetSerie()}});
    q.open();
    Numero = PrimerNumeroLibre(q);
    return db::Value(Numero);
}

bool TFacturaTPV::LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                               bool &divisionSimple) const {
    // Set before the call, so the caller gets a defined value whatever LineasPuntosVenta returns.
    divisionSimple = false;
    return LineasPuntosVenta(netos, lineas, momento);
}
