#include "invoices/FacturaDirectaEntrada.h"

TFacturaDirectaEntrada::TFacturaDirectaEntrada() { NombreClase = "TFacturaDirectaEntrada"; }

TFacturaDirectaEntrada::~TFacturaDirectaEntrada() = default;
