#pragma once
// An X-for-Y offer (table OFERTA_XY): of every X units of its scope Y are
// paid and the other X - Y benefit (DTO percent off, 100 by default, or an
// entry's INCOFER as their unit price). In the two-for-one mode
// (TIPO2X1DTOARTCHECKED) X and Y are 2 and 1 and the benefit goes to the
// entries marked APLICADTO. Its scope rows carry APLICADTO and INCOFER.
//
// Aplicar merges the document's lines of the target article (or of each
// article of the target subfamily) into one paid line and one free line
// whose text tells the offer ("CAÑA 3x2").
#include "catalogue/Oferta.h"

class TLineaVenta;

class TOfertaXY : public TOferta {
public:
    TOfertaXY();
    ~TOfertaXY() override;

    void Init() override;
    // OFERTA_, then each column the row has; TIPO_ 2 unless the row says
    // otherwise. The two-for-one mode forces X 2 and Y 1.
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Actualizar(db::Statement &s) override;
    // By target subfamily when set, else by target article when set, else
    // nothing. The line list is replaced only at the end: a failure leaves
    // it as it was and is dropped.
    void Aplicar(TDocumentoVenta &documento) override;

    // Whether the first entry with the code exists and, with soloMarcadas,
    // has APLICADTO above 0 (later entries with the code are not looked at).
    bool ContieneArticulo(const std::string &codigo, bool soloMarcadas) const;
    bool ContieneSubFamilia(const std::string &codigo, bool soloMarcadas) const;
    bool ContieneMarca(const std::string &codigo, bool soloMarcadas) const;
    using TOferta::ContieneArticulo;
    using TOferta::ContieneMarca;
    using TOferta::ContieneSubFamilia;

    // Kept lines in order, then a paid line (a copy of the last line of the
    // target article) and a free line; lines merged away are freed.
    void AplicarPorArticulo(TDocumentoVenta &documento);
    // Kept lines in order, then per article of the subfamily (in the order
    // of its first line) a paid line copied from its first line and a free
    // line; lines merged away are freed.
    void AplicarPorSubFamilia(TDocumentoVenta &documento);
    // trunc(cantidad / X) × (X − Y); 0 when X ≤ 0, never below 0.
    double GetUnidadesGratis(double cantidad) const;

    int X = 0;          // units taken
    int Y = 0;          // units paid
    double DTO = 100.0; // percentage off a benefited unit
    bool TIPO2X1DTOARTCHECKED = false;  // two-for-one, benefit on the marked entries

private:
    // The paid line P: a copy of `origen` with `total - free` units; the free
    // line F: a copy of P with the free units, price 0 and the offer's text
    // (none when there are no free units). Both with their amounts.
    void LineasFusionadas(TDocumentoVenta &documento, const TLineaVenta &origen, double total,
                          std::vector<std::unique_ptr<TLineaVenta>> &resultado) const;
};
