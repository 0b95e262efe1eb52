/*
 * Stores an offer that depends on the units sold, and applies its price or discount to a sale
 * line. It adds four columns to the common offer parameters and leaves the reading, saving and
 * pricing steps to TOferta. The volume limits are just loaded and saved here: no method in this
 * code compares them with a quantity.
 */
#include "catalogue/OfertaVol.h"

TOfertaVol::TOfertaVol() {
    NombreObjeto = "Oferta Volumen";
    TipoObjeto = "OFEVOL";
    NombreTabla = "OFERTA_VOL";
    TIPO_ = 3;
}

TOfertaVol::~TOfertaVol() = default;

void TOfertaVol::Init() {
    VOLVENTAMIN = 0;
    VOLVENTAMAX = 0;
    DTO = 0;
    PRECIO = 0;
    TIPO_ = 3;
    TOferta::Init();
}

namespace {
// Serves SetDatos, Insertar and Actualizar alike, so a new column of this table has to be added
// here as well as to the two statements.
SqlParams Valores(const TOfertaVol &o, SqlParams p) {
    p.emplace_back("VOLVENTAMIN", o.VOLVENTAMIN);
    p.emplace_back("VOLVENTAMAX", o.VOLVENTAMAX);
    p.emplace_back("DTO", o.DTO);
    p.emplace_back("PRECIO", o.PRECIO);
    return p;
}
}  // namespace

void TOfertaVol::SetDatos(const db::Query &ds) {
    TIPO_ = 3;
    SetDatosComunes(ds);
    // A column missing from the row leaves the field as it was, so an object used again keeps its
    // earlier limit unless Init ran first.
    if (ds.hasField("VOLVENTAMIN")) VOLVENTAMIN = ds.field("VOLVENTAMIN").asFloat();
    if (ds.hasField("VOLVENTAMAX")) VOLVENTAMAX = ds.field("VOLVENTAMAX").asFloat();
    if (ds.hasField("DTO")) DTO = ds.field("DTO").asFloat();
    if (ds.hasField("PRECIO")) PRECIO = ds.field("PRECIO").asFloat();
    // Called once the four fields hold the row's numbers, since Valores reads them from the
    // object.
    RecordarFilas(ds, Valores(*this, ParametrosTipo()));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TOfertaVol::Consultar(db::Query &q) {
    return ConsultarOferta(
        q, "SELECT * FROM OFERTA O LEFT OUTER JOIN OFERTA_VOL OV ON OV.OFERTA_=O.OFERTA_ WHERE O.OFERTA_=:OFERTA_",
        false);
}


int TOfertaVol::Insertar(db::Statement &s) {
    return InsertarOferta(s,
                          {"INSERT INTO OFERTA_VOL (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, VOLVENTAMIN, "
                           "VOLVENTAMAX, DTO, PRECIO, SINCRONIZADO, TIPO_, DIASEMANA) ",
                           "VALUES (:OFERTA_, :FECHAINI, :HORAINI, :FECHAFIN, :HORAFIN, :VOLVENTAMIN, :VOLVENTAMAX, "
                           ":DTO, :PRECIO, :SINCRONIZADO, :TIPO_, :DIASEMANA)"},
                          Valores(*this, ParametrosTipo()), false);
}

int TOfertaVol::Actualizar(db::Statement &s) {
    // :VOlVENTAMAX is VOLVENTAMAX: parameter names ignore case.
    return ActualizarOferta(s,
                            {"UPDATE OFERTA_VOL SET TIPO_=:TIPO_, FECHAINI=:FECHAINI, HORAINI=:HORAINI, "
                             "FECHAFIN=:FECHAFIN, HORAFIN=:HORAFIN, VOLVENTAMIN=:VOLVENTAMIN, "
                             "VOLVENTAMAX=:VOlVENTAMAX, ",
                             "DTO=:DTO, PRECIO=:PRECIO, SINCRONIZADO=:SINCRONIZADO, DIASEMANA=:DIASEMANA WHERE "
                             "OFERTA_=:OFERTA_"},
                            Valores(*this, ParametrosTipo()));
}

// Neither limit is looked at: a call for 2 units when VOLVENTAMIN is 10 still changes the line, so
// the caller has to test the volume first.
void TOfertaVol::Aplicar(TDocumentoVenta &documento) { AplicarPrecioODescuento(documento, PRECIO, DTO); }

void TOfertaVol::AplicarPrecio(TDocumentoVenta &documento) { AplicarPrecioUltimaLinea(documento, PRECIO); }

void TOfertaVol::AplicarDescuento(TDocumentoVenta &documento) { AplicarDescuentoUltimaLinea(documento, DTO); }
