/*
 * Maps a loyalty card to the TFIDE_ columns of its customer's row. Consultar finds that row by
 * card number, while Actualizar and Eliminar address it by customer code, so a card needs an owner
 * or an earlier load before it can be written. SetDatos leaves the values read in Fila, and
 * Actualizar writes through Fila.
 */
#include "parties/TarjetaFidelizacion.h"

#include "framework/StrUtils.h"
#include "parties/Cliente.h"

#include <exception>
#include <stdexcept>

namespace {

// The card's points, which sales and redemptions at other terminals move.
const framework::TFilaLeida::Tomadas kPuntos{"CLIENTE", {"CLIENTE_"}, {"TFIDE_SALDO"}};

}  // namespace

// The type is created here and the other methods use it without a null check, so it must never be
// reset to null.
TTarjetaFidelizacion::TTarjetaFidelizacion() : TFIDE_TIPO_(std::make_unique<TTipoTarjetaFidelizacion>()) {
    NombreObjeto = "Tarjeta fidelización";
    TipoObjeto = "TARFID";
    NombreTabla = "CLIENTE";
    CamposClave = "TFIDE_NUMERO_";
    LongitudCodigo = 15;
}

TTarjetaFidelizacion::~TTarjetaFidelizacion() = default;

void TTarjetaFidelizacion::Init() {
    TFIDE_NUMERO_.clear();
    TFIDE_SALDO = 0;
    TFIDE_SALDO_CONSOL = 0;
    TFIDE_FECHA_CONSOL = db::DateTime();
    TFIDE_ACTIVA = true;
    CLIENTE_ = 0;
    TFIDE_TIPO_->Init();
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// A column that the data set lacks leaves its member as it was, so a narrower query refreshes only
// part of the card.
void TTarjetaFidelizacion::SetDatos(const db::Query &ds) {
    try {
        if (ds.hasField("TFIDE_NUMERO_")) TFIDE_NUMERO_ = ds.field("TFIDE_NUMERO_").asString();
        if (ds.hasField("TFIDE_SALDO")) TFIDE_SALDO = ds.field("TFIDE_SALDO").asInteger();
        if (ds.hasField("TFIDE_SALDO_CONSOL")) TFIDE_SALDO_CONSOL = ds.field("TFIDE_SALDO_CONSOL").asInteger();
        if (ds.hasField("TFIDE_FECHA_CONSOL")) TFIDE_FECHA_CONSOL = ds.field("TFIDE_FECHA_CONSOL").asDateTime();
        if (ds.hasField("TFIDE_ACTIVA")) TFIDE_ACTIVA = MarcaSi(ds.field("TFIDE_ACTIVA").asString());
        if (ds.hasField("CLIENTE_")) CLIENTE_ = ds.field("CLIENTE_").asInteger();
        if (ds.hasField("TFIDE_TIPO_")) {
            TFIDE_TIPO_->FIDE_TT_TIPO_ = ds.field("TFIDE_TIPO_").asInteger();
            TFIDE_TIPO_->SetDatos(ds);
        }
    } catch (const std::exception &) {
        // Members assigned before the failure keep their new values, while Fila still describes
        // the previous read.
        return;
    }
    // Parametros omits the card number, so it is added here; Fila.Leer names it as the key.
    SqlParams escritos = Parametros();
    escritos.emplace_back("TFIDE_NUMERO_", TFIDE_NUMERO_);
    Fila.Leer(ds, escritos, {"TFIDE_NUMERO_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TTarjetaFidelizacion::Consultar(db::Query &q) {
    int registros = RunRead(
        q,
        {"SELECT * FROM CLIENTE C LEFT OUTER JOIN FIDE_TIPO_TARJETA TT ON TT.FIDE_TT_TIPO_=C.TFIDE_TIPO_",
         "WHERE C.TFIDE_NUMERO_=:NUMERO_"},
        {{"NUMERO_", TFIDE_NUMERO_}});
    if (registros > 0) {
        // The type's read reuses q, so it must wait until RunRead has finished with the card's
        // row. The row count was kept beforehand for the return value.
        TFIDE_TIPO_->Consultar(q);  // closes the query
        SetNuevo(false);
        SetModificado(false);
    }
    return registros;
}

// The owner takes precedence: with an owner coded 12 and a card loaded from customer 7, the result
// is 12. A CLIENTE_ of 0 counts as not loaded.
int TTarjetaFidelizacion::ClienteDeLaTarjeta() const {
    if (Cliente) return Cliente->CLIENTE_;
    if (CLIENTE_ != 0) return CLIENTE_;
    throw std::runtime_error("La tarjeta de fidelización " + TFIDE_NUMERO_ + " no pertenece a ningún cliente");
}

int TTarjetaFidelizacion::Eliminar(db::Statement &s) {
    // Resolved before any SQL runs, so a card without a customer throws with nothing written.
    const int cliente = ClienteDeLaTarjeta();
    // An UPDATE rather than a DELETE, because the row is the customer's own and must survive the
    // card.
    const int filas = EliminarFilaEntera(
        s,
        {"UPDATE CLIENTE SET TFIDE_NUMERO_=NULL, TFIDE_TIPO_=NULL, TFIDE_SALDO=NULL, "
         "TFIDE_SALDO_CONSOL=NULL, TFIDE_FECHA_CONSOL=NULL, TFIDE_ACTIVA=NULL, SINCRONIZADO='N' "
         "WHERE CLIENTE_=:CLIENTE_"},
        {{"CLIENTE_", cliente}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return filas;
}

// Shared by SetDatos and Actualizar, so the values remembered and the values written have the same
// form. Each caller appends the keys it needs.
SqlParams TTarjetaFidelizacion::Parametros() const {
    return {{"TFIDE_TIPO_", TFIDE_TIPO_->FIDE_TT_TIPO_},
            {"TFIDE_SALDO", TFIDE_SALDO},
            {"TFIDE_SALDO_CONSOL", TFIDE_SALDO_CONSOL},
            {"TFIDE_FECHA_CONSOL", parties::FechaFidelizacion(TFIDE_FECHA_CONSOL)},
            {"TFIDE_ACTIVA", std::string(TFIDE_ACTIVA ? "S" : "N")}};
}

// The balance is written as a difference: read as 100 and now 70 in memory, it takes 30 off the
// stored balance, so 120 stored by then becomes 90. IS DISTINCT FROM also compares NULLs: NULL
// against NULL is no change, NULL against 0 is one. If the customer's row now carries another card
// number, the WHERE clause matches nothing.
int TTarjetaFidelizacion::Actualizar(db::Statement &s) {
    SqlParams fila = Parametros();
    fila.insert(fila.end(), {{"TFIDE_NUMERO_", TFIDE_NUMERO_}, {"CLIENTE_", ClienteDeLaTarjeta()}});
    // Every SET sees the row as it was: the flag compares the stored values.
    // The points go in as a change of the stored balance: another terminal's
    // redemption since the read stays.
    const int filas = Fila.Actualizar(
        s, NombreRegistro(),
        {"UPDATE CLIENTE SET TFIDE_TIPO_=:TFIDE_TIPO_, TFIDE_SALDO=:TFIDE_SALDO, "
         "TFIDE_SALDO_CONSOL=:TFIDE_SALDO_CONSOL, TFIDE_FECHA_CONSOL=:TFIDE_FECHA_CONSOL, "
         "TFIDE_ACTIVA=:TFIDE_ACTIVA, ",
         "SINCRONIZADO = CASE WHEN TFIDE_TIPO_ IS DISTINCT FROM :TFIDE_TIPO_ OR TFIDE_SALDO IS DISTINCT FROM "
         ":TFIDE_SALDO OR TFIDE_SALDO_CONSOL IS DISTINCT FROM :TFIDE_SALDO_CONSOL OR TFIDE_FECHA_CONSOL IS DISTINCT "
         "FROM :TFIDE_FECHA_CONSOL OR TFIDE_ACTIVA IS DISTINCT FROM :TFIDE_ACTIVA THEN 'N' ELSE SINCRONIZADO END ",
         "WHERE CLIENTE_=:CLIENTE_ AND TFIDE_NUMERO_=:TFIDE_NUMERO_"},
        fila, kPuntos);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

void TTarjetaFidelizacion::Assign(const TTarjetaFidelizacion &otro) {
    if (this == &otro) return;
    TFIDE_NUMERO_ = otro.TFIDE_NUMERO_;
    TFIDE_SALDO = otro.TFIDE_SALDO;
    TFIDE_SALDO_CONSOL = otro.TFIDE_SALDO_CONSOL;
    TFIDE_FECHA_CONSOL = otro.TFIDE_FECHA_CONSOL;
    TFIDE_ACTIVA = otro.TFIDE_ACTIVA;
    TFIDE_TIPO_->Assign(*otro.TFIDE_TIPO_);
    // The customer code is copied although the owner is not, so a copy without an owner writes to
    // the same customer's row as its source. The flags and Fila stay as they were.
    CLIENTE_ = otro.CLIENTE_;
}
