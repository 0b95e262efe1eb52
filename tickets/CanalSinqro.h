#pragma once
// A sales channel of the online-ordering platform (table SINQRO_CANAL, integer
// key CANAL_): the platform knows it by SINQ_CANAL_, the market code of its
// orders. A channel names the customer and the place its orders are served
// to, a payment method and three switches that are stored and read only.
#include "framework/TObjetoGestion.h"
#include "parties/Cliente.h"
#include "tickets/Localizador.h"

#include <cstddef>
#include <memory>
#include <string>

class TCanalSinqro : public TObjetoGestion {
public:
    TCanalSinqro();
    ~TCanalSinqro() override;

    // Every member back to empty, with a new customer and a new place.
    void Init() override;
    // Init, then the channel's columns that the row has (a missing one
    // leaves its member as Init left it); marked loaded.
    void SetDatos(const db::Query &ds) override;
    // CLIENTE_ and LOCALIZADOR_ NULL when there is none.
    int Insertar(db::Statement &s) override;
    // Reads the channel of Codigo, then its customer and its place on the same
    // query. Returns the channel rows found.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;
    // CLIENTE_ and LOCALIZADOR_ as they are: 0 and the empty text for none.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(Codigo); }
    void SetKeyValue(const db::Value &value) override { Codigo = value.toInt(); }

    // As Consultar, by the platform's code SinqCanal. A code longer than
    // SINQ_CANAL_ holds names no channel: 0, and the engine is not asked.
    int ConsultarPorSinqCanal(db::Query &q);
    static constexpr std::size_t kAnchoSinqCanal = 50;  // SINQ_CANAL_, in characters

    void SetCodigo(int value) { Codigo = value; }
    void SetSinqCanal(const std::string &value) { SinqCanal = value; }
    void SetNombre(const std::string &value) { Nombre = value; }

    int Codigo = 0;              // CANAL_
    std::string SinqCanal;       // SINQ_CANAL_
    std::string Nombre;          // NOMBRE
    std::string Descripcion;     // DESCRIPCION
    bool Aviso = true;           // AVISO
    bool ComandaAuto = true;     // COMANDA_AUTO
    bool AceptaAuto = true;      // ACEPTA_AUTO
    std::string FormaPago;       // FORMA_PAGO, trimmed
    std::unique_ptr<TCliente> Cliente;          // CLIENTE_
    std::unique_ptr<TLocalizador> Localizador;  // LOCALIZADOR_

private:
    int ConsultarPor(db::Query &q, const std::string &where, const SqlParams &params);
    SqlParams Parametros(bool nulos) const;
};
