#pragma once
// The invoice issued at a point of sale (document type 12, table FACTURA):
// a sales document of a shift, with sale lines like a ticket's.
#include "documents/DocumentoVenta.h"

class TFacturaTPV : public TDocumentoVenta {
public:
    TFacturaTPV();
    ~TFacturaTPV() override;

    // The invoice's reading and writing: nothing yet, each answers 0 (none).
    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    void Init() override;
    void Reservado13() override {}
    std::string GetDescripcion() const override { return {}; }
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;
    int ConsultarLineas(db::Query &q) override;
    int EliminarLineas(db::Statement &s) override;

    bool LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                      bool &divisionSimple) const override;
    int GetInicioIdCliBono() const override { return InicioIdCliBono; }
    int GetDelegacion() const override { return Delegacion; }

    int InicioIdCliBono = 0;  // numbering block of the customer vouchers issued
    int Delegacion = -1;      // branch stored with them (-1: none)
};
