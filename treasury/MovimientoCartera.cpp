/*
 * Stores, reads, changes and deletes the debit and credit entries that make up a due date's
 * balance, one row of MOVIMIENTOCARTERA per due date and number. The key comes from the attached
 * due date, so one must be attached before a query or a write. SetDatos fills the fields and keeps
 * the row as read in fila_, against which Actualizar later writes; insert and update share the
 * columns built by Parametros and each add their own. When a cash movement is saved, it first
 * calls ExigirVencimientoAbierto on its entries and only then InsertarSiguiente, so that a due
 * date settled elsewhere stops the save before a row is written.
 */
#include "treasury/MovimientoCartera.h"

#include "framework/CodigoLibre.h"
#include "framework/Contador.h"
#include "framework/GuardadoEntero.h"
#include "framework/InsercionNumerada.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"
#include "treasury/Campos.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/MovimientoCaja.h"
#include "treasury/Vencimiento.h"

#include <climits>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// A refused deletion is a warning on screen, not an exception: the caller of Eliminar only sees 0
// rows.
void Rechazar(const std::string &texto) { ShowCustomMessage(texto, "Eliminar movimiento", mb::IconWarning | mb::Ok); }

// What documents using an advance add to its movement 2 meanwhile.
const framework::TFilaLeida::Tomadas kUsado{"MOVIMIENTOCARTERA", {"VENCIMIENTO_", "NUMERO"}, {"USADO"}};

}  // namespace

// Without a concept, SetDatos skips the concept's columns, SetImporte changes neither side and
// CONCEPTO_ is written as NULL. Loading a cash movement uses this class for rows whose TIPO_ is
// neither 'C' nor 'P'.
TMovimientoCartera::TMovimientoCartera() : Tipo('\0') {}

TMovimientoCartera::TMovimientoCartera(char tipo, std::unique_ptr<TConceptoCartera> concepto)
    : Concepto(std::move(concepto)), Tipo(tipo) {}

TMovimientoCartera::~TMovimientoCartera() = default;

// The 'C' is more than a label: it is part of the search in Consultar, helps choose the stored
// subtype and gives the balance its sign in ExigirVencimientoAbierto.
TMvtoCarteraCobro::TMvtoCarteraCobro() : TMovimientoCartera('C', std::make_unique<TConceptoCarteraCliente>()) {
    NombreObjeto = "Mvto Cartera Cliente";
    TipoObjeto = "CARCLI";
}

TMvtoCarteraCobro::~TMvtoCarteraCobro() = default;

TMvtoCarteraPago::TMvtoCarteraPago() : TMovimientoCartera('P', std::make_unique<TConceptoCarteraProveedor>()) {
    NombreObjeto = "Mvto Cartera Proveedor";
    TipoObjeto = "CARPRV";
}

TMvtoCarteraPago::~TMvtoCarteraPago() = default;

// Turns a missing due date into std::logic_error before a statement could run with no key.
TVencimiento &TMovimientoCartera::VencimientoRequerido() const {
    if (!Vencimiento) throw std::logic_error("El movimiento de cartera no tiene vencimiento");
    return *Vencimiento;
}

// The side, the due date, the cash movement and the salesperson stay as they were.
void TMovimientoCartera::Init() {
    FECHA = db::DateTime();
    CONCEPTO.clear();
    NUMERO = 0;
    DEBE = 0.0;
    HABER = 0.0;
    CONTRAPARTIDA.clear();
    CONTABILIZADO = false;
    USADO = 0.0;
    if (Concepto) Concepto->Init();
    VTO_REF = 0;
    NUM_REF = 0;
    // Parametros looks only for 'F' here, so this value adds no subtype of its own to the row.
    SUBTIPO = '\n';
    REMESA_ = 0;
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
}

// Works on rows from different queries: PARTIDA, DESCRIPCION and REMESA_ are read only where the
// record has them. The entry ends up loaded, neither new nor modified.
void TMovimientoCartera::SetDatos(const db::Query &ds) {
    if (!ds.field("CONCEPTO_").isNull() && Concepto) {
        Concepto->SetConcepto(ds.field("CONCEPTO_").asInteger());
        if (ds.hasField("PARTIDA")) Concepto->SetPartida(cartera::FirstChar(ds.field("PARTIDA")));
        if (ds.hasField("DESCRIPCION")) Concepto->SetDescripcion(ds.field("DESCRIPCION").asString());
    }
    FECHA = ds.field("FECHA").asDateTime();
    NUMERO = static_cast<std::uint16_t>(ds.field("NUMERO").asInteger());
    CONCEPTO = ds.field("CONCEPTO").asString();
    DEBE = ds.field("DEBE").asFloat();
    HABER = ds.field("HABER").asFloat();
    CONTRAPARTIDA = ds.field("CONTRAPARTIDA").asString();
    CONTABILIZADO = MarcaSi(ds.field("CONTABILIZADO").asString());
    SUBTIPO = cartera::FirstChar(ds.field("SUBTIPO"));
    USADO = ds.field("USADO").asFloat();
    // A NULL reference leaves the field as it was; it is Init that sets both references to 0.
    if (!ds.field("VTO_REF").isNull()) VTO_REF = ds.field("VTO_REF").asInteger();
    if (!ds.field("NUM_REF").isNull()) NUM_REF = ds.field("NUM_REF").asInteger();
    if (!ds.field("VENDEDOR_").isNull()) Vendedor.SetVendedor(ds.field("VENDEDOR_").asString());
    // A missing or NULL remittance becomes 0, which both writes turn back into NULL.
    REMESA_ = ds.hasField("REMESA_") && !ds.field("REMESA_").isNull() ? ds.field("REMESA_").asInteger() : 0;
    fila_.Leer(ds);
    // The parameters include the due date's key, so building them without one would throw. Loading
    // a cash movement reads the row first and attaches the due date afterwards.
    if (Vencimiento) fila_.Escritos(ParametrosActualizar(), {"VENCIMIENTO_", "NUMERO"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// The concept's PARTIDA picks the side: with 'H', an amount of 50 goes to HABER and DEBE keeps its
// value. With no concept, or another PARTIDA, nothing changes.
void TMovimientoCartera::SetImporte(double importe) {
    char partida = Concepto ? Concepto->PARTIDA : '\0';
    if (partida == 'D') DEBE = importe;
    else if (partida == 'H') HABER = importe;
}

// The numbers must arrive in ascending order for the scan to find the first one free.
int TMovimientoCartera::GetSiguienteNumero(db::Query &q) {
    framework::SetSql(q, {"SELECT numero FROM movimientocartera WHERE vencimiento_=:vencimiento_ ORDER BY numero ASC;"},
                      {{"vencimiento_", VencimientoRequerido().VENCIMIENTO_}});
    q.open();
    int n = cartera::PrimerLibre(q, INT_MAX);
    q.close();
    return n;
}

// Takes a first free number, then leaves the insert to InsertarNumerado, which can ask libre for a
// free number from a given one on. Insertar builds its parameters when it is called, so it stores
// NUMERO as it stands at that moment.
int TMovimientoCartera::InsertarSiguiente(db::Query &q, db::Statement &s) {
    NUMERO = static_cast<std::uint16_t>(GetSiguienteNumero(q));
    const int vencimiento = VencimientoRequerido().VENCIMIENTO_;
    const auto libre = [&](int desde) -> std::optional<int> {
        framework::SetSql(q,
                          {"SELECT numero FROM movimientocartera WHERE vencimiento_=:vencimiento_ AND numero >= :desde "
                           "ORDER BY numero ASC;"},
                          {{"vencimiento_", vencimiento}, {"desde", desde}});
        q.open();
        // The limit is that of the 16-bit NUMERO: 65536 would wrap to 0 when stored in the field.
        const std::optional<int> n = framework::PrimerLibreHasta(q, std::numeric_limits<std::uint16_t>::max(), desde);
        q.close();
        return n;
    };
    return framework::InsertarNumerado(s, "MOVIMIENTOCARTERA", NUMERO, libre, [&] { return Insertar(s); });
}

// Adds to the stored value inside the database, so amounts added by two terminals both count; a
// NULL counts as 0, so adding 25 to it gives 25. It targets movement 2 of subtype 'A' whatever
// this entry's own NUMERO, and the USADO field in memory does not change.
int TMovimientoCartera::ActualizarUsado(db::Statement &s, double importe) {
    return framework::EjecutarContador(s,
                                       {"UPDATE MOVIMIENTOCARTERA SET USADO = COALESCE(USADO, 0) + :IMPORTE ",
                                        "WHERE VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO = 2 AND SUBTIPO ='A'"},
                                       {{"IMPORTE", importe}, {"VENCIMIENTO_", VencimientoRequerido().VENCIMIENTO_}});
}

// Locks the due date's row before reading its balance. The lock lasts until the transaction ends,
// so another terminal making this same check waits or fails instead of settling the due date
// between the check and the caller's insert.
void TMovimientoCartera::ExigirVencimientoAbierto(db::Transaction &tr, const std::string &registro) const {
    const int id = VencimientoRequerido().VENCIMIENTO_;
    const std::string vencimiento = Format("el vencimiento %0.7d", id);
    db::Query q(tr);
    framework::SetSql(q, {"SELECT IMPORTE FROM VENCIMIENTO WHERE VENCIMIENTO_=:VENCIMIENTO_ WITH LOCK"},
                      {{"VENCIMIENTO_", id}});
    q.open();
    const bool sigue = !q.eof();
    const double importe = sigue ? q.field("IMPORTE").asFloat() : 0.0;
    q.close();
    framework::ExigirOrigen(sigue, registro, "otro terminal ha eliminado " + vencimiento + ".");
    // The side's open balance grows with DEBE on the customer side and with
    // HABER on the supplier side; a settling movement takes it toward zero,
    // against the due date's own amount.
    const double lado = Tipo == 'P' ? -1.0 : 1.0;
    // Only settling entries go on. For a customer due date of 100, HABER 100 gives (0 - 100) *
    // 100, negative, and is checked; DEBE 100 gives a positive product and returns. For a supplier
    // the sign turns, so DEBE 100 is the one checked. A due date of -50 is settled by DEBE 50 on
    // the customer side.
    if (lado * (DEBE - HABER) * importe >= 0) return;
    // RDB$DATABASE holds a single row, so the query gives one record even when the due date has no
    // entries.
    framework::SetSql(q,
                      {"SELECT (SELECT SUM(DEBE) FROM MOVIMIENTOCARTERA M WHERE M.VENCIMIENTO_=:VENCIMIENTO_) AS DEBE,",
                       "(SELECT SUM(HABER) FROM MOVIMIENTOCARTERA M WHERE M.VENCIMIENTO_=:VENCIMIENTO_) AS HABER,",
                       "(SELECT FIRST 1 COBRO_PAGO FROM VIEW_VENCIMIENTOS V WHERE V.VENCIMIENTO_=:VENCIMIENTO_) "
                       "AS SALDADO",
                       "FROM RDB$DATABASE"},
                      {{"VENCIMIENTO_", id}});
    q.open();
    // Each sum is rounded to cents first, so that binary residue from adding many amounts does not
    // look like an open balance.
    const double abierto = lado * (RoundDecimals(q.field("DEBE").asFloat(), 2) -
                                   RoundDecimals(q.field("HABER").asFloat(), 2));
    const bool marcado = MarcaSi(q.field("SALDADO").asString());
    q.close();
    // Half a cent is the threshold: DEBE 100 against HABER 99.99 leaves 0.01 and is still open,
    // while 100 against 100 is settled. The factor makes a negative due date's balance positive
    // before comparing. The settled mark refuses even if the sums leave something open.
    const bool sinSaldar = !marcado && abierto * (importe < 0 ? -1.0 : 1.0) >= 0.005;
    framework::ExigirOrigen(sinSaldar, registro,
                            std::string("otro terminal ya ha ") + (Tipo == 'P' ? "pagado " : "cobrado ") +
                                vencimiento + ".");
}

// The side is part of the search, so an entry of the other side with the same due date and number
// is not found. When nothing is found, the fields and flags keep their values and the result is 0.
int TMovimientoCartera::Consultar(db::Query &q) {
    // The cash movement is joined by its series too: numbers repeat across series.
    framework::SetSql(q,
                      {"SELECT *", "FROM MOVIMIENTOCARTERA M ",
                       "left outer join movimientocaja caj on caj.movimiento_=m.movimientocaja_ and "
                       "caj.serie_=m.serie_mov_",
                       "left outer join conceptomovimientocaja cm on caj.concepto_=cm.concepto_",
                       "WHERE tipo_=:tipo_ AND vencimiento_=:vencimiento_ AND numero=:numero"},
                      {{"tipo_", cartera::OneChar(Tipo)},
                       {"vencimiento_", VencimientoRequerido().VENCIMIENTO_},
                       {"numero", static_cast<int>(NUMERO)}});
    q.open();
    if (!q.isEmpty()) {
        q.first();
        SetDatos(q);
        fila_.Escritos(ParametrosActualizar(), {"VENCIMIENTO_", "NUMERO"});
    }
    int count = q.recordCount();
    q.close();
    return count;
}

// Holds the columns that insert and update write alike. VENDEDOR_ and REMESA_ are added by each,
// because their rules differ.
SqlParams TMovimientoCartera::Parametros() const {
    const char tipoVto = VencimientoRequerido().GetTipo();
    // The due date's kind wins over this movement's own subtype, which is
    // written only when it is 'F'.
    std::string subtipo;
    // A supplier entry on a 'B' due date is stored as "A", the subtype ActualizarUsado looks for.
    // A customer entry marked 'F' on an 'A' due date is stored as "A", not "F".
    if (Tipo == 'C' && tipoVto == 'T') subtipo = "T";
    else if (Tipo == 'C' && tipoVto == 'A') subtipo = "A";
    else if (Tipo == 'P' && tipoVto == 'B') subtipo = "A";
    else if (SUBTIPO == 'F') subtipo = "F";
    // Concept 0 means none and is written as NULL.
    int concepto = Concepto ? Concepto->CONCEPTO_ : 0;
    return {{"SUBTIPO", framework::VacioONulo(subtipo)},
            {"FECHA", FECHA.date()},
            {"TIPO_", cartera::OneChar(Tipo)},
            {"CONCEPTO_", concepto != 0 ? db::Value(concepto) : db::Value()},
            {"VENCIMIENTO_", VencimientoRequerido().VENCIMIENTO_},
            {"NUMERO", static_cast<int>(NUMERO)},
            {"CONCEPTO", CONCEPTO},
            {"DEBE", DEBE},
            {"HABER", HABER},
            {"CONTABILIZADO", framework::SN(CONTABILIZADO)},
            {"CONTRAPARTIDA", framework::VacioONulo(CONTRAPARTIDA)},
            {"USADO", USADO},
            {"VTO_REF", cartera::PositiveOrNull(VTO_REF)},
            {"NUM_REF", cartera::PositiveOrNull(NUM_REF)}};
}

// Stores the entry under the NUMERO it already has; InsertarSiguiente is the way in that picks a
// free one.
int TMovimientoCartera::Insertar(db::Statement &s) {
    const TVencimiento &vto = VencimientoRequerido();
    // An entry with no salesperson of its own takes the due date's, in the row only: the field
    // stays empty.
    const std::string &vendedor = Vendedor.VENDEDOR_.empty() ? vto.Vendedor.VENDEDOR_ : Vendedor.VENDEDOR_;

    SqlParams params = Parametros();
    params.emplace_back("VENDEDOR_", framework::VacioONulo(vendedor));
    // Series and number go together because cash movement numbers repeat across series. The cash
    // movement must have its final number by now, which is why its insert takes the number before
    // storing these entries.
    params.emplace_back("serie_mov_", MovimientoCaja ? db::Value(MovimientoCaja->GetSerieCaja()) : db::Value());
    params.emplace_back("MOVIMIENTOCAJA_", MovimientoCaja ? db::Value(MovimientoCaja->MOVIMIENTO_) : db::Value());
    params.emplace_back("REMESA_", REMESA_ != 0 ? db::Value(REMESA_) : db::Value());
    int rows = framework::Ejecutar(
        s,
        {"INSERT INTO MOVIMIENTOCARTERA (FECHA,TIPO_,CONCEPTO_,VENCIMIENTO_,NUMERO,CONCEPTO,DEBE,HABER,"
         "CONTABILIZADO,CONTRAPARTIDA, SUBTIPO, USADO, VTO_REF, NUM_REF, VENDEDOR_, ",
         "serie_mov_, MOVIMIENTOCAJA_, REMESA_)",
         " VALUES (:FECHA,:TIPO_,:CONCEPTO_,:VENCIMIENTO_,:NUMERO,:CONCEPTO,:DEBE,:HABER,:CONTABILIZADO,"
         ":CONTRAPARTIDA,:SUBTIPO,:USADO, :VTO_REF, :NUM_REF, :VENDEDOR_, ",
         ":serie_mov_, :MOVIMIENTOCAJA_, :REMESA_)"},
        params);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Unlike the insert, it does not fall back on the due date's salesperson, so an update does not
// fill in an empty one. SetDatos and Actualizar both use this list, so what is compared with the
// row read is what would be written.
SqlParams TMovimientoCartera::ParametrosActualizar() const {
    SqlParams params = Parametros();
    params.emplace_back("VENDEDOR_", framework::VacioONulo(Vendedor.VENDEDOR_));
    params.emplace_back("REMESA_", REMESA_ > 0 ? db::Value(REMESA_) : db::Value());
    return params;
}

// For example "Mvto Cartera Cliente 1234/2": due date, then number.
std::string TMovimientoCartera::NombreRegistro() const {
    return NombreObjeto + " " + std::to_string(VencimientoRequerido().VENCIMIENTO_) + "/" + std::to_string(NUMERO);
}

// The link to the cash movement is not among the columns set, so it stays as the insert stored it.
// Due date and number only locate the row.
int TMovimientoCartera::Actualizar(db::Statement &s) {
    const int rows = fila_.Actualizar(
        s, NombreRegistro(),
        {"UPDATE MOVIMIENTOCARTERA SET FECHA=:FECHA,TIPO_=:TIPO_,CONCEPTO_=:CONCEPTO_,CONCEPTO=:CONCEPTO,"
         "DEBE=:DEBE,HABER=:HABER,CONTABILIZADO=:CONTABILIZADO,CONTRAPARTIDA=:CONTRAPARTIDA,"
         "SUBTIPO=:SUBTIPO, USADO=:USADO, VTO_REF=:VTO_REF, NUM_REF=:NUM_REF, VENDEDOR_=:VENDEDOR_, "
         "REMESA_=:REMESA_ WHERE VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO=:NUMERO"},
        ParametrosActualizar(), kUsado);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// The refusals come before the statement and leave the flags untouched; the first that applies is
// the one shown.
int TMovimientoCartera::Eliminar(db::Statement &s) {
    // Only movement 1 is held back by a settled due date. Later entries, such as number 2, pass
    // this check.
    if (Vencimiento && NUMERO == 1) {
        const char tipoVto = Vencimiento->GetTipo();
        if (tipoVto == 'C' && MarcaSi(Vencimiento->GetSaldado())) {
            Rechazar(Format("No se puede eliminar un movimiento de un vencimiento cobrado (%0.7d)",
                            Vencimiento->VENCIMIENTO_));
            return 0;
        }
        if (tipoVto == 'P' && MarcaSi(Vencimiento->GetSaldado())) {
            Rechazar(Format("No se puede eliminar un movimiento de un vencimiento pagado (%0.7d)",
                            Vencimiento->VENCIMIENTO_));
            return 0;
        }
    }
    // On a remitted due date, only an entry without a concept is refused here.
    if (Vencimiento && Vencimiento->REMESADO && (!Concepto || Concepto->CONCEPTO_ == 0)) {
        Rechazar(Format("No se puede eliminar un movimiento de un vencimiento remesado (%0.7d)",
                        Vencimiento->VENCIMIENTO_));
        return 0;
    }
    if (CONTABILIZADO) {
        Rechazar("No se puede eliminar un movimiento contabilizado");
        return 0;
    }
    // The checks above tolerate a missing due date; the key does not, and throws.
    const SqlParams clave = {{"vencimiento_", VencimientoRequerido().VENCIMIENTO_},
                             {"numero", static_cast<int>(NUMERO)}};
    int rows = EliminarFilaEntera(
        s, {"DELETE FROM MOVIMIENTOCARTERA WHERE vencimiento_ = :vencimiento_ AND numero=:numero"},
        clave);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}
