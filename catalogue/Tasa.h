#pragma once
// Fee or levy charged with an article (table TASAS, numeric key): a
// percentage or a fixed amount, included in the price or charged on top, with
// its own sale and purchase VAT types and ledger accounts.
#include "catalogue/Iva.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TTasa : public TObjetoGestion {
public:
    TTasa();
    ~TTasa() override;

    void Init() override;
    // TASA_ (required); every other column only when the row has it, so a
    // partial row keeps what it does not carry. The VAT types take their codes
    // from IVAVENTA_TASA_ / IVACOMPRA_TASA_ and their rates from IVA3/REC3 and
    // IVA2/REC2 of an article's joined row.
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;  // errors reach the caller
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(TASA_); }
    void SetKeyValue(const db::Value &value) override { TASA_ = value.toInt(); }
    std::string GetDescripcion() const override { return NOMBRE_TASA; }

    // Every field; the VAT types are copied into, never replaced.
    TTasa &Assign(const TTasa &otro);
    void SetCodigo(int codigo) { TASA_ = codigo; }

    int TASA_ = 0;
    std::string NOMBRE_TASA;
    double PORCENTAJE_TASA = 0;
    double IMPORTE_TASA = 0;
    bool TASA_INCLUIDA = false;  // included in the price: stored "S" / "N"
    std::string CCVENTA_TASA;    // sales ledger account
    std::string CCCOMPRA_TASA;   // purchase ledger account
    const std::unique_ptr<TIva> IvaVenta;   // IVAVENTA_TASA_; a code of 0 or less is stored as NULL
    const std::unique_ptr<TIva> IvaCompra;  // IVACOMPRA_TASA_, likewise

    // The row it was read from: a save writes back what the object did not change.
    framework::TFilaLeida Fila;

private:
    SqlParams Parametros() const;
};
