/*
 * Fills, copies and reads a customer's sub-account. Consultar looks the row up by the customer's
 * code and NUMERO and hands the open query to SetDatos, which takes whichever columns it finds, so
 * narrower or wider queries can use it too. The same query then serves the owned customer, whose
 * code SetDatos has just set from the row.
 */
#include "parties/Subcuenta.h"

#include "parties/Cliente.h"
#include "parties/Contacto.h"

#include <string>
#include <utility>

// The three owned objects are created here and kept until the destructor, so the other methods
// dereference them without a check.
TSubcuenta::TSubcuenta()
    : Cliente(std::make_unique<TCliente>()),
      Ruta(std::make_unique<TRuta>()),
      Municipio(std::make_unique<TMunicipio>()) {
    Provincia.Init();
    Pais.Init();
}

// Must be defined where TCliente is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
TSubcuenta::~TSubcuenta() {
    // The route first, then the customer and the municipality, as they were taken.
    Ruta.reset();
    Cliente.reset();
    Municipio.reset();
}

TSubcuenta &TSubcuenta::Assign(const TSubcuenta &other) {
    NUMERO = other.NUMERO;
    // A text field added to the class has to join this list, or Assign leaves the old text in
    // place.
    for (auto texto : {&TSubcuenta::NIF, &TSubcuenta::DESCRIPCION, &TSubcuenta::DIRECCION, &TSubcuenta::POBLACION,
                       &TSubcuenta::PROVINCIA, &TSubcuenta::CPOSTAL, &TSubcuenta::PAIS, &TSubcuenta::TLFFIJO,
                       &TSubcuenta::TLFMOVIL, &TSubcuenta::FAX, &TSubcuenta::EMAIL, &TSubcuenta::OBSERVACIONES,
                       &TSubcuenta::EAN13, &TSubcuenta::REFERENCIA})
        this->*texto = other.*texto;
    Provincia.Assign(other.Provincia);
    Pais.Assign(other.Pais);
    Municipio->Assign(*other.Municipio);
    Ruta->SetCodigo(other.Ruta->RUTA_);
    LONGITUD = other.LONGITUD;
    LATITUD = other.LATITUD;
    return *this;
}

void TSubcuenta::SetDatos(const db::Query &ds) {
    auto has = [&](const char *column) { return ds.hasField(column); };
    auto text = [&](const char *column) { return ds.field(column).asString(); };
    if (has("Cliente_")) Cliente->SetCodigo(ds.field("Cliente_").asInteger());
    if (has("numero")) NUMERO = ds.field("numero").asInteger();
    for (auto [column, field] : {std::pair{"referencia", &REFERENCIA}, std::pair{"descripcion", &DESCRIPCION},
                                 std::pair{"NIF", &NIF}, std::pair{"Direccion", &DIRECCION},
                                 std::pair{"Poblacion", &POBLACION}, std::pair{"CPostal", &CPOSTAL}})
        if (has(column)) *field = text(column);
    LeerDomicilio(ds, "Provincia", PROVINCIA, "Pais", PAIS, Provincia, Pais, *Municipio);
    for (auto [column, field] : {std::pair{"Tlffijo", &TLFFIJO}, std::pair{"Tlfmovil", &TLFMOVIL},
                                 std::pair{"Fax", &FAX}, std::pair{"Email", &EMAIL}})
        if (has(column)) *field = text(column);
    if (has("Observaciones") && !ds.field("Observaciones").isNull()) OBSERVACIONES = text("Observaciones");
    if (has("EAN13")) EAN13 = text("EAN13");
    if (has("RUTA_") && !ds.field("RUTA_").isNull()) Ruta->SetCodigo(text("RUTA_"));
    // The order decides when both pairs are present: a row with LONGITUD 2.5 and SCLONGITUD 2.7
    // ends with 2.7.
    for (auto [column, field] : {std::pair{"LONGITUD", &LONGITUD}, std::pair{"LATITUD", &LATITUD},
                                 std::pair{"SCLONGITUD", &LONGITUD}, std::pair{"SCLATITUD", &LATITUD}})
        if (has(column)) *field = ds.field(column).asFloat();
}

int TSubcuenta::Consultar(db::Query &q) {
    // The keys travel as decimal texts; the engine converts them.
    framework::SetSql(q, {"SELECT * FROM SUBCUENTA S", "WHERE S.CLIENTE_ = :CLIENTE_ AND S.NUMERO=:NUMERO"},
                      {{"CLIENTE_", std::to_string(Cliente->CLIENTE_)}, {"NUMERO", std::to_string(NUMERO)}});
    q.open();
    int count = 0;
    if (q.recordCount() > 0) {
        q.first();
        SetDatos(q);
        // Taken before the customer is read, because that read reuses q and its record count would
        // then be the customer's.
        count = q.recordCount();
        Cliente->Consultar(q);
    }
    q.close();
    return count;
}
