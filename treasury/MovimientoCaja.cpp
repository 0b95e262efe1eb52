#include "treasury/MovimientoCaja.h"

#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "parties/Cliente.h"
#include "treasury/Caja.h"
#include "treasury/Campos.h"
#include "treasury/ConceptoMovimientoCaja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/RecuentoSaldoFinal.h"
#include "treasury/Turno.h"
#include "treasury/VencimientoTPV.h"

#include <map>
#include <optional>
#include <stdexcept>

namespace {

void MostrarError(const std::string &texto) { ShowCustomMessage(texto, "Error", mb::IconError); }

// Which split row a row written again is.
const std::vector<std::string> kClaveSplit = {"SERIE_", "MOVIMIENTO_", "NUMERO"};

// The fifteen counts, in the order of their columns.
struct ColumnaRecuento {
    const char *columna;
    int TRecuentoSaldoFinal::*campo;
};
constexpr ColumnaRecuento kRecuento[] = {
    {"CANT001C", &TRecuentoSaldoFinal::CANT001C}, {"CANT002C", &TRecuentoSaldoFinal::CANT002C},
    {"CANT005C", &TRecuentoSaldoFinal::CANT005C}, {"CANT010C", &TRecuentoSaldoFinal::CANT010C},
    {"CANT020C", &TRecuentoSaldoFinal::CANT020C}, {"CANT050C", &TRecuentoSaldoFinal::CANT050C},
    {"CANT001E", &TRecuentoSaldoFinal::CANT001E}, {"CANT002E", &TRecuentoSaldoFinal::CANT002E},
    {"CANT005E", &TRecuentoSaldoFinal::CANT005E}, {"CANT010E", &TRecuentoSaldoFinal::CANT010E},
    {"CANT020E", &TRecuentoSaldoFinal::CANT020E}, {"CANT050E", &TRecuentoSaldoFinal::CANT050E},
    {"CANT100E", &TRecuentoSaldoFinal::CANT100E}, {"CANT200E", &TRecuentoSaldoFinal::CANT200E},
    {"CANT500E", &TRecuentoSaldoFinal::CANT500E},
};

}  // namespace

TMovimientoCaja::TMovimientoCaja()
    : Concepto(std::make_unique<TConceptoMovimientoCaja>()),
      Recuento(std::make_unique<TRecuentoSaldoFinal>()),
      ImportesFP(std::make_unique<TConjuntoImportesFP>()) {
    NombreTabla = "MOVIMIENTOCAJA";
    CamposClave = "MOVIMIENTO_";
    ClaveNumerica = true;
    NombreObjeto = "Movimiento Caja";
    TipoObjeto = "MTOCJ";
    FECHAHORA = db::DateTime::now();
}

TMovimientoCaja::~TMovimientoCaja() {
    Concepto.reset();
    ClearMovimientosCartera();
}

TTurno &TMovimientoCaja::TurnoRequerido() const {
    if (!Conjunto || !Conjunto->Turno || !Conjunto->Turno->Caja)
        throw std::logic_error("El movimiento de caja no pertenece al turno de ninguna caja");
    return *Conjunto->Turno;
}

TCaja &TMovimientoCaja::CajaRequerida() const { return *TurnoRequerido().Caja; }

int TMovimientoCaja::GetSerieCaja() const { return CajaRequerida().Serie.SERIE_; }

void TMovimientoCaja::GotoKey() {
    if (DataSet && !DataSet->isEmpty()) DataSet->locate("movimiento_", {db::Value(MOVIMIENTO_)});
}

void TMovimientoCaja::TakeKeyFromDataSet() {
    if (!DataSet->isEmpty()) MOVIMIENTO_ = DataSet->field("movimiento_").asInteger();
}

void TMovimientoCaja::Init() {
    MOVIMIENTO_ = -1;
    FECHAHORA = db::DateTime::now();
    Concepto->Init();
    DESCRIPCION.clear();
    REFERENCIA.clear();
    CTACONTABLE.clear();
    TPVPC_CECABANK.clear();
    TPVPC_REDSYS.clear();
    IMPORTE = 0.0;
    TipoMovimiento = 0;
    CONTABILIZADO = false;
    ClearMovimientosCartera();
    Recuento->Init();
    ImportesFP->ClearImportes();
}

db::Value TMovimientoCaja::GetPrimerCodigoLibre(db::Query &q) {
    const std::optional<int> n =
        framework::NumeroLibre(q, CajaRequerida().Serie, TLibroDocumentos::MovimientoCaja, 0);
    return n ? db::Value(*n) : db::Value();
}

void TMovimientoCaja::SetDatos(const db::Query &ds) {
    MOVIMIENTO_ = ds.field("Movimiento_").asInteger();
    FECHAHORA = ds.field("FechaHora").asDateTime();
    Concepto->CONCEPTO_ = ds.field("Concepto_").asInteger();
    Concepto->SetDatos(ds);
    TipoMovimiento = Concepto->TIPOMOVIMIENTO;
    DESCRIPCION = ds.field("Descripcion").asString();
    REFERENCIA = ds.field("Referencia").asString();
    IMPORTE = ds.field("Importe").asFloat();
    CONTADO = ds.field("Contado").asFloat();
    for (const auto &c : kRecuento) (*Recuento).*c.campo = ds.field(c.columna).asInteger();
    TARJETA = ds.field("Tarjeta").asFloat();
    CONTABILIZADO = MarcaSi(ds.field("CONTABILIZADO").asString());
    CTACONTABLE = ds.field("CTACONTABLE").asString();
    if (!ds.field("CLIENTE_").isNull()) {
        Cliente = std::make_unique<TCliente>();
        Cliente->SetCodigo(ds.field("cliente_").asInteger());
        Cliente->SetNIF(ds.field("NIF").asString());
        Cliente->SetNombre(ds.field("nombre").asString());
    }
    if (ds.hasField("TPVPC_CECABANK")) TPVPC_CECABANK = ds.field("TPVPC_CECABANK").asString();
    if (ds.hasField("TPVPC_REDSYS")) TPVPC_REDSYS = ds.field("TPVPC_REDSYS").asString();
    fila_.Leer(ds);
}

bool TMovimientoCaja::Existe(db::Query &q) {
    const int serie = GetSerieCaja();
    bool found = false;
    try {
        framework::SetSql(q, {"SELECT MOVIMIENTO_ FROM MOVIMIENTOCAJA WHERE SERIE_=:SERIE_ AND MOVIMIENTO_=:MOVIMIENTO_"},
                          {{"SERIE_", serie}, {"MOVIMIENTO_", MOVIMIENTO_}});
        q.open();
        found = q.recordCount() > 0;
        q.close();
    } catch (const std::exception &) {
        MostrarError(Format("Existe - %s\n\n", NombreObjeto));
    }
    return found;
}

int TMovimientoCaja::Eliminar(db::Statement &s) {
    const int serie = GetSerieCaja();
    try {
        // The row and its split go together or stay together; no value: the
        // movement is kept, and the user was told why.
        const std::optional<int> rows = framework::EliminarEntero(s, NombreRegistro(), [&]() -> std::optional<int> {
            // A movement that collected or paid due dates stays: its portfolio
            // movements are the due dates' balances, and the next movement given
            // its number would read them as its own.
            db::Query q(s.transaction());
            framework::SetSql(q,
                              {"SELECT FIRST 1 1 FROM MOVIMIENTOCARTERA "
                               "WHERE MOVIMIENTOCAJA_=:MOVIMIENTO_ AND SERIE_MOV_=:SERIE_"},
                              {{"SERIE_", serie}, {"MOVIMIENTO_", MOVIMIENTO_}});
            q.open();
            const bool conCartera = !q.eof();
            q.close();
            if (conCartera) {
                ShowCustomMessage(Format("No se puede eliminar el movimiento de caja %d ya que tiene movimientos de "
                                         "cartera (cobros o pagos de vencimientos)",
                                         MOVIMIENTO_),
                                  "Eliminar movimiento de caja", mb::Ok | mb::IconWarning);
                return std::nullopt;
            }
            const int n = framework::Ejecutar(
                s, {"DELETE FROM MOVIMIENTOCAJA WHERE SERIE_=:SERIE_ AND MOVIMIENTO_=:MOVIMIENTO_"},
                {{"SERIE_", serie}, {"MOVIMIENTO_", MOVIMIENTO_}});
            // The split goes with the row: the next movement of the series takes
            // the freed number, and would neither save its own split over these
            // rows nor read its own payments back.
            if (n > 0) EliminarImportesFP(s);
            return n;
        });
        if (!rows) return 0;
        SetNuevo(false);
        SetModificado(false);
        SetCargado(false);
        return *rows;
    } catch (const db::Error &e) {
        MostrarError(e.what());
        return 0;
    }
}

int TMovimientoCaja::Consultar(db::Query &q) {
    const int serie = GetSerieCaja();
    // A movement stored without a concept, or with one deleted since, is
    // still the stored movement: read as missing, a caller would store it
    // again under a new number with copies of its split and portfolio rows.
    framework::SetSql(q,
                      {"SELECT * FROM MOVIMIENTOCAJA M ",
                       "LEFT JOIN CONCEPTOMOVIMIENTOCAJA CM ON (M.CONCEPTO_=CM.CONCEPTO_) LEFT JOIN CLIENTE C ON "
                       "C.CLIENTE_=M.CLIENTE_ ",
                       "WHERE SERIE_=:SERIE_ AND MOVIMIENTO_=:MOVIMIENTO_"},
                      {{"SERIE_", serie}, {"MOVIMIENTO_", MOVIMIENTO_}});
    q.open();
    const bool found = !q.isEmpty();
    if (found) {
        q.first();
        SetDatos(q);
    } else {
        fila_.Olvidar();
    }
    q.close();
    CargarMovimientosCartera(q, serie);
    CargarImportesFP(q);
    if (found) {
        // The movement is stored: saving it again updates its row.
        SetNuevo(false);
        SetModificado(false);
        SetCargado(true);
        fila_.Escritos(Parametros(), {"CAJA_", "TURNO_", "ALMACEN_", "SERIE_", "FECHA_APERTURA_", "MOVIMIENTO_"});
    }
    return found ? 1 : 0;
}

SqlParams TMovimientoCaja::Parametros() const {
    const TTurno &turno = TurnoRequerido();
    const TCaja &caja = *turno.Caja;
    SqlParams p = {{"CAJA_", caja.CAJA_},
                   {"TURNO_", turno.TURNO},
                   {"ALMACEN_", caja.Almacen.ALMACEN_},
                   {"SERIE_", caja.Serie.SERIE_},
                   {"FECHA_APERTURA_", turno.FECHA_APERTURA},
                   {"MOVIMIENTO_", MOVIMIENTO_},
                   {"FECHAHORA", FECHAHORA},
                   {"CONCEPTO_", Concepto->CONCEPTO_},
                   {"DESCRIPCION", DESCRIPCION},
                   {"REFERENCIA", REFERENCIA},
                   {"IMPORTE", IMPORTE},
                   {"contado", CONTADO},
                   {"tarjeta", TARJETA},
                   {"OTRASFP", ImportesFP->Total},
                   {"SINCRONIZADO", "N"},
                   {"ctacontable", CTACONTABLE},
                   {"contabilizado", framework::SN(CONTABILIZADO)},
                   {"CLIENTE_", Cliente ? db::Value(Cliente->CLIENTE_) : db::Value()},
                   {"TPVPC_CECABANK", TPVPC_CECABANK},
                   {"TPVPC_REDSYS", TPVPC_REDSYS}};
    for (const auto &c : kRecuento) p.emplace_back(c.columna, (*Recuento).*c.campo);
    return p;
}

std::string TMovimientoCaja::NombreRegistro() const {
    return MOVIMIENTO_ > 0 ? NombreObjeto + " " + std::to_string(MOVIMIENTO_) : NombreObjeto;
}

int TMovimientoCaja::Insertar(db::Statement &s) {
    TCaja &caja = CajaRequerida();
    // The number, the row, its portfolio movements and its split go in
    // together or not at all.
    const framework::TRecuerdo memoria = Memoria();
    {
        // The number as this terminal sees it free names the movement; the
        // save numbers it again once it holds the series (another terminal
        // may be storing this number at the moment).
        db::Query q(s.transaction());
        const db::Value libre = GetPrimerCodigoLibre(q);
        q.close();
        if (libre.isNull())
            throw std::runtime_error("No queda ningún número libre de movimiento de caja en la serie " +
                                     std::to_string(caja.Serie.SERIE_));
        MOVIMIENTO_ = libre.toInt();
    }
    const std::string registro = NombreRegistro();
    const int rows = framework::GuardarEntero(s, registro, memoria, [&] {
        // The due dates it collects or pays, as stored now: one another
        // terminal settled first refuses the whole movement, before anything
        // of it is written.
        for (const auto &m : MovimientosCartera)
            if (m) m->ExigirVencimientoAbierto(s.transaction(), registro);
        {
            // The free number once this terminal holds the series; the
            // series' counter moves on past it, but a counter the update did
            // not reach (no SERIE row) would be stale, so it never decides
            // the number.
            db::Query q(s.transaction());
            MOVIMIENTO_ = framework::NumerarDocumento(q, s, caja.Serie, TLibroDocumentos::MovimientoCaja, 0);
        }
        // Every parameter is a column of the same name, in the order of the list.
        const SqlParams params = Parametros();
        std::string columnas, valores;
        for (const auto &[nombre, valor] : params) {
            columnas += (columnas.empty() ? "" : ", ") + nombre;
            valores += (valores.empty() ? ":" : ", :") + nombre;
        }
        const int n = framework::Ejecutar(
            s, {"INSERT INTO MOVIMIENTOCAJA (" + columnas + ")", "VALUES (" + valores + ")"}, params);
        InsertarMovimientosCartera(s);
        InsertarImportesFP(s);
        return n;
    });
    fila_.Olvidar();
    filasSplit_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

void TMovimientoCaja::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    r.Copia(MOVIMIENTO_);
    // The insert stores the portfolio movements with it, each numbered
    // within its due date.
    for (auto &m : MovimientosCartera) {
        m->Recordar(r);
        r.Copia(m->NUMERO);
    }
}

int TMovimientoCaja::Actualizar(db::Statement &s) {
    std::string cuentas;
    for (const auto &c : kRecuento) cuentas += std::string(cuentas.empty() ? "" : ", ") + c.columna + " = :" + c.columna;
    SqlParams params = Parametros();
    // What was not changed since the read is written as the row held it (a
    // NULL, the head office's SINCRONIZADO while nothing changed).
    fila_.Devolver(params);
    const std::vector<SqlParams> split = FilasImportesFP();
    // A split as it was read stays as its rows hold it: rows another
    // terminal wrote (of a method deleted since, with NULLs, numbered its
    // own way) are kept.
    std::vector<SqlParams> splitGuardado = split;
    filasSplit_.Devolver(splitGuardado);
    const bool splitComoSeLeyo = ComoEstaGuardado(splitGuardado);
    // The row and its split are rewritten together or not at all.
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s,
            {"UPDATE MOVIMIENTOCAJA SET FECHAHORA=:FECHAHORA, CONCEPTO_=:CONCEPTO_, DESCRIPCION=:DESCRIPCION, "
             "REFERENCIA=:REFERENCIA, IMPORTE=:IMPORTE, contado=:contado, ",
             "tarjeta=:tarjeta, OTRASFP=:OTRASFP, SINCRONIZADO=:SINCRONIZADO, ctacontable=:ctacontable, "
             "contabilizado=:contabilizado, cliente_=:cliente_, TPVPC_CECABANK=:TPVPC_CECABANK, "
             "TPVPC_REDSYS=:TPVPC_REDSYS,",
             cuentas,
             "WHERE CAJA_=:CAJA_ AND TURNO_=:TURNO_ AND ALMACEN_=:ALMACEN_ AND SERIE_=:SERIE_ AND "
             "FECHA_APERTURA_=:FECHA_APERTURA_ AND MOVIMIENTO_=:MOVIMIENTO_"},
            params);
        if (!splitComoSeLeyo) {
            EliminarImportesFP(s);
            EscribirImportesFP(s, splitGuardado);
        }
        return n;
    });
    if (!splitComoSeLeyo) RecordarImportesFP(splitGuardado, split);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TMovimientoCaja::ClearMovimientosCartera() {
    int n = static_cast<int>(MovimientosCartera.size());
    MovimientosCartera.clear();
    vencimientosCartera_.clear();
    return n;
}

int TMovimientoCaja::CargarMovimientosCartera(db::Query &q, int serie) {
    ClearMovimientosCartera();
    framework::SetSql(q,
                      {"SELECT * FROM MOVIMIENTOCARTERA M JOIN MOVIMIENTOCAJA CAJ ON CAJ.MOVIMIENTO_=M.MOVIMIENTOCAJA_ "
                       "AND CAJ.SERIE_=M.SERIE_MOV_",
                       "JOIN CONCEPTOMOVIMIENTOCAJA CM ON (CM.CONCEPTO_=CAJ.CONCEPTO_) LEFT JOIN CLIENTE C ON "
                       "C.CLIENTE_=CAJ.CLIENTE_ ",
                       "WHERE M.MOVIMIENTOCAJA_=:MOV and m.serie_mov_=:serie_mov_", "ORDER BY M.VENCIMIENTO_, M.NUMERO ASC;"},
                      {{"MOV", MOVIMIENTO_}, {"serie_mov_", serie}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The row's side decides the movement's class, and with it its concept.
        const char tipo = cartera::FirstChar(q.field("TIPO_"));
        std::unique_ptr<TMovimientoCartera> m;
        if (tipo == 'C') m = std::make_unique<TMvtoCarteraCobro>();
        else if (tipo == 'P') m = std::make_unique<TMvtoCarteraPago>();
        else m = std::make_unique<TMovimientoCartera>();
        m->SetDatos(q);
        if (!m->Vencimiento) {
            auto vto = std::make_unique<TVencimientoTPV>();
            m->SetVencimiento(vto.get());
            vencimientosCartera_.push_back(std::move(vto));
        }
        m->Vencimiento->SetCodigo(q.field("VENCIMIENTO_").asInteger());
        m->SetMovimientoCaja(this);
        MovimientosCartera.push_back(std::move(m));
    }
    int count = q.recordCount();
    q.close();
    return count;
}

int TMovimientoCaja::InsertarMovimientosCartera(db::Statement &s) {
    db::Query q(s.transaction());
    int sum = 0;
    for (auto &m : MovimientosCartera) sum += m->InsertarSiguiente(q, s);
    return sum;
}

int TMovimientoCaja::CargarImportesFP(db::Query &q) {
    ImportesFP->ClearImportes();
    ImportesFP->SetTotal(0.0);
    framework::SetSql(q,
                      {"SELECT MFP.FORMAPAGO_,MFP.DESCFORMAPAGO AS DESCRIPCION, MFP.IMPORTE, "
                       "COALESCE(MFP.CTACONTABLEFP, FP.CTACONTABLE) AS CTACONTABLE, MFP.CTACONTABLEFP AS CUENTAPROPIA, "
                       "FP.*",
                       // A row whose method was deleted since is still part of the split.
                       "FROM MOVIMIENTOCAJA_FP MFP LEFT JOIN FORMAPAGO FP ON MFP.FORMAPAGO_=FP.FORMAPAGO_",
                       "WHERE MFP.SERIE_=:SERIE_ AND MFP.MOVIMIENTO_=:MOVIMIENTO_", "ORDER BY MFP.NUMERO ASC;"},
                      {{"SERIE_", GetSerieCaja()}, {"MOVIMIENTO_", MOVIMIENTO_}});
    q.open();
    filasSplit_.Olvidar();
    for (q.first(); !q.eof(); q.next()) {
        ImportesFP->AddImporteFila(q);
        filasSplit_.Leer(q, FilasImportesFP().back(), kClaveSplit,
                         {{"DESCFORMAPAGO", "DESCRIPCION"}, {"CTACONTABLEFP", "CUENTAPROPIA"}});
    }
    int count = q.recordCount();
    q.close();
    return count;
}

bool TMovimientoCaja::ComoEstaGuardado(const std::vector<SqlParams> &split) const {
    // Every row read, as it was stored; column by column, whatever the order.
    const std::vector<SqlParams> guardadas = filasSplit_.NoTomadas({});
    const auto columnas = [](const SqlParams &fila) {
        std::map<std::string, db::Value> c;
        for (const auto &[nombre, valor] : fila) c.emplace(UpperCase(nombre), valor);
        return c;
    };
    if (guardadas.size() != split.size()) return false;
    for (std::size_t i = 0; i < split.size(); ++i)
        if (columnas(guardadas[i]) != columnas(split[i])) return false;
    return true;
}

void TMovimientoCaja::RecordarImportesFP(const std::vector<SqlParams> &guardadas, const std::vector<SqlParams> &escritas) {
    filasSplit_.Olvidar();
    for (std::size_t i = 0; i < guardadas.size(); ++i) filasSplit_.Leer(guardadas[i], escritas[i], kClaveSplit);
}

std::vector<SqlParams> TMovimientoCaja::FilasImportesFP() const {
    const int serie = GetSerieCaja();
    std::vector<SqlParams> filas;
    for (int i = 0; i < ImportesFP->GetCount(); ++i) {
        const TImporteFP &item = *ImportesFP->GetItem(i);
        const std::string cuenta = item.CuentaDeFila();
        filas.push_back({{"SERIE_", serie},
                         {"MOVIMIENTO_", MOVIMIENTO_},
                         {"NUMERO", std::to_string(i)},
                         {"FORMAPAGO_", static_cast<int>(item.FormaPago->GetCodigo())},
                         {"DESCFORMAPAGO", item.FormaPago->GetDescFormaPago()},
                         {"CTACONTABLEFP", Trim(cuenta).empty() ? db::Value() : db::Value(cuenta)},
                         {"IMPORTE", item.Importe}});
    }
    return filas;
}

int TMovimientoCaja::InsertarImportesFP(db::Statement &s) {
    const std::vector<SqlParams> filas = FilasImportesFP();
    EscribirImportesFP(s, filas);
    return static_cast<int>(filas.size());
}

void TMovimientoCaja::EscribirImportesFP(db::Statement &s, const std::vector<SqlParams> &filas) {
    for (const SqlParams &fila : filas)
        framework::Ejecutar(s,
                            {"INSERT INTO MOVIMIENTOCAJA_FP (SERIE_, MOVIMIENTO_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, "
                             "CTACONTABLEFP, IMPORTE) VALUES (:SERIE_, :MOVIMIENTO_, :NUMERO, :FORMAPAGO_, "
                             ":DESCFORMAPAGO, :CTACONTABLEFP, :IMPORTE)"},
                            fila);
}

void TMovimientoCaja::EliminarImportesFP(db::Statement &s) {
    framework::Ejecutar(s, {"DELETE FROM MOVIMIENTOCAJA_FP WHERE SERIE_=:SERIE_ AND MOVIMIENTO_=:MOVIMIENTO_"},
                        {{"SERIE_", GetSerieCaja()}, {"MOVIMIENTO_", MOVIMIENTO_}});
}

void TMovimientoCaja::SetTotalOtrasFP(double value) { ImportesFP->SetTotal(value); }
