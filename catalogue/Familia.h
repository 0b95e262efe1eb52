#pragma once
// Article family (table FAMILIA): the upper level of the article
// classification. A family is also a collection of subfamilies: Cargar
// appends every subfamily of the table.
#include "catalogue/SubFamilia.h"
#include "framework/ConjuntoBaseClass.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TFamilia : public TObjetoGestion, public TConjunto<TSubFamilia> {
public:
    TFamilia();
    ~TFamilia() override;

    void Init() override;
    // FAMILIA_ (required); the aliased NOMFAM, CTACONF_VENTAS and
    // CTACONF_COMPRAS of a joined row first, else NOMBRE, CTACON and CTACON_COMPRAS.
    void SetDatos(const db::Query &ds) override;
    // Stores the code upper-cased and keeps the object on the stored code.
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;  // errors reach the caller
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(FAMILIA_); }
    void SetKeyValue(const db::Value &value) override { FAMILIA_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return {}; }

    // Appends one subfamily per row of SUBFAMILIA, whatever its family, by
    // code; the list is not emptied first and the subfamilies get no family.
    int Cargar(db::Query &q) override;
    TSubFamilia *GetSubFamilia(int index) { return GetItem(index); }

    // Code, name and both accounts; not the subfamilies.
    TFamilia &Assign(const TFamilia &otro);
    void SetCodigo(const std::string &codigo) { FAMILIA_ = codigo; }
    void SetNombre(const std::string &nombre) { NOMBRE = nombre; }

    std::string FAMILIA_;
    std::string NOMBRE;
    std::string CTACON;          // sales ledger account
    std::string CTACON_COMPRAS;  // purchase ledger account
    // The row it was read from: a save writes back what the object did not change.
    framework::TFilaLeida Fila;

private:
    SqlParams Parametros() const;
};
