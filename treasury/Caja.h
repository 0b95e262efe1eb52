#pragma once
// A cash register of the point of sale (table CAJA, integer key CAJA_): its
// name and ledger account, the series and warehouse it works with, the print
// format of each kind of document, the ledger accounts of its takings and an
// active flag. Every shift owns one, so every document carries a register.
//
// The register also owns a movement set (whose shift stays empty: only a
// shift's set reads or writes movements), a list of shifts and five payment
// splits for a closing; nothing here fills them.
#include "catalogue/Almacen.h"
#include "framework/FilaLeida.h"
#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "parties/Vendedor.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TConjuntoImportesFP;
class TConjuntoMovimientosCaja;
class TTurno;

class TCaja : public TObjetoGestion {
public:
    TCaja();
    ~TCaja() override;  // the shifts, the movements of the set and the splits go with it

    // Stored fields and the five splits back to their defaults; the seller,
    // the movement set and the shifts keep what they hold.
    void Init() override;
    // Reads all 25 columns; a data set lacking one fails with the data set's
    // field error, and the fields read before it keep their new values.
    // Of the series and the warehouse only the codes are taken.
    void SetDatos(const db::Query &ds) override;
    // Both write all 25 columns (ACTIVO as 1 or 0); the update writes what
    // the register still holds as read as the row held it (a NULL, an ACTIVO
    // of 5). Errors reach the caller in Spanish, naming the register, and
    // leave the flags as they were.
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(CAJA_); }
    void SetKeyValue(const db::Value &value) override { CAJA_ = value.toInt(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return {}; }

    void SetCodigo(int value) { CAJA_ = value; }
    // Destroys every shift of the list and empties it.
    void ClearTurnos();

    int CAJA_ = 0;
    std::string NOMBRE;
    std::string CTACONTABLE;
    TSerie Serie;      // SERIE_
    TAlmacen Almacen;  // ALMACEN_
    bool ACTIVO = true;
    int NUMINICIERRE = 1;  // first closing number

    // Print format of each kind of document, stored unchanged.
    std::string FmtTicket;
    std::string FmtTicketBorrador;
    std::string FmtTicketRegalo;
    std::string FmtResumenTicket;
    std::string FmtResumenCierre;
    std::string FmtResumenCierreTurno;
    std::string FmtVale;
    std::string FmtFactura;
    std::string FmtComanda;
    std::string FmtResumenIVA;
    std::string FmtCita;

    // Ledger accounts of the takings.
    std::string CCContado_Fac;  // cash taken on invoices
    std::string CCTarjeta_Fac;  // card payments taken on invoices
    std::string CCContado_Tic;  // cash taken on tickets
    std::string CCTarjeta_Tic;  // card payments taken on tickets
    std::string CCContado_Ing;  // cash paid into the register
    std::string CCTarjeta_Ing;  // card amounts paid into the register
    std::string CCContado_Ret;  // cash withdrawn from the register

    // Run-time parts, not stored here.
    TVendedor Vendedor;
    std::unique_ptr<TConjuntoMovimientosCaja> MovimientosCaja;
    std::vector<std::unique_ptr<TTurno>> Turnos;
    std::array<std::unique_ptr<TConjuntoImportesFP>, 5> ImportesFP;

    // Figures of a register closing; kept for it, unused so far.
    std::string TextoCierre;
    std::string TextoCierre2;
    int NumCierre = 1;
    bool Cerrada = false;
    std::array<double, 8> ImportesCierre{};

private:
    framework::TFilaLeida fila_;
};
