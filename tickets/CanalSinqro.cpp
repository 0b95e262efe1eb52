/*
 * Reads and writes one sales channel as a row of its table. A lookup goes through ConsultarPor,
 * which has SetDatos rebuild the object from the first row and then lets the customer and the
 * place read themselves on the same query. Insertar and Actualizar share the values built by
 * Parametros and differ in how they store a channel without customer or place. The new, modified
 * and loaded flags are reset by each of these paths.
 */
#include "tickets/CanalSinqro.h"

#include "framework/StrUtils.h"

#include <string>

TCanalSinqro::TCanalSinqro() {
    NombreObjeto = "Canal Sinqro";
    TipoObjeto = "CANALSINQRO";
    NombreTabla = "SINQRO_CANAL";
    CamposClave = "CANAL_";
    ClaveNumerica = true;
    // Within a constructor a virtual call runs this class's own Init, not an override in a derived
    // class.
    Init();
}

TCanalSinqro::~TCanalSinqro() = default;

void TCanalSinqro::Init() {
    Codigo = 0;
    SinqCanal.clear();
    Nombre.clear();
    Descripcion.clear();
    FormaPago.clear();
    // The customer and the place are replaced, not emptied, so a pointer taken from Cliente or
    // Localizador dangles after Init, and so after SetDatos too.
    Cliente = std::make_unique<TCliente>();
    Cliente->SetCodigo(0);
    Cliente->Init();
    Localizador = std::make_unique<TLocalizador>();
    Localizador->SetCodigo(std::string());
    Localizador->Init();
    Aviso = ComandaAuto = AceptaAuto = true;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TCanalSinqro::SetDatos(const db::Query &ds) {
    Init();
    // A column the row lacks leaves its member as Init left it.
    auto hay = [&ds](const char *columna) { return ds.hasField(columna); };
    auto texto = [&ds](const char *columna) { return ds.field(columna).asString(); };
    if (hay("CANAL_")) Codigo = ds.field("CANAL_").asInteger();
    if (hay("SINQ_CANAL_")) SinqCanal = texto("SINQ_CANAL_");
    if (hay("NOMBRE")) Nombre = texto("NOMBRE");
    if (hay("DESCRIPCION")) Descripcion = texto("DESCRIPCION");
    // A NULL leaves the customer as Init made it, which Insertar writes back as NULL.
    if (hay("CLIENTE_") && !ds.field("CLIENTE_").isNull()) Cliente->SetCodigo(ds.field("CLIENTE_").asInteger());
    if (hay("LOCALIZADOR_") && !ds.field("LOCALIZADOR_").isNull()) Localizador->SetCodigo(texto("LOCALIZADOR_"));
    if (hay("ACEPTA_AUTO")) AceptaAuto = MarcaSi(texto("ACEPTA_AUTO"));
    if (hay("COMANDA_AUTO")) ComandaAuto = MarcaSi(texto("COMANDA_AUTO"));
    if (hay("AVISO")) Aviso = MarcaSi(texto("AVISO"));
    if (hay("FORMA_PAGO")) FormaPago = Trim(texto("FORMA_PAGO"));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// The caller's where holds placeholders and the values come in params. With no row the members and
// flags stay as they were, so test the result before using them; with several rows the first is
// loaded.
int TCanalSinqro::ConsultarPor(db::Query &q, const std::string &where, const SqlParams &params) {
    framework::SetSql(q, {"SELECT * ", "FROM SINQRO_CANAL", where}, params);
    q.open();
    // Counted now, because the customer and the place reuse q for their own reading.
    const int n = q.recordCount();
    if (n > 0) {
        q.first();
        SetDatos(q);
        Cliente->Consultar(q);
        Localizador->Consultar(q);
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return n;
}

int TCanalSinqro::Consultar(db::Query &q) {
    // CANAL_ travels as its decimal text; the engine converts it.
    return ConsultarPor(q, "WHERE CANAL_=:CANAL_", {{"CANAL_", std::to_string(Codigo)}});
}

int TCanalSinqro::ConsultarPorSinqCanal(db::Query &q) {
    // A code of 50 characters is looked up, one of 51 gives 0. The query is closed here too, so
    // both ways out leave it closed.
    if (Utf8Length(SinqCanal) > kAnchoSinqCanal) {
        q.close();
        return 0;
    }
    return ConsultarPor(q, "WHERE SINQ_CANAL_=:SINQ_CANAL_", {{"SINQ_CANAL_", SinqCanal}});
}

// The names must match the placeholders of both statements. With nulos, customer 0 goes as NULL;
// without it, as 0.
SqlParams TCanalSinqro::Parametros(bool nulos) const {
    const int cliente = Cliente ? Cliente->CLIENTE_ : 0;
    const std::string localizador = Localizador ? Localizador->LOCALIZADOR_ : std::string();
    // Switches are stored as S or N, the form SetDatos reads back through MarcaSi.
    auto sn = [](bool b) { return db::Value(b ? "S" : "N"); };
    return {{"CANAL_", Codigo},
            {"SINQ_CANAL_", SinqCanal},
            {"NOMBRE", Nombre},
            {"DESCRIPCION", Descripcion},
            {"CLIENTE_", nulos && cliente == 0 ? db::Value() : db::Value(cliente)},
            {"LOCALIZADOR_", nulos && localizador.empty() ? db::Value() : db::Value(localizador)},
            {"ACEPTA_AUTO", sn(AceptaAuto)},
            {"COMANDA_AUTO", sn(ComandaAuto)},
            {"AVISO", sn(Aviso)},
            {"FORMA_PAGO", FormaPago}};
}

int TCanalSinqro::Insertar(db::Statement &s) {
    const int n = GuardarFilaEntera(s,
                                    {"INSERT INTO SINQRO_CANAL ",
                                     " (CANAL_, SINQ_CANAL_, NOMBRE, DESCRIPCION, CLIENTE_, LOCALIZADOR_, ",
                                     " ACEPTA_AUTO, COMANDA_AUTO, AVISO, FORMA_PAGO) ", " VALUES ",
                                     " (:CANAL_, :SINQ_CANAL_, :NOMBRE, :DESCRIPCION, :CLIENTE_, :LOCALIZADOR_, ",
                                     " :ACEPTA_AUTO, :COMANDA_AUTO, :AVISO, :FORMA_PAGO) "},
                                    Parametros(true));
    // Set whatever n is: the returned count tells whether a row was written.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return n;
}

int TCanalSinqro::Actualizar(db::Statement &s) {
    const int n = GuardarFilaEntera(
        s,
        {"UPDATE SINQRO_CANAL SET ", "SINQ_CANAL_=:SINQ_CANAL_, NOMBRE=:NOMBRE, DESCRIPCION=:DESCRIPCION, ",
         "CLIENTE_=:CLIENTE_, LOCALIZADOR_=:LOCALIZADOR_, ",
         "ACEPTA_AUTO=:ACEPTA_AUTO, COMANDA_AUTO=:COMANDA_AUTO, AVISO=:AVISO, FORMA_PAGO = :FORMA_PAGO ",
         "WHERE CANAL_=:CANAL_"},
        Parametros(false));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return n;
}

int TCanalSinqro::Eliminar(db::Statement &s) {
    const int n = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return n;
}
