#pragma once
// A cash register of the point of sale (table CAJA, integer key CAJA_).
#include "framework/TObjetoGestion.h"

class TCaja : public TObjetoGestion {
public:
    TCaja();
    ~TCaja() override;

    void Init() override;
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(CAJA_); }
    void SetKeyValue(const db::Value &value) override { CAJA_ = value.toInt(); }

    void SetCodigo(int value) { CAJA_ = value; }

    int CAJA_ = 0;
};
