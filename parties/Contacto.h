#pragma once
// A person attached to a customer or a supplier: name, tax identifier, postal
// address, phones, fax and e-mail, with the province, the country and the
// municipality as master values. The free texts CONTACTO_PROVINCIA and
// CONTACTO_PAIS hold the names as loaded; the embedded masters hold the codes.
//
// Sales invoices keep the contact of the document in the document root, which
// neither creates nor deletes it. A customer keeps its contacts as
// TContactoCliente items (CONTACTOCLI), a supplier as TContactoProveedor
// items (CONTACTOPROV).
#include "db/Query.h"
#include "framework/Municipio.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"

#include <memory>
#include <string>
#include <vector>

class TBanco;
class TConjuntoFicherosAdjuntos;
class TCuentaBancaria;

class TContacto {
public:
    TContacto();  // empty texts, province code 0, the default country
    TContacto(const TContacto &) = delete;
    TContacto &operator=(const TContacto &) = delete;
    virtual ~TContacto();

    // Number, texts, province (not its own country), country and municipality.
    TContacto &Assign(const TContacto &other);
    // Takes each column the data set has (names without regard to case);
    // NULL reads as an empty text or 0. PAIS_ sets the country's code and the
    // province's own country code.
    virtual void SetDatos(const db::Query &ds);
    // The contact's columns as its owner's insert binds them: the texts, then
    // the province, country and municipality (AddDomicilio).
    void AddParametros(SqlParams &p) const;
    // SetDatos from a row of its owner's contacts, remembering the row so
    // that the contact written back keeps what was not changed.
    void LeerFila(const db::Query &ds);

    int NUMEROCONT_ = 0;  // number within the owner, as loaded
    std::string CONTACTO_NOMBRE;
    std::string CONTACTO_APELLIDO1;
    std::string CONTACTO_APELLIDO2;
    std::string CONTACTO_NIF;
    std::string CONTACTO_CPOSTAL;
    std::string CONTACTO_DIRECCION;
    std::string CONTACTO_POBLACION;
    std::string CONTACTO_PROVINCIA;  // province name as loaded (free text)
    std::string CONTACTO_PAIS;       // country name as loaded (free text)
    std::string CONTACTO_TELEFONO1;
    std::string CONTACTO_TELEFONO2;
    std::string CONTACTO_EMAIL;
    std::string CONTACTO_FAX;
    TProvincia Provincia;
    TPais Pais;
    std::unique_ptr<TMunicipio> Municipio;  // always present
    // The row it was read from, under its number; not copied.
    framework::TFilaLeida Fila;
};

// Writes an owner's contacts into `tabla` (CONTACTOCLI, CONTACTOPROV) under
// `columnaDueno` = `dueno`: each contact keeps its number, which documents
// name it by; one never stored (number 0) takes the number after the highest
// stored or held, also in the object. Stored contacts no longer in the list
// are deleted; the others are rewritten. Returns the rows written.
int GuardarContactosDe(db::Statement &s, const std::string &tabla, const std::string &columnaDueno,
                       const db::Value &dueno, const std::vector<TContacto *> &contactos);

// What a customer's or supplier's update writes after its own rows: the
// IBAN of its account and the BIC of its bank when marked modified, then its
// attached files rewritten.
void GuardarCuentaYFicheros(db::Statement &s, TCuentaBancaria &cuenta, TBanco &banco,
                            TConjuntoFicherosAdjuntos &ficheros);

// The province, country and municipality columns of a party, a contact or an
// address: Provincia, Pais, Provincia_, Pais_, MUNICIPIO_, MUNICIPIO. A
// province without a code is written with the item's own province text (an
// address imported from an online order has only that); NULL codes for 0,
// and no municipality at all unless its code is above 0.
void AddDomicilio(SqlParams &p, const TProvincia &provincia, const std::string &textoProvincia, const TPais &pais,
                  const TMunicipio &municipio);
// The same columns as a load takes them, each only when the data set has it:
// the province and country texts (columns named by the caller) into the
// item's free text and the master's name, Provincia_, Pais_ (the country's
// code and the province's own country's), MUNICIPIO_ and MUNICIPIO.
void LeerDomicilio(const db::Query &ds, const char *columnaProvincia, std::string &textoProvincia,
                   const char *columnaPais, std::string &textoPais, TProvincia &provincia, TPais &pais,
                   TMunicipio &municipio);

// A contact of a customer (CONTACTOCLI).
class TContactoCliente : public TContacto {
public:
    TContactoCliente() = default;
    ~TContactoCliente() override = default;

    TContactoCliente &Assign(const TContactoCliente &other) {
        TContacto::Assign(other);
        return *this;
    }
};

// A contact of a supplier (CONTACTOPROV).
class TContactoProveedor : public TContacto {
public:
    TContactoProveedor() = default;
    ~TContactoProveedor() override = default;
};
