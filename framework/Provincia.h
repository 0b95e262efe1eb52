#pragma once
// A province (keyed by PROVINCIA_ together with PAIS_) with its region and
// country. Read only, like the country.
#include "framework/Municipio.h"
#include "framework/Pais.h"

#include <memory>
#include <string>
#include <vector>

class TProvincia : public TObjetoGestion {
public:
    TProvincia();
    ~TProvincia() override;

    void Init() override;  // the municipalities stay
    void SetDatos(const db::Query &ds) override;
    int Consultar(db::Query &q) override;  // by code and the country's code

    // Code, name, region and statistical area; not the country or the municipalities.
    TProvincia &Assign(const TProvincia &other);
    void SetCodigo(int codigo) { PROVINCIA_ = codigo; }
    void SetNombre(const std::string &nombre) { PROVINCIA = nombre; }
    void SetCodigoAutonomia(int codigo) { AUTONOMIA_ = codigo; }
    void SetNombreAutonomia(const std::string &nombre) { AUTONOMIA = nombre; }
    int ClearMunicipios();

    int PROVINCIA_ = 0;
    std::string PROVINCIA;
    int AUTONOMIA_ = 0;
    std::string AUTONOMIA;
    std::string NUT_III;
    std::unique_ptr<TPais> Pais;
    std::vector<std::unique_ptr<TMunicipio>> Municipios;
};
