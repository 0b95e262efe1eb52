#pragma once
// Sale type (table TIPOVENTA): a code with a description, held by sales
// delivery notes and invoices and compared between documents.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TTipoVenta : public TObjetoGestion {
public:
    TTipoVenta();
    ~TTipoVenta() override;

    void Init() override;
    void SetDatos(const db::Query &ds) override;  // TIPOVENTA_ and DESCTIPOVENTA, both required
    // Stores the code upper-cased and keeps the object on the stored code.
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;  // errors reach the caller
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(TIPOVENTA_); }
    void SetKeyValue(const db::Value &value) override { TIPOVENTA_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCTIPOVENTA; }

    TTipoVenta &Assign(const TTipoVenta &otro);
    // Different when the codes differ exactly or the descriptions differ once trimmed.
    bool operator!=(const TTipoVenta &otro) const;
    bool operator==(const TTipoVenta &otro) const { return !(*this != otro); }

    std::string TIPOVENTA_;
    std::string DESCTIPOVENTA;
    // The row it was read from: a save writes back what the object did not change.
    framework::TFilaLeida Fila;
};
