#pragma once
// A printer (table IMPRESORA): the system printer that prints for it, the
// cash drawer, the report formats of every printed document, the ticket
// copies, the byte sequences that open the drawer and cut the paper, and the
// room it serves. Articles are routed to printers through ARTIMPRE.
#include "catalogue/DispositivoSalida.h"

#include <cstdint>
#include <string>

class TImpresora : public TDispositivoSalida {
public:
    TImpresora();
    ~TImpresora() override;

    // Empties code, name, IMPSISTEMA and SALON_ and frees the routed articles;
    // formats, copies, sequences and flags keep their values.
    void Init() override;
    void SetDatos(const db::Query &ds) override;  // every column; SALON_ NULL reads 0
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    // The row whose IMPSISTEMA (porImpresoraSistema) or code matches: takes
    // its code, nothing else. Without ordering, the first row the engine gives.
    bool Buscar(db::Query &q, bool porImpresoraSistema) override;

    // Every setting of the other printer; empties the routed articles.
    TImpresora &Assign(const TImpresora &otro);

    // Default byte sequences: ESC p 0 25 255 (drawer pin 2) and GS V 0 (full cut).
    static constexpr const char *SecuenciaCajonInicial = "27,112,48,25,255";
    static constexpr const char *SecuenciaCortePapelInicial = "29,86,48";

    std::string IMPSISTEMA;  // the system printer's name
    std::string PUERTOCAJON;
    std::string FMTTICKET;
    std::string FMTTICKETBORRADOR;
    std::string FMTTICKETREGALO;
    std::string FMTRESUMENTICKET;
    std::string FMTVALE;
    std::string FMTFACTURA;
    std::string FMTMVTOCAJA;
    std::string FMTCOMANDA;
    std::string FMTCOMANDAENVIOORDEN;
    std::string FMTCOMANDACAMBIOLOC;
    std::string FMTBONOCLIENTE;
    std::string FMTRESUMENCIERRETURNO;
    std::string FMTRESUMENCIERRECAJA;
    std::string FMTRESUMENIVA;
    std::string FMTCITA;
    std::int16_t COPIASTICKET = 1;
    std::string SECUENCIACAJON = SecuenciaCajonInicial;  // sent as written
    bool ABRIRCAJONCIERRETICKET = false;
    std::string SECUENCIACORTEPAPEL = SecuenciaCortePapelInicial;  // sent as written
    bool CORTARPAPELFINTICKET = false;
    std::string FMTCECABANK;
    std::int32_t SALON_ = 0;  // 0 or less: no room (NULL in the table)

private:
    SqlParams Parametros() const;
};
