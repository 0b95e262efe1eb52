/*
 * Stores, loads, deletes and settles due dates together with their portfolio movements. An insert
 * chooses the id, then writes the due date, its opening movement and an optional side row as one
 * unit, and the list in memory changes only after that succeeds. Loading fills the fields and then
 * keeps the row as read, which the update relies on. Balances are summed from the stored
 * movements, not from the list in memory, so they include rows the list does not hold. The kind
 * given by GetTipo decides which side's movements are made.
 */
#include "treasury/Vencimiento.h"

#include "framework/CodigoLibre.h"
#include "framework/FormatSettings.h"
#include "framework/GuardadoEntero.h"
#include "framework/InsercionNumerada.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"
#include "treasury/Campos.h"
#include "treasury/MovimientoCartera.h"

#include <climits>
#include <stdexcept>

TVencimiento::TVencimiento() { NombreObjeto = "Vencimiento"; }

// The movements go before the seller.
TVencimiento::~TVencimiento() { ClearMovimientos(); }

// Kinds 'C', 'T' and 'A' fall on the customer side and anything else, 'B' included, on the
// supplier side. Both the movement class and the column of the opening amount follow from this
// answer.
bool TVencimiento::EsCliente() const {
    char t = GetTipo();
    return t == 'C' || t == 'T' || t == 'A';
}

void TVencimiento::Rechazar(const std::string &caption, const std::string &texto) {
    ShowCustomMessage(texto, caption, mb::IconWarning | mb::Ok);
}

db::Value TVencimiento::GetPrimerCodigoLibre(db::Query &q) {
    const std::optional<int> n = CodigoLibreDesde(q, 1);
    return n ? db::Value(*n) : db::Value();
}

// Only ids from `desde` upward are read, in ascending order, so the first gap can be found in one
// pass: with 1, 2 and 4 stored, starting at 1 gives 3. An empty result means no number is left.
std::optional<int> TVencimiento::CodigoLibreDesde(db::Query &q, int desde) {
    framework::SetSql(q, {"SELECT vencimiento_ FROM vencimiento WHERE vencimiento_ >= :DESDE ORDER BY vencimiento_ ASC;"},
                      {{"DESDE", desde}});
    q.open();
    const std::optional<int> n = framework::PrimerLibreHasta(q, INT_MAX, desde);
    q.close();
    return n;
}

bool TVencimiento::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT VENCIMIENTO_ FROM VENCIMIENTO WHERE VENCIMIENTO_ = :VENCIMIENTO_"},
                      {{"VENCIMIENTO_", VENCIMIENTO_}});
    q.open();
    bool found = !q.isEmpty();
    q.close();
    return found;
}

void TVencimiento::SetDatos(const db::Query &ds) {
    VENCIMIENTO_ = ds.field("VENCIMIENTO_").asInteger();
    FECHA = ds.field("FECHA").asDateTime();
    NUMERO = static_cast<std::uint16_t>(ds.field("NUMERO").asInteger());
    CONCEPTO = ds.field("CONCEPTO").asString();
    IMPORTE = ds.field("IMPORTE").asFloat();
    TIPOPAGO = ds.field("TIPOPAGO").asString();
    ESTADO = cartera::FirstChar(ds.field("ESTADO"));
    REMESADO = MarcaSi(ds.field("REMESADO").asString());
    CONTABILIZADO = MarcaSi(ds.field("CONTABILIZADO").asString());
    REFERENCIA = ds.field("REFERENCIA").asString();
    if (GetTipo() == 'A' || GetTipo() == 'B') SetDatosReferencia(ds);
    DEVUELTO = MarcaSi(ds.field("DEVUELTO").asString());
    // A movement's seller, when the row carries one, wins; its NULL does not
    // fall back to the due date's own.
    if (ds.hasField("MOV_VENDEDOR_")) {
        if (!ds.field("MOV_VENDEDOR_").isNull()) Vendedor.SetVendedor(ds.field("MOV_VENDEDOR_").asString());
    } else if (ds.hasField("VENDEDOR_") && !ds.field("VENDEDOR_").isNull()) {
        Vendedor.SetVendedor(ds.field("VENDEDOR_").asString());
    }
    if (ds.hasField("CID")) CID = ds.field("CID").asString();
    // Must come after the assignments above: it pairs the row with the parameters built from the
    // fields just loaded. A field of Parametros filled in later would look like a change made
    // since reading.
    Fila.Leer(ds, Parametros(), {"VENCIMIENTO_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// Shared by the insert, the update and the row kept at loading, so the three agree on each value's
// form. REMESADO is absent because the update does not write it; the insert adds it separately.
// The date goes without its time.
SqlParams TVencimiento::Parametros() const {
    return {{"VENCIMIENTO_", VENCIMIENTO_},
            {"TIPO", cartera::OneChar(GetTipo())},
            {"FECHA", FECHA.date()},
            {"CONCEPTO", CONCEPTO},
            {"IMPORTE", IMPORTE},
            {"ESTADO", cartera::OneChar(ESTADO)},
            {"TIPOPAGO", TIPOPAGO},
            {"CONTABILIZADO", framework::SN(CONTABILIZADO)},
            {"REFERENCIA", REFERENCIA},
            {"DEVUELTO", framework::SN(DEVUELTO)},
            {"VENDEDOR_", framework::VacioONulo(Vendedor.VENDEDOR_)}};
}

std::string TVencimiento::NombreRegistro() const { return Format("%s %0.7d", NombreObjeto, VENCIMIENTO_); }

// Returns true when the id was taken here and false when the caller's own is kept. Zero asks for
// the first free id, and so in effect does an id already stored, which is replaced. The answer
// decides whether the insert may move on to another number.
bool TVencimiento::ElegirCodigo(db::Query &libre) {
    if (VENCIMIENTO_ != 0 && !Existe(libre)) return false;
    const db::Value codigo = GetPrimerCodigoLibre(libre);
    if (codigo.isNull()) throw std::runtime_error("No queda ningún número libre de vencimiento");
    VENCIMIENTO_ = codigo.toInt();
    return true;
}

int TVencimiento::Insertar(db::Statement &s) { return InsertarTodo(s, {}); }

// The side row's parameters come as a function because the id can still change while the due date
// is being inserted; they are built only after that, with the final VENCIMIENTO_.
int TVencimiento::InsertarConLado(db::Statement &s, const std::vector<std::string> &sql,
                                  const std::function<SqlParams()> &params) {
    return InsertarTodo(s, [&] { return framework::Ejecutar(s, sql, params()); });
}

// Adds the id to the remembered state, so a refused insert puts back the number the object had
// before, for instance 0, and not one that was never stored.
void TVencimiento::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    r.Copia(VENCIMIENTO_);
}

int TVencimiento::InsertarTodo(db::Statement &s, const std::function<int()> &lado) {
    // Taken before ElegirCodigo, which may overwrite VENCIMIENTO_; taken later, it would remember
    // the newly chosen id instead of the caller's.
    const framework::TRecuerdo memoria = Memoria();
    db::Query libre(s.transaction());
    const bool primeroLibre = ElegirCodigo(libre);
    // The due date holds its movement only once every row is kept: a refused
    // insert leaves it new, with the movements it held.
    std::unique_ptr<TMovimientoCartera> movimiento;
    const int rows = framework::GuardarEntero(s, NombreRegistro(), memoria, [&] {
        // Builds its parameters on each call, since a retry under another number has changed
        // VENCIMIENTO_ in the meantime.
        const auto insertar = [&] {
            SqlParams params = Parametros();
            params.emplace_back("REMESADO", framework::SN(REMESADO));
            return framework::Ejecutar(
                s,
                {"INSERT INTO VENCIMIENTO (VENCIMIENTO_,TIPO,FECHA,CONCEPTO,IMPORTE,ESTADO,REMESADO,TIPOPAGO,"
                 "CONTABILIZADO,REFERENCIA,DEVUELTO, VENDEDOR_) VALUES (:VENCIMIENTO_,:TIPO,:FECHA,:CONCEPTO,"
                 ":IMPORTE,:ESTADO,:REMESADO,:TIPOPAGO,:CONTABILIZADO,:REFERENCIA,:DEVUELTO, :VENDEDOR_)"},
                params);
        };
        // An id the caller gave is kept or refused; one taken first-free moves
        // on past another terminal's due date stored under it at this moment.
        const int escritas =
            primeroLibre ? framework::InsertarNumerado(
                               s, "VENCIMIENTO", VENCIMIENTO_,
                               [&](int desde) { return CodigoLibreDesde(libre, desde); }, insertar)
                         : insertar();
        // Made only once the due date's row is written: the movement takes its due date number
        // from this object, and that number is final only now.
        movimiento = CrearMovimiento();
        movimiento->Insertar(s);
        // With a side row, the count returned is that of the side insert; otherwise it is that of
        // the VENCIMIENTO insert.
        return lado ? lado() : escritas;
    });
    ClearMovimientos();
    Movimientos.push_back(std::move(movimiento));
    Fila.Olvidar();  // the row holds what was written
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Writes against the row kept by SetDatos. REMESADO is not in the statement, so a change to that
// field in memory does not reach the table through here.
int TVencimiento::Actualizar(db::Statement &s) {
    int rows = Fila.Actualizar(s, NombreRegistro(),
                               {"UPDATE VENCIMIENTO SET TIPO=:TIPO,FECHA=:FECHA,CONCEPTO=:CONCEPTO,IMPORTE=:IMPORTE,"
                                "ESTADO=:ESTADO,TIPOPAGO=:TIPOPAGO,CONTABILIZADO=:CONTABILIZADO, REFERENCIA=:REFERENCIA, "
                                "DEVUELTO=:DEVUELTO, VENDEDOR_=:VENDEDOR_ WHERE VENCIMIENTO_=:VENCIMIENTO_"},
                               Parametros());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// A remitted or booked due date is refused with a warning box and 0, before any statement runs.
// Both checks use the flags held in memory, not the stored row.
int TVencimiento::Eliminar(db::Statement &s) {
    if (REMESADO) {
        Rechazar("Eliminar vencimiento", Format("No se puede eliminar un vencimiento remesado (%0.7d)", VENCIMIENTO_));
        return 0;
    }
    if (CONTABILIZADO) {
        Rechazar("Eliminar vencimiento",
                 Format("No se puede eliminar un vencimiento contabilizado (%0.7d)", VENCIMIENTO_));
        return 0;
    }
    // The side row and the movements follow the VENCIMIENTO row; the
    // references are ours to take, so an id taken again starts without them.
    // Both or neither: a refused delete of the due date leaves its references.
    const SqlParams id = {{"VENCIMIENTO_", VENCIMIENTO_}};
    // The count returned is that of the VENCIMIENTO delete alone; the references removed first are
    // not added to it.
    int rows = framework::EliminarEntero(s, NombreRegistro(), Memoria(), [&] {
        framework::Ejecutar(s, {"DELETE FROM REFERENCIASVTO WHERE VENCIMIENTO_=:VENCIMIENTO_"}, id);
        return framework::Ejecutar(s, {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_=:VENCIMIENTO_"}, id);
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Settlement is checked before the invoice, so a due date that is both settled and invoiced shows
// only the first message. `textoSaldado` needs one integer placeholder, for the id. Series 1 and
// invoice 23 read as 0001/0000023.
int TVencimiento::EliminarDeFactura(db::Statement &s, const std::string &caption, const std::string &textoSaldado,
                                    bool conFactura, int serieFactura, int numeroFactura) {
    if (MarcaSi(GetSaldado())) {
        Rechazar(caption, Format(textoSaldado, VENCIMIENTO_));
        return 0;
    }
    if (conFactura) {
        Rechazar(caption, Format("No se puede eliminar el vencimiento %0.7d.\r\nEstá asociado a la factura %0.4d/%0.7d",
                                 VENCIMIENTO_, serieFactura, numeroFactura));
        return 0;
    }
    // The qualified name bypasses virtual dispatch, so a derived Eliminar can call this method
    // without coming back to itself.
    return TVencimiento::Eliminar(s);
}

// `desde` must give the due date table the alias VTO, which the WHERE clause uses. `cargar` reads
// the view's extra columns while the query is still open and after the common fields are set. With
// no row the object stays as it was and 0 is returned.
int TVencimiento::ConsultarVista(db::Query &q, const std::string &columnas, const std::string &desde,
                                 const std::function<void(const db::Query &)> &cargar) {
    framework::SetSql(q, {columnas, desde, "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_"}, {{"VENCIMIENTO_", VENCIMIENTO_}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        SetDatos(q);
        cargar(q);
        Leido();
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

// `primeraLinea` must name its sums suma_debe and suma_haber. Each is rounded to two decimals
// before the subtraction, and a NULL sum counts as 0. With 100.004 debit and 40 credit the result
// is 60, or -60 when `debeMenosHaber` is false.
double TVencimiento::SumasRedondeadas(db::Query &q, const std::string &primeraLinea, bool debeMenosHaber) {
    framework::SetSql(q, {primeraLinea, "FROM MOVIMIENTOCARTERA", "WHERE VENCIMIENTO_=:VENCIMIENTO_"},
                      {{"VENCIMIENTO_", VENCIMIENTO_}});
    q.open();
    double saldo = 0.0;
    if (!q.isEmpty()) {
        q.first();
        auto suma = [&](const char *nombre) {
            db::Field f = q.field(nombre);
            return f.isNull() ? 0.0 : RoundDecimals(f.asFloat(), 2);
        };
        double debe = suma("suma_debe"), haber = suma("suma_haber");
        saldo = debeMenosHaber ? debe - haber : haber - debe;
    }
    q.close();
    return saldo;
}

int TVencimiento::ClearMovimientos() {
    int n = static_cast<int>(Movimientos.size());
    Movimientos.clear();
    return n;
}

// The side comes from this due date, while the movement is attached to `owner`, which may be
// another one; AddMovimientoRef uses that.
std::unique_ptr<TMovimientoCartera> TVencimiento::NuevoMovimiento(TVencimiento &owner) const {
    std::unique_ptr<TMovimientoCartera> m;
    if (EsCliente()) m = std::make_unique<TMvtoCarteraCobro>();
    else m = std::make_unique<TMvtoCarteraPago>();
    m->SetVencimiento(&owner);
    return m;
}

// The opening entry puts the whole amount on one side: a customer due date of 120 starts with DEBE
// 120 and HABER 0, a supplier one with the reverse.
std::unique_ptr<TMovimientoCartera> TVencimiento::MovimientoInicial() {
    std::unique_ptr<TMovimientoCartera> m = NuevoMovimiento(*this);
    m->FECHA = FECHA;
    m->CONCEPTO = CONCEPTO;
    m->NUMERO = 1;
    (EsCliente() ? m->DEBE : m->HABER) = IMPORTE;
    return m;
}

// The caller's SQL has to use the parameters serie_ and factura_; the number returned is the first
// one its rows leave free.
int TVencimiento::SiguientePlazo(db::Query &q, const std::string &sql, int serie, int numero) {
    framework::SetSql(q, {sql}, {{"serie_", serie}, {"factura_", numero}});
    q.open();
    int n = cartera::PrimerLibre(q, INT_MAX);
    q.close();
    return n;
}

// `columna` is the name of the parameter that carries the mark in the caller's SQL, so it must
// match the placeholder there.
int TVencimiento::EscribirSaldado(db::Statement &s, const std::string &sql, const std::string &columna, char valor) {
    int rows = framework::Ejecutar(s, {sql}, {{columna, cartera::OneChar(valor)}, {"VENCIMIENTO_", VENCIMIENTO_}});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// Replaces the list with the stored movements. The outer join keeps a movement whose concept is
// not found, and the match includes TIPO_ because a concept belongs to one side.
int TVencimiento::LoadMovimientos(db::Query &q) {
    ClearMovimientos();
    framework::SetSql(q,
                      {"SELECT * FROM MOVIMIENTOCARTERA M ", "LEFT OUTER JOIN CONCEPTOCARTERA C ",
                       "ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_ ", "WHERE M.VENCIMIENTO_=:VENCIMIENTO_",
                       "ORDER BY NUMERO ASC;"},
                      {{"VENCIMIENTO_", VENCIMIENTO_}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The movement is made with its side first, because SetDatos hands the concept code to the
        // concept object the side owns.
        Movimientos.push_back(NuevoMovimiento(*this));
        Movimientos.back()->SetDatos(q);
    }
    int count = q.recordCount();
    q.close();
    return count;
}

// Adds to a due date a movement that points to another due date's: from movement 2 of due date 50,
// VTO_REF is 50 and NUM_REF is 2. The target is the owner of the first movement in the list, or
// this object when that has none. With an empty list nothing is done.
void TVencimiento::AddMovimientoRef(db::Query &q, const TMovimientoCartera &origen, double importe) {
    if (Movimientos.empty()) return;
    if (!origen.Vencimiento)
        throw std::logic_error("El movimiento de cartera de origen no tiene vencimiento");
    TVencimiento &destino = Movimientos.front()->Vencimiento ? *Movimientos.front()->Vencimiento : *this;

    std::unique_ptr<TMovimientoCartera> nuevo = NuevoMovimiento(destino);
    TMovimientoCartera &m = *nuevo;
    m.FECHA = origen.FECHA;
    if (m.Concepto && origen.Concepto) m.Concepto->SetConcepto(origen.Concepto->CONCEPTO_);
    m.CONCEPTO = origen.CONCEPTO;
    m.CONTRAPARTIDA = origen.CONTRAPARTIDA;
    // Follows the copy of the concept, since SetImporte books on the concept's side and drops the
    // amount when there is none.
    m.SetImporte(importe);
    m.VTO_REF = origen.Vencimiento->VENCIMIENTO_;
    m.NUM_REF = origen.NUMERO;
    m.SUBTIPO = 'F';

    // The movement and the settled mark it brings, both or neither; the list
    // takes the movement once stored, and a refusal gives the due date back
    // its mark and flags.
    db::Statement s(q.transaction());
    framework::GuardarEntero(s, destino.NombreRegistro(), destino.Memoria(), [&] {
        m.InsertarSiguiente(q, s);
        // The query and the statement share one transaction, so the sums already include the
        // movement just inserted. With 100 debit and 60 credit stored, a reference booking 40 on
        // the credit side marks the due date settled here.
        if (destino.EstaSaldado(q)) destino.MarcarSaldado(s);
        return 0;
    });
    destino.Movimientos.push_back(std::move(nuevo));
}

// Compares the two sums as text with two decimals, so binary residue does not count:
// 0.30000000000000004 and 0.3 both give 0.30. Without movements the sums are NULL and the due date
// is not settled.
bool TVencimiento::EstaSaldado(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT SUM(DEBE) AS DEBE, SUM(HABER) AS HABER", "FROM MOVIMIENTOCARTERA",
                       "WHERE VENCIMIENTO_=:VENCIMIENTO_"},
                      {{"VENCIMIENTO_", VENCIMIENTO_}});
    q.open();
    bool saldado = false;
    if (!q.isEmpty()) {
        q.first();
        db::Field debe = q.field("DEBE"), haber = q.field("HABER");
        // Both texts come from one mask and one separator: the comparison
        // does not depend on the format setting.
        saldado = !debe.isNull() && !haber.isNull() &&
                  FormatFloat("#0.00", debe.asFloat()) == FormatFloat("#0.00", haber.asFloat());
    }
    q.close();
    return saldado;
}

// Adds up what the references of one series and one ES value have used of this due date. A
// document number above 0 narrows the sum to that document and its type, and `factura` is then
// ignored.
double TVencimiento::GetSumaUsado(db::Query &q, int tipoDoc, int serieDoc, int numDoc, int factura, char es) {
    std::vector<std::string> sql = {"SELECT SUM(IMPORTE_REF) AS SUMA_USADO ", "FROM REFERENCIASVTO WHERE ",
                                    "VENCIMIENTO_=:VENCIMIENTO_ AND ES=:ES AND SERIE_REF=:SERIEDOC "};
    SqlParams params = {{"VENCIMIENTO_", VENCIMIENTO_}, {"ES", cartera::OneChar(es)}, {"SERIEDOC", serieDoc}};
    if (numDoc > 0) {
        sql.push_back("AND TIPO_REF=:TIPODOC AND NUMDOC_REF=:NUMDOC");
        params.emplace_back("TIPODOC", tipoDoc);
        params.emplace_back("NUMDOC", numDoc);
    } else if (factura > 0) {
        // Reached only without a document number. When `factura` is not positive either, no filter
        // is added and the sum covers the whole series.
        sql.push_back("AND FACTURA_REF=:FACTURA");
        params.emplace_back("FACTURA", factura);
    }
    framework::SetSql(q, sql, params);
    q.open();
    double suma = 0.0;
    if (!q.isEmpty()) {
        q.first();
        // SUM over no references gives one row holding NULL, which leaves the result at 0.
        if (!q.field("SUMA_USADO").isNull()) suma = q.field("SUMA_USADO").asFloat();
    }
    q.close();
    return suma;
}
