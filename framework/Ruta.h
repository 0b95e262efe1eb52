#pragma once
// Delivery route (table RUTA, codes of at most 5 characters).
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TRuta : public TObjetoGestion {
public:
    TRuta();
    ~TRuta() override;

    void Init() override;
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;
    // What the route still holds as read is written as the row held it (a
    // NULL description). The writes refuse with a db::Error that names the
    // route in Spanish.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(RUTA_); }
    void SetKeyValue(const db::Value &value) override { RUTA_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCRIPCION; }

    TRuta &Assign(const TRuta &other);
    void SetCodigo(const std::string &codigo) { RUTA_ = codigo; }

    std::string RUTA_;
    std::string DESCRIPCION;

private:
    SqlParams Parametros() const { return {{"RUTA_", RUTA_}, {"DESCRIPCION", DESCRIPCION}}; }
    framework::TFilaLeida fila_;
};
