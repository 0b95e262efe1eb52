#pragma once
// A customer's loyalty card. It has no table of its own: it lives in the
// customer's row of CLIENTE (key TFIDE_NUMERO_, columns TFIDE_*). The card
// owns its type; the customer that holds it is a back reference.
//
// The customer's own insert and update write the card's columns with the
// rest of its row; the card's Actualizar and Eliminar touch only the card's
// columns of the owning customer's row. Reads and writes run on the caller's
// query or statement and transaction; nothing commits.
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"
#include "parties/TipoTarjetaFidelizacion.h"

#include <memory>
#include <string>

class TCliente;

class TTarjetaFidelizacion : public TObjetoGestion {
public:
    TTarjetaFidelizacion();
    ~TTarjetaFidelizacion() override;

    void Init() override;  // the type too; the owning customer stays
    // The card columns the row holds (TFIDE_ACTIVA NULL reads as inactive),
    // CLIENTE_, and with TFIDE_TIPO_ the type's code and the type's columns
    // of the same row (not its rules). A failed read stops there silently and
    // leaves the flags.
    void SetDatos(const db::Query &ds) override;
    // The customer's own insert writes the card: nothing here, 0.
    int Insertar(db::Statement &) override { return 0; }
    // The first customer row carrying the card's number, then its type with
    // the rules. Returns the rows carrying the number.
    int Consultar(db::Query &q) override;
    // Clears the card columns of the owning customer's row; the card in
    // memory stays.
    int Eliminar(db::Statement &s) override;
    // Writes type, balances, date and active flag into the owning customer's
    // row if it still carries the card's number (the number is never written;
    // the points balance as a change of the balance stored now, so points
    // another terminal redeemed or earned since the read stay),
    // and marks the row for synchronising again (SINCRONIZADO 'N') when one of
    // them changed: a card saved unchanged leaves the row as it was.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(TFIDE_NUMERO_); }
    void SetKeyValue(const db::Value &value) override { TFIDE_NUMERO_ = value.toString(); }

    // Everything but the owning customer, the type deeply with its rules.
    void Assign(const TTarjetaFidelizacion &otro);

    std::string TFIDE_NUMERO_;
    int TFIDE_SALDO = 0;                   // points balance
    int TFIDE_SALDO_CONSOL = 0;            // consolidated balance
    db::DateTime TFIDE_FECHA_CONSOL;       // its date; 0: none
    bool TFIDE_ACTIVA = true;
    int CLIENTE_ = 0;                      // the customer row the card was last loaded from
    TCliente *Cliente = nullptr;           // owning customer, not owned; keys the card's writes
    std::unique_ptr<TTipoTarjetaFidelizacion> TFIDE_TIPO_;  // always present

private:
    // The customer whose row the card's writes change: the owner's code, else
    // the code the card was loaded from; std::runtime_error with neither.
    int ClienteDeLaTarjeta() const;
    SqlParams Parametros() const;  // the card's columns as Actualizar binds them
    framework::TFilaLeida Fila;  // of the row read, for its update
};
