#include "parties/Subcuenta.h"

#include "parties/Cliente.h"

TSubcuenta::TSubcuenta()
    : Cliente(std::make_unique<TCliente>()),
      Ruta(std::make_unique<TRuta>()),
      Municipio(std::make_unique<TMunicipio>()) {
    Provincia.Init();
    Pais.Init();
}

TSubcuenta::~TSubcuenta() {
    // The route first, then the customer and the municipality, as they were taken.
    Ruta.reset();
    Cliente.reset();
    Municipio.reset();
}

TSubcuenta &TSubcuenta::Assign(const TSubcuenta &other) {
    NUMERO = other.NUMERO;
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
