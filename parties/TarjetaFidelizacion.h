#pragma once
// A customer's loyalty card. It has no table of its own: it lives in the
// customer's row of CLIENTE (key TFIDE_NUMERO_). The card owns its type.
#include "framework/TObjetoGestion.h"
#include "parties/TipoTarjetaFidelizacion.h"

#include <memory>
#include <string>

class TTarjetaFidelizacion : public TObjetoGestion {
public:
    TTarjetaFidelizacion();
    ~TTarjetaFidelizacion() override;

    void Init() override;  // the type too
    // The card number and its type's code and earning fields.
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(TFIDE_NUMERO_); }
    void SetKeyValue(const db::Value &value) override { TFIDE_NUMERO_ = value.toString(); }

    std::string TFIDE_NUMERO_;
    std::unique_ptr<TTipoTarjetaFidelizacion> TFIDE_TIPO_;  // always present
};
