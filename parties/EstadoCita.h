#pragma once
// The state of an appointment (table ESTADOCITA, integer key ESTADO_): a
// numbered state with a name, a description and the colour it is shown in.
// The states are data; none is built in.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <string>

class TEstadoCita : public TObjetoGestion {
public:
    TEstadoCita();
    ~TEstadoCita() override;

    void Init() override;
    // The first free state number from 1 up to 99999999; NULL when every
    // one is taken (see parties::PrimerNumeroLibre).
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // estado_, nombre, descripcion and color; a missing column raises out of
    // it. Loaded, not new, not modified.
    void SetDatos(const db::Query &ds) override;
    // The state of ESTADO_; returns the record count.
    int Consultar(db::Query &q) override;
    int Insertar(db::Statement &s) override;    // flags all clear
    int Actualizar(db::Statement &s) override;  // name, description, colour; loaded
    int Eliminar(db::Statement &s) override;    // flags all clear
    db::Value GetKeyValue() const override { return db::Value(static_cast<int>(ESTADO_)); }
    void SetKeyValue(const db::Value &) override {}
    std::string GetDescripcion() const override { return DESCRIPCION; }
    std::string GetDescripcionAux() const override { return {}; }

    void SetCodigo(std::int32_t codigo) { ESTADO_ = codigo; }
    void SetColor(std::int32_t color) { COLOR = color; }

    std::string NOMBRE;
    std::string DESCRIPCION;
    std::int32_t COLOR = 0;
    std::int32_t ESTADO_ = 0;  // 0: no state

protected:
    void TakeKeyFromDataSet() override;  // ESTADO_ from the column "ESTADO_"

private:
    framework::TFilaLeida Fila;  // of the row read, for its update
};

namespace parties {
// The free number of appointments and their states: over the numbers that
// the query's SQL selects in ascending order, the first one from 1 up to
// 99999999 that none holds (numbers below 1 never count); NULL when every one
// is taken (framework::CodigoLibre). The query stays open.
db::Value PrimerNumeroLibre(db::Query &q, const std::string &sql);
}  // namespace parties
