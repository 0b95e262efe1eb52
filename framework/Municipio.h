/*
 * Holds a municipality's numeric code and its name, with code 0 and an empty name as the blank
 * state that both construction and Init give.
 */
#pragma once
// A municipality: a plain value held by addresses.
#include <string>

class TMunicipio {
public:
    TMunicipio() = default;
    ~TMunicipio() = default;

    TMunicipio &Assign(const TMunicipio &other) {
        MUNICIPIO_ = other.MUNICIPIO_;
        MUNICIPIO = other.MUNICIPIO;
        return *this;
    }
    void Init() {
        MUNICIPIO_ = 0;
        MUNICIPIO.clear();
    }
    void SetCodigo(int codigo) { MUNICIPIO_ = codigo; }
    void SetNombre(const std::string &nombre) { MUNICIPIO = nombre; }

    int MUNICIPIO_ = 0;
    std::string MUNICIPIO;
};
