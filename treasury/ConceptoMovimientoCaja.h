#pragma once
// A reason for cash movements (table CONCEPTOMOVIMIENTOCAJA, integer key
// CONCEPTO_): a numbered, typed concept with its ledger account. The type
// TIPOMOVIMIENTO is stored and read, never interpreted here.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TConceptoMovimientoCaja : public TObjetoGestion {
public:
    TConceptoMovimientoCaja();
    ~TConceptoMovimientoCaja() override;

    // Number and type 0, texts empty; new, neither modified nor loaded.
    void Init() override;
    // The first free number from 1, at most 99999999; NULL when every one is
    // taken. The query stays open.
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO and CTACONTABLE must be
    // in the data set (a missing one is the data set's error). Marked loaded.
    void SetDatos(const db::Query &ds) override;
    // The writes refuse with a db::Error that names the concept in Spanish;
    // the update writes what the concept still holds as read as the row held
    // it.
    int Insertar(db::Statement &s) override;
    // 1 when found, else 0 and the concept unchanged.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(CONCEPTO_); }
    std::string GetDescripcion() const override { return DESCRIPCIONCONCEPTO; }

    static constexpr int MaxNumero = 99999999;

    int CONCEPTO_ = 0;
    int TIPOMOVIMIENTO = 0;
    std::string DESCRIPCIONCONCEPTO;
    std::string CTACONTABLE;

protected:
    void TakeKeyFromDataSet() override;

private:
    SqlParams Parametros() const;
    framework::TFilaLeida fila_;
};
