/*
 * Loads, saves and copies a seller, who is also a user of the program, along with its default
 * series and warehouse and its attached files. SetDatos fills the object from a row, taking just
 * the codes of units, department, province and country; Consultar builds on it and also reads the
 * units, the default values and the files. Parametros turns the fields back into column values for
 * both saves, which write the row first and then the default values and files in one guarded step.
 * The last method lists the sellers still in service.
 */
#include "parties/Vendedor.h"

#include "framework/Departamento.h"
#include "framework/FicherosAdjuntos.h"
#include "framework/GuardadoEntero.h"
#include "framework/Magnitud.h"
#include "framework/StrUtils.h"
#include "parties/TablaComision.h"

#include <array>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

// Columns of the twelve address and contact texts, in the order of TVendedor::Textos.
constexpr const char *kTextos[] = {"CATEGORIA", "NIF",     "NOMBRE_COMPLETO", "DIRECCION", "POBLACION", "PROVINCIA",
                                   "CPOSTAL",   "PAIS",    "TLFFIJO",         "TLFMOVIL",  "EMAIL",     "PUESTO"};

// NULL for a value below the minimum: with a minimum of 1, 0 goes as NULL and 1 as 1.
db::Value IntOrNull(int v, int min) { return v < min ? db::Value() : db::Value(v); }

// A unit read from the seller's row: its code, and its flags when the row
// carries them (the article queries do). Errors leave what was set.
void LeerMagnitud(TMagnitud &m, const db::Query &ds, const char *codigo, const char *sexagesimal,
                  const char *porCajas) {
    // Cleared first, so a NULL code leaves an empty unit and not that of the seller read before.
    m.Init();
    // Failures are swallowed so that a unit that cannot be read does not stop the rest of the
    // seller from loading.
    try {
        if (ds.field(codigo).isNull()) return;
        m.SetCodigo(ds.field(codigo).asString());
        if (ds.hasField(sexagesimal)) m.SEXAGESIMAL = MarcaSi(ds.field(sexagesimal).asString());
        if (ds.hasField(porCajas)) m.SetPorCajas(MarcaSi(ds.field(porCajas).asString()));
    } catch (const std::exception &) {
    }
}

}  // namespace

// The parts held by pointer are created here and afterwards changed in place, which is why the
// other methods use them without a null check.
TVendedor::TVendedor()
    : TablaComision(std::make_unique<TTablaComision>()),
      Departamento(std::make_unique<TDepartamento>()),
      Magnitud(std::make_unique<TMagnitud>()),
      Magnitud2(std::make_unique<TMagnitud>()) {
    NombreObjeto = "Vendedor";
    TipoObjeto = "VEND";
    NombreTabla = "VENDEDOR";
    CamposClave = "VENDEDOR_";
    LongitudCodigo = 4;
    FECHAALTA = db::DateTime::now();
    // The set of files receives this object as its owner, together with the file table and the key
    // column that links both.
    SetFicheros(std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_VENDEDOR", "VENDEDOR_"));
}

// Defined here, where the headers of the parts are included, because destroying a unique_ptr needs
// the complete type.
TVendedor::~TVendedor() = default;

// Position is the only link between a member and its column: entry 1 is NIF here and "NIF" in
// kTextos. A text added or moved in one list has to be added or moved in the other, or values end
// up in the wrong column.
std::array<std::string *, 12> TVendedor::Textos() {
    return {&CATEGORIA, &NIF, &NOMBRE_COMPLETO, &DIRECCION, &POBLACION, &PROVINCIA,
            &CPOSTAL,   &PAIS, &TLFFIJO,        &TLFMOVIL,  &EMAIL,     &PUESTO};
}

void TVendedor::Init() {
    NOMBRE.clear();
    COMISION = 0.0;
    IMAGEN.clear();
    COSTEMO = 0.0;
    for (std::string *t : Textos()) t->clear();
    COSTEMO_2 = TARIFAMO_1 = TARIFAMO_2 = 0.0;
    GOOGLE_CALENDAR_ID.clear();
    AVISO_ACCIONES = false;
    AVISO_ANTELACION_MIN = 0;
    EMAILCC.clear();
    // A cleared seller starts today, as a newly constructed one does, and has no leaving date.
    FECHAALTA = db::DateTime::now();
    FECHABAJA = db::DateTime();
    CTACONTABLE.clear();
    REPARTIDOR = false;
    VISIBLETACTIL = true;
    VENDEDOR_.clear();
    LOGIN.clear();
    PASS.clear();
    PIN.clear();
    TUsuario::Init();
    // The parts are reset and not replaced, so pointers to them stay valid through Init.
    TablaComision->Init();
    Magnitud->Init();
    Magnitud2->Init();
    Provincia.Init();
    Pais.Init();
    Departamento->Init();
    // Drops the row kept from the last read, which must not take part in the update of another
    // seller.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Columns from here to DEPARTAMENTO_ are asked for without a hasField check, so the query should
// carry them; those from USRTAGID on may be missing and then keep their earlier value. Except for
// units and department, errors reach the caller, with the fields read so far already changed and
// the flags untouched.
void TVendedor::SetDatos(const db::Query &ds) {
    VENDEDOR_ = ds.field("VENDEDOR_").asString();
    NOMBRE = ds.field("NOMBRE").asString();
    COMISION = ds.field("COMISION").asFloat();
    TUsuario::SetDatos(ds);

    IMAGEN = ds.field("IMAGEN").asString();
    // Just the code of the commission table is set, not its contents. Parametros sends a code
    // below 1 as NULL.
    TablaComision->TABLACOMISION_ = static_cast<std::int16_t>(ds.field("TABLACOMISION").asInteger());
    COSTEMO = ds.field("COSTEMO").asFloat();
    COSTEMO_2 = ds.field("COSTEMO_2").asFloat();
    TARIFAMO_1 = ds.field("TARIFAMO_1").asFloat();
    TARIFAMO_2 = ds.field("TARIFAMO_2").asFloat();
    const auto textos = Textos();
    // Pairs each text with its column by position, through the two parallel lists.
    for (std::size_t i = 0; i < textos.size(); ++i) *textos[i] = ds.field(kTextos[i]).asString();
    Provincia.SetCodigo(ds.field("PROVINCIA_").asInteger());
    int pais = ds.field("PAIS_").asInteger();
    // The country's code is kept twice, in the province's own country and in the seller's.
    // Parametros takes PAIS_ from the seller's, so a change to the other one alone is not saved.
    Provincia.Pais->SetCodigo(pais);
    Pais.SetCodigo(pais);

    LeerMagnitud(*Magnitud, ds, "MAGNITUD_", "sexagesimal", "porcajas");
    LeerMagnitud(*Magnitud2, ds, "MAGNITUD2_", "sexagesimal1", "porcajas1");
    // Reset before the NULL test; otherwise a seller without a department would keep the one of
    // the seller read before.
    Departamento->Init();
    try {
        if (!ds.field("DEPARTAMENTO_").isNull()) Departamento->SetCodigo(ds.field("DEPARTAMENTO_").asString());
    } catch (const std::exception &) {
    }

    if (ds.hasField("USRTAGID")) USRTAGID = ds.field("USRTAGID").asString();
    if (ds.hasField("GOOGLE_CALENDAR_ID")) GOOGLE_CALENDAR_ID = ds.field("GOOGLE_CALENDAR_ID").asString();
    if (ds.hasField("AVISO_ACCIONES")) AVISO_ACCIONES = MarcaSi(ds.field("AVISO_ACCIONES").asString());
    if (ds.hasField("AVISO_ANTELACION_MIN")) AVISO_ANTELACION_MIN = ds.field("AVISO_ANTELACION_MIN").asInteger();
    if (ds.hasField("EMAILCC")) EMAILCC = ds.field("EMAILCC").asString();
    if (ds.hasField("FECHAALTA")) FECHAALTA = ds.field("FECHAALTA").asDateTime();
    if (ds.hasField("FECHABAJA")) FECHABAJA = ds.field("FECHABAJA").asDateTime();
    if (ds.hasField("ctacontable")) CTACONTABLE = ds.field("ctacontable").asString();
    // Only 1 counts as true for these two columns, unlike AVISO_ACCIONES, which is stored as "S"
    // or "N".
    if (ds.hasField("REPARTIDOR")) REPARTIDOR = ds.field("REPARTIDOR").asInteger() == 1;
    if (ds.hasField("VISIBLETACTIL")) VISIBLETACTIL = ds.field("VISIBLETACTIL").asInteger() == 1;

    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TVendedor::Consultar(db::Query &q) {
    // A second query on the same transaction: q must stay on the seller's row while the units,
    // default values and files are read.
    db::Query segunda(q.transaction());
    framework::SetSql(q, {"SELECT * FROM VENDEDOR WHERE vendedor_ = :vendedor_"}, {{"vendedor_", VENDEDOR_}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        SetDatos(q);
        // Keeps the row as the server gave it, while q is still open on it.
        Fila.Leer(q);
        // SetDatos gave the units a code only; here each is read in full from its own table. A
        // unit that fails is skipped and the seller still loads.
        for (auto [unidad, columna] : {std::pair{Magnitud.get(), "MAGNITUD_"}, std::pair{Magnitud2.get(), "MAGNITUD2_"}}) {
            unidad->Init();
            try {
                if (!q.field(columna).isNull()) {
                    unidad->SetCodigo(q.field(columna).asString());
                    unidad->Consultar(segunda);
                }
            } catch (const std::exception &) {
            }
        }
        LoadDefValues(segunda);
        Ficheros->Cargar(segunda);
        // Runs once the units are in their final state, since Parametros takes their codes: what
        // is recorded is what this object would write if nobody changed it.
        Fila.Escritos(Parametros(), {"VENDEDOR_"});
        SetNuevo(false);
        SetModificado(false);
    }
    // Closed whether or not the seller exists. With no row the fields and flags stay as they were,
    // and 0 is returned.
    q.close();
    return count;
}

// Column values by name for the insert and the update. Province and country 0 go as NULL, and so
// does a FECHABAJA whose whole-day part is 0: 0.5 days gives NULL, 1.5 is written in full.
SqlParams TVendedor::Parametros() const {
    SqlParams p = {
        {"VENDEDOR_", VENDEDOR_},
        {"NOMBRE", NOMBRE},
        {"COMISION", COMISION},
        {"LOGIN", LOGIN},
        {"PASS", PASS},
        {"PIN", PIN},
        {"MAGNITUD_", framework::VacioONulo(Magnitud->MAGNITUD_)},
        {"COSTEMO", COSTEMO},
        {"IMAGEN", IMAGEN},
        {"TABLACOMISION", IntOrNull(TablaComision->TABLACOMISION_, 1)},
        {"COSTEMO_2", COSTEMO_2},
        {"TARIFAMO_1", TARIFAMO_1},
        {"TARIFAMO_2", TARIFAMO_2},
        {"MAGNITUD2_", framework::VacioONulo(Magnitud2->MAGNITUD_)},
        {"PROVINCIA_", Provincia.PROVINCIA_ == 0 ? db::Value() : db::Value(Provincia.PROVINCIA_)},
        {"PAIS_", Pais.PAIS_ == 0 ? db::Value() : db::Value(Pais.PAIS_)},
        {"USRTAGID", framework::VacioONulo(USRTAGID)},
        {"DEPARTAMENTO_", framework::VacioONulo(Departamento->DEPARTAMENTO_)},
        {"GOOGLE_CALENDAR_ID", GOOGLE_CALENDAR_ID},
        {"AVISO_ACCIONES", AVISO_ACCIONES ? "S" : "N"},
        {"AVISO_ANTELACION_MIN", AVISO_ANTELACION_MIN},
        {"EMAILCC", EMAILCC},
        // Dates travel as timestamps, whatever the workstation's regional format.
        {"FECHAALTA", FECHAALTA},
        {"FECHABAJA", std::trunc(FECHABAJA.days()) == 0 ? db::Value() : db::Value(FECHABAJA)},
        {"CTACONTABLE", CTACONTABLE},
        {"PERFIL_", framework::VacioONulo(Perfil->PERFIL_)},
        {"REPARTIDOR", REPARTIDOR ? 1 : 0},
        {"VISIBLETACTIL", VISIBLETACTIL ? 1 : 0},
    };
    // PROVINCIA and PAIS are the seller's own texts, as read from its row: the
    // embedded province and country hold only codes unless a caller read them.
    const auto textos = const_cast<TVendedor *>(this)->Textos();
    // Adds the twelve texts under the names in kTextos, which must match the placeholders of both
    // SQL texts.
    for (std::size_t i = 0; i < textos.size(); ++i) p.emplace_back(kTextos[i], *textos[i]);
    return p;
}

int TVendedor::Insertar(db::Statement &s) {
    // The row, the default values and the files are written inside one guarded step. Nothing is
    // caught here, so a failure reaches the caller before the flags change.
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int insertadas = framework::Ejecutar(
            s,
            {"INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, COMISION, LOGIN, PASS, PIN, MAGNITUD_, COSTEMO, IMAGEN, TABLACOMISION, "
             "CATEGORIA, NIF, NOMBRE_COMPLETO, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, PAIS, TLFFIJO, TLFMOVIL, EMAIL, "
             "PUESTO, COSTEMO_2, TARIFAMO_1, TARIFAMO_2, MAGNITUD2_, PROVINCIA_, PAIS_, USRTAGID, DEPARTAMENTO_, "
             "GOOGLE_CALENDAR_ID, AVISO_ACCIONES, AVISO_ANTELACION_MIN, EMAILCC, FECHAALTA, FECHABAJA, CTACONTABLE, "
             "PERFIL_,REPARTIDOR,VISIBLETACTIL)",
             "VALUES (:VENDEDOR_, :NOMBRE, :COMISION, :LOGIN, :PASS, :PIN, :MAGNITUD_, :COSTEMO, :IMAGEN, :TABLACOMISION, "
             ":CATEGORIA, :NIF, :NOMBRE_COMPLETO, :DIRECCION, :POBLACION, :PROVINCIA, :CPOSTAL, :PAIS, :TLFFIJO, "
             ":TLFMOVIL, :EMAIL, :PUESTO, :COSTEMO_2, :TARIFAMO_1, :TARIFAMO_2, :MAGNITUD2_, :PROVINCIA_, :PAIS_, "
             ":USRTAGID, :DEPARTAMENTO_, :GOOGLE_CALENDAR_ID, :AVISO_ACCIONES, :AVISO_ANTELACION_MIN, :EMAILCC, "
             ":FECHAALTA, :FECHABAJA, :CTACONTABLE, :PERFIL_,:REPARTIDOR,:VISIBLETACTIL)"},
            Parametros());
        // A deleted seller's default values and files stay behind (other
        // programs delete the row alone too): a seller given its code starts
        // with its own. After the row, so a code still taken removes nothing.
        GuardarDefValues(s);
        Ficheros->Eliminar(s);
        Ficheros->Guardar(s);
        // Counts the seller's row alone, not the default values or the files.
        return insertadas;
    });
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TVendedor::Actualizar(db::Statement &s) {
    // Checked before any SQL runs, so a seller without a profile changes nothing in the database;
    // the caller gets the message as an exception.
    if (Perfil->PERFIL_.empty()) throw std::runtime_error("Debe seleccionar un perfil");
    // Passes the current values through Fila, which Consultar filled, to obtain what the UPDATE
    // binds.
    const SqlParams fila = Fila.Escritura(Parametros());
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int actualizadas = framework::Ejecutar(
            s,
            {"UPDATE VENDEDOR SET NOMBRE = :NOMBRE, COMISION = :COMISION, LOGIN = :LOGIN, PASS = :PASS, PIN=:PIN, "
             "MAGNITUD_=:MAGNITUD_, COSTEMO=:COSTEMO, IMAGEN=:IMAGEN, TABLACOMISION=:TABLACOMISION, CATEGORIA=:CATEGORIA, "
             "NIF=:NIF, NOMBRE_COMPLETO=:NOMBRE_COMPLETO, DIRECCION=:DIRECCION, POBLACION=:POBLACION, PROVINCIA=:PROVINCIA, "
             "CPOSTAL=:CPOSTAL, PAIS=:PAIS, TLFFIJO=:TLFFIJO, TLFMOVIL=:TLFMOVIL, EMAIL=:EMAIL, PUESTO=:PUESTO, "
             "COSTEMO_2=:COSTEMO_2, TARIFAMO_1=:TARIFAMO_1, TARIFAMO_2=:TARIFAMO_2, MAGNITUD2_=:MAGNITUD2_, "
             "PROVINCIA_=:PROVINCIA_, PAIS_=:PAIS_, USRTAGID=:USRTAGID, DEPARTAMENTO_=:DEPARTAMENTO_, "
             "GOOGLE_CALENDAR_ID=:GOOGLE_CALENDAR_ID, AVISO_ACCIONES=:AVISO_ACCIONES, "
             "AVISO_ANTELACION_MIN=:AVISO_ANTELACION_MIN, EMAILCC=:EMAILCC, FECHAALTA=:FECHAALTA, FECHABAJA=:FECHABAJA, "
             "CTACONTABLE=:CTACONTABLE, PERFIL_=:PERFIL_, REPARTIDOR = :REPARTIDOR, VISIBLETACTIL=:VISIBLETACTIL WHERE "
             "VENDEDOR_ = :VENDEDOR_"},
            fila);
        GuardarDefValues(s);
        // The stored files are removed and written again from Ficheros. Consultar is what loads
        // that set, so a seller should be read through it, not with SetDatos alone, before being
        // updated.
        Ficheros->Eliminar(s);
        Ficheros->Guardar(s);
        return actualizadas;
    });
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// Removes the row; flags change only if that does not throw. Default values and files left under
// the code are dealt with by Insertar when the code is given out again.
int TVendedor::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TVendedor::GuardarDefValues(db::Statement &s) {
    // The order matters: the entries are used by index below, 0 for the seller, 1 for the series
    // and 2 for the warehouse.
    const SqlParams valores = {
        {"VENDEDOR_", VENDEDOR_},
        {"SERIE_", IntOrNull(DefValues->SERIE_, 1)},
        {"ALMACEN_", Trim(DefValues->ALMACEN_).empty() ? db::Value() : db::Value(DefValues->ALMACEN_)}};
    // With neither value set, an existing row is blanked but none is created, so the result can be
    // 0 without any error. Series 0 and a warehouse of two blanks take this path; series 3 with no
    // warehouse takes the next one and stores 3 and NULL.
    if (valores[1].second.isNull() && valores[2].second.isNull())
        return framework::Ejecutar(
            s, {"UPDATE VEND_DEFVAL SET SERIE_ = NULL, ALMACEN_ = NULL WHERE VENDEDOR_ = :VENDEDOR_"},
            {valores[0]});
    // Creates the row or overwrites it in one statement. It has no MATCHING clause, so the table's
    // primary key decides which row is the seller's.
    return framework::Ejecutar(
        s,
        {"UPDATE OR INSERT INTO VEND_DEFVAL (VENDEDOR_, SERIE_, ALMACEN_) VALUES (:VENDEDOR_, :SERIE_, "
         ":ALMACEN_);"},
        valores);
}

// Copies the data but not Fila, which still describes the row this object read.
TVendedor &TVendedor::Assign(const TVendedor &other) {
    TUsuario::Assign(other);
    VENDEDOR_ = other.VENDEDOR_;
    NOMBRE = other.NOMBRE;
    FECHAALTA = other.FECHAALTA;
    FECHABAJA = other.FECHABAJA;
    COMISION = other.COMISION;
    IMAGEN = other.IMAGEN;
    COSTEMO = other.COSTEMO;
    // Copied into this seller's own part and not shared, so later changes to one seller do not
    // show in the other.
    TablaComision->Assign(*other.TablaComision);
    Magnitud->Assign(*other.Magnitud);
    const auto textos = Textos();
    const auto otros = const_cast<TVendedor &>(other).Textos();
    // Copies the strings behind the pointers; the const_cast above serves only to reach the
    // other's texts for reading.
    for (std::size_t i = 0; i < textos.size(); ++i) *textos[i] = *otros[i];
    COSTEMO_2 = other.COSTEMO_2;
    TARIFAMO_1 = other.TARIFAMO_1;
    TARIFAMO_2 = other.TARIFAMO_2;
    Provincia.Assign(other.Provincia);
    Pais.Assign(other.Pais);
    Magnitud2->Assign(*other.Magnitud2);
    Departamento->Assign(*other.Departamento);
    GOOGLE_CALENDAR_ID = other.GOOGLE_CALENDAR_ID;
    AVISO_ACCIONES = other.AVISO_ACCIONES;
    AVISO_ANTELACION_MIN = other.AVISO_ANTELACION_MIN;
    EMAILCC = other.EMAILCC;
    REPARTIDOR = other.REPARTIDOR;
    VISIBLETACTIL = other.VISIBLETACTIL;
    CTACONTABLE = other.CTACONTABLE;
    return *this;
}

// Sellers still in service: no leaving date, or one after today by the server's clock. A seller
// whose date is today at midnight is already left out, one leaving tomorrow is still listed.
int TPlantillaVendedores::Cargar(db::Query &q, bool soloVisiblesTactil) {
    std::vector<std::string> sql = {"SELECT *", "FROM vendedor",
                                    "WHERE (FECHABAJA IS NULL OR FECHABAJA > CAST('NOW' AS DATE))"};
    // Appended before the ORDER BY, since it continues the WHERE clause; the parentheses around
    // the date test keep this AND from binding to its second half alone.
    if (soloVisiblesTactil) sql.push_back("AND VISIBLETACTIL=1");
    sql.push_back("ORDER BY vendedor_ ASC");
    return LoadRows(q, sql);
}
