#pragma once
// A voucher issued at the point of sale (table VALE, integer key VALE_): an
// amount, the percentage of it that applies, issue and expiry dates, the
// customer it went to and the register that issued it. Numbered from 1 to
// 9999 by the first gap. Two terminals that draw a number at the same time
// may draw the same one: VALE's key refuses the second insert, and the
// caller gets a db::Error that says so in Spanish, naming the voucher.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"
#include "treasury/Caja.h"

#include <string>

class TVale : public TObjetoGestion {
public:
    TVale();
    ~TVale() override;

    // Every field back to its default but DELEGACION; new set, the other
    // flags and the issued flag cleared.
    void Init() override;
    // The lowest positive number not in use, never above 9999; NULL when 1
    // to 9999 are all taken. The query stays open.
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // Every column is read; a data set lacking one fails with its field error.
    void SetDatos(const db::Query &ds) override;
    // Found: the record count; not found: 0 and the voucher unchanged.
    int Consultar(db::Query &q) override;
    // The amount goes to IMPORTE and IMPORTE_ORIG; no cancellation date; no
    // expiry (NULL) when the expiry date is not after the zero date.
    int Insertar(db::Statement &s) override;
    // IMPORTE_ORIG from the amount-at-issue field; the cancellation date is
    // not written. What the voucher still holds as read is written as the
    // row held it (a NULL, a flag "s", a customer or register left NULL).
    int Actualizar(db::Statement &s) override;
    int Eliminar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(VALE_); }
    void SetKeyValue(const db::Value &value) override { VALE_ = value.toInt(); }

    static constexpr int MaxNumero = 9999;

    // Fields, in this order.
    bool Emitido = false;  // this object inserted its row
    int TIPO = 0;
    int VALE_ = 0;
    int CLIENTE_ = 0;  // 0: no customer (stored as 0, not NULL)
    double IMPORTE = 0.0;
    double IMPORTE_ORIG = 0.0;
    double PORAPLICA = 100.0;
    db::DateTime FECHAEXPED;
    db::DateTime CADUCIDAD;         // day 0: none
    db::DateTime FECHACANCELACION;  // read only
    TCaja Caja;                     // only its number (CAJA_) is read and written
    bool SINCRONIZADO = false;
    db::DateTime TIMEUPDATE;
    int DELEGACION = 0;  // the branch; Init keeps it
    std::string OBSERVACIONES;

private:
    SqlParams Parametros() const;
    // The update's: Parametros with IMPORTE_ORIG.
    SqlParams ParametrosActualizar() const;
    framework::TFilaLeida fila_;
};
