/*
 * Keeps commission tables, each stored as the COMISIONVENDEDOR rows that share one code, with no
 * header row of its own. A table without lines is held by a placeholder row numbered -1. Consultar
 * joins in the names and passes the rows to SetDatos, which rebuilds the lines and remembers each
 * row in FilasLeidas. InsertarLineas passes its values through that memory before writing them,
 * and Actualizar deletes the stored rows and writes the whole set again.
 */
#include "parties/TablaComision.h"

#include "catalogue/Familia.h"
#include "catalogue/SubFamilia.h"
#include "framework/CodigoLibre.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"

namespace {

constexpr int kCodigoMaximo = 32767;  // the codes are 16-bit

}  // namespace

// ---- Line ---------------------------------------------------------------

TLineaTablaComision::TLineaTablaComision()
    : FAMILIA_(std::make_unique<TFamilia>()),
      SUBFAMILIA_(std::make_unique<TSubFamilia>()),
      ARTICULO_(CrearArticuloSuelto(TFamiliaSubFamilia::Separada)) {}

TLineaTablaComision::~TLineaTablaComision() = default;

// The owning table and the line number are not copied; AddLinea gives them when the line joins a
// table.
TLineaTablaComision &TLineaTablaComision::Assign(const TLineaTablaComision &otra) {
    if (this == &otra) return *this;
    ARTICULO_->Assign(*otra.ARTICULO_);
    FAMILIA_->Assign(*otra.FAMILIA_);
    SUBFAMILIA_->Assign(*otra.SUBFAMILIA_);
    COMISION = otra.COMISION;
    return *this;
}

// The NOM... columns are the joined names from Consultar and may be absent. NUM_LIN is not taken
// from the row: AddLinea numbers the line by its position.
void TLineaTablaComision::SetDatos(const db::Query &ds) {
    if (ds.hasField("ARTICULO_")) ARTICULO_->SetCodigo(ds.field("ARTICULO_").asString());
    if (ds.hasField("NOMART")) ARTICULO_->SetNombre(ds.field("NOMART").asString());
    if (ds.hasField("SUBFAMILIA_")) SUBFAMILIA_->SetCodigo(ds.field("SUBFAMILIA_").asString());
    if (ds.hasField("NOMSUBF")) SUBFAMILIA_->SetNombre(ds.field("NOMSUBF").asString());
    if (ds.hasField("FAMILIA_")) FAMILIA_->SetCodigo(ds.field("FAMILIA_").asString());
    if (ds.hasField("NOMFAM")) FAMILIA_->SetNombre(ds.field("NOMFAM").asString());
    if (ds.hasField("COMISION")) SetComision(ds.field("COMISION").asFloat());
}

SqlParams TLineaTablaComision::Parametros() const {
    // The code is read through the owning table when the line is written, so a change of the
    // table's code reaches its lines. A line in no table binds 0.
    return {{"TABLACOMISION_", TABLACOMISION_ ? static_cast<int>(TABLACOMISION_->TABLACOMISION_) : 0},
            {"NUM_LIN", NUM_LIN},
            {"ARTICULO_", framework::VacioONulo(ARTICULO_->ARTICULO_)},
            {"SUBFAMILIA_", framework::VacioONulo(SUBFAMILIA_->SUBFAMILIA_)},
            {"FAMILIA_", framework::VacioONulo(FAMILIA_->FAMILIA_)},
            {"COMISION", COMISION}};
}

int TLineaTablaComision::Insertar(db::Statement &s) { return InsertarFila(s, Parametros()); }

// Takes the values instead of a line, so the table can write its placeholder and values already
// passed through FilasLeidas with the same statement.
int TLineaTablaComision::InsertarFila(db::Statement &s, const SqlParams &valores) {
    return framework::Ejecutar(
        s,
        {"INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN, ARTICULO_, SUBFAMILIA_, FAMILIA_, COMISION) VALUES "
         "(:TABLACOMISION_, :NUM_LIN, :ARTICULO_, :SUBFAMILIA_, :FAMILIA_, :COMISION)"},
        valores);
}

// ---- Table --------------------------------------------------------------

TTablaComision::TTablaComision() {
    NombreObjeto = "Tabla de comisiones";
    TipoObjeto = "TCOMIS";
    NombreTabla = "COMISIONVENDEDOR";
    CamposClave = "TABLACOMISION_";
    ClaveNumerica = true;
}

TTablaComision::~TTablaComision() = default;

int TTablaComision::ClearLineas() {
    int n = static_cast<int>(Lineas.size());
    Lineas.clear();
    return n;
}

void TTablaComision::AddLinea(std::unique_ptr<TLineaTablaComision> linea) {
    if (!linea) return;
    linea->TABLACOMISION_ = this;
    // Numbered before it is added, so the first line gets 0 and the third gets 2. Line numbers are
    // never negative, which keeps -1 free for the placeholder.
    linea->SetNumLin(static_cast<int>(Lineas.size()));
    Lineas.push_back(std::move(linea));
}

void TTablaComision::Init() {
    TABLACOMISION_ = 0;
    ClearLineas();
    // Rows remembered from an earlier table must not be merged into the lines of a new one.
    FilasLeidas.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

db::Value TTablaComision::GetPrimerCodigoLibre(db::Query &q) {
    // Grouping gives one row per code however many lines a table has, and the ascending order lets
    // the counter stop at the first gap: with 1, 2 and 4 stored it ends at 3.
    framework::SetSql(
        q, {"SELECT tablacomision_ FROM COMISIONVENDEDOR GROUP BY tablacomision_ ORDER BY tablacomision_ ASC;"});
    q.open();
    // The counter moves in step with the codes: every code at or below it
    // moves it on, up to the ceiling, which is free unless a code holds it.
    const std::optional<int> codigo = framework::PrimerLibreHasta(q, kCodigoMaximo, 1, framework::Repetidos::PorFila);
    q.close();
    // An empty value means that no code up to the ceiling is free.
    return codigo ? db::Value(*codigo) : db::Value();
}

void TTablaComision::SetDatos(const db::Query &ds) {
    if (ds.hasField("TABLACOMISION_"))
        TABLACOMISION_ = static_cast<std::int16_t>(ds.field("TABLACOMISION_").asInteger());
    ClearLineas();
    FilasLeidas.Olvidar();
    // A data set without the article column gives only the code: the table ends loaded with no
    // lines, and the caller's row does not move.
    if (ds.hasField("ARTICULO_")) {
        // The lines are the rows from here on: walking them moves the caller's data set.
        // Each row is remembered as its line (or the placeholder) writes it
        // back, so what the user did not change stays as stored.
        auto &rows = const_cast<db::Query &>(ds);
        for (; !rows.eof(); rows.next()) {
            // It makes no line, but it is remembered so that InsertarLineas can give it back if
            // the table is still empty when saved.
            if (rows.field("NUM_LIN").asInteger() < 0) {  // an empty table's placeholder
                FilasLeidas.Leer(rows, Marcador(), {"NUM_LIN"});
                continue;
            }
            auto linea = std::make_unique<TLineaTablaComision>();
            linea->SetDatos(rows);
            AddLinea(std::move(linea));
            // Has to follow AddLinea: only then do the line's values hold its number and its
            // table's code. The local pointer has been moved from by now, hence Lineas.back().
            FilasLeidas.Leer(rows, Lineas.back()->Parametros(), {"NUM_LIN"});
        }
    }
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TTablaComision::InsertarLineas(db::Statement &s) {
    // Without this row an emptied table would leave no trace: Consultar would not find it and
    // GetPrimerCodigoLibre could hand out its code again.
    if (Lineas.empty()) {
        SqlParams marcador = Marcador();
        FilasLeidas.Devolver(marcador);
        return TLineaTablaComision::InsertarFila(s, marcador);
    }
    int escritas = 0;
    for (const auto &linea : Lineas) {
        SqlParams valores = linea->Parametros();
        // Works on the bound values, so the line object itself is not altered by what is given
        // back.
        FilasLeidas.Devolver(valores);
        if (TLineaTablaComision::InsertarFila(s, valores) > 0) ++escritas;
    }
    return escritas;
}

SqlParams TTablaComision::Marcador() const {
    return {{"TABLACOMISION_", static_cast<int>(TABLACOMISION_)},
            {"NUM_LIN", -1},
            {"ARTICULO_", db::Value()},
            {"SUBFAMILIA_", db::Value()},
            {"FAMILIA_", db::Value()},
            {"COMISION", db::Value()}};
}

int TTablaComision::Insertar(db::Statement &s) {
    return framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] { return InsertarLineas(s); });
}

int TTablaComision::Consultar(db::Query &q) {
    // The outer joins keep lines that lack an article, family or subfamily, and the placeholder,
    // which has none of them. The order by NUM_LIN matters because SetDatos renumbers the lines as
    // they arrive: stored 0, 2, 5 become 0, 1, 2.
    framework::SetSql(
        q,
        {"SELECT T.TABLACOMISION_, T.NUM_LIN, T.ARTICULO_, T.SUBFAMILIA_, T.FAMILIA_, T.COMISION, A.NOMBRE AS NOMART, "
         "F.NOMBRE AS NOMFAM, S.NOMBRE AS NOMSUBF",
         "FROM COMISIONVENDEDOR T LEFT OUTER JOIN ARTICULO A ON T.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN SUBFAMILIA S "
         "ON T.SUBFAMILIA_=S.SUBFAMILIA_ LEFT OUTER JOIN FAMILIA F ON T.FAMILIA_=F.FAMILIA_",
         "WHERE T.TABLACOMISION_=:CODIGO", "ORDER BY T.TABLACOMISION_ ASC, T.NUM_LIN ASC;"},
        {{"CODIGO", static_cast<int>(TABLACOMISION_)}});
    q.open();
    int count = 0;
    if (q.recordCount() > 0) {
        q.first();
        SetDatos(q);
        // Counts the placeholder too, so a stored table without lines gives 1 and 0 means that the
        // code does not exist.
        count = q.recordCount();
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

int TTablaComision::Actualizar(db::Statement &s) {
    // The stored lines go and the table's come, all or nothing. A table whose
    // lines cannot go is shown as the delete of a master shows it and gives
    // 0; a line refused after them reaches the caller.
    bool borradas = false;
    int escritas = 0;
    try {
        escritas = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
            framework::Ejecutar(s, {"DELETE FROM COMISIONVENDEDOR WHERE TABLACOMISION_ = :TABLACOMISION_"},
                                {{"TABLACOMISION_", static_cast<int>(TABLACOMISION_)}});
            // Set only once the delete has gone through; it tells the handler below which of the
            // two steps failed.
            borradas = true;
            return InsertarLineas(s);
        });
    } catch (const db::Error &e) {
        if (borradas) throw;
        ShowCustomMessage(e.what(), "Error", mb::IconError);
        return 0;
    }
    // Reached only when everything was written; after an error the flags stay as they were.
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return escritas;
}

TTablaComision &TTablaComision::Assign(const TTablaComision &otra) {
    // Without this check ClearLineas would empty the very list about to be copied.
    if (this == &otra) return *this;
    TABLACOMISION_ = otra.TABLACOMISION_;
    ClearLineas();
    for (const auto &l : otra.Lineas) {
        // Each line is copied into a new object, so AddLinea can point it at this table while the
        // source keeps its own.
        auto linea = std::make_unique<TLineaTablaComision>();
        linea->Assign(*l);
        AddLinea(std::move(linea));
    }
    return *this;
}
