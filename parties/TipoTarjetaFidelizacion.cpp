/*
 * Loads, saves and copies a loyalty card type together with its points rules, and finds the rule
 * for one sale line. Parametros is the single mapping from fields to column values: SetDatos hands
 * it to Fila after a read, and Insertar and Actualizar take what they write from it. A save writes
 * the type's row, then deletes and reinserts the rule rows from Detalles, so Consultar must have
 * filled that list before Actualizar runs. GetDetalle ignores the list, asks the table for six
 * ranked candidate sets and hands the caller the best row as a new object.
 */
#include "parties/TipoTarjetaFidelizacion.h"

#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"

#include <exception>
#include <vector>

namespace {

// A text as the type writes it: NULL when nothing but blanks and control
// characters, else as held (not trimmed).
db::Value Texto(const std::string &texto) { return Trim(texto).empty() ? db::Value() : db::Value(texto); }
// A number as the type writes it: NULL when 0 or below.
db::Value Entero(int n) { return n > 0 ? db::Value(n) : db::Value(); }
// Same rule for amounts: 0.0 and -2.5 go as NULL, 0.01 goes as held. A stored zero therefore
// becomes NULL once the type is saved.
db::Value Real(double n) { return n > 0 ? db::Value(n) : db::Value(); }
// The points the table asks for as floating values (whole values).
db::Value EnteroReal(int n) { return n > 0 ? db::Value(static_cast<double>(n)) : db::Value(); }
// Flags are written as "S" or "N", not as NULL; SetDatos reads them back through MarcaSi.
db::Value Marca(bool b) { return db::Value(std::string(b ? "S" : "N")); }

// The condition of each candidate set of the points-rule lookup, by priority.
const char *const kCondicionesRegla[] = {
    "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_ARTICULO_=:ART AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND "
    "D.FIDE_TT_FIN ",
    "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_MARCA_=:MARCA AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND "
    "D.FIDE_TT_FIN ",
    "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_SUBFAMILIA_=:SUBF AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND "
    "D.FIDE_TT_FIN ",
    "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_ARTICULO_=:ART AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS "
    "NULL ",
    "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_SUBFAMILIA_=:SUBF AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN "
    "IS NULL ",
    "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_MARCA_=:MARCA AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS "
    "NULL ",
};

// The lookup's text: the six candidate sets, best priority first, ordered by priority.
std::vector<std::string> TextoReglaDeLinea() {
    std::vector<std::string> sql;
    // The bound must equal the number of entries in kCondicionesRegla, and their order there is
    // the ranking: moving a condition changes which rule wins.
    for (int prioridad = 1; prioridad <= 6; ++prioridad) {
        // A rule can appear in more than one set, for instance with priorities 1 and 2 when it
        // names both the article and the brand. The repeats do no harm because GetDetalle takes
        // the first row, and UNION ALL spares the server a search for duplicates.
        if (prioridad > 1) sql.push_back("UNION ALL");
        // The rank travels as a literal in the first column, which is what the final ORDER BY
        // sorts on.
        sql.push_back("SELECT " + std::to_string(prioridad) +
                      " AS PRIORIDAD, D.*, A.NOMBRE AS NOMBRE_ART, S.NOMBRE AS NOMBRE_SUBF, M.MARCA AS NOMBRE_MARCA ");
        sql.push_back("FROM FIDE_DETALLE_TIPO_TARJETA D ");
        // Outer joins, because a rule may name just an article, a brand or a subfamily: an inner
        // join would drop each rule that has one of the other two codes empty.
        sql.push_back("LEFT OUTER JOIN ARTICULO A ON A.ARTICULO_=D.FIDE_TT_ARTICULO_");
        sql.push_back("LEFT OUTER JOIN MARCA M ON M.MARCA_=D.FIDE_TT_MARCA_");
        sql.push_back("LEFT OUTER JOIN SUBFAMILIA S ON S.SUBFAMILIA_=D.FIDE_TT_SUBFAMILIA_");
        // Ranks start at 1 and the array at 0, so rank 4 takes entry 3, the article without a
        // window.
        sql.push_back(kCondicionesRegla[prioridad - 1]);
    }
    // Sorts the whole union by its first column, PRIORIDAD. Two rules of the same rank have no
    // defined order between them.
    sql.push_back("ORDER BY 1;");
    return sql;
}

}  // namespace

// Fills the identity members inherited from TObjetoGestion. The key column named here has to stay
// the one in the WHERE clauses of Consultar and Actualizar, and the numeric mark agrees with
// GetKeyValue, which gives an int.
TTipoTarjetaFidelizacion::TTipoTarjetaFidelizacion() {
    NombreObjeto = "Tipo tarjeta fidelización";
    TipoObjeto = "TTFID";
    NombreTabla = "FIDE_TIPO_TARJETA";
    CamposClave = "FIDE_TT_TIPO_";
    ClaveNumerica = true;
}

TTipoTarjetaFidelizacion::~TTipoTarjetaFidelizacion() = default;

void TTipoTarjetaFidelizacion::Init() {
    FIDE_TT_TIPO_ = 0;
    FIDE_TT_DESCRIPCION.clear();
    FIDE_TT_CTA_CONTABLE.clear();
    FIDE_TT_OBSERVACIONES.clear();
    FIDE_TT_PUNTOS_ACUM = 0;
    FIDE_TT_IMPORTE_ACUM = 0.0;
    FIDE_TT_IMP_MIN_VENTA = 0.0;
    FIDE_TT_TODOS_ART = true;
    FIDE_TT_PUNTOS_META = 0;
    FIDE_TT_CANJE_DTO = true;
    FIDE_TT_PUNTOS_DTO = 0;
    FIDE_TT_IMP_DTO = 0.0;
    FIDE_TT_CANJE_ART = false;
    FIDE_TT_SUP_SALDO_CANJE = true;
    FIDE_TT_EQUIV_PUNTOS = 0;
    FIDE_TT_EQUIV_IMPORTE = 0.0;
    FIDE_TT_TODOS_ART_CANJ = false;
    FIDE_TT_APLI_COSTE_ART = true;
    FIDE_TT_EQUIV_COSTE_PTOS = 0;
    FIDE_TT_EQUIV_COSTE_IMP = 0.0;
    FIDE_TT_SINCRONIZADO = false;
    // The rules belong to the type being dropped; left in the list, they would be inserted under
    // the next key by a save.
    ClearDetalles();
    // Forgets the row read earlier, so that a later Actualizar does not build its values through
    // Fila from a row of the previous type.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Each column is optional: the helpers below skip one that the query does not carry, and the field
// then keeps its earlier value. A caller that reuses an object for a partial query should call
// Init first if old values must not remain.
void TTipoTarjetaFidelizacion::SetDatos(const db::Query &ds) {
    auto entero = [&](const char *columna, int &campo) {
        if (ds.hasField(columna)) campo = ds.field(columna).asInteger();
    };
    auto real = [&](const char *columna, double &campo) {
        if (ds.hasField(columna)) campo = ds.field(columna).asFloat();
    };
    auto texto = [&](const char *columna, std::string &campo) {
        if (ds.hasField(columna)) campo = ds.field(columna).asString();
    };
    auto marca = [&](const char *columna, bool &campo) {
        if (ds.hasField(columna)) campo = MarcaSi(ds.field(columna).asString());
    };
    // Fields are assigned one by one, so a failure leaves a mixture: if FIDE_TT_IMP_DTO fails, the
    // description is already the new one while FIDE_TT_PUNTOS_DTO is still the old one.
    try {
        entero("FIDE_TT_TIPO_", FIDE_TT_TIPO_);
        texto("FIDE_TT_DESCRIPCION", FIDE_TT_DESCRIPCION);
        texto("FIDE_TT_CTA_CONTABLE", FIDE_TT_CTA_CONTABLE);
        entero("FIDE_TT_PUNTOS_ACUM", FIDE_TT_PUNTOS_ACUM);
        real("FIDE_TT_IMPORTE_ACUM", FIDE_TT_IMPORTE_ACUM);
        marca("FIDE_TT_TODOS_ART", FIDE_TT_TODOS_ART);
        entero("FIDE_TT_PUNTOS_META", FIDE_TT_PUNTOS_META);
        marca("FIDE_TT_CANJE_DTO", FIDE_TT_CANJE_DTO);
        real("FIDE_TT_IMP_DTO", FIDE_TT_IMP_DTO);
        entero("FIDE_TT_PUNTOS_DTO", FIDE_TT_PUNTOS_DTO);
        marca("FIDE_TT_CANJE_ART", FIDE_TT_CANJE_ART);
        real("FIDE_TT_EQUIV_IMPORTE", FIDE_TT_EQUIV_IMPORTE);
        entero("FIDE_TT_EQUIV_PUNTOS", FIDE_TT_EQUIV_PUNTOS);
        texto("FIDE_TT_OBSERVACIONES", FIDE_TT_OBSERVACIONES);
        marca("FIDE_TT_SINCRONIZADO", FIDE_TT_SINCRONIZADO);
        marca("FIDE_TT_TODOS_ART_CANJ", FIDE_TT_TODOS_ART_CANJ);
        marca("FIDE_TT_APLI_COSTE_ART", FIDE_TT_APLI_COSTE_ART);
        entero("FIDE_TT_EQUIV_COSTE_PTOS", FIDE_TT_EQUIV_COSTE_PTOS);
        real("FIDE_TT_EQUIV_COSTE_IMP", FIDE_TT_EQUIV_COSTE_IMP);
        marca("FIDE_TT_SUP_SALDO_CANJE", FIDE_TT_SUP_SALDO_CANJE);
        real("FIDE_TT_IMP_MIN_VENTA", FIDE_TT_IMP_MIN_VENTA);
    } catch (const std::exception &) {
        // Returning here also skips Fila.Leer, so Fila does not take in a row that was half read.
        return;
    }
    // Must come after the fields are assigned, since Parametros is computed from them and has to
    // describe the row just read.
    Fila.Leer(ds, Parametros(), {"FIDE_TT_TIPO_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// Column values by name, shared by the read, the insert and the update: a new column needs an
// entry here, a line in SetDatos and a place in both SQL texts. The key is passed as it stands, so
// a 0 there is sent as 0, while 0 in the points and amounts becomes NULL.
SqlParams TTipoTarjetaFidelizacion::Parametros() const {
    return {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_},
            {"FIDE_TT_DESCRIPCION", Texto(FIDE_TT_DESCRIPCION)},
            {"FIDE_TT_CTA_CONTABLE", Texto(FIDE_TT_CTA_CONTABLE)},
            {"FIDE_TT_PUNTOS_ACUM", Entero(FIDE_TT_PUNTOS_ACUM)},
            {"FIDE_TT_IMPORTE_ACUM", Real(FIDE_TT_IMPORTE_ACUM)},
            {"FIDE_TT_TODOS_ART", Marca(FIDE_TT_TODOS_ART)},
            {"FIDE_TT_PUNTOS_META", Entero(FIDE_TT_PUNTOS_META)},
            {"FIDE_TT_CANJE_DTO", Marca(FIDE_TT_CANJE_DTO)},
            {"FIDE_TT_IMP_DTO", Real(FIDE_TT_IMP_DTO)},
            {"FIDE_TT_PUNTOS_DTO", EnteroReal(FIDE_TT_PUNTOS_DTO)},
            {"FIDE_TT_CANJE_ART", Marca(FIDE_TT_CANJE_ART)},
            {"FIDE_TT_EQUIV_IMPORTE", Real(FIDE_TT_EQUIV_IMPORTE)},
            {"FIDE_TT_EQUIV_PUNTOS", EnteroReal(FIDE_TT_EQUIV_PUNTOS)},
            {"FIDE_TT_OBSERVACIONES", Texto(FIDE_TT_OBSERVACIONES)},
            {"FIDE_TT_SINCRONIZADO", Marca(FIDE_TT_SINCRONIZADO)},
            {"FIDE_TT_TODOS_ART_CANJ", Marca(FIDE_TT_TODOS_ART_CANJ)},
            {"FIDE_TT_APLI_COSTE_ART", Marca(FIDE_TT_APLI_COSTE_ART)},
            {"FIDE_TT_EQUIV_COSTE_PTOS", EnteroReal(FIDE_TT_EQUIV_COSTE_PTOS)},
            {"FIDE_TT_EQUIV_COSTE_IMP", Real(FIDE_TT_EQUIV_COSTE_IMP)},
            {"FIDE_TT_SUP_SALDO_CANJE", Marca(FIDE_TT_SUP_SALDO_CANJE)},
            {"FIDE_TT_IMP_MIN_VENTA", Real(FIDE_TT_IMP_MIN_VENTA)}};
}

int TTipoTarjetaFidelizacion::Insertar(db::Statement &s) {
    int filas = 0;
    try {
        // GuardarEntero runs the type's row and the rule rows as one unit of work; an exception
        // thrown inside the lambda leaves it and ends in the catch below.
        filas = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
            const int n = framework::Ejecutar(
                s,
                {"INSERT INTO FIDE_TIPO_TARJETA ",
                 "(FIDE_TT_TIPO_, FIDE_TT_DESCRIPCION, FIDE_TT_CTA_CONTABLE, FIDE_TT_PUNTOS_ACUM, FIDE_TT_IMPORTE_ACUM, "
                 "FIDE_TT_TODOS_ART, FIDE_TT_PUNTOS_META, FIDE_TT_CANJE_DTO, FIDE_TT_IMP_DTO, ",
                 "FIDE_TT_PUNTOS_DTO, FIDE_TT_CANJE_ART, FIDE_TT_EQUIV_PUNTOS, FIDE_TT_EQUIV_IMPORTE, "
                 "FIDE_TT_OBSERVACIONES, FIDE_TT_SINCRONIZADO",
                 ",FIDE_TT_TODOS_ART_CANJ,FIDE_TT_APLI_COSTE_ART,FIDE_TT_EQUIV_COSTE_PTOS,FIDE_TT_EQUIV_COSTE_IMP,FIDE_"
                 "TT_SUP_SALDO_CANJE",
                 ",FIDE_TT_IMP_MIN_VENTA",
                 ") VALUES (:FIDE_TT_TIPO_, :FIDE_TT_DESCRIPCION, :FIDE_TT_CTA_CONTABLE, :FIDE_TT_PUNTOS_ACUM, "
                 ":FIDE_TT_IMPORTE_ACUM, :FIDE_TT_TODOS_ART, :FIDE_TT_PUNTOS_META, :FIDE_TT_CANJE_DTO, ",
                 ":FIDE_TT_IMP_DTO, :FIDE_TT_PUNTOS_DTO, :FIDE_TT_CANJE_ART, :FIDE_TT_EQUIV_PUNTOS, "
                 ":FIDE_TT_EQUIV_IMPORTE, :FIDE_TT_OBSERVACIONES, :FIDE_TT_SINCRONIZADO",
                 ",:FIDE_TT_TODOS_ART_CANJ,:FIDE_TT_APLI_COSTE_ART,:FIDE_TT_EQUIV_COSTE_PTOS,:FIDE_TT_EQUIV_COSTE_IMP,:"
                 "FIDE_TT_SUP_SALDO_CANJE",
                 ",:FIDE_TT_IMP_MIN_VENTA);"},
                Parametros());
            s.sql().clear();
            // A new type can still find rule rows under its key, because Eliminar removes the
            // type's row alone. Without this delete it would take over the rules of a former type
            // with the same number.
            EliminarDetalles(s);
            InsertarDetalles(s);
            // The count is that of the type's own row; rules written or deleted are not added to
            // it.
            return n;
        });
    } catch (const std::exception &e) {
        // The error stops here instead of reaching the caller, so a result of 0 is the caller's
        // sign of failure. Actualizar differs: it lets the exception through.
        ShowCustomMessage(e.what(), "", mb::Ok);
        return 0;
    }
    SetNuevo(false);
    SetModificado(false);
    // Unlike Actualizar, an insert leaves the object marked as not loaded; SetDatos is what sets
    // that mark on a read.
    SetCargado(false);
    return filas;
}

int TTipoTarjetaFidelizacion::Actualizar(db::Statement &s) {
    // Built before the guarded block: the current values pass through Fila, which holds what
    // SetDatos read, and the result is what the UPDATE binds.
    const SqlParams fila = Fila.Escritura(Parametros());
    const int filas = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s,
            {"UPDATE FIDE_TIPO_TARJETA SET ",
             "FIDE_TT_DESCRIPCION=:FIDE_TT_DESCRIPCION, FIDE_TT_CTA_CONTABLE=:FIDE_TT_CTA_CONTABLE, "
             "FIDE_TT_PUNTOS_ACUM=:FIDE_TT_PUNTOS_ACUM, FIDE_TT_IMPORTE_ACUM=:FIDE_TT_IMPORTE_ACUM, ",
             "FIDE_TT_TODOS_ART=:FIDE_TT_TODOS_ART, FIDE_TT_PUNTOS_META=:FIDE_TT_PUNTOS_META, "
             "FIDE_TT_CANJE_DTO=:FIDE_TT_CANJE_DTO, FIDE_TT_IMP_DTO=:FIDE_TT_IMP_DTO, ",
             "FIDE_TT_PUNTOS_DTO=:FIDE_TT_PUNTOS_DTO, FIDE_TT_CANJE_ART=:FIDE_TT_CANJE_ART, "
             "FIDE_TT_EQUIV_PUNTOS=:FIDE_TT_EQUIV_PUNTOS, FIDE_TT_EQUIV_IMPORTE=:FIDE_TT_EQUIV_IMPORTE, ",
             "FIDE_TT_OBSERVACIONES=:FIDE_TT_OBSERVACIONES, FIDE_TT_SINCRONIZADO=:FIDE_TT_SINCRONIZADO",
             ",FIDE_TT_TODOS_ART_CANJ=:FIDE_TT_TODOS_ART_CANJ,FIDE_TT_APLI_COSTE_ART=:FIDE_TT_APLI_COSTE_ART,FIDE_TT_"
             "EQUIV_COSTE_PTOS=:FIDE_TT_EQUIV_COSTE_PTOS",
             ",FIDE_TT_EQUIV_COSTE_IMP=:FIDE_TT_EQUIV_COSTE_IMP, FIDE_TT_SUP_SALDO_CANJE=:FIDE_TT_SUP_SALDO_CANJE",
             ",FIDE_TT_IMP_MIN_VENTA=:FIDE_TT_IMP_MIN_VENTA",
             "WHERE FIDE_TT_TIPO_=:FIDE_TT_TIPO_"},
            fila);
        // The rule rows are replaced as a whole, with no comparison against the table. An object
        // filled by SetDatos alone has no rules in memory, and updating it would leave the type
        // without rule rows; read it with Consultar first.
        EliminarDetalles(s);
        InsertarDetalles(s);
        return n;
    });
    // Reached only when everything was written, as an exception above leaves the method with the
    // flags as they were.
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

// Reads the type's row and then its rules through the same query, and returns the number of type
// rows, not of rules.
int TTipoTarjetaFidelizacion::Consultar(db::Query &q) {
    int registros = RunRead(q, {"SELECT * FROM FIDE_TIPO_TARJETA ", "WHERE FIDE_TT_TIPO_=:FIDE_TT_TIPO_"},
                            {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_}});
    if (registros > 0) {
        // Replaces the text and the rows of q, so nothing of the type's own row can be read from q
        // after this call.
        CargarDetalles(q);
        // CargarDetalles leaves the query open, so it is closed here for the caller.
        q.close();
        SetNuevo(false);
        SetModificado(false);
    }
    return registros;
}

// If the deletion throws, the flags stay unchanged. The rule rows left in the table are cleared by
// Insertar when the key is used again.
int TTipoTarjetaFidelizacion::Eliminar(db::Statement &s) {
    const int filas = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return filas;
}

void TTipoTarjetaFidelizacion::Assign(const TTipoTarjetaFidelizacion &otro) {
    // Without this check, assigning a type to itself would empty Detalles below and then copy from
    // the emptied list.
    if (this == &otro) return;
    FIDE_TT_TIPO_ = otro.FIDE_TT_TIPO_;
    FIDE_TT_DESCRIPCION = otro.FIDE_TT_DESCRIPCION;
    FIDE_TT_CTA_CONTABLE = otro.FIDE_TT_CTA_CONTABLE;
    FIDE_TT_OBSERVACIONES = otro.FIDE_TT_OBSERVACIONES;
    FIDE_TT_PUNTOS_ACUM = otro.FIDE_TT_PUNTOS_ACUM;
    FIDE_TT_IMPORTE_ACUM = otro.FIDE_TT_IMPORTE_ACUM;
    FIDE_TT_IMP_MIN_VENTA = otro.FIDE_TT_IMP_MIN_VENTA;
    FIDE_TT_TODOS_ART = otro.FIDE_TT_TODOS_ART;
    FIDE_TT_PUNTOS_META = otro.FIDE_TT_PUNTOS_META;
    FIDE_TT_CANJE_DTO = otro.FIDE_TT_CANJE_DTO;
    FIDE_TT_PUNTOS_DTO = otro.FIDE_TT_PUNTOS_DTO;
    FIDE_TT_IMP_DTO = otro.FIDE_TT_IMP_DTO;
    FIDE_TT_CANJE_ART = otro.FIDE_TT_CANJE_ART;
    FIDE_TT_SUP_SALDO_CANJE = otro.FIDE_TT_SUP_SALDO_CANJE;
    FIDE_TT_EQUIV_PUNTOS = otro.FIDE_TT_EQUIV_PUNTOS;
    FIDE_TT_EQUIV_IMPORTE = otro.FIDE_TT_EQUIV_IMPORTE;
    FIDE_TT_TODOS_ART_CANJ = otro.FIDE_TT_TODOS_ART_CANJ;
    FIDE_TT_APLI_COSTE_ART = otro.FIDE_TT_APLI_COSTE_ART;
    FIDE_TT_EQUIV_COSTE_PTOS = otro.FIDE_TT_EQUIV_COSTE_PTOS;
    FIDE_TT_EQUIV_COSTE_IMP = otro.FIDE_TT_EQUIV_COSTE_IMP;
    FIDE_TT_SINCRONIZADO = otro.FIDE_TT_SINCRONIZADO;
    // Neither Fila nor the state flags are copied: they keep describing the row that this object
    // read, not the other's.
    ClearDetalles();
    for (const auto &regla : otro.Detalles) {
        auto copia = std::make_unique<TDetalleTjtaFidelizacion>();
        // The copy points to this type, its new owner, so it does not depend on how long the other
        // type lives.
        copia->TipoTarjeta = this;
        copia->Assign(*regla);
        Detalles.push_back(std::move(copia));
    }
}

// The list owns its rules, so clearing destroys them: a pointer to a rule kept elsewhere is
// invalid afterwards.
void TTipoTarjetaFidelizacion::ClearDetalles() { Detalles.clear(); }

void TTipoTarjetaFidelizacion::CargarDetalles(db::Query &q) {
    // Emptied before the query runs: if the read fails, the list holds no rules of an earlier key.
    ClearDetalles();
    framework::SetSql(q,
                      {"SELECT T.*, A.NOMBRE AS NOMBRE_ART, S.NOMBRE AS NOMBRE_SUBF, M.MARCA AS NOMBRE_MARCA FROM "
                       "FIDE_DETALLE_TIPO_TARJETA T ",
                       "LEFT OUTER JOIN ARTICULO A ON A.ARTICULO_=T.FIDE_TT_ARTICULO_",
                       "LEFT OUTER JOIN SUBFAMILIA S ON S.SUBFAMILIA_=T.FIDE_TT_SUBFAMILIA_",
                       "LEFT OUTER JOIN MARCA M ON M.MARCA_=T.FIDE_TT_MARCA_",
                       "WHERE T.FIDE_TT_TIPO_=:FIDE_TT_TIPO_"},
                      {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto regla = std::make_unique<TDetalleTjtaFidelizacion>();
        regla->LeerFila(q);
        // The rule refers to its owner without owning it, so it must not be used after the type is
        // gone.
        regla->TipoTarjeta = this;
        Detalles.push_back(std::move(regla));
    }
}

void TTipoTarjetaFidelizacion::EliminarDetalles(db::Statement &s) {
    // Deletes by the key now in memory and leaves Detalles alone, which lets InsertarDetalles
    // write the same list straight afterwards.
    framework::Ejecutar(s, {"DELETE FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=:FIDE_TT_TIPO_"},
                        {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_}});
}

void TTipoTarjetaFidelizacion::InsertarDetalles(db::Statement &s) {
    // Inserts without looking for existing rows; both callers run EliminarDetalles first so that
    // old rows do not remain beside the new ones.
    for (const auto &regla : Detalles) regla->InsertarFila(s);
}

// A window outranks a more specific code. With an article rule without a window (rank 4) and a
// brand rule with one (rank 2), a moment inside the window gives the brand rule and any other
// moment the article rule. BETWEEN includes both ends of the window.
std::unique_ptr<TDetalleTjtaFidelizacion> TTipoTarjetaFidelizacion::GetDetalle(db::Query &q,
                                                                                const std::string &articulo,
                                                                                const std::string &subfamilia,
                                                                                const std::string &marca,
                                                                                db::DateTime momento) {
    const SqlParams parametros = {{"TIPO_", FIDE_TT_TIPO_},
                                  {"ART", articulo},
                                  {"MARCA", marca},
                                  {"SUBF", subfamilia},
                                  {"HORA_LINEA", momento}};
    // A document asks once per sale line on one query: the same text stays
    // prepared, which is most of the cost of a call.
    static const std::vector<std::string> texto = TextoReglaDeLinea();
    // The query's own text tells whether its last use was this lookup; with any other text the
    // branch below loads the SQL again.
    if (q.sql().lines() == texto) {
        // The previous result is closed before new values are set, so that open runs the lookup
        // again for this line.
        q.close();
        for (const auto &[nombre, valor] : parametros) q.param(nombre).setValue(valor);
        if (!q.prepared()) q.prepare();
    } else {
        framework::SetSql(q, texto, parametros);
    }
    q.open();
    std::unique_ptr<TDetalleTjtaFidelizacion> detalle;
    if (!q.isEmpty()) {
        // Rows come sorted by rank, so the first is the winner and the rest are ignored. With no
        // row, the null pointer is returned.
        q.first();
        detalle = std::make_unique<TDetalleTjtaFidelizacion>();
        detalle->SetDatos(q);
    }
    // Closed after SetDatos has taken the row. The text remains in the query, which lets the next
    // call take the short path.
    q.close();
    return detalle;
}
