#pragma once
// A prospective customer (table POSIBLECLIENTE, integer key POSIBLECLIENTE_):
// a party that customer orders and sales quotes name before it is a customer.
// It keeps its name, address, phones, remarks, the seller who looks after it,
// its registration date and, once converted, the code of the customer it
// became (CLIENTE_, NULL until then).
#include "db/DateTime.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TCliente;
class TVendedor;

class TPosibleCliente : public TObjetoGestion {
public:
    TPosibleCliente();  // empty texts, FECHAALTA 0; not Init: the root's flags stand
    ~TPosibleCliente() override;

    // Texts empty, FECHAALTA now, province, country, seller and customer reset; new.
    void Init() override;
    // The first code from 1 not taken by the walk over the stored codes;
    // none (a NULL value) when the walk reaches 9999 and 9999 is taken.
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // Loads the row: every column the prospect reads must be there (TIPODOCUMENTO
    // only when present). The province's and, with a country code, the
    // country's names are taken too, so a read and save keeps them. A failed
    // read stops the load there, silently; the flags then stay.
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;  // errors reach the caller
    // FECHAALTA 0 becomes now first (in the object too).
    int Insertar(db::Statement &s) override;
    // The row of the code (the customer link reset first); 0: nothing changes.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;  // clears the flags even without a row
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(POSIBLECLIENTE_); }
    void SetKeyValue(const db::Value &value) override { POSIBLECLIENTE_ = value.toInt(); }
    std::string GetDescripcion() const override { return NOMBRE; }

    // Every field, the seller, the customer, the province and the country; not the flags.
    TPosibleCliente &Assign(const TPosibleCliente &other);
    void SetCodigo(int codigo) { POSIBLECLIENTE_ = codigo; }
    void SetFechaAlta(db::DateTime value) { FECHAALTA = value; }

    int POSIBLECLIENTE_ = 0;
    std::string NIF;
    std::string NOMBRE;
    std::string DIRECCION;
    std::string POBLACION;
    std::string PROVINCIA;  // province name as read; the writes take Provincia's
    std::string PAIS;       // country name as read; the writes take Pais's
    std::string EMAIL;
    std::string CPOSTAL;
    std::string TLFFIJO;
    std::string TLFMOVIL;
    std::string FAX;
    std::string OBSERVACIONES;
    std::string NOMCOMERCIAL;
    db::DateTime FECHAALTA;
    TProvincia Provincia;  // PROVINCIA_; its own country takes PAIS_
    TPais Pais;            // PAIS_
    std::string TIPODOCUMENTO;
    std::unique_ptr<TVendedor> Vendedor;  // VENDEDOR_CLI
    std::unique_ptr<TCliente> Cliente;    // CLIENTE_: the customer it became, 0 while none

private:
    void LeerDatos(const db::Query &ds);  // errors reach the caller
    SqlParams ParametrosFila() const;
    framework::TFilaLeida Fila;  // of the row Consultar read, for its update
};
