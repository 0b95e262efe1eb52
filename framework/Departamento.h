#pragma once
// Department (table DEPARTAMENTO); every seller holds one.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TDepartamento : public TObjetoGestion {
public:
    TDepartamento();
    ~TDepartamento() override;

    void Init() override;
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;
    // What the department still holds as read is written as the row held it
    // (a NULL). The writes refuse with a db::Error that names the department
    // in Spanish.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(DEPARTAMENTO_); }
    void SetKeyValue(const db::Value &value) override { DEPARTAMENTO_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCRIPCION; }

    TDepartamento &Assign(const TDepartamento &other);
    void SetCodigo(const std::string &value) { DEPARTAMENTO_ = value; }
    void SetDescripcion(const std::string &value) { DESCRIPCION = value; }
    void SetObservaciones(const std::string &value) { OBSERVACIONES = value; }

    std::string DEPARTAMENTO_;
    std::string DESCRIPCION;
    std::string OBSERVACIONES;

private:
    SqlParams Parametros() const {
        return {{"DEPARTAMENTO_", DEPARTAMENTO_}, {"DESCRIPCION", DESCRIPCION}, {"OBSERVACIONES", OBSERVACIONES}};
    }
    framework::TFilaLeida fila_;
};
