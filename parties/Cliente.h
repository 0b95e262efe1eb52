#pragma once
// A customer (table CLIENTE, integer key CLIENTE_). Sales documents hold one
// by value.
#include "framework/TObjetoGestion.h"

class TCliente : public TObjetoGestion {
public:
    TCliente();  // an empty new customer
    ~TCliente() override;

    void Init() override;
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(CLIENTE_); }
    void SetKeyValue(const db::Value &value) override { CLIENTE_ = value.toInt(); }

    void SetCodigo(int value) { CLIENTE_ = value; }

    int CLIENTE_ = 0;
    bool EXENTOIVA = false;   // exempt from VAT
    bool CONRECARGO = false;  // the equivalence surcharge applies
};
