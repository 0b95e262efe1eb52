#include "framework/Redondeo.h"

#include <cfenv>
#include <cmath>

namespace framework {

namespace {
thread_local int profundidad = 0;
}

TRedondeoDirigido::TRedondeoDirigido() : modoLlamante_(std::fegetround()) { ++profundidad; }

TRedondeoDirigido::~TRedondeoDirigido() {
    if (--profundidad == 0) std::fesetround(modoLlamante_);
}

void TRedondeoDirigido::Arriba() { std::fesetround(FE_UPWARD); }
void TRedondeoDirigido::Abajo() { std::fesetround(FE_DOWNWARD); }
void TRedondeoDirigido::Cercano() { std::fesetround(FE_TONEAREST); }

double RedondeoSimple(double x, int decimales) {
    // The step as the literal it is (0.01 for cents), not a power computed
    // under the direction in force.
    static const double pasos[] = {1, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001};
    const double paso = decimales >= 0 && decimales <= 6 ? pasos[decimales] : std::pow(10.0, -decimales);
    double t = x / paso;
    t = x < 0 ? t - 0.5 : t + 0.5;
    return std::trunc(t) * paso;
}

}  // namespace framework
