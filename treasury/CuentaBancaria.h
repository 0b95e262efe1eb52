#pragma once
// A bank account (table CUENTABANCARIA, keyed by bank code, branch code and
// account number). The account does not own its bank: the first two key
// values are those of the TBanco it points to, which its holder sets before
// any read, write or navigation (a bank for its list, a payment method for its
// two private banks, a customer or supplier for the bank it embeds).
//
// The account number is the whole number the table stores: a number set with
// a fraction keeps only its whole part.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <string>

class TBanco;

// An account-number column as the whole number it stands for: integer
// columns as they are, floating-point ones without their fraction (toward
// zero); NULL reads 0. Throws db::Error for a value beyond 64 bits.
std::int64_t NumeroCuenta(const db::Field &f);

class TCuentaBancaria : public TObjetoGestion {
public:
    TCuentaBancaria();
    ~TCuentaBancaria() override;

    // Navigation over the browse data set locates "entidad;sucursal;cuenta_"
    // (the bank's codes and the number) and reads back the number alone.
    void GotoKey() override;

    void Init() override;  // the bank pointer stays
    // Only an account's holder knows its table's neighbours: an account has
    // no generic key, so these refuse with an error.
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    bool Existe(db::Query &q) override;
    // cuenta_, DC, ledger account (ctacontable1 before ctacontable), Propia, IBAN.
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;
    // DC, ledger account, own flag, IBAN: what the account still holds as
    // read is written as the row held it (a NULL, an own flag "s").
    int Actualizar(db::Statement &s) override;

    int ActualizarIBAN(db::Statement &s);  // IBAN and DC alone, as Actualizar
    // The root's memory and the row read: a holder's save writes the account
    // inside its own step and puts this back when refused.
    void Recordar(framework::TRecuerdo &r) override;
    // Number, check digits, ledger account, own flag and IBAN: not the bank, not the flags.
    TCuentaBancaria &Assign(const TCuentaBancaria &other);

    std::int64_t GetCuenta() const { return CUENTA_; }
    void SetCuenta(std::int64_t cuenta) { CUENTA_ = cuenta; }
    TBanco *GetBanco() const { return Banco; }
    void SetBanco(TBanco *banco) { Banco = banco; }

    std::int32_t DC = 0;
    std::int64_t CUENTA_ = 0;
    std::string CTACONTABLE;
    bool PROPIA = false;
    std::string IBAN;
    TBanco *Banco = nullptr;  // ENTIDAD and SUCURSAL of the key; not owned

protected:
    void TakeKeyFromDataSet() override;

private:
    TBanco &RequireBanco(const char *operation) const;
    SqlParams KeyParams(const char *operation) const;
    SqlParams RowParams(const char *operation) const;  // the key and every column
    framework::TFilaLeida fila_;
};
