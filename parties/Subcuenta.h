#pragma once
// A numbered sub-division of a customer (table SUBCUENTA, keyed by the
// customer's code and NUMERO) with its own description, tax identifier,
// address, phones, remarks, EAN-13 code, reference, route and coordinates.
// It owns a whole customer: documents issued to a sub-account hold the
// customer's data through it.
#include "db/Query.h"
#include "framework/Municipio.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/Ruta.h"

#include <memory>
#include <string>

class TCliente;
class TAlbaranVenta;

class TSubcuenta {
public:
    TSubcuenta();  // number 0, empty texts, a new customer (code 0), a new route
    TSubcuenta(const TSubcuenta &) = delete;
    TSubcuenta &operator=(const TSubcuenta &) = delete;
    ~TSubcuenta();

    // Number, texts, province (not its own country), country, municipality,
    // the route's code and the coordinates. The customer and the delivery note
    // stay: a caller copying a sub-account under a customer sets the code.
    TSubcuenta &Assign(const TSubcuenta &other);
    // Takes each column the data set has (names without regard to case): the
    // customer's code, number, texts, province, country, municipality, route
    // and coordinates (SCLONGITUD and SCLATITUD, as stored, after LONGITUD
    // and LATITUD). NULL reads as "" or 0, but a NULL Observaciones or RUTA_
    // leaves the remarks or the route as they were.
    void SetDatos(const db::Query &ds);
    // Reads the sub-account of Cliente's code and NUMERO and then its whole
    // customer on the same query. Returns the sub-account rows (0: nothing
    // changes and the customer is not read). Errors reach the caller.
    int Consultar(db::Query &q);
    void SetNumero(int numero) { NUMERO = numero; }

    int NUMERO = 0;
    std::string NIF;
    std::string DESCRIPCION;
    std::string DIRECCION;
    std::string POBLACION;
    std::string PROVINCIA;  // province name as loaded (free text)
    std::string CPOSTAL;
    std::string PAIS;       // country name as loaded (free text)
    std::string TLFFIJO;
    std::string TLFMOVIL;
    std::string FAX;
    std::string EMAIL;
    std::string OBSERVACIONES;
    std::string EAN13;
    std::string REFERENCIA;  // the customer's own reference for it
    TProvincia Provincia;
    TPais Pais;
    double LONGITUD = 0.0;
    double LATITUD = 0.0;
    std::unique_ptr<TCliente> Cliente;       // always present; its code is half the key
    TAlbaranVenta *AlbaranVenta = nullptr;   // the delivery note holding it; not owned
    std::unique_ptr<TRuta> Ruta;             // always present
    std::unique_ptr<TMunicipio> Municipio;   // always present
};
