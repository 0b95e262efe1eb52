#pragma once
// A country with its provinces. Read only: it is filled by its own Consultar
// or SetDatos and never written through the generic statements.
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>
#include <vector>

class TProvincia;

class TPais : public TObjetoGestion {
public:
    TPais();
    ~TPais() override;

    // 724 "España" "ES" "ESP", no provinces.
    void Init() override;
    // Loads the country of the current row and then its provinces from the
    // rows that follow, one per province; leaves the data set on the first row
    // of another country or at its end.
    void SetDatos(const db::Query &ds) override;
    int Consultar(db::Query &q) override;

    TPais &Assign(const TPais &other);  // code, name and ISO codes, not the provinces
    void SetCodigo(int codigo) { PAIS_ = codigo; }
    void SetNombre(const std::string &nombre) { PAIS = nombre; }
    int ClearProvincias();
    int GetNumProvincias() const { return static_cast<int>(Provincias.size()); }
    TProvincia *GetProvincia(int index) const;  // throws std::out_of_range

    int PAIS_ = 724;
    std::string ISO3166_3;
    std::string ISO3166_2;
    std::string PAIS;
    std::vector<std::unique_ptr<TProvincia>> Provincias;
};
