#include "invoices/FacturaDirectaSalida.h"

TFacturaDirectaSalida::TFacturaDirectaSalida() { NombreClase = "TFacturaDirectaSalida"; }

TFacturaDirectaSalida::~TFacturaDirectaSalida() = default;
