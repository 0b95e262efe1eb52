#pragma once
// Article subfamily (table SUBFAMILIA): the lower level of the article
// classification, under a family, with its own properties (table SUBF_PROP).
//
// The family object belongs to whoever built the subfamily; the subfamily
// reads and writes its code but never frees it. A save is all or nothing
// inside the caller's transaction, its refusal said in Spanish.
#include "catalogue/Propiedad.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TFamilia;
class TArticulo;

class TSubFamilia : public TObjetoGestion {
public:
    TSubFamilia();
    ~TSubFamilia() override;

    void Init() override;
    // SUBFAMILIA_ (required); NOMSF, CTACONSF_VENTAS and CTACONSF_COMPRAS of a
    // joined row first, else NOMBRE, CTACON and CTACON_COMPRAS; then the family
    // part of the row into the family object, when there is one (a row without
    // it leaves the family as it was); FORMULASTOCK when the row has it.
    void SetDatos(const db::Query &ds) override;
    // The row and its properties. Without a family object nothing is written
    // and std::runtime_error is thrown.
    int Insertar(db::Statement &s) override;
    // The row joined to its family; the property set is not read.
    int Consultar(db::Query &q) override;
    // The row, then its SUBF_PROP rows rewritten from the property set,
    // unless the set is as the subfamily was read with (the read does not
    // load it: rewritten, a subfamily read and saved would lose its
    // properties). Any failure reaches the caller, who rolls the transaction
    // back. Without a family object nothing is written and
    // std::runtime_error is thrown.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(SUBFAMILIA_); }
    void SetKeyValue(const db::Value &value) override { SUBFAMILIA_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return {}; }

    int InsertarPropiedades(db::Statement &s);  // one SUBF_PROP row per property, in set order
    int EliminarPropiedades(db::Statement &s);

    // Code, name, accounts, a copy of the properties, the stock formula, the
    // family's code, name and accounts (when both have a family object), the
    // code rules and INCOFER; not the articles.
    TSubFamilia &Assign(const TSubFamilia &otro);
    // Deletes the articles with the parts each holds.
    int ClearArticulos();
    void AddArticulo(std::unique_ptr<TArticulo> articulo);
    int GetNumArticulos() const { return static_cast<int>(Articulos.size()); }

    void SetCodigo(const std::string &codigo) { SUBFAMILIA_ = codigo; }
    void SetNombre(const std::string &nombre) { NOMBRE = nombre; }
    void SetCtaCon(const std::string &cuenta) { CTACON = cuenta; }
    void SetCtaConCompras(const std::string &cuenta) { CTACON_COMPRAS = cuenta; }

    std::string NOMBRE;
    std::string CTACON;          // sales ledger account
    std::string CTACON_COMPRAS;  // purchase ledger account
    std::string FORMULASTOCK;
    double INCOFER = 0;          // offer unit price as an X-for-Y offer's scope entry; not stored here
    TFamilia *Familia = nullptr;  // not owned
    TConjuntoPropiedades Propiedades;
    std::string SUBFAMILIA_;
    // The row it was read from: a save writes back what the object did not change.
    framework::TFilaLeida Fila;

private:
    SqlParams Parametros() const;
    std::vector<std::string> CodigosPropiedades();
    std::optional<std::vector<std::string>> PropiedadesLeidas;  // the set's codes when it was read
    std::vector<std::unique_ptr<TArticulo>> Articulos;
};
