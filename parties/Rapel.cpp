/*
 * Keeps rebate agreements and their tiers in RAPEL and RAPEL_TRAMO, and works out what an
 * agreement has earned from the customer's documents. The agreement holds its tiers as a list and
 * saves them with its head row: an update deletes the stored tiers and inserts the list again,
 * renumbered. A read fills the head first, then the objects it names, then the tiers, all through
 * the one query, which is closed between steps. The calculation sums the period's sales, picks the
 * tier that the total falls in, and saves the result through the normal update.
 */
#include "parties/Rapel.h"

#include "framework/GuardadoEntero.h"
#include "catalogue/Familia.h"
#include "catalogue/SubFamilia.h"
#include "framework/StrUtils.h"
#include "parties/Cliente.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

// A null pointer becomes a null column, which is how an agreement without an article, family or
// subfamily is stored.
db::Value TextOrNull(const std::string *codigo) { return codigo ? db::Value(*codigo) : db::Value(); }

// A tier bound as the table keeps it: a whole number, the fraction dropped.
std::int64_t Entero(double valor) { return static_cast<std::int64_t>(std::trunc(valor)); }

}  // namespace

// ---- Tier ---------------------------------------------------------------

void TRapelTramo::Init() {
    RAPEL_ = 0;
    TRAMO_ = 0;
    UDS_INICIAL = 0;
    UDS_FINAL = 0;
    CUANTIA = 0;
}

// The columns are read in order and a failure is not reported to the caller, so fields after the
// failing column hold their earlier values.
void TRapelTramo::SetDatos(const db::Query &ds) {
    try {
        RAPEL_ = ds.field("rapel_").asInteger();
        TRAMO_ = ds.field("tramo_").asInteger();
        UDS_INICIAL = static_cast<double>(ds.field("uds_inicial").asInt64());
        UDS_FINAL = static_cast<double>(ds.field("uds_final").asInt64());
        CUANTIA = ds.field("cuantia").asFloat();
    } catch (const std::exception &) {
        // A partial row keeps what was read before the failing column.
    }
}

// Bounds go through Entero, so a tier entered as 0 to 10.5 is stored as 0 to 10 and reads back
// that way, while CUANTIA keeps its decimals.
SqlParams TRapelTramo::Parametros() const {
    return {{"rapel_", RAPEL_},
            {"tramo_", TRAMO_},
            {"uds_inicial", Entero(UDS_INICIAL)},
            {"uds_final", Entero(UDS_FINAL)},
            {"cuantia", CUANTIA}};
}

int TRapelTramo::Insertar(db::Statement &s) {
    return framework::Ejecutar(s,
                               {"INSERT INTO RAPEL_TRAMO (rapel_, tramo_, uds_inicial, uds_final, cuantia) ",
                                "VALUES (:rapel_, :tramo_, :uds_inicial, :uds_final, :cuantia)"},
                               Fila.Escritura(Parametros()));
}

// RAPEL_ and TRAMO_ must be set beforehand, as they select the row. The flags change only when a
// row is found.
int TRapelTramo::Consultar(db::Query &q) {
    int n = RunRead(q,
                    {"SELECT RAPEL_, TRAMO_, UDS_INICIAL, UDS_FINAL, CUANTIA ", "FROM RAPEL_TRAMO ",
                     "WHERE RAPEL_ = :RAPEL_ AND TRAMO_ = :TRAMO_ ", "ORDER BY TRAMO_"},
                    {{"RAPEL_", std::to_string(RAPEL_)}, {"TRAMO_", std::to_string(TRAMO_)}});
    if (n > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return n;
}

// Deletes by the key held in memory and leaves the object's fields and flags alone.
int TRapelTramo::Eliminar(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM RAPEL_TRAMO WHERE rapel_ = :rapel_ AND tramo_ = :tramo_"},
                               {{"rapel_", RAPEL_}, {"tramo_", TRAMO_}});
}

// ---- Agreement ----------------------------------------------------------

TRapel::TRapel() {
    NombreTabla = "RAPEL";
    CamposClave = "RAPEL_";
    ClaveNumerica = true;
}

// Defined here, where the included headers complete the customer, family and subfamily types that
// the owning pointers delete.
TRapel::~TRapel() = default;

// SUBFAMILIA_ holds a plain pointer to FamiliaSubFamilia, so the subfamily is released before the
// family it points to, and the two must be dropped together.
void TRapel::LiberarReferencias() {
    CLIENTE_.reset();
    ARTICULO_.reset();
    FAMILIA_.reset();
    SUBFAMILIA_.reset();
    FamiliaSubFamilia.reset();
}

void TRapel::Init() {
    RAPEL_ = 0;
    NOMBRE.clear();
    LiberarReferencias();
    // The starting period is wide enough to take in practically any document until the user
    // narrows it.
    FECHAINI = db::DateTime::fromParts(1899, 1, 1);
    FECHAFIN = db::DateTime::fromParts(2999, 1, 1);
    PERIODICIDAD.clear();
    TIPO_RAPEL = 0;
    IMPORTE_GENERADO = 0;
    IMPORTE_PAGADO = 0;
    CANTIDAD_VENDIDA = 0;
    CERRADO = false;
    // Drops the row remembered from an earlier read, so that a later update is not prepared
    // against another agreement's values.
    Fila.Olvidar();
    ClearTramos();
    // A new agreement starts with one tier, numbered 1, the same number GuardarTramos would give
    // it.
    auto tramo = std::make_unique<TRapelTramo>();
    tramo->SetTramo(1);
    Tramos.push_back(std::move(tramo));
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Needs the query on a row. The flags are set last, so a column that fails to read raises its
// error with the flags unchanged but the earlier fields already replaced.
void TRapel::SetDatos(const db::Query &ds) {
    RAPEL_ = ds.field("rapel_").asInteger();
    LiberarReferencias();
    // The customer object is created for every row, while article, subfamily and family stay null
    // when their column is null. Only codes are set here; Consultar reads the rest.
    CLIENTE_ = std::make_unique<TCliente>();
    CLIENTE_->SetCodigo(ds.field("cliente_").asInteger());
    NOMBRE = ds.field("nombre").asString();
    FECHAINI = ds.field("fechaini").asDateTime();
    FECHAFIN = ds.field("fechafin").asDateTime();
    PERIODICIDAD = ds.field("periodicidad").asString();
    if (!ds.field("articulo_").isNull()) {
        ARTICULO_ = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        ARTICULO_->SetCodigo(ds.field("articulo_").asString());
    }
    if (!ds.field("subfamilia_").isNull()) {
        // The subfamily gets a family object of its own, separate from FAMILIA_, which is set only
        // when the agreement itself names a family.
        FamiliaSubFamilia = std::make_unique<TFamilia>();
        SUBFAMILIA_ = std::make_unique<TSubFamilia>();
        SUBFAMILIA_->Familia = FamiliaSubFamilia.get();
        SUBFAMILIA_->SetCodigo(ds.field("subfamilia_").asString());
    }
    if (!ds.field("familia_").isNull()) {
        FAMILIA_ = std::make_unique<TFamilia>();
        FAMILIA_->SetCodigo(ds.field("familia_").asString());
    }
    TIPO_RAPEL = ds.field("tipo_rapel").asInteger();
    IMPORTE_GENERADO = ds.field("importe_generado").asFloat();
    IMPORTE_PAGADO = ds.field("importe_pagado").asFloat();
    CANTIDAD_VENDIDA = ds.field("cantidad_vendida").asFloat();
    REFERENCIA_PAGO = ds.field("referencia_pago").asString();
    CERRADO = MarcaSi(ds.field("cerrado").asString());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// Shared by the insert and the update, and by Consultar to record the codes as read. Dates lose
// their time of day, and a reference that is not held is written as null.
SqlParams TRapel::Parametros() const {
    return {{"rapel_", RAPEL_},
            {"nombre", NOMBRE},
            {"cliente_", CLIENTE_ ? db::Value(CLIENTE_->CLIENTE_) : db::Value()},
            {"fechaini", FECHAINI.date()},
            {"fechafin", FECHAFIN.date()},
            {"periodicidad", PERIODICIDAD},
            {"articulo_", TextOrNull(ARTICULO_ ? &ARTICULO_->ARTICULO_ : nullptr)},
            {"subfamilia_", TextOrNull(SUBFAMILIA_ ? &SUBFAMILIA_->SUBFAMILIA_ : nullptr)},
            {"familia_", TextOrNull(FAMILIA_ ? &FAMILIA_->FAMILIA_ : nullptr)},
            {"tipo_rapel", std::to_string(TIPO_RAPEL)},
            {"importe_generado", IMPORTE_GENERADO},
            {"importe_pagado", IMPORTE_PAGADO},
            {"referencia_pago", REFERENCIA_PAGO},
            {"cantidad_vendida", CANTIDAD_VENDIDA},
            {"cerrado", CERRADO ? "S" : "N"}};
}

// The head goes in before its tiers, within one guarded save. RAPEL_ must already be set, because
// both the head and each tier are written with it. The result counts head rows only.
int TRapel::Insertar(db::Statement &s) {
    const int n = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int insertadas = framework::Ejecutar(s,
                         {"INSERT INTO RAPEL (RAPEL_, NOMBRE, CLIENTE_, FECHAINI, FECHAFIN, PERIODICIDAD, ARTICULO_, "
                          "SUBFAMILIA_, FAMILIA_, TIPO_RAPEL, IMPORTE_GENERADO, IMPORTE_PAGADO, REFERENCIA_PAGO, "
                          "CANTIDAD_VENDIDA, CERRADO) ",
                          "VALUES (:rapel_, :nombre, :cliente_, :fechaini, :fechafin, :periodicidad, :articulo_, "
                          ":subfamilia_, :familia_, :tipo_rapel, :importe_generado, :importe_pagado, :referencia_pago, "
                          ":cantidad_vendida, :cerrado) "},
                         Parametros());
        GuardarTramos(s);
        return insertadas;
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return n;
}

int TRapel::Actualizar(db::Statement &s) {
    // The parameters are prepared once, before the guarded save starts, from the row memory and
    // the current fields.
    const SqlParams fila = Fila.Escritura(Parametros());
    const int n = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int actualizadas = framework::Ejecutar(s,
                         {"UPDATE RAPEL SET NOMBRE=:NOMBRE, CLIENTE_=:CLIENTE_, FECHAINI=:FECHAINI, FECHAFIN=:FECHAFIN, "
                          "PERIODICIDAD=:PERIODICIDAD, ARTICULO_=:ARTICULO_, SUBFAMILIA_=:SUBFAMILIA_, "
                          "FAMILIA_=:FAMILIA_, TIPO_RAPEL=:TIPO_RAPEL, IMPORTE_GENERADO=:IMPORTE_GENERADO, "
                          "IMPORTE_PAGADO=:IMPORTE_PAGADO, REFERENCIA_PAGO=:REFERENCIA_PAGO, "
                          "CANTIDAD_VENDIDA=:CANTIDAD_VENDIDA, CERRADO=:CERRADO WHERE RAPEL_=:RAPEL_"},
                         fila);
        // Tiers are replaced rather than compared: deleting them all first frees the numbers
        // GuardarTramos hands out again, and also removes tiers dropped from the list.
        EliminarTramos(s);
        GuardarTramos(s);
        return actualizadas;
    });
    // EliminarTramos has just cleared the loaded flag, so it has to be set again after the save.
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return n;
}

// The result counts the head row, not the tiers. The flags are reached only when the deletion
// raises no error, and the tiers in memory stay.
int TRapel::Eliminar(db::Statement &s) {
    // The brackets go first: a refused head keeps them.
    const int n = framework::EliminarEntero(s, NombreRegistro(), Memoria(), [&] {
        framework::Ejecutar(s, {"DELETE FROM RAPEL_TRAMO WHERE RAPEL_ = :rapel_"}, {{"rapel_", RAPEL_}});
        return EliminarFila(s);
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return n;
}

// Returns 0 and leaves the object untouched when the code has no row. An error in the head row
// closes the query and reaches the caller, whereas one in a referenced object is swallowed.
int TRapel::Consultar(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT RAPEL_, NOMBRE, CLIENTE_, FECHAINI, FECHAFIN, PERIODICIDAD, ARTICULO_, SUBFAMILIA_, "
                       "FAMILIA_, TIPO_RAPEL, IMPORTE_GENERADO, IMPORTE_PAGADO, REFERENCIA_PAGO, CANTIDAD_VENDIDA, "
                       "CERRADO",
                       "FROM RAPEL R ", "WHERE R.RAPEL_ = :rapel_"},
                      {{"rapel_", RAPEL_}});
    q.open();
    const int n = q.recordCount();
    if (n > 0) {
        try {
            q.first();
            SetDatos(q);
        } catch (...) {
            q.close();
            throw;
        }
        // Must come before the close, while the query still stands on the head row.
        Fila.Leer(q);
        q.close();
        // The referenced objects as far as they can be read: an agreement
        // whose customer or article cannot be read still reads.
        auto leer = [&q](TObjetoGestion *objeto) {
            if (!objeto) return;
            try {
                objeto->Consultar(q);
            } catch (const std::exception &) {
            }
            // Closes the query even after a failed read, since the next object and the tiers reuse
            // it.
            q.close();
        };
        leer(CLIENTE_.get());
        leer(ARTICULO_.get());
        leer(SUBFAMILIA_.get());
        leer(FAMILIA_.get());
        CargarTramos(q, RAPEL_);
        // After the reads of what it names: their codes as those rows hold them.
        Fila.Escritos(Parametros(), {"RAPEL_"});
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return n;
}

void TRapel::ClearTramos() { Tramos.clear(); }

// The tiers are built in a separate list and swapped in at the end, so an error halfway leaves the
// current ones whole. With no rows, the current list also stays.
int TRapel::CargarTramos(db::Query &q, int codigo) {
    framework::SetSql(q, {"SELECT TRAMO_, UDS_INICIAL, UDS_FINAL, CUANTIA", "FROM RAPEL_TRAMO",
                          "WHERE RAPEL_ = :RAPEL_", "ORDER BY TRAMO_ ASC"},
                      {{"RAPEL_", codigo}});
    q.open();
    const int n = q.recordCount();
    if (n > 0) {
        std::vector<std::unique_ptr<TRapelTramo>> tramos;
        for (q.first(); !q.eof(); q.next()) {
            auto t = std::make_unique<TRapelTramo>();
            t->RAPEL_ = codigo;
            t->TRAMO_ = q.field("TRAMO_").asInteger();
            t->UDS_INICIAL = static_cast<double>(q.field("UDS_INICIAL").asInt64());
            t->UDS_FINAL = static_cast<double>(q.field("UDS_FINAL").asInt64());
            t->CUANTIA = q.field("CUANTIA").asFloat();
            t->Fila.Leer(q, t->Parametros(), {"RAPEL_", "TRAMO_"});
            tramos.push_back(std::move(t));
        }
        Tramos = std::move(tramos);
    }
    q.close();
    return n;
}

// Numbers the tiers 1, 2, 3 in list order and stamps each with the agreement's code: stored tiers
// 1 and 3 become 1 and 2 once tier 2 is removed. List order therefore decides the numbers.
int TRapel::GuardarTramos(db::Statement &s) {
    int i = 0;
    for (auto &t : Tramos) {
        t->SetRapel(RAPEL_);
        t->SetTramo(++i);
        t->Insertar(s);
    }
    return i;
}

int TRapel::EliminarTramos(db::Statement &s) {
    int n = framework::Ejecutar(s, {"DELETE FROM RAPEL_TRAMO WHERE RAPEL_=:RAPEL_"}, {{"RAPEL_", RAPEL_}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return n;
}

// The lower bound is excluded, the upper included, and an upper bound of 0 means no limit. With
// tiers 0 to 100 at 2 and 100 to 0 at 3, a measure of 100 gives 2, 100.5 gives 3 and 0 gives 0.
// The first match wins, so list order matters if tiers overlap.
double TRapel::GetCuantiaTramo(double medida) const {
    for (const auto &t : Tramos)
        if (t->UDS_INICIAL < medida && (medida <= t->UDS_FINAL || t->UDS_FINAL == 0)) return t->CUANTIA;
    return 0;
}

// The tier comes from the accumulated CANTIDAD_VENDIDA, not from the line, so that total must be
// up to date. With a rate of 3, a line of base 200 and tax 42 earns 6 under type 3 and 7.26 under
// type 4. An unknown type earns 0.
double TRapel::ImporteLinea(double cantidad, double litrosArticulo, double base, double cuantiaIva) const {
    const double c = GetCuantiaTramo(CANTIDAD_VENDIDA);
    switch (TIPO_RAPEL) {
    case 1: return c * cantidad;
    case 2: return c * cantidad * litrosArticulo;
    case 3: return c / 100 * base;
    case 4: return c / 100 * (base + cuantiaIva);
    default: return 0;
    }
}

void TRapel::CalcularImporteGenerado(db::Query &q, double, double, double, double) {
    // Checked before anything is read or changed, since the customer's code filters all three
    // sources.
    if (!CLIENTE_)
        throw std::runtime_error("El rapel " + std::to_string(RAPEL_) +
                                 " no tiene cliente: no se puede calcular su importe generado");

    // The one object the agreement covers: the article, else the family,
    // else the subfamily; none counts every article.
    std::string columna, codigo;
    if (ARTICULO_) {
        columna = "ARTICULO_";
        codigo = ARTICULO_->ARTICULO_;
    } else if (FAMILIA_) {
        columna = "FAMILIA_";
        codigo = FAMILIA_->FAMILIA_;
    } else if (SUBFAMILIA_) {
        columna = "SUBFAMILIA_";
        codigo = SUBFAMILIA_->SUBFAMILIA_;
    }
    // The parameter takes the column's name, so one bound value serves the filter in all three
    // sources. The column comes from the fixed names above, and the code itself is bound, not
    // pasted into the text.
    auto filtro = [&](const std::string &alias) {
        return "AND (" + alias + "." + columna + " = :" + columna + ") ";
    };

    std::vector<std::string> sql = {
        "SELECT SUM(CANTIDAD) AS CANTIDAD, SUM(LITROS) AS LITROS, SUM(NETO) AS NETO, SUM(BRUTO) AS BRUTO ",
        "FROM ( ",
        "SELECT SUM(CANTIDAD) AS CANTIDAD, SUM(CANTIDAD*A.LITROS) AS LITROS, SUM(BASE) AS NETO, "
        "SUM(BASE)+SUM(IMPORTEIVA) AS BRUTO ",
        "FROM LINEASALIDA LS ",
        "LEFT JOIN SALIDAALMACEN SA ON SA.TIPO_=LS.TIPO_ AND SA.SERIE_=LS.SERIE_ AND SA.NUMEROSALIDA_=LS.NUMERO_ ",
        "LEFT JOIN CLIENTE C ON C.CLIENTE_ = SA.CLIENTE_ ",
        "LEFT JOIN ARTICULO A ON A.ARTICULO_ = LS.ARTICULO_ ",
        "WHERE (SA.TIPO_=10 AND " + SqlMarcaSi("SA.STOCK") +
            ") AND (:FECHAINICIAL <= SA.FECHA AND SA.FECHA <= :FECHAFINAL) ",
        "AND (C.CLIENTE_ = :CLIENTE_) "};
    if (!columna.empty()) sql.push_back(filtro("LS"));
    // UNION ALL keeps equal subtotals apart: two sources with identical sums of 10 must add up to
    // 20, where a plain UNION would merge them into 10.
    sql.insert(sql.end(),
               {"UNION ALL ",
                "SELECT SUM(CANTIDAD) AS CANTIDAD, SUM(CANTIDAD*A.LITROS) AS LITROS, SUM(LV.BASE) AS NETO, "
                "SUM(LV.BASE)+SUM(LV.CUANTIAIVA) AS BRUTO ",
                "FROM LINEAVENTA LV ",
                "LEFT JOIN TICKET TI ON TI.TICKET_=LV.TICKET_ AND TI.SERIE_=LV.SERIE_ AND TI.CAJA_=LV.CAJA_ ",
                "LEFT JOIN CLIENTE C ON C.CLIENTE_ = TI.CLIENTE_ ",
                "LEFT JOIN ARTICULO A ON A.ARTICULO_ = LV.ARTICULO_ ",
                "WHERE (:FECHAINICIAL <= TI.FECHA_APERTURA AND TI.FECHA_APERTURA <= :FECHAFINAL) ",
                "AND (C.CLIENTE_ = :CLIENTE_) "});
    if (!columna.empty()) sql.push_back(filtro("LV"));
    sql.insert(sql.end(),
               {"UNION ALL ",
                "SELECT SUM(CANTIDAD) AS CANTIDAD, SUM(CANTIDAD*A.LITROS) AS LITROS, SUM(LF.BASE) AS NETO, "
                "SUM(LF.BASE)+SUM(LF.CUANTIAIVA) AS BRUTO ",
                "FROM LINEAFACTURA LF ",
                "LEFT JOIN FACTURA F ON F.FACTURA_=LF.FACTURA_ AND F.SERIE_=LF.SERIE_ ",
                "LEFT JOIN ARTICULO A ON A.ARTICULO_ = LF.ARTICULO_ ",
                "WHERE (:FECHAINICIAL <= F.FECHA_APERTURA AND F.FECHA_APERTURA <= :FECHAFINAL) ",
                "AND (F.CLIENTE_ = :CLIENTE_) "});
    if (!columna.empty()) sql.push_back(filtro("LF"));
    sql.push_back(") ");

    // The documents are dated to the moment (delivery notes by FECHA, tickets
    // and invoices by their opening), the period by days: the last day counts
    // to its last moment.
    SqlParams params = {{"FECHAINICIAL", FECHAINI.date()},
                        {"FECHAFINAL", FECHAFIN.date().addDays(1).addSeconds(-0.0001)},
                        {"CLIENTE_", CLIENTE_->CLIENTE_}};
    // Bound only when a filter was added, because otherwise the statement has no such parameter.
    if (!columna.empty()) params.emplace_back(columna, codigo);

    framework::SetSql(q, sql, params);
    q.open();
    double cantidad = 0, litros = 0, neto = 0, bruto = 0;
    if (q.recordCount() > 0) {
        q.first();
        cantidad = q.field("CANTIDAD").asFloat();
        litros = q.field("LITROS").asFloat();
        neto = q.field("NETO").asFloat();
        bruto = q.field("BRUTO").asFloat();
    }
    q.close();

    // The type decides which total counts, and CANTIDAD_VENDIDA stores it, be it units, litres,
    // net or gross. The tier's rate applies to the whole total, not just the part above its lower
    // bound: 150 units in a tier at 3 give 450. Types 3 and 4 treat the rate as a percentage, so 5
    // on a net of 1000 gives 50. Any other type leaves CANTIDAD_VENDIDA alone and sets the amount
    // to 0.
    double importe = 0;
    switch (TIPO_RAPEL) {
    case 1: CANTIDAD_VENDIDA = cantidad; importe = GetCuantiaTramo(cantidad) * cantidad; break;
    case 2: CANTIDAD_VENDIDA = litros; importe = GetCuantiaTramo(litros) * litros; break;
    case 3: CANTIDAD_VENDIDA = neto; importe = GetCuantiaTramo(neto) / 100 * neto; break;
    case 4: CANTIDAD_VENDIDA = bruto; importe = GetCuantiaTramo(bruto) / 100 * bruto; break;
    default: break;
    }
    IMPORTE_GENERADO = importe;

    // The save runs in the query's own transaction and writes the whole agreement, so other
    // unsaved changes to its fields or tiers are stored too.
    db::Statement s(q.transaction());
    Actualizar(s);
}
