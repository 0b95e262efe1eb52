#pragma once
// A count of the cash in a drawer: how many pieces of each euro coin and note,
// from 1 cent to 500 euros. A plain record; the cash movement that carries it
// stores the counts in its own row (CANT001C … CANT500E). Nothing checks a
// count: a negative one is kept as it is.
class TRecuentoSaldoFinal {
public:
    void Init() { *this = TRecuentoSaldoFinal(); }

    void SetCant001C(int value) { CANT001C = value; }
    void SetCant002C(int value) { CANT002C = value; }
    void SetCant005C(int value) { CANT005C = value; }
    void SetCant010C(int value) { CANT010C = value; }
    void SetCant020C(int value) { CANT020C = value; }
    void SetCant050C(int value) { CANT050C = value; }
    void SetCant001E(int value) { CANT001E = value; }
    void SetCant002E(int value) { CANT002E = value; }
    void SetCant005E(int value) { CANT005E = value; }
    void SetCant010E(int value) { CANT010E = value; }
    void SetCant020E(int value) { CANT020E = value; }
    void SetCant050E(int value) { CANT050E = value; }
    void SetCant100E(int value) { CANT100E = value; }
    void SetCant200E(int value) { CANT200E = value; }
    void SetCant500E(int value) { CANT500E = value; }

    int CANT001C = 0, CANT002C = 0, CANT005C = 0, CANT010C = 0, CANT020C = 0, CANT050C = 0;
    int CANT001E = 0, CANT002E = 0, CANT005E = 0, CANT010E = 0, CANT020E = 0, CANT050E = 0;
    int CANT100E = 0, CANT200E = 0, CANT500E = 0;
};
