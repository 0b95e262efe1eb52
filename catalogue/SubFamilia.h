#pragma once
// Article subfamily (table SUBFAMILIA).
#include "framework/TObjetoGestion.h"

#include <string>

class TSubFamilia : public TObjetoGestion {
public:
    TSubFamilia();
    ~TSubFamilia() override;
    void Init() override;
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(SUBFAMILIA_); }
    void SetKeyValue(const db::Value &value) override { SUBFAMILIA_ = value.toString(); }

    std::string SUBFAMILIA_;
};
