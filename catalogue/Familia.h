#pragma once
// Article family (table FAMILIA).
#include "framework/TObjetoGestion.h"

#include <string>

class TFamilia : public TObjetoGestion {
public:
    TFamilia();
    ~TFamilia() override;
    void Init() override;
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(FAMILIA_); }
    void SetKeyValue(const db::Value &value) override { FAMILIA_ = value.toString(); }

    std::string FAMILIA_;
};
