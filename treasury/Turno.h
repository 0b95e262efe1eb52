#pragma once
// A work shift of a cash register: the shift number TURNO and its opening
// date-time, which with the register's CAJA_ identify the shift (CAJATURNO)
// in the tables that record sales. Every sales and purchase document embeds
// one. The shift owns its register, two final cash counts and its set of cash
// movements; it reads and writes nothing itself.
#include "db/DateTime.h"
#include "parties/Vendedor.h"

#include <memory>

class TCaja;
class TRecuentoSaldoFinal;
class TConjuntoMovimientosCaja;

class TTurno {
public:
    TTurno();
    ~TTurno();
    TTurno(const TTurno &) = delete;
    TTurno &operator=(const TTurno &) = delete;

    void SetTurno(int value) { TURNO = value; }
    void SetFechaApertura(db::DateTime value) { FECHA_APERTURA = value; }

    int TURNO = 0;
    db::DateTime FECHA_APERTURA;
    // Kept for the treasury and document code that embeds the shift; the
    // shift itself never reads them.
    db::DateTime HoraApertura;  // the opening time of day
    double Valor2 = 0.0;
    double Valor3 = 0.0;
    double Valor4 = 0.0;
    TVendedor Vendedor;
    TVendedor Vendedor2;
    bool Indicador1 = false;
    bool Indicador2 = false;
    std::unique_ptr<TCaja> Caja;
    std::unique_ptr<TRecuentoSaldoFinal> RecuentoSaldoFinal;
    std::unique_ptr<TConjuntoMovimientosCaja> MovimientosCaja;  // its shift is this one
    std::unique_ptr<TRecuentoSaldoFinal> RecuentoSaldoFinal2;
};
