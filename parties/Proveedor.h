#pragma once
// Supplier (table PROVEEDOR).
#include "framework/TObjetoGestion.h"

#include <string>

class TProveedor : public TObjetoGestion {
public:
    TProveedor();
    ~TProveedor() override;
    void Init() override;
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(PROVEEDOR_); }
    void SetKeyValue(const db::Value &value) override { PROVEEDOR_ = value.toString(); }

    TProveedor &Assign(const TProveedor &otro);  // every supplier field
    void SetCodigo(const std::string &codigo) { PROVEEDOR_ = codigo; }

    std::string PROVEEDOR_;
};
