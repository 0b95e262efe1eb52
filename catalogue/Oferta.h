#pragma once
// Base of the offers (promotions): discount, volume and X-for-Y offers. Each
// kind names its own table; the key stays OFERTA_.
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <string>

class TOferta : public TObjetoGestion {
public:
    TOferta();
    ~TOferta() override;

    db::Value GetKeyValue() const override { return db::Value(OFERTA_); }
    void SetKeyValue(const db::Value &value) override { OFERTA_ = value.toInt(); }

    void SetCodigo(std::int32_t codigo) { OFERTA_ = codigo; }
    void SetTipo(std::int32_t tipo) { TIPO_ = tipo; }
    void SetCodigoPromocion(const std::string &codigo) { CODIGO_PROMOCION = codigo; }

    std::int32_t OFERTA_ = 0;
    std::int32_t TIPO_ = 0;  // 1 discount, 2 X-for-Y, 3 volume
    std::string CODIGO_PROMOCION;
};
