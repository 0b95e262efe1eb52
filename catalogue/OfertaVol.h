#pragma once
// A volume offer (table OFERTA_VOL): a fixed unit price or a percentage
// discount once the units of its scope reach VOLVENTAMIN (and stay within
// VOLVENTAMAX when it is above 0). The document tests the volume; Aplicar
// prices the last line exactly as a discount offer does (OfertaDto.h).
#include "catalogue/Oferta.h"

class TOfertaVol : public TOferta {
public:
    TOfertaVol();
    ~TOfertaVol() override;

    void Init() override;
    // OFERTA_, then each column the row has; TIPO_ 3 unless the row says otherwise.
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Actualizar(db::Statement &s) override;
    void Aplicar(TDocumentoVenta &documento) override;

    void AplicarPrecio(TDocumentoVenta &documento);
    void AplicarDescuento(TDocumentoVenta &documento);

    double VOLVENTAMIN = 0;  // least units, included
    double VOLVENTAMAX = 0;  // most units, included; 0: no upper bound
    double DTO = 0;          // discount percentage
    double PRECIO = 0;       // fixed unit price; above 0 it takes precedence over DTO
};
