/*
 * Loads a sales tariff with its lines and writes both back. TTarifaVenta::SetDatos takes the
 * header from the current row, then rewinds the data set and lets each joined row fill one new
 * line. Insertar and Actualizar write the header first and the lines after it, inside a single
 * GuardarEntero call. GuardarLineas settles the line numbers before the first line is written,
 * because a line's row is matched by tariff code and number. Both line writes and the memory of
 * the row read take their values from the same Parametros.
 */
#include "parties/TarifaVenta.h"

#include "framework/GuardadoEntero.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/FilasNumeradas.h"
#include "framework/StrUtils.h"

#include <stdexcept>

namespace {

// A default-constructed date stands for "no date" in memory and is bound as NULL.
db::Value DateOrNull(const db::DateTime &d) { return d == db::DateTime() ? db::Value() : db::Value(d); }

}  // namespace

// ---- Line ---------------------------------------------------------------

TLineaTarifaVenta::TLineaTarifaVenta()
    : FamiliaSubFamilia(std::make_unique<TFamilia>()),
      ARTICULO_(CrearArticuloSuelto(TFamiliaSubFamilia::Separada)),
      IVA_(std::make_unique<TIva>()),
      SUBFAMILIA_(std::make_unique<TSubFamilia>()),
      FAMILIA_(std::make_unique<TFamilia>()) {
    // This family is separate from FAMILIA_, so whatever is loaded through the subfamily leaves
    // alone the family code that Parametros writes for the line.
    SUBFAMILIA_->Familia = FamiliaSubFamilia.get();
}

// Defined here because the header only forward-declares the family, subfamily and VAT classes, and
// unique_ptr needs the complete types to delete them.
TLineaTarifaVenta::~TLineaTarifaVenta() = default;

TLineaTarifaVenta &TLineaTarifaVenta::Assign(const TLineaTarifaVenta &otra) {
    if (this == &otra) return *this;
    ARTICULO_->Assign(*otra.ARTICULO_);
    FAMILIA_->Assign(*otra.FAMILIA_);
    SUBFAMILIA_->Assign(*otra.SUBFAMILIA_);
    NUMLIN_ = otra.NUMLIN_;
    PTV = otra.PTV;
    DTO = otra.DTO;
    IMPDTO = otra.IMPDTO;
    FECHAALTA = otra.FECHAALTA;
    FECHAINICIAL = otra.FECHAINICIAL;
    FECHAFINAL = otra.FECHAFINAL;
    PERIODOACTIVO = otra.PERIODOACTIVO;
    CONCEPTO = otra.CONCEPTO;
    IVA_->Assign(*otra.IVA_);
    // Without this, a copy whose article has no breakdown selected would write its own old code
    // instead of the source's. Fila is not copied.
    DesgloseLeido = otra.DesgloseLeido;
    return *this;
}

// A selection wins over the code read. A line read with DESGLOSE_ 7 and nothing selected gives 7
// again; once breakdown 1 is selected it gives 1.
std::int32_t TLineaTarifaVenta::Desglose() const {
    const TConjuntoDesgloses &desgloses = *ARTICULO_->Desgloses;
    return desgloses.GetSeleccionado() ? desgloses.GetIdSeleccionado() : DesgloseLeido;
}

// TARIFA_ is left out because Insertar and Guardar append it from the holding tariff. SetDatos
// passes the same list to Fila, so the values remembered and the values written go through the
// same conversions.
SqlParams TLineaTarifaVenta::Parametros() const {
    return {{"ARTICULO_", framework::VacioONulo(ARTICULO_->ARTICULO_)},
            {"FAMILIA_", framework::VacioONulo(FAMILIA_->FAMILIA_)},
            {"SUBFAMILIA_", framework::VacioONulo(SUBFAMILIA_->SUBFAMILIA_)},
            {"NUMLIN_", NUMLIN_},
            {"DESGLOSE_", Desglose()},
            {"PTV", PTV},
            {"DTO", DTO},
            {"IMPDTO", IMPDTO},
            {"FECHAALTA", FECHAALTA},
            {"FECHAINICIAL", DateOrNull(FECHAINICIAL)},
            {"FECHAFINAL", DateOrNull(FECHAFINAL)},
            {"PERIODOACTIVO", PERIODOACTIVO ? "S" : "N"},
            {"CONCEPTO", CONCEPTO},
            {"IVA_", IVA_->IVA_ > 0 ? db::Value(IVA_->IVA_) : db::Value()}};
}

namespace {

// Columns and values are paired by position, so both lists must keep the same order. A new column
// has to be added to both and to Parametros.
const char *const kColumnasLinea =
    "( TARIFA_,  ARTICULO_, FAMILIA_, SUBFAMILIA_,  NUMLIN_,  PTV,  DTO,  IMPDTO,  FECHAALTA,  "
    "FECHAINICIAL,  FECHAFINAL,  PERIODOACTIVO,  DESGLOSE_,  CONCEPTO, IVA_)";
const char *const kValoresLinea =
    "(:TARIFA_, :ARTICULO_, :FAMILIA_, :SUBFAMILIA_, :NUMLIN_, :PTV, :DTO, :IMPDTO, :FECHAALTA, "
    ":FECHAINICIAL, :FECHAFINAL, :PERIODOACTIVO, :DESGLOSE_, :CONCEPTO, :IVA_)";

}  // namespace

int TLineaTarifaVenta::Insertar(db::Statement &s) {
    // Stamped before Parametros collects the values, so that the row and the object carry the same
    // moment.
    if (FECHAALTA == db::DateTime()) FECHAALTA = db::DateTime::now();
    SqlParams p = Parametros();
    p.emplace_back("TARIFA_", TARIFA_ ? TARIFA_->TARIFA_ : 0);
    int rows = framework::Ejecutar(s, {"INSERT INTO TARIFASVENTA", kColumnasLinea, "VALUES", kValoresLinea}, p);
    Nuevo = Modificado = Cargado = false;
    return rows;
}

// The row with this TARIFA_ and NUMLIN_ is overwritten if it exists and added otherwise, so
// NUMLIN_ must be final before the call; GuardarLineas sees to that.
int TLineaTarifaVenta::Guardar(db::Statement &s) {
    // A line read keeps the date it was stored with, none included; only a new one is stamped.
    if (Nuevo && FECHAALTA == db::DateTime()) FECHAALTA = db::DateTime::now();
    SqlParams p = Parametros();
    // Works on the values just collected, so it has to follow Parametros. The tariff code is
    // appended afterwards and takes no part in it.
    Fila.Devolver(p);
    p.emplace_back("TARIFA_", TARIFA_ ? TARIFA_->TARIFA_ : 0);
    int rows = framework::Ejecutar(
        s, {"UPDATE OR INSERT INTO TARIFASVENTA", kColumnasLinea, "VALUES", kValoresLinea, "MATCHING (TARIFA_, NUMLIN_)"},
        p);
    Nuevo = Modificado = Cargado = false;
    return rows;
}

void TLineaTarifaVenta::SetDatos(const db::Query &ds) {
    // The flags say the line was read even when a step below fails.
    struct Marcar {
        TLineaTarifaVenta &l;
        // Runs on a normal return and also while an exception unwinds.
        ~Marcar() {
            l.Cargado = true;
            l.Nuevo = l.Modificado = false;
        }
    } marcar{*this};

    NUMLIN_ = ds.field("NUMLIN_").asInteger();
    ARTICULO_->SetCodigo(ds.field("ARTICULO_").asString());
    FAMILIA_->SetCodigo(ds.field("FAMILIA_").asString());
    SUBFAMILIA_->SetCodigo(ds.field("SUBFAMILIA_").asString());
    PTV = ds.field("PTV").asFloat();
    DTO = ds.field("DTO").asFloat();
    IMPDTO = ds.field("IMPDTO").asFloat();
    FECHAALTA = ds.field("FECHAALTA").asDateTime();
    FECHAINICIAL = ds.field("FECHAINICIAL").asDateTime();
    FECHAFINAL = ds.field("FECHAFINAL").asDateTime();
    PERIODOACTIVO = MarcaSi(ds.field("PERIODOACTIVO").asString());
    CONCEPTO = ds.field("CONCEPTO").asString();

    // A line without a VAT type has no joined IVA row to read, so the type is reset instead.
    if (ds.field("IVA_").isNull())
        IVA_->Init();
    else
        IVA_->SetDatos(ds);  // the IVA columns joined by the tariff's read

    // The article carries its code only, no properties, so its breakdown set
    // loads no stored breakdown: only the plain breakdown 1 can be selected.
    DesgloseLeido = ds.field("DESGLOSE_").asInteger();
    TConjuntoDesgloses &desgloses = *ARTICULO_->Desgloses;
    db::Query propia(ds.transaction());  // the caller's query is still open on the lines
    desgloses.Cargar(propia, false);
    // With code 1 and an empty set, a default breakdown is added for the selection below to find.
    // With code 5 and an empty set nothing is added, and Desglose() falls back to DesgloseLeido,
    // so 5 is written back.
    if (DesgloseLeido == 1 && desgloses.GetCount() == 0) desgloses.Add(std::make_unique<TDesglose>());
    desgloses.SeleccionarPorCodigo(DesgloseLeido);
    // Comes last because Parametros() reads the members filled above, the breakdown selection
    // included.
    Fila.Leer(ds, Parametros(), {"NUMLIN_"});
}

// ---- Tariff -------------------------------------------------------------

TTarifaVenta::TTarifaVenta() {
    NombreObjeto = "Tarifa venta";
    TipoObjeto = "TARVEN";
    NombreTabla = "TARIFAVENTA";
    CamposClave = "TARIFA_";
    ClaveNumerica = true;
}

TTarifaVenta::~TTarifaVenta() = default;

void TTarifaVenta::Init() {
    TARIFA_ = 0;
    Fila.Olvidar();
    DESCTARIFA.clear();
    ClearLineas();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Destroys the lines, so references obtained from AddLinea or GetLinea are invalid afterwards.
int TTarifaVenta::ClearLineas() {
    int n = static_cast<int>(Lineas.size());
    Lineas.clear();
    return n;
}

// The reference survives later additions, since the vector moves only the pointers. The line
// starts with Nuevo true and NUMLIN_ 0; its real number comes from SetDatos, RenumerarLineas or
// the save.
TLineaTarifaVenta &TTarifaVenta::AddLinea() {
    auto linea = std::make_unique<TLineaTarifaVenta>();
    linea->TARIFA_ = this;
    Lineas.push_back(std::move(linea));
    return *Lineas.back();
}

// The index is a position in Lineas, not a NUMLIN_: with lines numbered 0, 2 and 5, index 1 gives
// the line numbered 2.
TLineaTarifaVenta &TTarifaVenta::GetLinea(int index) const {
    if (index < 0 || index >= static_cast<int>(Lineas.size()))
        throw std::out_of_range("La tarifa " + std::to_string(TARIFA_) + " no tiene la línea " + std::to_string(index));
    return *Lineas[static_cast<std::size_t>(index)];
}

// Closes gaps: lines numbered 0, 2 and 5 become 0, 1 and 2. GuardarLineas does not call it.
void TTarifaVenta::RenumerarLineas() {
    for (std::size_t i = 0; i < Lineas.size(); ++i) Lineas[i]->SetNumLin(static_cast<int>(i));
}

void TTarifaVenta::SetDatos(const db::Query &ds) {
    TARIFA_ = ds.field("TARIFA_").asInteger();
    DESCTARIFA = ds.field("DESCTARIFA").asString();
    Fila.Leer(ds, {{"DESCTARIFA", DESCTARIFA}, {"TARIFA_", TARIFA_}}, {"TARIFA_"});
    ClearLineas();
    // The lines are the joined rows: walking them moves the caller's data set.
    auto &rows = const_cast<db::Query &>(ds);
    rows.first();
    if (rows.hasField("NUMLIN_")) {
        for (; !rows.eof() && !rows.field("NUMLIN_").isNull(); rows.next()) AddLinea().SetDatos(rows);
    }
    // Reached only when every line was read. If one throws, these flags keep their earlier values
    // and Lineas ends with the line that failed.
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

bool TTarifaVenta::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT TARIFA_", "FROM TARIFAVENTA", "WHERE TARIFA_ = :TARIFA_"}, {{"TARIFA_", TARIFA_}});
    q.open();
    bool existe = q.recordCount() != 0;
    q.close();
    return existe;
}

int TTarifaVenta::Consultar(db::Query &q) {
    // The outer joins keep a tariff without lines and a line without a VAT type in the result. The
    // ORDER BY decides the order of Lineas.
    return RunRead(q,
                   {"SELECT T.*,L.*,I.*",
                    "FROM TARIFAVENTA T LEFT OUTER JOIN TARIFASVENTA L ON T.TARIFA_=L.TARIFA_ LEFT OUTER JOIN IVA I ON "
                    "L.IVA_=I.IVA_",
                    "WHERE T.TARIFA_ = :TARIFA_", "ORDER BY L.NUMLIN_"},
                   {{"TARIFA_", TARIFA_}});
}

int TTarifaVenta::Insertar(db::Statement &s) {
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int insertadas =
            framework::Ejecutar(s, {"INSERT INTO TARIFAVENTA (TARIFA_,DESCTARIFA) VALUES (:TARIFA_,:DESCTARIFA)"},
                                {{"TARIFA_", TARIFA_}, {"DESCTARIFA", DESCTARIFA}});
        GuardarLineas(s);
        return insertadas;
    });
    // Not reached when the save throws.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TTarifaVenta::Actualizar(db::Statement &s) {
    // The key is included because the WHERE clause binds it as well.
    const SqlParams fila = Fila.Escritura({{"DESCTARIFA", DESCTARIFA}, {"TARIFA_", TARIFA_}});
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int actualizadas =
            framework::Ejecutar(
                s, {"UPDATE TARIFAVENTA SET DESCTARIFA = :DESCTARIFA", "WHERE TARIFA_ = :TARIFA_"}, fila);
        GuardarLineas(s);
        return actualizadas;
    });
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TTarifaVenta::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// These are line fields that a save changes: the numbering can set NUMLIN_, and Guardar clears the
// flags and may stamp FECHAALTA. If Guardar starts changing another field, add it here.
void TTarifaVenta::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    for (const auto &l : Lineas)
        if (l) r.Copia(l->NUMLIN_, l->Nuevo, l->Modificado, l->Cargado, l->FECHAALTA);
}

// Acts on the stored rows only; Lineas in memory keeps its content.
int TTarifaVenta::EliminarLineas(db::Statement &s) {
    const int rows =
        EliminarFilaEntera(s, {"DELETE FROM TARIFASVENTA WHERE TARIFA_ = :TARIFA_"}, {{"TARIFA_", TARIFA_}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TTarifaVenta::GuardarLineas(db::Statement &s) {
    std::vector<framework::NumeroDeFila> numeros;
    for (const auto &linea : Lineas) numeros.push_back({&linea->NUMLIN_, linea->Nuevo});
    const framework::FilasNumeradas filas{"TARIFASVENTA", "TARIFA_", "NUMLIN_", TARIFA_, 0};
    framework::NumeracionDeFilas numeracion = framework::NumerarFilas(s, filas, numeros);
    for (const auto &linea : Lineas)
        framework::EscribirNumerada(s, filas, numeracion, linea->NUMLIN_, [&] { return linea->Guardar(s); });
    return static_cast<int>(Lineas.size());
}

TTarifaVenta &TTarifaVenta::Assign(const TTarifaVenta &otra) {
    if (this == &otra) return *this;
    TARIFA_ = otra.TARIFA_;
    DESCTARIFA = otra.DESCTARIFA;
    ClearLineas();
    // AddLinea points each copy at this tariff. The copies take the source's numbers but keep
    // Nuevo true, so the next save treats them as new lines.
    for (const auto &l : otra.Lineas) AddLinea().Assign(*l);
    return *this;
}
