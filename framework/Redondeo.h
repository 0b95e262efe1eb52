#pragma once
// Directed rounding for the amount computations of the stock documents and
// the invoices, beside RoundDecimals (half away from zero).
//
// The line and totals computations round their arithmetic toward +infinity
// (toward -infinity while a line of negative quantity is computed). Inside
// one computation the direction a step leaves holds for the steps after it:
// a document's totals sum a line under the direction that line's computation
// left. The caller's own mode comes back when the outermost computation of
// the thread returns. Sources that compute under a direction are compiled
// with -frounding-math so that the compiler keeps the mode in force.
namespace framework {

class TRedondeoDirigido {
public:
    // The first guard alive in the thread remembers the caller's mode.
    TRedondeoDirigido();
    // The last one to end gives the caller's mode back; an inner one leaves
    // the direction as its steps set it.
    ~TRedondeoDirigido();
    TRedondeoDirigido(const TRedondeoDirigido &) = delete;
    TRedondeoDirigido &operator=(const TRedondeoDirigido &) = delete;

    static void Arriba();   // toward +infinity
    static void Abajo();    // toward -infinity
    static void Cercano();  // to nearest

private:
    int modoLlamante_;
};

// The simple decimal rounding of the amounts: the integer part of
// x / 10^-decimales + 0.5 (- 0.5 for a negative x), times 10^-decimales,
// each operation under the direction in force.
double RedondeoSimple(double x, int decimales = 2);

}  // namespace framework
