#pragma once
// VAT type (table IVA, numeric key).
#include "framework/TObjetoGestion.h"

class TIva : public TObjetoGestion {
public:
    TIva();
    ~TIva() override;
    void Init() override;
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(IVA_); }
    void SetKeyValue(const db::Value &value) override { IVA_ = value.toInt(); }

    int IVA_ = -1;  // -1: no VAT type
};
