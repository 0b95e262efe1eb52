/*
 * Moves a voucher between memory and its VALE row. Reading goes through SetDatos, which fills the
 * fields and then gives fila_ the row together with the parameters an update would write, and
 * Actualizar later writes through that same fila_. Insert and update share the columns built by
 * Parametros, and each adds IMPORTE_ORIG from its own source. The writers change the state flags
 * only after the database call has returned, so a call that throws leaves them as they were.
 */
#include "tickets/Vale.h"

#include "framework/CodigoLibre.h"
#include "framework/StrUtils.h"

#include <cmath>

TVale::TVale() {
    NombreTabla = "VALE";
    CamposClave = "VALE_";
    ClaveNumerica = true;
    NombreObjeto = "Vale";
    TipoObjeto = "VALE";
    Init();
}

TVale::~TVale() = default;

void TVale::Init() {
    SINCRONIZADO = false;
    TIMEUPDATE = db::DateTime::now();
    VALE_ = TIPO = CLIENTE_ = 0;
    IMPORTE = IMPORTE_ORIG = 0.0;
    PORAPLICA = 100.0;
    FECHAEXPED = CADUCIDAD = FECHACANCELACION = db::DateTime();
    Caja.Init();
    OBSERVACIONES.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
    Emitido = false;
}

db::Value TVale::GetPrimerCodigoLibre(db::Query &q) {
    // Zero and negative numbers are left out, so they never count as taken. With 1, 2 and 4
    // stored, the answer is 3.
    framework::SetSql(q, {"SELECT vale_ FROM vale WHERE vale_>0 ORDER BY vale_ ASC;"});
    q.open();
    return framework::CodigoLibre(q, MaxNumero);
}

void TVale::SetDatos(const db::Query &ds) {
    CLIENTE_ = ds.field("CLIENTE_").asInteger();
    VALE_ = ds.field("VALE_").asInteger();
    TIPO = ds.field("TIPO").asInteger();
    IMPORTE = ds.field("IMPORTE").asFloat();
    IMPORTE_ORIG = ds.field("IMPORTE_ORIG").asFloat();
    PORAPLICA = ds.field("PORAPLICA").asFloat();
    FECHAEXPED = ds.field("FECHAEXPED").asDateTime();
    FECHACANCELACION = ds.field("FECHACANCELACION").asDateTime();
    CADUCIDAD = ds.field("CADUCIDAD").asDateTime();
    Caja.SetCodigo(ds.field("CAJA_").asInteger());
    SINCRONIZADO = MarcaSi(ds.field("SINCRONIZADO").asString());
    TIMEUPDATE = ds.field("TIMEUPDATE").asDateTime();
    DELEGACION = ds.field("DELEGACION").asInteger();
    OBSERVACIONES = ds.field("OBSERVACIONES").asString();
    // This has to come after the assignments above: ParametrosActualizar reads the members, so
    // fila_ pairs what the row held with what these same fields would write back.
    fila_.Leer(ds, ParametrosActualizar(), {"VALE_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    Emitido = false;
}

int TVale::Consultar(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM VALE WHERE VALE_ = :VALE_"}, {{"VALE_", VALE_}});
    q.open();
    if (q.recordCount() > 0) {
        q.first();
        SetDatos(q);
    }
    // The count is taken before the query closes, while its result is still there.
    int count = q.recordCount();
    q.close();
    return count;
}

SqlParams TVale::Parametros() const {
    // The time of day is dropped before the test. A CADUCIDAD of day 45000.75 is stored as day
    // 45000, while 0.5 truncates to 0 and is stored as NULL, as is a negative day.
    const double dias = std::trunc(CADUCIDAD.days());
    return {{"VALE_", VALE_},
            {"TIPO", TIPO},
            {"IMPORTE", IMPORTE},
            {"PORAPLICA", PORAPLICA},
            {"FECHAEXPED", FECHAEXPED.date()},
            {"CADUCIDAD", dias > 0 ? db::Value(db::DateTime(dias)) : db::Value()},
            {"CLIENTE_", CLIENTE_},
            {"CAJA_", Caja.CAJA_},
            {"SINCRONIZADO", SINCRONIZADO ? "S" : "N"},
            {"TIMEUPDATE", TIMEUPDATE},
            {"DELEGACION", DELEGACION},
            {"OBSERVACIONES", OBSERVACIONES}};
}

int TVale::Insertar(db::Statement &s) {
    SqlParams p = Parametros();
    p.emplace_back("IMPORTE_ORIG", IMPORTE);
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO VALE (VALE_, TIPO, IMPORTE, IMPORTE_ORIG, PORAPLICA, FECHAEXPED, "
         "FECHACANCELACION, CADUCIDAD, CLIENTE_, CAJA_, SINCRONIZADO, TIMEUPDATE, DELEGACION, "
         "OBSERVACIONES) ",
         "VALUES (:VALE_, :TIPO, :IMPORTE, :IMPORTE_ORIG, :PORAPLICA, :FECHAEXPED, NULL, :CADUCIDAD, "
         ":CLIENTE_, :CAJA_, :SINCRONIZADO, :TIMEUPDATE, :DELEGACION, :OBSERVACIONES)"},
        p);
    // Whatever row was read into this object earlier no longer describes the one just written, so
    // a later update must not compare against it.
    fila_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    Emitido = true;
    return rows;
}

// Differs from the insert, which takes IMPORTE_ORIG from the current amount: here the member goes
// back, so changing IMPORTE leaves the amount at issue alone.
SqlParams TVale::ParametrosActualizar() const {
    SqlParams p = Parametros();
    p.emplace_back("IMPORTE_ORIG", IMPORTE_ORIG);
    return p;
}

int TVale::Actualizar(db::Statement &s) {
    const int rows = fila_.Actualizar(
        s, NombreRegistro(),
        {"UPDATE VALE SET TIPO=:TIPO, IMPORTE = :IMPORTE, IMPORTE_ORIG=:IMPORTE_ORIG, "
         "PORAPLICA=:PORAPLICA, FECHAEXPED = :FECHAEXPED, CADUCIDAD=:CADUCIDAD, CLIENTE_ = :CLIENTE_, "
         "CAJA_ = :CAJA_, SINCRONIZADO=:SINCRONIZADO, TIMEUPDATE=:TIMEUPDATE, DELEGACION=:DELEGACION, "
         "OBSERVACIONES=:OBSERVACIONES WHERE VALE_ = :VALE_"},
        ParametrosActualizar());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TVale::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    Emitido = false;
    return rows;
}
