#pragma once
// A shipping method (table FORMAENVIO, text key FORMAENVIO_ of up to 8
// characters): a description and the carrier's company data with its ROPO
// code. Delivery notes hold one and load it from their own joined row.
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TMunicipio;

class TFormaEnvio : public TObjetoGestion {
public:
    TFormaEnvio();  // empty texts; not Init: the root's flags stand
    ~TFormaEnvio() override;

    void Init() override;  // every text empty, the code included; new
    // The code and the description always (a missing one raises); every
    // other column only when present. The province's and, with a country
    // code, the country's names are taken too, so a read and save keeps them.
    void SetDatos(const db::Query &ds) override;
    int Consultar(db::Query &q) override;  // 0: nothing changes
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    int Eliminar(db::Statement &s) override;  // clears the flags even without a row
    db::Value GetKeyValue() const override { return db::Value(FORMAENVIO_); }
    void SetKeyValue(const db::Value &value) override { FORMAENVIO_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCRIPCION; }

    // Texts, province, country, municipality and ROPO; not the flags.
    TFormaEnvio &Assign(const TFormaEnvio &other);

    std::string FORMAENVIO_;
    std::string DESCRIPCION;
    std::string RAZONSOCIAL;  // the carrier's legal name
    std::string NIF;
    std::string DIRECCION;
    std::string POBLACION;
    std::string CPOSTAL;
    TProvincia Provincia;  // Provincia_ and the name written to Provincia
    TPais Pais;            // Pais_ and the name written to Pais
    std::string TLF1;
    std::string TLF2;
    std::string EMAIL;
    std::string FAX;
    std::string ROPO;
    std::unique_ptr<TMunicipio> Municipio;  // always present

private:
    // Both statements' parameters; the phones under the names each one uses.
    SqlParams ParametrosFila(const char *telefono1, const char *telefono2) const;
    framework::TFilaLeida Fila;  // of the row read, for its update
};
