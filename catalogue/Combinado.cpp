/*
 * Reads, saves and deletes a combined article: its COMBINADO row, its ARTCOMBINADO component rows
 * and, within limits, its base article. Consultar reads header and components in one join, whose
 * aliased columns SetDatos understands, while CargarComponentes is the lighter read of the
 * components. Insertar and Actualizar first compute the cost price, then inside one GuardarEntero
 * step handle the base article, the header and the lines, in that order. Cabecera supplies the
 * header values both for binding and for the row remembered in Fila.
 */
#include "catalogue/Combinado.h"

#include "framework/GuardadoEntero.h"
#include "framework/StrUtils.h"

namespace {

const std::vector<std::string> &SqlConsulta() {
    // Left joins, so that a combined article without components still returns its header row.
    // Header and line columns get aliases of their own because the three tables share column names
    // such as ARTICULO_.
    static const std::vector<std::string> sql = {
        "SELECT C.ARTICULO_ AS CODARTBASE, C.COMBINADO_ AS CCOMBINADO_, C.NOMBRE AS CNOMBRE, c.propiedad_, "
        "C.valor_prop, AC.ARTICULO_ AS ACARTICULO_, AC.MAGNITUD_ AS ACMAGNITUD_, AC.IVA_ AS ACIVA_, AC.SUBFAMILIA_ AS "
        "ACSUBFAMILIA_, AC.FAMILIA_ AS ACFAMILIA_, AC.PROVEEDOR_ AS ACPROVEEDOR_, AC.FACTOR AS ACFACTOR, " +
            TKit::ColumnasArticulo() + ", A.DISPONIBILIDAD, A.CANTDISPONIBLE",
        "FROM COMBINADO C LEFT OUTER JOIN ARTCOMBINADO AC ON C.COMBINADO_=AC.COMBINADO_ LEFT OUTER JOIN ARTICULO A ON "
        "A.ARTICULO_=AC.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
        "WHERE C.COMBINADO_ = :combinado_"};
    return sql;
}

const TTablaLineas Lineas{"ARTCOMBINADO", "combinado_", "CCOMBINADO_", "AC", true};

}  // namespace

TCombinado::TCombinado()
    : Propiedad(std::make_unique<TPropiedad>()), Valor(std::make_unique<TValorPropiedad>()) {
    NombreTabla = "COMBINADO";
    CamposClave = "COMBINADO_";
    NombreObjeto = "Combinado";
    TipoObjeto = "COMBI";
    LongitudCodigo = 14;
    Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
    PresetArticulo("COM", "COMB", 10, "U");
    // Valor only points at the property that Propiedad owns; the destructor therefore frees Valor
    // first.
    Valor->Propiedad = Propiedad.get();
}

TCombinado::~TCombinado() {
    LiberarArticulo();
    LimpiarComponentes();
    Componentes.reset();
    Valor.reset();
    Propiedad.reset();
}

void TCombinado::Init() {
    Articulo->Init();
    PresetArticulo("COM", "COMB", 10, "U");
    Propiedad->Init();
    Valor->VALOR.clear();
    LimpiarComponentes();
    TKit::Init();
}

void TCombinado::SetDatos(const db::Query &ds) {
    SetCodigo(ds.field(ds.hasField("ccombinado_") ? "ccombinado_" : "combinado_").asString());
    SetNombre(ds.field(ds.hasField("cnombre") ? "cnombre" : "nombre").asString());
    if (ds.hasField("CODARTBASE")) Articulo->SetCodigo(ds.field("CODARTBASE").asString());
    if (ds.hasField("propiedad_")) Propiedad->SetCodigo(ds.field("propiedad_").asString());
    if (ds.hasField("valor_prop")) Valor->SetValor(ds.field("valor_prop").asString());
    // Only the joined read is remembered in Fila, with a map from table column to alias. It comes
    // after the fields are set because Cabecera builds its values from them.
    if (ds.hasField("CCOMBINADO_"))
        Fila.Leer(ds, Cabecera(), {"combinado_"},
                  {{"COMBINADO_", "CCOMBINADO_"}, {"NOMBRE", "CNOMBRE"}, {"ARTICULO_", "CODARTBASE"}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

void TCombinado::SetDatosCabecera(const db::Query &ds) {
    CODIGO = ds.field("combinado_").asString();
    NOMBRE = ds.field("nombre").asString();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}


int TCombinado::Consultar(db::Query &q) {
    return ConsultarConComponentes(q, SqlConsulta(), {{"combinado_", CODIGO}}, "ACARTICULO_", "ACFACTOR", {}, &Lineas);
}

void TCombinado::CargarComponentes(db::Query &q) {
    LimpiarComponentes();
    framework::SetSql(q,
                      {"SELECT C.ARTICULO_ AS CODARTBASE, C.NOMBRE, AC.*, A.NOMBRE AS NOMCOMP, A.AFECTA_STOCK, "
                       "A.DISPONIBILIDAD, A.CANTDISPONIBLE FROM ARTCOMBINADO AC JOIN COMBINADO C ON "
                       "C.COMBINADO_=AC.COMBINADO_ JOIN ARTICULO A ON AC.ARTICULO_=A.ARTICULO_ WHERE AC.COMBINADO_ = "
                       ":combinado_ ORDER BY AC.combinado_, AC.articulo_"},
                      {{"combinado_", CODIGO}});
    q.open();
    // The inner joins give no row when there are no components; the name and the base article's
    // code then keep their earlier values.
    if (q.recordCount() > 0) {
        q.first();
        Articulo->SetCodigo(q.field("CODARTBASE").asString());
        SetNombre(q.field("nombre").asString());
        for (; !q.eof(); q.next()) AddComponenteLigero(q, "NOMCOMP");
    }
    q.close();
}

SqlParams TCombinado::Cabecera() const {
    // Property and value are stored together or not at all: property COL with a blank value writes
    // NULL in both columns.
    const bool conValor = !Trim(Propiedad->PROPIEDAD_).empty() && !Trim(Valor->VALOR).empty();
    return {{"combinado_", CODIGO},
            {"nombre", NOMBRE},
            {"articulo_", framework::TextoONulo(Articulo->ARTICULO_)},
            {"propiedad_", conValor ? db::Value(Propiedad->PROPIEDAD_) : db::Value()},
            {"valor_prop", conValor ? db::Value(Valor->VALOR) : db::Value()}};
}

int TCombinado::Insertar(db::Statement &s) {
    CalcularPrecioCoste();
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        // The base article goes in before the COMBINADO row that refers to it by code.
        PasoArticuloPropio(s, [&](bool existe, db::Query &) {
            if (Trim(Articulo->ARTICULO_).empty() || existe) return;
            Articulo->SetSincronizado(false);
            Articulo->SetFechaAlta(db::DateTime::now());
            Articulo->Insertar(s);
        });
        const int n = framework::Ejecutar(
            s,
            {"INSERT INTO COMBINADO (combinado_, articulo_, nombre, propiedad_, valor_prop) VALUES "
             "(:combinado_, :articulo_, :nombre, :propiedad_, :valor_prop)"},
            Cabecera());
        InsertarLineas(s, Lineas);
        return n;
    });
    Guardado(false);
    return rows;
}

int TCombinado::Actualizar(db::Statement &s) {
    CalcularPrecioCoste();
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        PasoArticuloPropio(s, [&](bool existe, db::Query &q) {
            // For combined article M1: a base M1 not stored yet is inserted, a base M1 already
            // stored is rewritten, and a base C7 already stored is left alone, since its code is
            // not the combined article's.
            if (!Trim(Articulo->ARTICULO_).empty() && !existe) {
                Articulo->SetSincronizado(false);
                Articulo->Insertar(s);
            } else if (CODIGO == Articulo->ARTICULO_) {
                Articulo->SetSincronizado(false);
                Articulo->ActualizarCompleto(s, q, false);
            }
        });
        const int n = framework::Ejecutar(
            s,
            {"UPDATE COMBINADO SET nombre = :nombre, articulo_=:articulo_, propiedad_=:propiedad_, "
             "valor_prop=:valor_prop WHERE combinado_ = :combinado_"},
            Fila.Escritura(Cabecera()));
        // The old lines go before the new ones are inserted, so removed components disappear and
        // kept ones are not duplicated.
        framework::Ejecutar(s, {"DELETE FROM ARTCOMBINADO WHERE combinado_ = :combinado_"}, {{"combinado_", CODIGO}});
        InsertarLineas(s, Lineas);
        return n;
    });
    Guardado(true);
    return rows;
}

void TCombinado::Recordar(framework::TRecuerdo &r) {
    TKit::Recordar(r);
    // These are the two article fields that the save steps above change; a further field set there
    // has to be recorded here too.
    r.Copia(Articulo->SINCRONIZADO, Articulo->FECHAALTA);
}

int TCombinado::Eliminar(db::Statement &s) {
    return EliminarKit(s, "ARTCOMBINADO");
}

TCombinado &TCombinado::Assign(const TCombinado &otro) {
    AssignKit(otro);
    Valor->Assign(*otro.Valor);
    Propiedad->Assign(*otro.Propiedad);
    return *this;
}
