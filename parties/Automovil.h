#pragma once
// A customer's vehicle (table AUTOMOVIL, keyed by the licence plate
// MATRICULA_), belonging to a sub-account of the customer or to the customer
// directly: model, chassis, make, engine size, colour, purchase date,
// warranty and the insurer's contact data.
#include "db/DateTime.h"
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
    // Loading a vehicle row belongs with the vehicle's reads and writes, which
    // are not built yet: raises std::logic_error.
    void SetDatos(const db::Query &ds) override;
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
};
