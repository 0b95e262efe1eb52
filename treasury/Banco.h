#pragma once
// A bank branch (table BANCO, keyed by the bank code ENTIDAD and the branch
// code SUCURSAL) with its province, its country and its accounts. Reading a
// branch reads its accounts; writing it deletes the accounts it read and no
// longer lists (never one another terminal stored since), inserts the new
// ones and updates the changed ones. A new branch has the default country.
#include "framework/FilaLeida.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/TObjetoGestion.h"
#include "treasury/CuentaBancaria.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBanco : public TObjetoGestion {
public:
    TBanco();
    ~TBanco() override;

    // Navigation over the browse data set locates both codes and reads both
    // back (Next has no end test: on the last record it stays there).
    void GotoKey() override;

    void Init() override;  // frees the accounts
    void SetDatos(const db::Query &ds) override;
    // Whether a branch with both codes is stored; an error is shown, not thrown.
    bool Existe(db::Query &q) override;
    // The branch row and then GuardarCuentas, all of it or nothing: a refused
    // row undoes the rest and throws a db::Error naming the branch in
    // Spanish. The update writes what the branch still holds as read as the
    // row held it (framework::TFilaLeida): a NULL, a country or province
    // this database does not list.
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;       // then the accounts, the province and the country
    int Eliminar(db::Statement &s) override;    // the branch row only: its accounts stay
    int Actualizar(db::Statement &s) override;
    std::string GetDescripcion() const override { return NOMBREENTIDAD; }
    // "Banco 2100/1 «Banco Uno»": the branch as a refusal names it.
    std::string NombreRegistro() const override;
    // The root's memory, the row read, the accounts it last read or wrote
    // and each account's own: a refused save of the branch, or of a holder
    // that writes its BIC, gives them back, so a retry stores every account
    // the user added or changed.
    void Recordar(framework::TRecuerdo &r) override;

    // The key has two values: {bank code, branch code}. A longer list gives
    // the bank code from its first element and the branch code from its last.
    std::vector<db::Value> GetKeyValues() const;
    void SetKeyValues(const std::vector<db::Value> &values);  // throws std::invalid_argument when empty

    int ActualizarBIC(db::Statement &s);
    // Replaces the list by the stored accounts of the branch (only those
    // marked own when asked); returns how many there are.
    int CargarCuentas(db::Query &q, bool soloPropias);
    // The accounts of this branch that it read or wrote and no longer lists
    // are deleted, the accounts marked new inserted and those marked
    // modified updated.
    void GuardarCuentas(db::Statement &s);
    void ClearCuentas();
    int GetNumCuentas() const { return static_cast<int>(Cuentas.size()); }
    TCuentaBancaria *GetCuenta(int index) const;  // throws std::out_of_range
    // Appends an account (marked new, as built) and makes this branch its bank.
    TCuentaBancaria &AddCuenta(std::unique_ptr<TCuentaBancaria> cuenta);

    void SetEntidad(std::int32_t entidad) { ENTIDAD = entidad; }
    void SetSucursal(std::int32_t sucursal) { SUCURSAL = sucursal; }

    std::int32_t ENTIDAD = 0;
    std::int32_t SUCURSAL = 0;
    std::string NOMBREENTIDAD;
    std::string NOMBRESUCURSAL;
    std::string DIRECCION;
    std::string POBLACION;
    std::string PROVINCIA;  // the province's name as typed
    std::string TELEFONO;
    std::string FAX;
    std::string EMAIL;
    std::string NOMBRECONTACTO1, CARGOCONTACTO1, TELEFONOCONTACTO1, EMAILCONTACTO1;
    std::string NOMBRECONTACTO2, CARGOCONTACTO2, TELEFONOCONTACTO2, EMAILCONTACTO2;
    std::int32_t IDCEDENTECUADERNO32 = 0;
    std::string SUFIJOCUADERNO19;
    std::string SUFIJOCUADERNO58;
    std::string CTACONTABLE;
    std::string BIC;
    std::int32_t CODIGO_ABA = 0;
    TProvincia Provincia;  // PROVINCIA_
    TPais Pais;            // PAIS_
    std::vector<std::unique_ptr<TCuentaBancaria>> Cuentas;

protected:
    void TakeKeyFromDataSet() override;

private:
    SqlParams RowParams() const;
    void RecordarCuentas();
    framework::TFilaLeida fila_;
    // The branch and the account numbers it last read or wrote.
    std::int32_t entidadCuentas_ = 0, sucursalCuentas_ = 0;
    std::vector<std::int64_t> cuentasGuardadas_;
};
