/*
 * Reads, saves and copies a subfamily together with its property codes, and frees the articles it
 * holds. SetDatos and Consultar fill the object and remember what was read: the row in Fila, the
 * property codes in PropiedadesLeidas. Actualizar compares the object with that memory to decide
 * what to write, so the order of reading, changing and saving matters. The family object is shared
 * with its owner: it must be linked before a save, and Init, SetDatos and Assign change its
 * contents.
 */
#include "catalogue/SubFamilia.h"

#include "catalogue/Articulo.h"
#include "catalogue/Familia.h"
#include "framework/GuardadoEntero.h"
#include "framework/StrUtils.h"

#include <stdexcept>

namespace {
// Prefers the joined row's alias: with NOMSF present the name comes from it, otherwise from
// NOMBRE.
std::string Texto(const db::Query &ds, const char *alias, const char *columna) {
    return ds.field(ds.hasField(alias) ? alias : columna).asString();
}
}  // namespace

TSubFamilia::TSubFamilia() {
    NombreObjeto = "Subfamilia";
    TipoObjeto = "SUBFAM";
    NombreTabla = "SUBFAMILIA";
    CamposClave = "SUBFAMILIA_";
    LongitudCodigo = 4;
}

TSubFamilia::~TSubFamilia() { ClearArticulos(); }

void TSubFamilia::Init() {
    ClearArticulos();
    Fila.Olvidar();
    // Without remembered codes the next Actualizar rewrites the property rows.
    PropiedadesLeidas.reset();
    SUBFAMILIA_.clear();
    NOMBRE.clear();
    CTACON.clear();
    CTACON_COMPRAS.clear();
    FORMULASTOCK.clear();
    ReglaCodigo = 0;
    ReglaCodigo2 = 0;
    INCOFER = 0;
    // Clears the owner's family object in place; the link itself stays.
    if (Familia) Familia->Init();
    Propiedades.Clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TSubFamilia::SetDatos(const db::Query &ds) {
    SUBFAMILIA_ = ds.field("SUBFAMILIA_").asString();
    NOMBRE = Texto(ds, "NOMSF", "NOMBRE");
    CTACON = Texto(ds, "CTACONSF_VENTAS", "CTACON");
    CTACON_COMPRAS = Texto(ds, "CTACONSF_COMPRAS", "CTACON_COMPRAS");
    if (Familia) {
        try {
            Familia->SetDatos(ds);
        } catch (const std::exception &) {
            // A row without the family's columns leaves the family as it was.
        }
    }
    if (ds.hasField("FORMULASTOCK")) FORMULASTOCK = ds.field("FORMULASTOCK").asString();
    // Parametros throws without a family, so the row is remembered only when there is one. It also
    // reads the fields, so they must be set before this point. The pairs tell Fila which column
    // holds a value whose parameter has another name: ctacon_ventas is CTACONSF_VENTAS in a joined
    // row and CTACON in a plain one.
    if (Familia) {
        if (ds.hasField("NOMSF"))
            Fila.Leer(ds, Parametros(), {"subfamilia_"},
                      {{"NOMBRE", "NOMSF"},
                       {"CTACON_VENTAS", "CTACONSF_VENTAS"},
                       {"CTACON_COMPRAS", "CTACONSF_COMPRAS"}});
        else
            Fila.Leer(ds, Parametros(), {"subfamilia_"}, {{"CTACON_VENTAS", "CTACON"}});
    }
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

int TSubFamilia::Consultar(db::Query &q) {
    // Dropped first, so a read that throws or finds no row leaves no codes from an earlier one.
    PropiedadesLeidas.reset();
    const int n = RunRead(q,
                   {"SELECT SF.SUBFAMILIA_, SF.NOMBRE AS NOMSF, SF.CTACON AS CTACONSF_VENTAS, SF.CTACON_COMPRAS AS "
                    "CTACONSF_COMPRAS, SF.FAMILIA_, F.NOMBRE AS NOMFAM, F.CTACON AS CTACONF_VENTAS, F.CTACON_COMPRAS AS "
                    "CTACONF_COMPRAS, SF.FORMULASTOCK",
                    "FROM SUBFAMILIA SF JOIN FAMILIA F ON SF.FAMILIA_=F.FAMILIA_",
                    "WHERE SF.subfamilia_ = :subfamilia_"},
                   {{"subfamilia_", SUBFAMILIA_}});
    // Takes the codes the set holds now, not those in SUBF_PROP. If the set is empty here and
    // still empty at the save, the stored rows are left alone.
    if (n > 0) PropiedadesLeidas = CodigosPropiedades();
    return n;
}

// Keeps set order, so the same codes in another order count as a change: A, B differs from B, A.
std::vector<std::string> TSubFamilia::CodigosPropiedades() {
    std::vector<std::string> codigos;
    for (int i = 0; i < Propiedades.GetCount(); ++i) codigos.push_back(Propiedades.GetItem(i)->PROPIEDAD_);
    return codigos;
}

// The names here must match the placeholders of both the INSERT and the UPDATE, and the columns or
// pairs given to Fila.
SqlParams TSubFamilia::Parametros() const {
    if (!Familia)
        throw std::runtime_error(Format("La subfamilia %s no tiene familia: no se puede guardar", SUBFAMILIA_));
    return {{"subfamilia_", SUBFAMILIA_},
            {"familia_", Familia->FAMILIA_},
            {"nombre", NOMBRE},
            {"ctacon_ventas", CTACON},
            {"formulastock", FORMULASTOCK},
            {"ctacon_compras", CTACON_COMPRAS}};
}

int TSubFamilia::Insertar(db::Statement &s) {
    // Built before the save starts, so a missing family throws with nothing written.
    const SqlParams valores = Parametros();
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s,
            {"INSERT INTO SUBFAMILIA (subfamilia_, familia_, nombre, ctacon, formulastock, ctacon_compras) "
             "VALUES (:subfamilia_, :familia_, :nombre, :ctacon_ventas, :formulastock, :ctacon_compras)"},
            valores);
        InsertarPropiedades(s);
        return n;
    });
    // An exception from the save skips these lines, so a failed insert leaves the flags as they
    // were.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TSubFamilia::Actualizar(db::Statement &s) {
    const SqlParams valores = Fila.Escritura(Parametros());
    // True only if codes were remembered, they equal the present ones in the same order, and the
    // subfamily code is the one read. Under a changed code the remembered set says nothing about
    // the rows stored there, so they are rewritten.
    const bool comoSeLeyeron = PropiedadesLeidas && *PropiedadesLeidas == CodigosPropiedades() &&
                               Fila.ComoSeLeyo("subfamilia_", SUBFAMILIA_);
    // Swallowing a failure here would leave the subfamily without the
    // properties just deleted while reporting success.
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s,
            {"UPDATE SUBFAMILIA SET nombre = :nombre, ctacon = :ctacon_ventas, ctacon_compras = "
             ":ctacon_compras, familia_ = :familia_, formulastock = :formulastock WHERE "
             "subfamilia_ = :subfamilia_"},
            valores);
        if (!comoSeLeyeron) {
            // The delete goes by subfamily code alone, so it must come first: run after the insert
            // it would remove the new rows too.
            EliminarPropiedades(s);
            InsertarPropiedades(s);
        }
        return n;
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return rows;
}

int TSubFamilia::InsertarPropiedades(db::Statement &s) {
    for (int i = 0; i < Propiedades.GetCount(); ++i)
        framework::Ejecutar(s, {"INSERT INTO SUBF_PROP (subfamilia_, propiedad_) VALUES (:subfamilia_, :propiedad_)"},
                            {{"subfamilia_", SUBFAMILIA_}, {"propiedad_", Propiedades.GetItem(i)->PROPIEDAD_}});
    return Propiedades.GetCount();
}

int TSubFamilia::EliminarPropiedades(db::Statement &s) {
    return framework::Ejecutar(
        s, {"DELETE FROM SUBF_PROP WHERE SUBFAMILIA_ = :SUBFAMILIA_"}, {{"SUBFAMILIA_", SUBFAMILIA_}});
}

// Fila and PropiedadesLeidas are not copied, so the target's next update is still compared with
// its own last read. The family is copied by content into the target's family object, and the link
// is kept.
TSubFamilia &TSubFamilia::Assign(const TSubFamilia &otro) {
    if (this == &otro) return *this;
    SUBFAMILIA_ = otro.SUBFAMILIA_;
    NOMBRE = otro.NOMBRE;
    CTACON = otro.CTACON;
    CTACON_COMPRAS = otro.CTACON_COMPRAS;
    Propiedades.Assign(otro.Propiedades);
    FORMULASTOCK = otro.FORMULASTOCK;
    if (Familia && otro.Familia) Familia->Assign(*otro.Familia);
    ReglaCodigo = otro.ReglaCodigo;
    ReglaCodigo2 = otro.ReglaCodigo2;
    INCOFER = otro.INCOFER;
    return *this;
}

int TSubFamilia::ClearArticulos() {
    // Counted before the vector is emptied, as this is the result.
    int n = GetNumArticulos();
    for (auto &articulo : Articulos) {
        if (articulo->SubFamilia == this) articulo->SubFamilia = nullptr;  // never this subfamily itself
        LiberarArticulo(std::move(articulo));
    }
    Articulos.clear();
    return n;
}

// Takes ownership but does not set the article's SubFamilia link.
void TSubFamilia::AddArticulo(std::unique_ptr<TArticulo> articulo) { Articulos.push_back(std::move(articulo)); }
