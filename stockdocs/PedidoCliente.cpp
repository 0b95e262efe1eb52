#include "stockdocs/PedidoCliente.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleCliente.h"

TPedidoCliente::TPedidoCliente() : PosibleCliente(std::make_unique<TPosibleCliente>()) {
    Nombre = "Pedido Cliente";
    CodigoCorto = "PEDV";
    // Set here, not through the delivery note's type setter, which keeps a
    // note's type.
    Tipo = 9;
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(true);
    SetEsPresupuesto(false);
    NombreClase = "TPedidoCliente";
}

TPedidoCliente::~TPedidoCliente() = default;

void TPedidoCliente::Reservado11() {}
void TPedidoCliente::Reservado12() {}
void TPedidoCliente::Reservado13() {}

std::string TPedidoCliente::GetDescripcion() const {
    return Format("Pedido de Venta : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

// ---- Reading -------------------------------------------------------------------------

namespace {

db::DateTime FechaDe(const db::Query &ds, const char *campo) {
    return ds.field(campo).isNull() ? db::DateTime() : ds.field(campo).asDateTime();
}
int Entero(const db::Query &ds, const char *campo) { return ds.field(campo).asInteger(); }

}  // namespace

int TPedidoCliente::SetDatos(const db::Query &ds) {
    TAlbaranVenta::SetDatos(ds);
    db::Query aux(ds.transaction());
    FECHAPREVENTREGA = FechaDe(ds, "FECHAPREVENTREGA");
    FECHAREALENTREGA = FechaDe(ds, "FECHAREALENTREGA");
    SetEstadoServido(Entero(ds, "SERVIDO"));
    PosibleCliente->SetCodigo(Entero(ds, "POSIBLECLIENTE_"));
    PosibleCliente->Consultar(aux);
    COMPRADO = Entero(ds, "COMPRADO");
    ESTADOPEDIDO = static_cast<std::int16_t>(Entero(ds, "ESTADOPEDIDO"));
    ANTICIPO = ds.field("ANTICIPO").asFloat();
    ANTICIPOTOTAL = ds.field("ANTICIPOTOTAL").asFloat();
    CargarAnticipos(aux);
    FINALIZADO = ds.field("FINALIZADO").asString() == "S";
    return 0;
}

int TPedidoCliente::ConsultarCabecera(db::Query &q) {
    TAlbaranVenta::ConsultarCabecera(q);
    framework::SetSql(q,
                      {"SELECT * FROM salidaalmacen WHERE numerosalida_ = :NUMEROSALIDA_ AND SERIE_ = :SERIE_ AND "
                       "TIPO_ = :TIPO_"},
                      {{"NUMEROSALIDA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    q.open();
    const int filas = q.recordCount();
    if (filas > 0) {
        PosibleCliente->SetCodigo(Entero(q, "POSIBLECLIENTE_"));
        COMPRADO = Entero(q, "COMPRADO");
        ESTADOPEDIDO = static_cast<std::int16_t>(Entero(q, "ESTADOPEDIDO"));
    }
    q.close();
    return filas;
}

int TPedidoCliente::ConsultarLineas(db::Query &q) {
    const int filas = TAlbaranVenta::ConsultarLineas(q);
    COMPRADO = CalcularEstadoComprado();
    q.close();
    return filas;
}

// ---- Delete --------------------------------------------------------------------------

int TPedidoCliente::EliminarReferencias(db::Statement &s) {
    const SqlParams clave = {{"NUMERO_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}, {"ES", "S"},
                             {"ES_REF", "S"}};
    int filas = 0;
    for (const char *tabla : {"DELETE FROM REFERENCIASSALIDA ", "DELETE FROM REFERENCIASENTRADA"}) {
        framework::SetSql(s,
                          {tabla, "WHERE (NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ ", "AND ES=:ES) ",
                           "OR (NUMERO_REF=:NUMERO_ AND SERIE_REF=:SERIE_ AND TIPO_REF=:TIPO_ ", "AND ES_REF=:ES_REF) "},
                          clave);
        s.execute();
        filas = static_cast<int>(s.rowsAffected());
        s.close();
    }
    EliminarTodasLineas(s);
    return filas;
}

int TPedidoCliente::Eliminar(db::Statement &s) {
    SetNuevo(false);
    SetModificado(false);
    EliminarReferencias(s);
    EliminarAnticipos(s);
    EliminarReferenciasAnticipos(s);
    framework::SetSql(s,
                      {"DELETE FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = :NUMEROSALIDA_ AND SERIE_ = :SERIE_ AND "
                       "TIPO_ = :TIPO_"},
                      {{"NUMEROSALIDA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    s.execute();
    const int filas = static_cast<int>(s.rowsAffected());
    s.close();
    return filas;
}
