#pragma once
// A count of the cash in a drawer: how many pieces of each euro coin and note.
// A plain record; the cash movement that carries it stores the counts.
class TRecuentoSaldoFinal {
public:
    void Init() { *this = TRecuentoSaldoFinal(); }

    int CANT001C = 0, CANT002C = 0, CANT005C = 0, CANT010C = 0, CANT020C = 0, CANT050C = 0;
    int CANT001E = 0, CANT002E = 0, CANT005E = 0, CANT010E = 0, CANT020E = 0, CANT050E = 0;
    int CANT100E = 0, CANT200E = 0, CANT500E = 0;
};
