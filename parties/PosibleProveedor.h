#pragma once
// A prospective supplier (table POSIBLEPROVEEDOR, text key POSIBLEPROVEEDOR_
// of up to 8 characters): a party that purchase quotes and orders name before
// it is a supplier, with the code of the supplier it became once converted
// (PROVEEDOR_, NULL until then).
#include "db/DateTime.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TProveedor;
class TVendedor;

class TPosibleProveedor : public TObjetoGestion {
public:
    TPosibleProveedor();  // empty texts, FECHAALTA 0; not Init: the root's flags stand
    ~TPosibleProveedor() override;

    // Texts empty, FECHAALTA now, province, country, seller and supplier reset; new.
    void Init() override;
    // Loads the row; every column must be there. A failed read reaches the
    // caller with what was read so far taken and the flags unchanged.
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;  // errors reach the caller
    int Insertar(db::Statement &s) override;  // FECHAALTA always becomes now
    // The row of the code (the supplier link reset first); 0: nothing changes.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;  // clears the flags even without a row
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(POSIBLEPROVEEDOR_); }
    void SetKeyValue(const db::Value &value) override { POSIBLEPROVEEDOR_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }

    // Every field, the seller, the supplier, the province and the country; not the flags.
    TPosibleProveedor &Assign(const TPosibleProveedor &other);
    void SetCodigo(const std::string &codigo) { POSIBLEPROVEEDOR_ = codigo; }
    void SetFechaAlta(db::DateTime value) { FECHAALTA = value; }

    std::string POSIBLEPROVEEDOR_;
    std::string NIF;
    std::string NOMBRE;
    std::string DIRECCION;
    std::string POBLACION;
    std::string PROVINCIA;  // read from and written to PROVINCIA
    std::string PAIS;       // read from and written to PAIS
    std::string EMAIL;
    std::string CPOSTAL;
    std::string TLFFIJO;
    std::string TLFMOVIL;
    std::string FAX;
    std::string OBSERVACIONES;
    db::DateTime FECHAALTA;
    TProvincia Provincia;  // PROVINCIA_; its own country takes PAIS_
    TPais Pais;            // PAIS_
    std::unique_ptr<TVendedor> Vendedor;      // VENDEDOR_PRO
    std::unique_ptr<TProveedor> Proveedor;    // PROVEEDOR_: the supplier it became, empty while none

private:
    SqlParams ParametrosFila() const;
    framework::TFilaLeida Fila;  // of the row Consultar read, for its update
};
