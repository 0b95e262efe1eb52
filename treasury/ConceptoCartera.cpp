/*
 * Stores the concepts of portfolio movements in one table shared by two sides, customer ('C') and
 * supplier ('P'). Each side is fixed at construction and goes into every statement together with
 * the number, so the same number can exist once per side. Reading records the row in fila_, which
 * the later update works from.
 */
#include "treasury/ConceptoCartera.h"

#include "framework/CodigoLibre.h"
#include "treasury/Campos.h"

TConceptoCartera::TConceptoCartera() {
    NombreTabla = "CONCEPTOCARTERA";
    CamposClave = "CONCEPTO_";
    ClaveNumerica = true;
    NombreObjeto = "Concepto Cartera";
}

TConceptoCartera::~TConceptoCartera() = default;

// PARTIDA starts at the side's default here and returns to it in Init, so a new concept has a
// value before anyone sets one.
TConceptoCarteraLado::TConceptoCarteraLado(char tipo, char partidaDefecto)
    : Tipo(tipo), PartidaDefecto(partidaDefecto) {
    PARTIDA = partidaDefecto;
}

TConceptoCarteraCliente::TConceptoCarteraCliente() : TConceptoCarteraLado('C', 'H') {
    NombreObjeto = "Concepto Cartera Cliente";
    TipoObjeto = "CCARCL";
}

TConceptoCarteraProveedor::TConceptoCarteraProveedor() : TConceptoCarteraLado('P', 'D') {
    NombreObjeto = "Concepto Cartera Proveedor";
    TipoObjeto = "CCARPR";
}

void TConceptoCarteraLado::Init() {
    CONCEPTO_ = 0;
    DESCRIPCION.clear();
    CONTRAPARTIDA.clear();
    PARTIDA = PartidaDefecto;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// A column absent from the data set leaves its field as it was. The type is not read from the row:
// it stays the one given at construction.
void TConceptoCarteraLado::SetDatos(const db::Query &ds) {
    if (ds.hasField("concepto_")) CONCEPTO_ = ds.field("concepto_").asInteger();
    if (ds.hasField("descripcion")) DESCRIPCION = ds.field("descripcion").asString();
    if (ds.hasField("partida")) PARTIDA = cartera::FirstChar(ds.field("partida"));
    if (ds.hasField("contrapartida")) CONTRAPARTIDA = ds.field("contrapartida").asString();
    // Must follow the assignments above, since Parametros() hands over the fields as just read.
    fila_.Leer(ds, Parametros(), {"CONCEPTO_", "TIPO_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// Looks only at this side's codes, so a number taken by a supplier concept is still free for a
// customer one; 9999 is the ceiling passed on.
db::Value TConceptoCarteraLado::GetPrimerCodigoLibre(db::Query &q) {
    constexpr int kUltimo = 9999;
    framework::SetSql(q, {"SELECT concepto_ FROM conceptocartera WHERE tipo_=:tipo_ ORDER BY concepto_ ASC;"},
                      {{"tipo_", cartera::OneChar(Tipo)}});
    q.open();
    return framework::CodigoLibre(q, kUltimo);
}

int TConceptoCarteraLado::Consultar(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT concepto_,tipo_,descripcion,partida,contrapartida", "FROM CONCEPTOCARTERA",
                       "WHERE concepto_=:concepto_ AND tipo_=:tipo_"},
                      {{"concepto_", CONCEPTO_}, {"tipo_", cartera::OneChar(Tipo)}});
    q.open();
    int count = q.recordCount();
    // With no matching row the object keeps its fields and flags, and the caller learns of it from
    // the 0.
    if (count > 0) {
        q.first();
        SetDatos(q);
    }
    q.close();
    return count;
}

// Serves the insert, the update and the record of the row read, so its names must match both the
// columns and the markers. A NUL PARTIDA goes out as empty text.
SqlParams TConceptoCarteraLado::Parametros() const {
    return {{"CONCEPTO_", CONCEPTO_},
            {"TIPO_", cartera::OneChar(Tipo)},
            {"DESCRIPCION", DESCRIPCION},
            {"PARTIDA", cartera::OneChar(PARTIDA)},
            {"CONTRAPARTIDA", CONTRAPARTIDA}};
}

int TConceptoCarteraLado::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO CONCEPTOCARTERA (CONCEPTO_,TIPO_,DESCRIPCION,PARTIDA,CONTRAPARTIDA) VALUES "
         "(:CONCEPTO_,:TIPO_,:DESCRIPCION,:PARTIDA,:CONTRAPARTIDA)"},
        Parametros());
    // What was read before no longer describes the stored row, so it is dropped and the concept
    // counts as not loaded.
    fila_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TConceptoCarteraLado::Actualizar(db::Statement &s) {
    const int rows = fila_.Actualizar(s, NombreRegistro(),
                                      {"UPDATE CONCEPTOCARTERA SET DESCRIPCION=:DESCRIPCION,PARTIDA=:PARTIDA,"
                                       "CONTRAPARTIDA=:CONTRAPARTIDA WHERE CONCEPTO_=:CONCEPTO_ AND TIPO_=:TIPO_"},
                                      Parametros());
    // Reached only if the update did not throw, so a failure leaves the flags alone.
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TConceptoCarteraLado::Eliminar(db::Statement &s) {
    // Without the type in the condition, the other side's concept of the same number would be
    // deleted too.
    int rows = EliminarFilaEntera(s, {"DELETE FROM CONCEPTOCARTERA WHERE concepto_ = :concepto_ AND tipo_=:tipo_"},
                                  {{"concepto_", CONCEPTO_}, {"tipo_", cartera::OneChar(Tipo)}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}
