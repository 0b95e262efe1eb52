#pragma once
// A seller's commission table (table COMISIONVENDEDOR, grouped by the table's
// code TABLACOMISION_): one commission per article, subfamily or family.
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLineaTablaComision {
public:
    int NUM_LIN = 0;
    std::string ARTICULO_;
    std::string SUBFAMILIA_;
    std::string FAMILIA_;
    double COMISION = 0.0;
};

class TTablaComision : public TObjetoGestion {
public:
    TTablaComision();
    ~TTablaComision() override;

    void Init() override;  // code 0, no lines
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(static_cast<int>(TABLACOMISION_)); }
    void SetKeyValue(const db::Value &value) override { TABLACOMISION_ = static_cast<std::int16_t>(value.toInt()); }

    // The code and a copy of every line, in order.
    TTablaComision &Assign(const TTablaComision &other);
    int ClearLineas();

    std::int16_t TABLACOMISION_ = 0;  // 0: no table
    std::vector<std::unique_ptr<TLineaTablaComision>> Lineas;
};
