#include "update/Actualizacion.h"

#include "update/Version.h"

TPrograma::TPrograma() = default;
TPrograma::~TPrograma() = default;

TActualizacion::TActualizacion() : Fecha(db::DateTime::now()) {}
TActualizacion::~TActualizacion() = default;
