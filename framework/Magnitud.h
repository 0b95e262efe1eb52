#pragma once
// Unit of measure (table MAGNITUD, codes of at most 2 characters).
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TMagnitud : public TObjetoGestion {
public:
    TMagnitud();
    ~TMagnitud() override;

    void Init() override;
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    // What the unit still holds as read is written as the row held it (a
    // NULL, a flag "s"). The writes refuse with a db::Error that names the
    // unit in Spanish.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(MAGNITUD_); }
    void SetKeyValue(const db::Value &value) override { MAGNITUD_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCRIPCION; }
    std::string GetDescripcionAux() const override { return {}; }

    TMagnitud &Assign(const TMagnitud &other);
    void SetCodigo(const std::string &codigo) { MAGNITUD_ = codigo; }
    void SetPorCajas(bool value) { PORCAJAS = value; }

    std::string MAGNITUD_;
    std::string DESCRIPCION;
    bool SEXAGESIMAL = false;
    bool PORCAJAS = false;  // quantities counted in boxes
    std::string RETO_CODUD;

private:
    SqlParams Parametros() const;
    framework::TFilaLeida fila_;
};
