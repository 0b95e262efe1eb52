#pragma once
// A place where a customer's goods are delivered: street address, town,
// postcode, province, country, phones, fax, e-mail and work site, with the
// province, the country and the municipality as master values. The free
// texts ENVIO_Provincia and ENVIO_Pais hold the names as loaded or set.
//
// A customer lists its addresses (DIRECCIONENVIO, numbered by position when
// saved); delivery notes and invoices hold one of their own, filled from
// their ENVIO_ columns or copied; the online-order import builds one with the
// setters. A customer's address keeps the number of its row (0 for one
// never stored).
#include "db/Query.h"
#include "framework/Municipio.h"
#include "framework/FilaLeida.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"

#include <memory>
#include <string>

class TCliente;

class TDireccionEnvio {
public:
    TDireccionEnvio();  // empty texts, province code 0, the default country, no customer
    TDireccionEnvio(const TDireccionEnvio &) = delete;
    TDireccionEnvio &operator=(const TDireccionEnvio &) = delete;
    ~TDireccionEnvio();

    // Texts, province (not its own country), country and municipality; the
    // customer stays.
    TDireccionEnvio &Assign(const TDireccionEnvio &other);
    // Takes each column the data set has (names without regard to case);
    // NULL reads as an empty text or 0.
    void SetDatos(const db::Query &ds);
    // SetDatos from a row of its customer's addresses, with the row's number,
    // remembering the row so that the address written back keeps what was
    // not changed.
    void LeerFila(const db::Query &ds);
    // The address's columns as its customer's insert binds them: the texts,
    // then the province, country and municipality (AddDomicilio).
    void AddParametros(SqlParams &p) const;

    void SetDireccion(const std::string &value) { ENVIO_Direccion = value; }
    void SetPoblacion(const std::string &value) { ENVIO_Poblacion = value; }
    // The free text only, not the name of Provincia.
    void SetProvincia(const std::string &value) { ENVIO_Provincia = value; }
    void SetCPostal(const std::string &value) { ENVIO_CPostal = value; }
    void SetObra(const std::string &value) { ENVIO_Obra = value; }

    std::string ENVIO_Direccion;
    std::string ENVIO_Poblacion;
    std::string ENVIO_Provincia;  // province name as loaded or set (free text)
    std::string ENVIO_CPostal;
    std::string ENVIO_Pais;       // country name as loaded (free text)
    std::string ENVIO_Telefono1;
    std::string ENVIO_Telefono2;
    std::string ENVIO_Fax;
    std::string ENVIO_Email;
    std::string ENVIO_Obra;       // work site the delivery goes to
    TProvincia Provincia;
    TPais Pais;
    TCliente *Cliente = nullptr;  // the customer it belongs to; not owned
    std::unique_ptr<TMunicipio> Municipio;  // always present
    int NUMERO = 0;  // the number of its row among the customer's; 0: never stored
    // The row it was read from, under its number; not copied.
    framework::TFilaLeida Fila;
};
