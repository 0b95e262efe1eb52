/*
 * Stores an offer that changes the price or discount of a sale line, and applies it to a document.
 * Reading and saving go through helpers of TOferta: the code here supplies the SQL and adds its
 * own two columns to the parameters that ParametrosTipo returns. Applying passes both numbers to
 * the base, which does the pricing.
 */
#include "catalogue/OfertaDto.h"

TOfertaDto::TOfertaDto() {
    NombreObjeto = "Oferta Descuento";
    TipoObjeto = "OFEDTO";
    NombreTabla = "OFERTA_DTO";
    TIPO_ = 1;
}

TOfertaDto::~TOfertaDto() = default;

void TOfertaDto::Init() {
    DTO = 0;
    PRECIO = 0;
    TIPO_ = 1;
    TOferta::Init();
}

namespace {
// Names added here must match the :DTO and :PRECIO placeholders of both the INSERT and the UPDATE.
SqlParams Valores(const TOfertaDto &o, SqlParams p) {
    p.emplace_back("DTO", o.DTO);
    p.emplace_back("PRECIO", o.PRECIO);
    return p;
}
}  // namespace

void TOfertaDto::SetDatos(const db::Query &ds) {
    // Set before the common fields are read, so that a type in the row can still replace it.
    TIPO_ = 1;
    SetDatosComunes(ds);
    if (ds.hasField("DTO")) DTO = ds.field("DTO").asFloat();
    if (ds.hasField("PRECIO")) PRECIO = ds.field("PRECIO").asFloat();
    // Must follow the assignments above, because Valores takes the numbers from this object and
    // not from the row.
    RecordarFilas(ds, Valores(*this, ParametrosTipo()));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TOfertaDto::Consultar(db::Query &q) {
    // The outer join returns the OFERTA row even when OFERTA_DTO has none for the code.
    return ConsultarOferta(
        q, "SELECT * FROM OFERTA O LEFT OUTER JOIN OFERTA_DTO OD ON OD.OFERTA_=O.OFERTA_ WHERE O.OFERTA_=:OFERTA_",
        false);
}


int TOfertaDto::Insertar(db::Statement &s) {
    return InsertarOferta(s,
                          {"INSERT INTO OFERTA_DTO (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, DTO, PRECIO, "
                           "SINCRONIZADO, TIPO_, DIASEMANA) ",
                           "VALUES (:OFERTA_, :FECHAINI, :HORAINI, :FECHAFIN, :HORAFIN, :DTO, :PRECIO, :SINCRONIZADO, "
                           ":TIPO_, :DIASEMANA)"},
                          Valores(*this, ParametrosTipo()), false);
}

int TOfertaDto::Actualizar(db::Statement &s) {
    return ActualizarOferta(s,
                            {"UPDATE OFERTA_DTO SET TIPO_=:TIPO_, FECHAINI=:FECHAINI, HORAINI=:HORAINI, "
                             "FECHAFIN=:FECHAFIN, HORAFIN=:HORAFIN, DTO=:DTO, PRECIO=:PRECIO, "
                             "SINCRONIZADO=:SINCRONIZADO, DIASEMANA=:DIASEMANA WHERE OFERTA_=:OFERTA_"},
                            Valores(*this, ParametrosTipo()));
}

void TOfertaDto::Aplicar(TDocumentoVenta &documento) { AplicarPrecioODescuento(documento, PRECIO, DTO); }

void TOfertaDto::AplicarPrecio(TDocumentoVenta &documento) { AplicarPrecioUltimaLinea(documento, PRECIO); }

void TOfertaDto::AplicarDescuento(TDocumentoVenta &documento) { AplicarDescuentoUltimaLinea(documento, DTO); }
