/*
 * Loads and stores an appointment: its CITA row and the ordered article lines in ARTCITA.
 * Consultar reads the head through SetDatos and then the lines, each an article completed from its
 * master and overlaid with the line's own values. Fila and FilasArticulos remember the rows read,
 * so that writes can return what was not changed. Insertar and Actualizar write head and lines in
 * one guarded operation, where an update deletes the stored lines and inserts the list again,
 * numbered by position.
 */
#include "parties/Cita.h"

#include "framework/GuardadoEntero.h"
#include "catalogue/Desglose.h"
#include "framework/StrUtils.h"
#include "parties/Cliente.h"
#include "parties/EstadoCita.h"
#include "parties/Vendedor.h"

#include <cmath>
#include <exception>
#include <limits>

namespace {

// The whole minutes of a line's factor, truncated toward zero; a factor out
// of the column's range is held at its end rather than overflowing.
std::int32_t Minutos(double factor) {
    using Limites = std::numeric_limits<std::int32_t>;
    // NaN fails both range comparisons below and would reach the cast, whose result is then
    // undefined.
    if (std::isnan(factor)) return 0;
    const double minutos = std::trunc(factor);
    // The limits are tested on the double, before the cast, because converting a value out of
    // range is undefined. So 45.9 gives 45, -0.5 gives 0 and 3000000000 gives 2147483647.
    if (minutos <= Limites::min()) return Limites::min();
    if (minutos >= Limites::max()) return Limites::max();
    return static_cast<std::int32_t>(minutos);
}

}  // namespace

// The three owned objects exist from the start, and Init resets them in place, so loading and
// Parametros can dereference them without a check.
TCita::TCita()
    : Cliente(std::make_unique<TCliente>()),
      Vendedor(std::make_unique<TVendedor>()),
      Estado(std::make_unique<TEstadoCita>()) {
    NombreTabla = "CITA";
    CamposClave = "CITA_";
    NombreObjeto = "Cita";
    TipoObjeto = "CITA";
    ClaveNumerica = true;
}

// Defined here, where the included headers make the types of the owned objects complete.
TCita::~TCita() = default;

void TCita::Init() {
    cita_ = 0;
    contacto.clear();
    telefono.clear();
    fecha_ini = db::DateTime();
    fecha_fin = db::DateTime();
    Cliente->Init();
    Vendedor->Init();
    Estado->Init();
    ClearArticulos();
    eventcalendarid.clear();
    eventid.clear();
    eventsequence = 0;
    enviada = false;
    email.clear();
    id.clear();
    observaciones.clear();
    motivo_cancelacion.clear();
    fianza = 0.0;
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// The lines and the memory of their rows go together: a remembered row left behind could be
// matched by place and article to a line of another appointment.
void TCita::ClearArticulos() {
    Articulos.clear();
    FilasArticulos.Olvidar();
}

db::Value TCita::GetPrimerCodigoLibre(db::Query &q) {
    return parties::PrimerNumeroLibre(q, "SELECT cita_ FROM cita ORDER BY cita_ ASC;");
}

// An empty data set gives 0, the same number Init leaves. DataSet itself must be set.
void TCita::TakeKeyFromDataSet() { cita_ = DataSet->isEmpty() ? 0 : DataSet->field("cita_").asInteger(); }

void TCita::SetDatos(const db::Query &ds) {
    // The order of the reads decides what a failure leaves: if the lookup of fianza throws,
    // everything up to observaciones is new, while fianza, motivo_cancelacion, Fila and the flags
    // are unchanged.
    try {
        cita_ = ds.field("cita_").asInteger();
        Cliente->SetCodigo(ds.field("cliente_").asInteger());
        Vendedor->SetVendedor(ds.field("vendedor_").asString());
        contacto = ds.field("contacto").asString();
        telefono = ds.field("telefono").asString();
        fecha_ini = ds.field("fecha_ini").asDateTime();
        fecha_fin = ds.field("fecha_fin").asDateTime();
        Estado->SetCodigo(ds.field("ESTADO_").asInteger());
        // Present when the read joins the state: "E.COLOR as COLORESTADO".
        if (ds.hasField("COLORESTADO") && Estado->ESTADO_ != 0)
            Estado->SetColor(ds.field("COLORESTADO").asInteger());
        eventid = ds.field("EventId").asString();
        eventcalendarid = ds.field("EventCalendarId").asString();
        eventsequence = ds.field("EventSequence").asInteger();
        enviada = MarcaSi(ds.field("enviada").asString());
        email = ds.field("email").asString();
        id = ds.field("id").asString();
        observaciones = ds.field("observaciones").asString();
        fianza = ds.field("fianza").asFloat();
        motivo_cancelacion = ds.field("motivo_cancelacion").asString();
    } catch (const std::exception &) {
        // A row of an older or narrower select: what was read stays, the rest
        // and the flags keep their values.
        return;
    }
    // Reached only when all the columns were read, and after the members are filled, because
    // Parametros builds the remembered values from them.
    Fila.Leer(ds, Parametros(), {"CITA_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TCita::Consultar(db::Query &q) {
    const int count = RunRead(q, {"SELECT * FROM CITA WHERE cita_ = :cita_"}, {{"cita_", cita_}});
    if (count > 0) {  // also when the guarded load stopped part-way
        SetNuevo(false);
        SetModificado(false);
    }
    // Runs without a head row too, so the lines of an earlier appointment do not stay in the list.
    // It reuses q, which is why the count was saved before.
    ConsultarArticulos(q);
    return count;
}

int TCita::ConsultarArticulos(db::Query &q) {
    ClearArticulos();
    db::Query articulos(q.transaction());  // the article reads, while q walks the lines
    // This order becomes the order of the list, with the article code settling equal numbers.
    // Stored numbers 0, 0 and 3 give positions 0, 1 and 2, which are the numbers written next
    // time.
    framework::SetSql(q, {"SELECT * FROM ARTCITA WHERE CITA_ = :cita_ ORDER BY ORDEN ASC, ARTICULO_ ASC;"},
                      {{"cita_", cita_}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The subfamily's family is the article's own, as the article master
        // stores one family for both.
        ArticuloSuelto articulo = CrearArticuloSuelto(TFamiliaSubFamilia::Compartida);
        // The code comes first because the master is read by it, and the line's values come after
        // that read, which would otherwise replace them.
        articulo->SetCodigo(q.field("ARTICULO_").asString());
        articulo->Consultar(articulos);
        // The line's concept and minutes replace the master's name and factor.
        articulo->SetNombre(q.field("CONCEPTO").asString());
        articulo->SetFactor(q.field("TIEMPO_MM").asInteger());
        // The line stores the breakdown's code, not its place in the set.
        const int desglose = q.field("DESGLOSE_").asInteger();
        // Code 0 stands for no breakdown, so nothing is selected by it.
        if (desglose != 0) articulo->Desgloses->SeleccionarPorCodigo(desglose);
        // Taken once the line's values are in place, in the form InsertarArticulos builds again,
        // so that the two can be compared.
        SqlParams escritos = ParametrosLinea(*articulo);
        // Uses the stored number and not the position in the list; a line stored as 3 but listed
        // at 2 therefore counts as moved.
        escritos.emplace_back(kLinea, ClaveLinea(q.field("ORDEN").asInteger(), *articulo));
        FilasArticulos.Leer(q, escritos, {kLinea});
        // Last, because the move hands the article to the list and the steps above still use it.
        Articulos.push_back(std::move(articulo));
    }
    const int count = q.recordCount();
    q.close();
    return count;
}

// Shared by the insert, the update and the remembered row, which keeps the three in one form. A
// state of 0 is sent as NULL, and enviada as "S" or "N".
SqlParams TCita::Parametros() const {
    return {{"cita_", cita_},
            {"vendedor_", Vendedor->VENDEDOR_},
            {"cliente_", Cliente->CLIENTE_},
            {"contacto", contacto},
            {"telefono", telefono},
            {"fecha_ini", fecha_ini},
            {"fecha_fin", fecha_fin},
            {"estado_", Estado->ESTADO_ != 0 ? db::Value(Estado->ESTADO_) : db::Value()},
            {"eventid", eventid},
            {"eventcalendarid", eventcalendarid},
            {"eventsequence", eventsequence},
            {"enviada", std::string(enviada ? "S" : "N")},
            {"email", email},
            {"id", id},
            {"observaciones", observaciones},
            {"motivo_cancelacion", motivo_cancelacion},
            {"fianza", fianza}};
}

int TCita::Insertar(db::Statement &s) {
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int insertadas = framework::Ejecutar(
            s,
            {"INSERT INTO CITA (cita_, vendedor_, cliente_, contacto, telefono, fecha_ini, fecha_fin,estado_, eventid, "
             "eventcalendarid,",
             "eventsequence, enviada, email,id,observaciones, motivo_cancelacion,fianza) VALUES (:cita_, :vendedor_, "
             ":cliente_, :contacto, :telefono, :fecha_ini, :fecha_fin,:estado_,:eventid,",
             ":eventcalendarid,:eventsequence,:enviada, :email,:id,:observaciones,:motivo_cancelacion,:fianza)"},
            Parametros());
        // The lines follow the head, whose number they carry, and a line that fails takes the head
        // back with it.
        InsertarArticulos(s);
        s.close();
        return insertadas;
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TCita::Actualizar(db::Statement &s) {
    // Merges the members with the row remembered by SetDatos before the guarded part starts.
    const SqlParams fila = Fila.Escritura(Parametros());
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int actualizadas = framework::Ejecutar(
            s,
            {"UPDATE CITA SET vendedor_ = :vendedor_, cliente_ = :cliente_, contacto = :contacto, telefono = :telefono, "
             "fecha_ini = :fecha_ini, ",
             "fecha_fin = :fecha_fin, estado_ = :estado_, eventid = :eventid, eventcalendarid = :eventcalendarid, "
             "eventsequence = :eventsequence, ",
             "enviada=:enviada, email=:email, id=:id, observaciones=:observaciones, motivo_cancelacion = "
             ":motivo_cancelacion, fianza = :fianza WHERE cita_ = :cita_"},
            fila);
        // The old lines must go first, since the delete works by appointment number and would also
        // remove those just inserted.
        EliminarArticulos(s);
        InsertarArticulos(s);
        s.close();
        return actualizadas;
    });
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TCita::Eliminar(db::Statement &s) {
    // The lines go first: a refused head keeps them.
    const int rows = framework::EliminarEntero(s, NombreRegistro(), Memoria(), [&] {
        EliminarArticulos(s);
        // Only the head's count is returned; the number of lines deleted is dropped.
        return EliminarFila(s);
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

SqlParams TCita::ParametrosLinea(const TArticulo &articulo) {
    // Null when no breakdown is selected, which is then stored as NULL.
    const TDesglose *elegido = articulo.Desgloses->GetSeleccionado();
    return {{"articulo_", articulo.ARTICULO_},
            {"concepto", articulo.NOMBRE},
            {"tiempo_mm", Minutos(articulo.FACTOR)},
            {"desglose_", elegido ? db::Value(elegido->DESGLOSE_) : db::Value()}};
}

// The parameter a line's row is found by when written again (never bound).
const char *const TCita::kLinea = "LINEA_LEIDA";

// The line break keeps the two parts apart: order 1 with article "23" and order 12 with article
// "3" would otherwise both give "123".
db::Value TCita::ClaveLinea(int orden, const TArticulo &articulo) {
    return std::to_string(orden) + "\n" + articulo.ARTICULO_;
}

int TCita::InsertarArticulos(db::Statement &s) {
    // Leaves before touching the statement, so an appointment without lines issues no insert.
    if (Articulos.empty()) return 0;
    int rows = 0;
    int orden = 0;
    for (const ArticuloSuelto &articulo : Articulos) {
        // A line still at the place it was read from, with its article, keeps
        // what its row held and the user did not change.
        SqlParams p = ParametrosLinea(*articulo);
        // Added last so that pop_back removes exactly this entry once the remembered row has been
        // looked up; the INSERT has no placeholder for it.
        p.emplace_back(kLinea, ClaveLinea(orden, *articulo));
        FilasArticulos.Devolver(p);
        p.pop_back();
        p.insert(p.end(), {{"cita_", cita_}, {"orden", orden}});
        framework::SetSql(s, {"INSERT INTO ARTCITA (cita_, articulo_, concepto, orden, tiempo_mm, desglose_) VALUES "
                              "(:cita_, :articulo_, :concepto, :orden, :tiempo_mm, :desglose_)"},
                          p);
        s.execute();
        rows += static_cast<int>(s.rowsAffected());
        // Numbers follow the position from 0. If the first of three lines is removed, the one read
        // at 1 is now written at 0, its key differs and it counts as a changed line.
        ++orden;
    }
    return rows;
}

// Deletes by appointment number, whatever the list in memory holds.
int TCita::EliminarArticulos(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM ARTCITA WHERE cita_ = :cita_"}, {{"cita_", cita_}});
}

// Writes the argument to this single column; neither the member enviada nor the lines are touched
// here.
int TCita::ActualizarEnviada(db::Statement &s, bool enviadaCita) {
    return GuardarFilaEntera(s, {"UPDATE CITA SET ENVIADA=:ENVIADA", "WHERE CITA_=:CITA_"},
                             {{"CITA_", cita_}, {"ENVIADA", std::string(enviadaCita ? "S" : "N")}});
}
