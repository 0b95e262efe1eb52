#pragma once
// A payment method (table FORMAPAGO, 16-bit key FORMAPAGO_): the rule that
// splits a document's amount into up to six due dates, its ledger account,
// whether it is a point-of-sale method, and the accounts that collect and pay.
// Each account has a private bank of its own, which holds no account list;
// of each, only the bank code, branch code and account number belong to the
// row.
//
// A point-of-sale method has no due dates: it loads with 0 whatever the row
// holds, and saved without another count it leaves the row's as it was.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"
#include "treasury/Banco.h"
#include "treasury/CuentaBancaria.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TFormaPago : public TObjetoGestion {
public:
    TFormaPago();  // fields empty: the defaults are Init's
    ~TFormaPago() override;

    // "CH", "I", "F", "N"; the accounts and their banks reset.
    void Init() override;
    // Reads the columns the record has, from any data set (payment lines read
    // their method from the line's own row).
    void SetDatos(const db::Query &ds) override;
    // The writes refuse with a db::Error that names the method in Spanish.
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    // What the method still holds as read goes back as the row held it
    // (framework::TFilaLeida): a point-of-sale method keeps the due dates
    // it stores, a NULL stays NULL, a blank ledger account stays blank.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(static_cast<int>(FORMAPAGO_)); }
    void SetKeyValue(const db::Value &value) override { FORMAPAGO_ = static_cast<std::int16_t>(value.toInt()); }
    std::string GetDescripcion() const override { return DESCRIPCION; }

    // Everything but the point-of-sale flag, the flags and the accounts' banks.
    TFormaPago &Assign(const TFormaPago &other);
    std::int16_t GetCodigo() const { return FORMAPAGO_; }
    void SetCodigo(std::int16_t codigo) { FORMAPAGO_ = codigo; }
    std::string GetDescFormaPago() const { return DESCRIPCION; }
    std::string GetCtaContable() const { return CTACONTABLE; }

    std::int16_t FORMAPAGO_ = 0;
    std::string DESCRIPCION;
    std::int16_t NVENCIMIENTOS = 0;
    std::string TIPOPAGO;
    char TIPOIMPORTES = '\0';
    char VTOS_AL_FRA = '\0';
    char ESTADORECIBOS = '\0';
    std::array<std::int16_t, 6> DIA{};  // DIA1 … DIA6: days of each due date
    std::array<std::int16_t, 6> POR{};  // POR1 … POR6: percentage of each due date
    bool TPV = false;
    std::string CTACONTABLE;
    // Created in this order and freed in the reverse one.
    std::unique_ptr<TCuentaBancaria> CuentaCobro;  // ENTIDAD_COBRO, SUCURSAL_COBRO, CUENTA_COBRO
    std::unique_ptr<TBanco> BancoCobro;
    std::unique_ptr<TCuentaBancaria> CuentaPago;  // ENTIDAD_PAGO, SUCURSAL_PAGO, CUENTA_PAGO
    std::unique_ptr<TBanco> BancoPago;

private:
    SqlParams RowParams() const;
    framework::TFilaLeida fila_;
};
