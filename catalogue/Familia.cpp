/*
 * Maps a family to its FAMILIA row and can also gather subfamilies as a collection. SetDatos
 * accepts two row shapes, the aliased one that Consultar selects and the plain column names, and
 * records the row in Fila so that Actualizar can keep what was not changed. Parametros supplies
 * the bound values for reading, inserting and updating.
 */
#include "catalogue/Familia.h"

#include "framework/StrUtils.h"

namespace {
// The aliased column of a joined row when the row has it, else the plain one.
std::string Texto(const db::Query &ds, const char *alias, const char *columna) {
    // The alias wins by being present, even when its value is empty.
    return ds.field(ds.hasField(alias) ? alias : columna).asString();
}
}  // namespace

TFamilia::TFamilia() {
    NombreObjeto = "Familia";
    TipoObjeto = "FAMILI";
    NombreTabla = "FAMILIA";
    CamposClave = "FAMILIA_";
    LongitudCodigo = 3;
}

TFamilia::~TFamilia() = default;

void TFamilia::Init() {
    Clear();
    Fila.Olvidar();
    FAMILIA_.clear();
    NOMBRE.clear();
    CTACON.clear();
    CTACON_COMPRAS.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TFamilia::SetDatos(const db::Query &ds) {
    FAMILIA_ = ds.field("FAMILIA_").asString();
    NOMBRE = Texto(ds, "NOMFAM", "NOMBRE");
    CTACON = Texto(ds, "CTACONF_VENTAS", "CTACON");
    CTACON_COMPRAS = Texto(ds, "CTACONF_COMPRAS", "CTACON_COMPRAS");
    // Parametros is called after the members are filled, so Fila pairs the row with the values
    // just read from it. The sales account needs a mapping in both shapes, as its parameter
    // ctacon_ventas differs from the column CTACON.
    if (ds.hasField("NOMFAM"))
        Fila.Leer(ds, Parametros(), {"familia_"},
                  {{"NOMBRE", "NOMFAM"}, {"CTACON_VENTAS", "CTACONF_VENTAS"}, {"CTACON_COMPRAS", "CTACONF_COMPRAS"}});
    else
        Fila.Leer(ds, Parametros(), {"familia_"}, {{"CTACON_VENTAS", "CTACON"}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

int TFamilia::Consultar(db::Query &q) {
    return RunRead(q,
                   {"SELECT FAMILIA_, NOMBRE AS NOMFAM, CTACON AS CTACONF_VENTAS, CTACON_COMPRAS AS CTACONF_COMPRAS "
                    "FROM FAMILIA WHERE familia_ = :familia_"},
                   {{"familia_", FAMILIA_}});
}

SqlParams TFamilia::Parametros() const {
    return {{"familia_", FAMILIA_}, {"nombre", NOMBRE}, {"ctacon_ventas", CTACON}, {"ctacon_compras", CTACON_COMPRAS}};
}

int TFamilia::Insertar(db::Statement &s) {
    // The INSERT names no columns, so the values must follow the column order of FAMILIA, and a
    // column added to the table breaks it. A code "beb" is stored as "BEB".
    const int rows = GuardarFilaEntera(
        s, {"INSERT INTO FAMILIA VALUES (UPPER(:familia_), :nombre, :ctacon_ventas, :ctacon_compras)"},
        Parametros());
    // The row is keyed by the upper-case code: keep the object on it, so that
    // Actualizar and Consultar find the row just stored.
    FAMILIA_ = UpperCase(FAMILIA_);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TFamilia::Actualizar(db::Statement &s) {
    const int rows = Fila.Actualizar(
        s, NombreRegistro(),
        {"UPDATE FAMILIA SET nombre = :nombre, ctacon = :ctacon_ventas, ctacon_compras = :ctacon_compras "
         "WHERE familia_ = :familia_"},
        Parametros());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return rows;
}

int TFamilia::Cargar(db::Query &q) {
    framework::SetSql(q, {"SELECT subfamilia_, nombre, ctacon, ctacon_compras", "FROM subfamilia",
                          "ORDER BY subfamilia_ ASC"});
    q.open();
    // Each subfamily is handed over to the collection. Calling Cargar twice without Clear doubles
    // the list: 5 rows give 10 items.
    for (q.first(); !q.eof(); q.next()) {
        auto sf = std::make_unique<TSubFamilia>();
        sf->SUBFAMILIA_ = q.field("subfamilia_").asString();
        sf->NOMBRE = q.field("nombre").asString();
        sf->CTACON = q.field("ctacon").asString();
        sf->CTACON_COMPRAS = q.field("ctacon_compras").asString();
        Add(std::move(sf));
    }
    int count = q.recordCount();
    q.close();
    return count;
}

TFamilia &TFamilia::Assign(const TFamilia &otro) {
    FAMILIA_ = otro.FAMILIA_;
    NOMBRE = otro.NOMBRE;
    CTACON = otro.CTACON;
    CTACON_COMPRAS = otro.CTACON_COMPRAS;
    return *this;
}
