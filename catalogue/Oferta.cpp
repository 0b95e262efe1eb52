/*
 * Loads and saves the part that all kinds of offer share (header, scope rows, hour ranges), tests
 * offers for collisions and puts a price or discount on a sale's last line. ConsultarOferta runs
 * the header query, then fills the scope lists and hours while each row read is remembered beside
 * the values the fields would write. A save goes the other way: parameter builders turn the fields
 * into rows, the remembered rows hand back what did not change, and only then are the statements
 * run. InsertarOferta and ActualizarOferta wrap these steps in one GuardarEntero call, with the
 * header row written before the rows that carry its code. OFERTA_ ties the statements together, so
 * it must be set before reading or saving.
 */
#include "catalogue/Oferta.h"

#include "framework/CodigoLibre.h"
#include "framework/GuardadoEntero.h"

#include "catalogue/Articulo.h"
#include "catalogue/Marca.h"
#include "catalogue/SubFamilia.h"
#include "documents/DocumentoVenta.h"
#include "framework/FormatSettings.h"
#include "framework/StrUtils.h"
#include "tickets/LineaVenta.h"

#include <cmath>
#include <stdexcept>

namespace {

// Date and time of day as the DATE and TIME columns store them.
db::DateTime SoloFecha(db::DateTime d) { return d.date(); }
// Rebuilding the value from the day fraction alone leaves the date part zero: noon on any day
// becomes 0.5.
db::DateTime SoloHora(db::DateTime d) { return db::DateTime(d.timeOfDay()); }

// An hour range's OFERTAHORARIO row.
SqlParams FilaHorario(std::int32_t oferta, const THorarioOferta &h) {
    // One row shape serves both directions: CargarHorario remembers it and InsertarHorario binds
    // it, so these names must match the parameters of the INSERT.
    return {{"OFERTA_", oferta}, {"DESDE", SoloHora(h.DESDE)}, {"HASTA", SoloHora(h.HASTA)}};
}

// A time of day in whole milliseconds, so that equal clock times compare
// equal whatever day they were taken from.
long long Milisegundos(db::DateTime d) { return std::llround(d.timeOfDay() * 86400000.0); }

// Range-checked access behind GetArticulo, GetSubFamilia and GetMarca. The list keeps ownership;
// the pointer is good only until the entry is destroyed.
template <class T>
T *EnPosicion(const std::vector<std::unique_ptr<T>> &lista, int index, const char *que) {
    // The size is cast to int so that a negative index is compared as a negative number, not as a
    // huge unsigned one.
    if (index < 0 || index >= static_cast<int>(lista.size()))
        throw std::out_of_range(std::string("TOferta: no hay ") + que + " en la posición " + std::to_string(index));
    return lista[static_cast<std::size_t>(index)].get();
}

}  // namespace

// TIPO_ stays 0 here; PalabraTipo has a word only for 1 to 3, so a kind must set its number before
// scope rows are built.
TOferta::TOferta() {
    NombreTabla = "OFERTA";
    CamposClave = "OFERTA_";
    ClaveNumerica = true;
    FECHAINI = FECHAFIN = db::DateTime::now();
    // 30 December 1899 is day zero of the OLE date count, so this is a bare time of day, in the
    // form SoloHora produces.
    HORAFIN = db::DateTime::fromParts(1899, 12, 30, 23, 59, 59);
}

// Defined here and not in the header because the unique_ptr lists need the complete article,
// subfamily and brand types to destroy their entries.
TOferta::~TOferta() = default;

void TOferta::Init() {
    OFERTA_ = 0;
    FECHAINI = FECHAFIN = db::DateTime::now();
    HORAINI = db::DateTime();
    HORAFIN = db::DateTime::fromParts(1899, 12, 30, 23, 59, 59);
    CODIGO_PROMOCION.clear();
    DiasSemana.fill(true);
    LimpiarSubFamilias();
    LimpiarArticulos();
    LimpiarMarcas();
    LimpiarHorario();
    // The remembered rows must go with the fields, or a new offer could be saved with values from
    // the row read before. The hour rows are already forgotten by LimpiarHorario.
    FilaCabecera.Olvidar();
    FilaTipo.Olvidar();
    FilasDetalle.Olvidar();
    TEXTO_MAILING.clear();
    ENVIADA = false;
    ACUMULA_POR_ART = true;
    SINCRONIZADO = false;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// ---- Codes ----------------------------------------------------------------

db::Value TOferta::GetPrimerCodigoLibre(db::Query &q) {
    // Ordered, so that the walk meets the codes in turn: unordered it could
    // stop early and propose a code in use.
    framework::SetSql(q, {"SELECT OFERTA_XY.oferta_ FROM OFERTA_XY", "UNION", "SELECT OFERTA_VOL.oferta_",
                          "FROM OFERTA_VOL", "UNION", "SELECT OFERTA_DTO.oferta_", "FROM OFERTA_DTO", "ORDER BY 1"});
    // UNION drops repeated codes and ORDER BY 1 sorts on the single column, so with 1, 2 and 4 in
    // use the walk meets the gap at 3.
    q.open();
    // Codes below 1 are no candidates; up to 9999, and with every one taken
    // none is free.
    const db::Value codigo = framework::CodigoLibre(q, 9999);
    q.close();
    return codigo;
}

// ---- Scope ------------------------------------------------------------------

TArticulo *TOferta::BuscarArticulo(const std::string &codigo) const {
    // The comparison is exact, so case and blanks count. With a repeated code the entry appended
    // first is the one found.
    for (const auto &a : Articulos)
        if (a->ARTICULO_ == codigo) return a.get();
    return nullptr;
}

TSubFamilia *TOferta::BuscarSubFamilia(const std::string &codigo) const {
    for (const auto &s : SubFamilias)
        if (s->SUBFAMILIA_ == codigo) return s.get();
    return nullptr;
}

TMarca *TOferta::BuscarMarca(const std::string &codigo) const {
    for (const auto &m : Marcas)
        if (m->MARCA_ == codigo) return m.get();
    return nullptr;
}

TArticulo *TOferta::GetArticulo(int index) const { return EnPosicion(Articulos, index, "artículo"); }
TSubFamilia *TOferta::GetSubFamilia(int index) const { return EnPosicion(SubFamilias, index, "subfamilia"); }
TMarca *TOferta::GetMarca(int index) const { return EnPosicion(Marcas, index, "marca"); }

// Does not look for an existing entry: adding a code twice gives two entries and later two scope
// rows. The returned reference survives further additions, since the vector moves only the
// pointers, but not LimpiarArticulos.
TArticulo &TOferta::AddArticulo(const std::string &codigo, const std::string &nombre) {
    auto a = std::make_unique<TArticulo>();
    a->SetCodigo(codigo);
    a->SetNombre(nombre);
    Articulos.push_back(std::move(a));
    return *Articulos.back();
}

// Same ownership as AddArticulo: the list owns the entry and the reference lasts until the list is
// cleared.
TSubFamilia &TOferta::AddSubFamilia(const std::string &codigo, const std::string &nombre) {
    auto s = std::make_unique<TSubFamilia>();
    s->SUBFAMILIA_ = codigo;
    s->NOMBRE = nombre;
    SubFamilias.push_back(std::move(s));
    return *SubFamilias.back();
}

// MARCA_ takes the code and MARCA the name; the two differ only by the underscore.
TMarca &TOferta::AddMarca(const std::string &codigo, const std::string &nombre) {
    auto m = std::make_unique<TMarca>();
    m->MARCA_ = codigo;
    m->MARCA = nombre;
    Marcas.push_back(std::move(m));
    return *Marcas.back();
}

// Clearing destroys the entries, so pointers obtained earlier from the Buscar, Get or Add methods
// must not be used afterwards.
void TOferta::LimpiarArticulos() { Articulos.clear(); }
void TOferta::LimpiarSubFamilias() { SubFamilias.clear(); }
void TOferta::LimpiarMarcas() { Marcas.clear(); }

// ---- Hours and weekdays -------------------------------------------------------

int TOferta::CargarHorario(db::Query &q) {
    // Nothing is cleared first: ConsultarOferta empties the list before calling, and a second call
    // on its own would double the ranges.
    framework::SetSql(q, {"SELECT *", "FROM OFERTAHORARIO", "WHERE oferta_ = :OFERTA_", "ORDER BY DESDE,HASTA"},
                      {{"OFERTA_", OFERTA_}});
    q.open();
    for (; !q.eof(); q.next()) {
        Horario.push_back({q.field("DESDE").asDateTime(), q.field("HASTA").asDateTime()});
        // Ranges have no key: each range written takes the row read in its
        // place, which gives back only what equals what was read there.
        FilasHorario.Leer(q, FilaHorario(OFERTA_, Horario.back()), {"OFERTA_"});
    }
    // Taken before the close, while the result set is still open.
    const int n = q.recordCount();
    q.close();
    return n;
}

// Only inserts, so old rows must be gone already, as Actualizar sees to. All rows are built before
// the first is written because Devolver matches the list as a whole, by position, with the rows
// read.
void TOferta::InsertarHorario(db::Statement &s) {
    std::vector<SqlParams> filas;
    for (const THorarioOferta &h : Horario) filas.push_back(FilaHorario(OFERTA_, h));
    FilasHorario.Devolver(filas);
    for (const SqlParams &fila : filas)
        framework::Ejecutar(
            s, {"INSERT INTO OFERTAHORARIO (OFERTA_, DESDE, HASTA) VALUES (:OFERTA_, :DESDE, :HASTA)"}, fila);
}

// Hour rows have no key of their own, so one range cannot be replaced alone: the offer's whole set
// is deleted and written again.
void TOferta::EliminarHorario(db::Statement &s) {
    framework::Ejecutar(s, {"DELETE FROM OFERTAHORARIO WHERE OFERTA_ = :OFERTA_"}, {{"OFERTA_", OFERTA_}});
}

bool TOferta::EnHorario(db::DateTime momento) const {
    // No ranges means no restriction by hour, not an offer that never runs.
    if (Horario.empty()) return true;
    // The day fraction of the same clock time can differ in its last bits from one date to
    // another. Rounding makes 10:00 exactly 36000000 on any day, so the inclusive ends hold.
    const long long t = Milisegundos(momento);
    for (const THorarioOferta &h : Horario)
        if (Milisegundos(h.DESDE) <= t && t <= Milisegundos(h.HASTA)) return true;
    // A range from 22:00 to 02:00 matches neither 23:00 nor 01:00, since no time is both after its
    // start and before its end; hours across midnight need two ranges.
    return false;
}

// The text has seven characters whatever the settings: every day but Sunday gives "1111110".
std::string TOferta::GetDiasSemana() const {
    std::string dias;
    for (bool d : DiasSemana) dias += d ? '1' : '0';
    return dias;
}

void TOferta::SetDiasSemana(const std::string &dias) {
    // Any character other than '1' switches its day off. With all days on, "00" gives "0011111"
    // and an empty text changes nothing.
    for (std::size_t i = 0; i < dias.size() && i < DiasSemana.size(); ++i) DiasSemana[i] = dias[i] == '1';
}

// ---- Header, scope and mailing flag ---------------------------------------------

void TOferta::ComprobarConflicto(db::Statement &s) {
    // Using the statement's transaction lets the test see rows that this transaction has changed
    // but not yet committed.
    db::Query q(s.transaction());
    if (EntraEnConflicto(q)) throw std::runtime_error(MensajeConflicto);
}

SqlParams TOferta::ParametrosCabecera() const {
    // The names serve the INSERT and the UPDATE alike, and RecordarFilas too. An empty promotion
    // code is stored as NULL, whereas an empty mailing text is passed on as text.
    return {{"OFERTA_", OFERTA_},
            {"TIPO_", TIPO_},
            {"CODIGO_PROMOCION", CODIGO_PROMOCION.empty() ? db::Value() : db::Value(CODIGO_PROMOCION)},
            {"ACUMULA_POR_ART", framework::SN(ACUMULA_POR_ART)},
            {"TEXTO_MAILING", TEXTO_MAILING},
            {"ENVIADA", framework::SN(ENVIADA)}};
}

// Writes neither the kind's row nor the scope; InsertarOferta adds those afterwards. The collision
// test comes first, so a refused offer has written nothing.
int TOferta::Insertar(db::Statement &s) {
    ComprobarConflicto(s);
    SqlParams cabecera = ParametrosCabecera();
    // Replaces in place the values unchanged since the read with what the row held, so it has to
    // come before the statement is run.
    FilaCabecera.Devolver(cabecera);
    const int filas =
        framework::Ejecutar(
            s,
            {"INSERT INTO OFERTA (OFERTA_, TIPO_, CODIGO_PROMOCION, ACUMULA_POR_ART, TEXTO_MAILING, ENVIADA) ",
             "VALUES (:OFERTA_, :TIPO_, :CODIGO_PROMOCION, :ACUMULA_POR_ART, :TEXTO_MAILING, :ENVIADA)"},
            cabecera);
    InsertarHorario(s);
    return filas;
}

// Leaves the kind's row and the scope alone; ActualizarOferta handles them. The result counts
// header rows only, not hour rows.
int TOferta::Actualizar(db::Statement &s) {
    ComprobarConflicto(s);
    SqlParams cabecera = ParametrosCabecera();
    FilaCabecera.Devolver(cabecera);
    const int filas = framework::Ejecutar(
        s,
        {"UPDATE OFERTA SET TIPO_=:TIPO_, CODIGO_PROMOCION=:CODIGO_PROMOCION, ACUMULA_POR_ART=:ACUMULA_POR_ART, ",
         "TEXTO_MAILING=:TEXTO_MAILING, ENVIADA=:ENVIADA WHERE OFERTA_=:OFERTA_"},
        cabecera);
    // The delete goes by offer code alone, so it must precede the insert or it would take the new
    // ranges too.
    EliminarHorario(s);
    InsertarHorario(s);
    return filas;
}

int TOferta::Eliminar(db::Statement &s) {
    // The engine takes its kind's, scope and hour rows with it: a refusal of
    // any of them is the offer's, said as every delete says it.
    const int filas = framework::EliminarEntero(s, NombreRegistro(), Memoria(), [&] { return EliminarFila(s); });
    // Reached only when the delete did not throw, so a refused delete leaves the flags as they
    // were. The fields keep the deleted offer's values.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return filas;
}

// The bare statement, without flags or error wording, so that Eliminar can report a refusal as a
// delete's and ActualizarOferta as a save's.
int TOferta::EliminarFila(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM OFERTA WHERE oferta_ = :oferta_"}, {{"oferta_", OFERTA_}});
}

// The value comes from the argument, while whole saves take it from the ENVIADA field; a caller
// that goes on to save the offer must set the field as well.
int TOferta::ActualizarEnviada(db::Statement &s, bool enviada) {
    return GuardarFilaEntera(s, {"UPDATE OFERTA SET ENVIADA=:ENVIADA", "WHERE OFERTA_=:OFERTA_"},
                             {{"ENVIADA", framework::SN(enviada)}, {"OFERTA_", OFERTA_}});
}

// Removes rows, not list entries, so InsertarDetalle can write the scope again from memory
// straight afterwards.
int TOferta::EliminarDetalle(db::Statement &s) {
    const int filas = framework::Ejecutar(
        s, {"DELETE FROM OFERTADETALLE WHERE OFERTA_ = :OFERTA_"}, {{"OFERTA_", OFERTA_}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return filas;
}

// The form that ActualizarOferta calls. It stores the X-for-Y values, so a kind without them has
// to override it and pass false.
void TOferta::InsertarDetalle(db::Statement &s) { InsertarDetalle(s, true); }

void TOferta::InsertarDetalle(db::Statement &s, bool valoresXY) {
    // One row per entry; an offer without scope has one row naming nothing.
    // Kinds without X-for-Y values store 0 in APLICADTO and INCOFER, as the
    // columns' defaults do.
    std::vector<SqlParams> filas;
    // The blank list letter matches none of the three, so all code columns are NULL.
    // ConsultarOferta returns before reading the hours when it finds no scope row, so this row
    // also keeps an unscoped offer's hours readable.
    if (SubFamilias.empty() && Marcas.empty() && Articulos.empty()) filas.push_back(FilaDetalle(' ', {}, 0, 0));
    auto fila = [&](char lista, const std::string &codigo, int aplicaDto, double incOfer) {
        filas.push_back(FilaDetalle(lista, codigo, valoresXY ? aplicaDto : 0, valoresXY ? incOfer : 0));
    };
    for (const auto &sf : SubFamilias) fila('S', sf->SUBFAMILIA_, sf->ReglaCodigo, sf->INCOFER);
    for (const auto &m : Marcas) fila('M', m->MARCA_, m->ReglaCodigo, m->INCOFER);
    // An article keeps its INCOFER value in INCPRECIO, unlike subfamilies and brands;
    // ConsultarOferta reads it back into the same field.
    for (const auto &a : Articulos) fila('A', a->ARTICULO_, a->ReglaCodigo, a->INCPRECIO);
    // Takes the complete set at once, to set it against the rows that ConsultarOferta remembered
    // under offer, subfamily, article and brand code.
    FilasDetalle.Devolver(filas);
    for (const SqlParams &fila : filas)
        framework::Ejecutar(
            s,
            {"INSERT INTO OFERTADETALLE (OFERTA_, TIPO, SUBFAMILIA, ARTICULO, MARCA_, TIPO_, APLICADTO, INCOFER) "
             "VALUES (:OFERTA_, :TIPO, :SUBFAMILIA, :ARTICULO, :MARCA_, :TIPO_, :APLICADTO, :INCOFER)"},
            fila);
}

// Fills at most one code column: list 'M' with code "12" gives MARCA_ "12" and NULL for SUBFAMILIA
// and ARTICULO. APLICADTO is reduced to a flag, so 2 is stored as 1.
SqlParams TOferta::FilaDetalle(char lista, const std::string &codigo, int aplicaDto, double incOfer) const {
    auto si = [&](char l) { return lista == l ? db::Value(codigo) : db::Value(); };
    return {{"OFERTA_", OFERTA_}, {"TIPO", PalabraTipo()}, {"SUBFAMILIA", si('S')}, {"ARTICULO", si('A')},
            {"MARCA_", si('M')},  {"TIPO_", TIPO_},        {"APLICADTO", aplicaDto > 0 ? 1 : 0},
            {"INCOFER", incOfer}};
}

// ---- Use and collisions ---------------------------------------------------------

bool TOferta::EstaAplicada(db::Query &q) {
    // A table name cannot be a bound parameter, so it is joined into the text from this fixed
    // list; only the offer code is bound.
    static const char *const tablas[] = {"LINEASALIDA",          "LINEAVENTA",      "LINEAFACTURA",
                                         "LINEAVENTA_APARCADO",  "LINEAVENTA_RESERVADO",
                                         "LINEAVENTA_TEMP",      "LINEACOMANDA"};
    for (const char *tabla : tablas) {
        framework::SetSql(q, {std::string("SELECT COUNT(*) AS VECES_APLICADA FROM ") + tabla +
                              " WHERE OFERTA_=:OFERTA_"},
                          {{"OFERTA_", OFERTA_}});
        q.open();
        const bool usada = q.field("VECES_APLICADA").asInteger() > 0;
        q.close();
        // One use is enough, so the remaining tables are skipped. The query is closed by then and
        // the caller can use it again.
        if (usada) return true;
    }
    return false;
}

// Works in up to three stages, one per scope list. Each builds a single query over the three
// kinds' tables and runs it once per code, stopping at the first hit. Hours and weekdays are not
// compared, so offers on different weekdays still collide.
bool TOferta::EntraEnConflicto(db::Query &q) {
    struct Etapa {
        const char *filtro;
        const char *parametro;
        std::vector<std::string> codigos;
    };
    // The second text must name the parameter used in the first, because each code is bound
    // through it below.
    Etapa etapas[3] = {{"AND D.ARTICULO=:ARTICULO_", "ARTICULO_", {}},
                       {"AND D.MARCA_=:MARCA_", "MARCA_", {}},
                       {"AND D.SUBFAMILIA=:SUBFAMILIA", "SUBFAMILIA", {}}};
    for (const auto &a : Articulos) etapas[0].codigos.push_back(a->ARTICULO_);
    for (const auto &m : Marcas) etapas[1].codigos.push_back(m->MARCA_);
    for (const auto &sf : SubFamilias) etapas[2].codigos.push_back(sf->SUBFAMILIA_);

    for (const Etapa &etapa : etapas) {
        // A list without entries has nothing to bind. An offer with no scope at all skips every
        // stage and so never collides.
        if (etapa.codigos.empty()) continue;
        std::vector<std::string> sql;
        for (const char *tabla : {"OFERTA_DTO", "OFERTA_VOL", "OFERTA_XY"}) {
            if (!sql.empty()) sql.emplace_back("UNION");
            sql.push_back(std::string("SELECT O.OFERTA_ FROM ") + tabla +
                          " O JOIN OFERTADETALLE D ON D.OFERTA_=O.OFERTA_ AND D.TIPO_=O.TIPO_ ");
            // Leaving out its own code lets a stored offer be saved again. For an offer from the
            // 10th to the 20th, 5 to 15 collides by the first branch and 15 to 25 or 20 to 30 by
            // the second; 5 to 10 does not, as it must end after the 10th.
            sql.emplace_back("WHERE O.OFERTA_<>:OFERTA_ AND ((O.FECHAINI<:INICIO AND O.FECHAFIN>:INICIO) OR "
                             "(O.FECHAINI>=:INICIO AND O.FECHAINI<=:FIN)) ");
            sql.emplace_back(etapa.filtro);
        }
        // Both dates are cut to whole days: with a clock time left in INICIO, an offer starting
        // that same day at midnight would count as starting earlier.
        framework::SetSql(q, sql, {{"OFERTA_", OFERTA_}, {"INICIO", SoloFecha(FECHAINI)}, {"FIN", SoloFecha(FECHAFIN)}});
        for (const std::string &codigo : etapa.codigos) {
            // The text and dates stay set for the stage; only the code changes between runs, which
            // is why the query is closed after each.
            q.param(etapa.parametro).setString(codigo);
            q.open();
            const bool choca = q.recordCount() > 0;
            q.close();
            if (choca) return true;
        }
    }
    return false;
}

// ---- The kinds' protocol -------------------------------------------------------------

std::string TOferta::PalabraTipo() const {
    switch (TIPO_) {
    case 1: return "DTO";
    case 2: return "XY";
    case 3: return "VOL";
    // Any other TIPO_ gives an empty text, which FilaDetalle would put in the TIPO column.
    default: return {};
    }
}

SqlParams TOferta::ParametrosTipo() const {
    // Dates go without time and times without date, so neither column carries a leftover of the
    // other.
    return {{"OFERTA_", OFERTA_},
            {"FECHAINI", SoloFecha(FECHAINI)},
            {"HORAINI", SoloHora(HORAINI)},
            {"FECHAFIN", SoloFecha(FECHAFIN)},
            {"HORAFIN", SoloHora(HORAFIN)},
            {"SINCRONIZADO", framework::SN(SINCRONIZADO)},
            {"TIPO_", TIPO_},
            {"DIASEMANA", GetDiasSemana()}};
}

void TOferta::SetDatosComunes(const db::Query &ds) {
    // The one column required in every data set passed here; a missing optional column leaves its
    // field untouched.
    OFERTA_ = ds.field("OFERTA_").asInteger();
    if (ds.hasField("TIPO_")) TIPO_ = ds.field("TIPO_").asInteger();
    if (ds.hasField("FECHAINI")) FECHAINI = ds.field("FECHAINI").asDateTime();
    if (ds.hasField("HORAINI")) HORAINI = ds.field("HORAINI").asDateTime();
    if (ds.hasField("FECHAFIN")) FECHAFIN = ds.field("FECHAFIN").asDateTime();
    if (ds.hasField("HORAFIN")) HORAFIN = ds.field("HORAFIN").asDateTime();
    if (ds.hasField("CODIGO_PROMOCION")) CODIGO_PROMOCION = ds.field("CODIGO_PROMOCION").asString();
    if (ds.hasField("SINCRONIZADO")) SINCRONIZADO = MarcaSi(ds.field("SINCRONIZADO").asString());
    if (ds.hasField("ACUMULA_POR_ART")) ACUMULA_POR_ART = MarcaSi(ds.field("ACUMULA_POR_ART").asString());
    if (ds.hasField("TEXTO_MAILING")) TEXTO_MAILING = ds.field("TEXTO_MAILING").asString();
    if (ds.hasField("ENVIADA")) ENVIADA = MarcaSi(ds.field("ENVIADA").asString());
    if (ds.hasField("DIASEMANA")) SetDiasSemana(ds.field("DIASEMANA").asString());
}

void TOferta::RecordarFilas(const db::Query &ds, const SqlParams &tipo) {
    // ENVIADA is a header column that ParametrosTipo does not have, so its presence shows that the
    // header was read too. The fields must already be loaded, because ParametrosCabecera builds
    // the comparison values from them.
    if (ds.hasField("ENVIADA")) FilaCabecera.Leer(ds, ParametrosCabecera(), {"OFERTA_"});
    // In the header joined with the kind's row, the kind's OFERTA_ and TIPO_
    // are the second of their names.
    framework::ColumnasDeParametros columnas;
    if (ds.hasField("OFERTA_1")) columnas = {{"OFERTA_", "OFERTA_1"}, {"TIPO_", "TIPO_1"}};
    FilaTipo.Leer(ds, tipo, {"OFERTA_"}, columnas);
}

int TOferta::ConsultarOferta(db::Query &q, const std::string &cabecera, bool valoresXY) {
    // When no offer is found the result is 0 and the lists keep what they held, since clearing
    // starts only after this line.
    if (RunRead(q, {cabecera}, {{"OFERTA_", OFERTA_}}) == 0) return 0;
    LimpiarSubFamilias();
    LimpiarMarcas();
    LimpiarArticulos();
    LimpiarHorario();
    // The scope's Limpiar methods empty only the lists, so its remembered rows are dropped here;
    // LimpiarHorario does both for the hours.
    FilasDetalle.Olvidar();

    // TIPO_, APLICADTO and INCOFER are read for every kind, to store the
    // rows again as they were; only X-for-Y offers take the last two.
    framework::SetSql(q,
                      {"SELECT O.OFERTA_, O.TIPO, O.SUBFAMILIA, S.NOMBRE AS SUBFNOM, O.ARTICULO, A.NOMBRE AS NOMART, "
                       "O.MARCA_, M.MARCA AS NOMBRE_MARCA, O.APLICADTO, O.INCOFER, O.TIPO_",
                       "FROM OFERTADETALLE O LEFT OUTER JOIN SUBFAMILIA S ON O.SUBFAMILIA=S.SUBFAMILIA_ LEFT OUTER "
                       "JOIN ARTICULO A ON O.ARTICULO=A.ARTICULO_ LEFT OUTER JOIN MARCA M ON M.MARCA_=O.MARCA_",
                       "WHERE O.oferta_ = :OFERTA_"},
                      {{"OFERTA_", OFERTA_}});
    q.open();
    for (; !q.eof(); q.next()) {
        const int aplicaDto = valoresXY ? q.field("APLICADTO").asInteger() : 0;
        const double incOfer = valoresXY ? q.field("INCOFER").asFloat() : 0.0;
        char lista = ' ';
        std::string codigo;
        // The filled code column decides the list, not TIPO. A row with all three empty is the
        // placeholder: it adds no entry but is still remembered below.
        if (const std::string c = q.field("SUBFAMILIA").asString(); !c.empty()) {
            TSubFamilia &sf = AddSubFamilia(c, q.field("SUBFNOM").asString());
            sf.ReglaCodigo = aplicaDto;
            sf.INCOFER = incOfer;
            lista = 'S';
            codigo = c;
        }
        if (const std::string c = q.field("ARTICULO").asString(); !c.empty()) {
            TArticulo &a = AddArticulo(c, q.field("NOMART").asString());
            a.ReglaCodigo = aplicaDto;
            a.INCPRECIO = incOfer;
            lista = 'A';
            codigo = c;
        }
        if (const std::string c = q.field("MARCA_").asString(); !c.empty()) {
            TMarca &m = AddMarca(c, q.field("NOMBRE_MARCA").asString());
            m.ReglaCodigo = aplicaDto;
            m.INCOFER = incOfer;
            lista = 'M';
            codigo = c;
        }
        // Remembers the row beside what a save would write for it. For a kind without X-for-Y
        // values, a stored INCOFER of 5 stands beside 0, so an unchanged 0 goes back as 5.
        FilasDetalle.Leer(q, FilaDetalle(lista, codigo, aplicaDto, incOfer),
                          {"OFERTA_", "SUBFAMILIA", "ARTICULO", "MARCA_"});
    }
    const int filas = q.recordCount();
    q.close();
    // The header exists, so the result is 1 and not the 0 that means no offer.
    if (filas == 0) return 1;
    // Reuses the same query, so the scope's result set has to be counted and closed first.
    CargarHorario(q);
    return filas;
}

// The result counts the kind's rows, not those of header, hours or scope.
int TOferta::InsertarOferta(db::Statement &s, const std::vector<std::string> &filaTipo, const SqlParams &params,
                            bool valoresXY) {
    const int filas = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        // Qualified on purpose: a virtual call would go to the kind's Insertar, and one that
        // itself calls this method would recurse.
        TOferta::Insertar(s);
        const int n = framework::Ejecutar(s, filaTipo, FilaTipo.Escritura(params));
        InsertarDetalle(s, valoresXY);
        return n;
    });
    // Set only after the whole save has succeeded; an exception leaves the offer flagged as
    // before.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return filas;
}

int TOferta::ActualizarOferta(db::Statement &s, const std::vector<std::string> &filaTipo, const SqlParams &params) {
    const int filas = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        bool usada;
        {
            // The inner block ends this query before the writes start.
            db::Query q(s.transaction());
            usada = EstaAplicada(q);
        }
        if (!usada) {
            // A collision found by the insert after the delete would cost the
            // delete's work for nothing: test first. Its own rows never
            // collide, so the answer is the insert's. (The in-place update
            // tests before writing.)
            ComprobarConflicto(s);
            // The row alone: a refusal here is the save's, said as a save's.
            EliminarFila(s);
            // Virtual, so the kind writes its own row and scope as in a first insert. The deleted
            // row's values survive in the remembered rows.
            return Insertar(s);
        }
        // Qualified for the same reason as in InsertarOferta: the kind's Actualizar may be the
        // caller.
        TOferta::Actualizar(s);
        const int n = framework::Ejecutar(s, filaTipo, FilaTipo.Escritura(params));
        EliminarDetalle(s);
        InsertarDetalle(s);
        return n;
    });
    // The rewrite path runs an insert, which can leave the loaded flag off; both paths end here as
    // a loaded offer.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return filas;
}

// ---- Price and discount on the last line -------------------------------------------------

void TOferta::AplicarPrecioODescuento(TDocumentoVenta &documento, double precio, double dto) {
    try {
        const bool conLineas = documento.Lineas && !documento.Lineas->empty();
        // A price takes precedence: with precio 5 and dto 10 only the price is applied, and a sale
        // without lines does not fall through to the discount.
        if (precio > 0) {
            if (conLineas) AplicarPrecioUltimaLinea(documento, precio);
        } else if (dto > 0 && conLineas) {
            AplicarDescuentoUltimaLinea(documento, dto);
        }
    } catch (const std::exception &) {
        // An offer that cannot be applied leaves the sale as it stands.
    }
}

void TOferta::AplicarPrecioUltimaLinea(TDocumentoVenta &documento, double precio) {
    if (!documento.Lineas || documento.Lineas->empty() || !documento.Lineas->back()) return;
    TLineaVenta &l = *documento.Lineas->back();
    // The base moves by the whole line's change, not one unit's.
    const double diferencia = (precio - l.PRECIO) * l.CANTIDAD;
    // The old price is needed for the difference above, so it is replaced only now. Three units
    // going from 10 to 8 give (8 - 10) * 3 = -6, and the base drops by 6.
    l.SetPrecio(precio);
    documento.SetBase(documento.BASE + diferencia);
    l.SetEnOferta(true);
    // Comes last, once the new price is on the line.
    l.CalcularImportes();
}

void TOferta::AplicarDescuentoUltimaLinea(TDocumentoVenta &documento, double dto) {
    if (!documento.Lineas || documento.Lineas->empty() || !documento.Lineas->back()) return;
    TLineaVenta &l = *documento.Lineas->back();
    if (l.CANTIDAD == 0) return;  // no per-unit discount of no units
    // The amount for the whole line: price 10, 3 units and 10 percent give 3. The line below gets
    // 3 / 3 = 1 per unit, and the base falls by the full 3.
    const double d = static_cast<double>(static_cast<long double>(l.PRECIO) * l.CANTIDAD * dto / 100);
    // The percentage is appended to the text already there, and the base is lowered on each call,
    // so this must run once per line.
    l.SetConcepto(l.CONCEPTO + " " + FormatFloat("###0.00", dto) + "%");
    l.SetDto(dto);
    l.SetImpDto(d / l.CANTIDAD);
    l.SetCuantiaDto(d);
    l.SetEnOferta(true);
    l.CalcularImportes();
    documento.SetBase(documento.BASE - d);
}
