#pragma once
// Article brand (table MARCA). Every article owns one.
#include "framework/TObjetoGestion.h"

#include <string>

class TMarca : public TObjetoGestion {
public:
    TMarca();
    ~TMarca() override;
    void Init() override;
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(MARCA_); }
    void SetKeyValue(const db::Value &value) override { MARCA_ = value.toString(); }

    void SetCodigo(const std::string &codigo) { MARCA_ = codigo; }
    void SetNombre(const std::string &nombre) { MARCA = nombre; }

    std::string MARCA_;
    std::string MARCA;  // the brand's name
};
