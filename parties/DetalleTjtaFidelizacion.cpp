/*
 * Turns a joined row into one points rule of a loyalty card type, writes the rule back as an
 * insert and copies it between objects. Parametros links reading and writing: LeerFila hands its
 * values to Fila as the row just read, and InsertarFila builds the same list again so that
 * unchanged values can be kept as they were stored. The type's code is not in that list; it comes
 * from TipoTarjeta, which must be set before an insert. Insertar is the same insert with its
 * exception turned into a message.
 */
#include "parties/DetalleTjtaFidelizacion.h"

#include "catalogue/Articulo.h"
#include "catalogue/Marca.h"
#include "catalogue/SubFamilia.h"
#include "framework/MessageHook.h"
#include "parties/TipoTarjetaFidelizacion.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace parties {
// The day count carries the time of day as its fraction. A value of 0.75 is a time without a date,
// truncates to 0 and gives NULL; 45000.25 is bound whole, with its time.
db::Value FechaFidelizacion(db::DateTime value) {
    if (std::trunc(value.days()) == 0.0) return db::Value();
    return db::Value(value);
}
}  // namespace parties

// Defaulted here and not in the header, because unique_ptr needs the complete article, subfamily
// and brand types to destroy them and the header only forward declares them.
TDetalleTjtaFidelizacion::TDetalleTjtaFidelizacion() = default;
TDetalleTjtaFidelizacion::~TDetalleTjtaFidelizacion() = default;

void TDetalleTjtaFidelizacion::SetDatos(const db::Query &ds) {
    try {
        // A NULL code creates no object; in a fresh rule the pointer stays null, which Parametros
        // binds back as NULL.
        if (!ds.field("FIDE_TT_ARTICULO_").isNull()) {
            FIDE_TT_ARTICULO_ = std::make_unique<TArticulo>();
            FIDE_TT_ARTICULO_->SetCodigo(ds.field("FIDE_TT_ARTICULO_").asString());
            FIDE_TT_ARTICULO_->SetNombre(ds.field("NOMBRE_ART").asString());
        }
        if (!ds.field("FIDE_TT_SUBFAMILIA_").isNull()) {
            FIDE_TT_SUBFAMILIA_ = std::make_unique<TSubFamilia>();
            FIDE_TT_SUBFAMILIA_->SetCodigo(ds.field("FIDE_TT_SUBFAMILIA_").asString());
            FIDE_TT_SUBFAMILIA_->SetNombre(ds.field("NOMBRE_SUBF").asString());
        }
        if (!ds.field("FIDE_TT_MARCA_").isNull()) {
            FIDE_TT_MARCA_ = std::make_unique<TMarca>();
            FIDE_TT_MARCA_->SetCodigo(ds.field("FIDE_TT_MARCA_").asString());
            FIDE_TT_MARCA_->SetNombre(ds.field("NOMBRE_MARCA").asString());
        }
        FIDE_TT_PTOS_ACUM = ds.field("FIDE_TT_PTOS_ACUM").asInteger();
        FIDE_TT_IMP_ACUM = ds.field("FIDE_TT_IMP_ACUM").asFloat();
        FIDE_TT_INICIO = ds.field("FIDE_TT_INICIO").asDateTime();
        FIDE_TT_FIN = ds.field("FIDE_TT_FIN").asDateTime();
    } catch (const std::exception &) {
    }
}

// A rule for a brand alone, without a window, giving 10 points per 5.0, yields NULL for article,
// subfamily and both dates, then the brand's code, 10 and 5.0.
SqlParams TDetalleTjtaFidelizacion::Parametros() const {
    return {{"FIDE_TT_ARTICULO_", FIDE_TT_ARTICULO_ ? db::Value(FIDE_TT_ARTICULO_->ARTICULO_) : db::Value()},
            {"FIDE_TT_SUBFAMILIA_", FIDE_TT_SUBFAMILIA_ ? db::Value(FIDE_TT_SUBFAMILIA_->SUBFAMILIA_) : db::Value()},
            {"FIDE_TT_MARCA_", FIDE_TT_MARCA_ ? db::Value(FIDE_TT_MARCA_->MARCA_) : db::Value()},
            {"FIDE_TT_INICIO", parties::FechaFidelizacion(FIDE_TT_INICIO)},
            {"FIDE_TT_FIN", parties::FechaFidelizacion(FIDE_TT_FIN)},
            {"FIDE_TT_PTOS_ACUM", FIDE_TT_PTOS_ACUM},
            {"FIDE_TT_IMP_ACUM", FIDE_TT_IMP_ACUM}};
}

void TDetalleTjtaFidelizacion::LeerFila(const db::Query &ds) {
    SetDatos(ds);
    // Must follow SetDatos, since Parametros lists what the fields now hold. The empty list names
    // no key columns.
    Fila.Leer(ds, Parametros(), {});
}

int TDetalleTjtaFidelizacion::InsertarFila(db::Statement &s) {
    // Checked before anything touches the statement, as the type is dereferenced below.
    if (!TipoTarjeta) throw std::runtime_error("La regla de puntos no pertenece a ningún tipo de tarjeta");
    SqlParams fila = Parametros();
    // Done before the type's code is added, so the code bound is the current one of TipoTarjeta
    // and not a remembered one.
    Fila.Devolver(fila);
    fila.emplace_back("FIDE_TT_TIPO_", TipoTarjeta->FIDE_TT_TIPO_);
    framework::SetSql(
        s,
        {"INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, FIDE_TT_SUBFAMILIA_, "
         "FIDE_TT_MARCA_, FIDE_TT_INICIO, FIDE_TT_FIN, FIDE_TT_PTOS_ACUM, FIDE_TT_IMP_ACUM) ",
         "VALUES (:FIDE_TT_TIPO_, :FIDE_TT_ARTICULO_, :FIDE_TT_SUBFAMILIA_, :FIDE_TT_MARCA_, :FIDE_TT_INICIO, "
         ":FIDE_TT_FIN, :FIDE_TT_PTOS_ACUM, :FIDE_TT_IMP_ACUM)"},
        fila);
    s.execute();
    // Taken before the SQL is cleared and the statement closed, while the count still belongs to
    // this insert.
    int filas = static_cast<int>(s.rowsAffected());
    s.sql().clear();
    s.close();
    return filas;
}

int TDetalleTjtaFidelizacion::Insertar(db::Statement &s) {
    try {
        return InsertarFila(s);
    } catch (const std::exception &e) {
        ShowCustomMessage(e.what(), "", mb::Ok);
        return 0;
    }
}

void TDetalleTjtaFidelizacion::Assign(const TDetalleTjtaFidelizacion &otro) {
    // Without this test the resets below would destroy the very objects to be copied.
    if (this == &otro) return;
    FIDE_TT_ARTICULO_.reset();
    FIDE_TT_SUBFAMILIA_.reset();
    FIDE_TT_MARCA_.reset();
    if (otro.FIDE_TT_ARTICULO_) {
        FIDE_TT_ARTICULO_ = std::make_unique<TArticulo>();
        FIDE_TT_ARTICULO_->Assign(*otro.FIDE_TT_ARTICULO_);
    }
    if (otro.FIDE_TT_SUBFAMILIA_) {
        FIDE_TT_SUBFAMILIA_ = std::make_unique<TSubFamilia>();
        FIDE_TT_SUBFAMILIA_->Assign(*otro.FIDE_TT_SUBFAMILIA_);
    }
    if (otro.FIDE_TT_MARCA_) {
        FIDE_TT_MARCA_ = std::make_unique<TMarca>();
        FIDE_TT_MARCA_->Assign(*otro.FIDE_TT_MARCA_);
    }
    // The remembered row Fila is not copied, so the target does not take over the source's stored
    // values.
    FIDE_TT_INICIO = otro.FIDE_TT_INICIO;
    FIDE_TT_FIN = otro.FIDE_TT_FIN;
    FIDE_TT_PTOS_ACUM = otro.FIDE_TT_PTOS_ACUM;
    FIDE_TT_IMP_ACUM = otro.FIDE_TT_IMP_ACUM;
}
