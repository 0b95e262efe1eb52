#pragma once
// A discount offer (table OFERTA_DTO): the articles of its scope are sold at
// a fixed unit price (PRECIO, when above 0) or with a percentage discount (DTO).
// Choosing the offer for a line (scope, validity, hours) is the document's;
// Aplicar prices the document's last line.
#include "catalogue/Oferta.h"

class TOfertaDto : public TOferta {
public:
    TOfertaDto();
    ~TOfertaDto() override;

    void Init() override;
    // OFERTA_, then each column the row has (partial rows load); TIPO_ 1
    // unless the row says otherwise.
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    // 0 when the code is not stored (nothing changes); else the scope rows
    // read, or 1 for an offer without them.
    int Consultar(db::Query &q) override;
    int Actualizar(db::Statement &s) override;
    // The fixed price when PRECIO > 0, else the discount when DTO > 0, on the
    // last line; a document without lines or any failure changes nothing more.
    void Aplicar(TDocumentoVenta &documento) override;

    // The last line's unit price becomes PRECIO, the line is on offer, its
    // amounts are recomputed and the document's BASE moves by the change of
    // the line's amount (price difference times quantity).
    void AplicarPrecio(TDocumentoVenta &documento);
    // The last line gets DTO: text + " " + DTO ("###0.00") + "%", DTO,
    // IMPDTO, CUANTIADTO, on offer, amounts recomputed, BASE lowered by
    // the discount. A line of quantity 0 is left as it is.
    void AplicarDescuento(TDocumentoVenta &documento);

    double DTO = 0;     // discount percentage
    double PRECIO = 0;  // fixed unit price; above 0 it takes precedence over DTO
};
