#pragma once
// A customer's vehicle (table AUTOMOVIL, keyed by the licence plate
// MATRICULA_), belonging to a sub-account of the customer or to the customer
// directly: model, chassis, make, engine size, colour, purchase date,
// warranty and the insurer's contact data.
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TCliente;
class TSubcuenta;

class TAutomovil : public TObjetoGestion {
public:
    TAutomovil();  // empty texts, zero dates, no sub-account, a new customer (code 0)
    ~TAutomovil() override;

    // Texts and dates empty, the customer reset, the sub-account freed; a new vehicle.
    void Init() override;
    // Takes the texts and dates the data set has, then the owner: a row with
    // a NUMERO gets a sub-account (CLIENTE_ and NUMERO, then whatever
    // sub-account columns the row has) and customer code 0; otherwise the
    // sub-account is freed and a non-NULL CLIENTE_ is the customer's code.
    // The vehicle is then loaded, not new, not modified.
    void SetDatos(const db::Query &ds) override;
    // The row of this plate; 0 when there is none (nothing changes).
    int Consultar(db::Query &q) override;
    // CLIENTE_ and NUMERO are the sub-account's when there is one, else the
    // customer's code (NULL when not above 0) and NULL. The insert writes a
    // date on the zero day (whatever its time) as NULL, the update as that day.
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(MATRICULA_); }
    void SetKeyValue(const db::Value &value) override { MATRICULA_ = value.toString(); }
    std::string GetDescripcion() const override { return MODELO; }

    // Texts and dates, the other vehicle's customer code, and when the other
    // vehicle has a sub-account a new one holding only its customer code and
    // number (otherwise this vehicle's sub-account stays). Flags stay.
    void Assign(const TAutomovil &other);

    std::string MATRICULA_;  // licence plate, the key
    std::string MODELO;      // the vehicle's description
    std::string BASTIDOR;    // chassis number
    db::DateTime FECHACOMPRA;
    db::DateTime FECHA_INI_GARANTIA;
    db::DateTime FECHA_FIN_GARANTIA;
    std::string TEXTO_GARANTIA;
    std::string ASEGURADORA;
    std::string AGENTE_SEG;
    std::string TLF_SEG;
    std::string FAX_SEG;
    std::string EMAIL_SEG;
    std::string MARCA;
    std::string CILINDRADA;  // engine displacement, as text
    std::string COLOR;
    std::string OBSERVACIONES;
    std::unique_ptr<TSubcuenta> Subcuenta;  // the sub-account it belongs to, or none
    std::unique_ptr<TCliente> Cliente;      // always present; only its code is used

private:
    // The row's parameters; dates on the zero day NULL when asked (the insert).
    SqlParams ParametrosFila(bool fechaCeroNula) const;
    framework::TFilaLeida Fila;  // of the row read, for its update
};
