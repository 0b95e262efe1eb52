#pragma once
// Article (table ARTICULO).
//
// The subfamily, family, unit, VAT type and supplier are the article's but its
// destructor leaves them alone: whoever deletes an article frees them first
// (LiberarArticulo does it for the articles the lists of devices and
// subfamilies own). The brand is the article's own.
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TSubFamilia;
class TFamilia;
class TMagnitud;
class TIva;
class TProveedor;
class TMarca;

class TArticulo : public TObjetoGestion {
public:
    TArticulo();
    ~TArticulo() override;
    void Init() override;
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(ARTICULO_); }
    void SetKeyValue(const db::Value &value) override { ARTICULO_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }

    void SetCodigo(const std::string &codigo) { ARTICULO_ = codigo; }
    void SetNombre(const std::string &nombre) { NOMBRE = nombre; }

    std::string ARTICULO_;
    std::string NOMBRE;
    TSubFamilia *SubFamilia = nullptr;
    TFamilia *Familia = nullptr;
    TMagnitud *Magnitud = nullptr;
    TIva *Iva = nullptr;
    TProveedor *Proveedor = nullptr;
    std::unique_ptr<TMarca> Marca;
};

// Deletes an article together with the parts it holds: its subfamily and that
// subfamily's family, its own family, its unit, its VAT type and its supplier.
// A family shared by the article and its subfamily is deleted once.
void LiberarArticulo(std::unique_ptr<TArticulo> articulo);
