#pragma once
// Article brand (table MARCA). Every article owns one; offers and loyalty
// rules that apply to a brand build one.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TMarca : public TObjetoGestion {
public:
    TMarca();
    ~TMarca() override;

    void Init() override;
    void SetDatos(const db::Query &ds) override;  // MARCA_, MARCA and DESCRIPCION, all required
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(MARCA_); }
    void SetKeyValue(const db::Value &value) override { MARCA_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCRIPCION; }  // not the name
    std::string GetDescripcionAux() const override { return {}; }

    // Code, name, description, the code rules and INCOFER.
    TMarca &Assign(const TMarca &otro);
    void SetCodigo(const std::string &codigo) { MARCA_ = codigo; }
    void SetNombre(const std::string &nombre) { MARCA = nombre; }

    std::string MARCA_;
    std::string MARCA;  // the brand's name
    std::string DESCRIPCION;
    double INCOFER = 0;  // offer unit price as an X-for-Y offer's scope entry; not stored here

    // The row it was read from: a save writes back what the object did not change.
    framework::TFilaLeida Fila;

private:
    SqlParams Parametros() const;
};
