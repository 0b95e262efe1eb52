#pragma once
// A customer group (table GRUPO_CLIENTE, text key GRUPO_CLIENTE_ of up to 8
// characters). Every customer owns one; the customer's joined read fills it
// through SetDatos with the group's columns only.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TGrupoCliente : public TObjetoGestion {
public:
    TGrupoCliente();  // empty texts; not Init: the root's flags stand
    ~TGrupoCliente() override;

    TGrupoCliente &Assign(const TGrupoCliente &other);  // the three texts

    void Init() override;
    // Takes each group column the data set has; a NULL column gives "". A read
    // that fails stops the load there and leaves the flags as they were.
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;  // 1 when the row was found, else 0
    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(GRUPO_CLIENTE_); }
    void SetKeyValue(const db::Value &value) override { GRUPO_CLIENTE_ = value.toString(); }
    std::string GetDescripcion() const override { return DESC_GRUPO_CLIENTE; }
    std::string NombreRegistro() const override;  // how a refusal names the group

    std::string GRUPO_CLIENTE_;
    std::string DESC_GRUPO_CLIENTE;
    std::string OBS_GRUPO_CLIENTE;

private:
    SqlParams Parametros() const;
    framework::TFilaLeida Fila;  // of the row read, for its update
};
