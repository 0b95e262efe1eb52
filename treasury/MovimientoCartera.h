#pragma once
// A portfolio movement (table MOVIMIENTOCARTERA, keyed by VENCIMIENTO_ and
// NUMERO): one debit or credit entry of a due date. Number 1 is the due
// date's own first entry; later ones record collections, payments, uses of
// advances and references to another due date's movement (subtype 'F').
//
// A movement is made as one of its two sides, which owns a portfolio concept
// of its side: the concept's code goes to CONCEPTO_ and its side decides
// where SetImporte books an amount. The owning due date and the cash
// movement that produced it are pointed to, not owned. Every database
// operation needs the due date's number: asked without a due date attached,
// it throws std::logic_error before touching the query or statement.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"
#include "parties/Vendedor.h"
#include "treasury/ConceptoCartera.h"

#include <cstdint>
#include <memory>
#include <string>

class TVencimiento;
class TMovimientoCaja;

class TMovimientoCartera : public TObjetoGestion {
public:
    // A movement of no side: TIPO_ NUL and no concept (the sides are what the
    // portfolio makes; this one is for readers that only look).
    TMovimientoCartera();
    ~TMovimientoCartera() override;

    // A movement has no browse data set.
    void GotoKey() override {}
    bool FindFirst() override { return false; }
    bool Next() override { return false; }
    bool Prior() override { return false; }
    bool First() override { return false; }
    bool Last() override { return false; }

    // Everything back to its default (subtype the character 10, the concept's
    // own Init) and all three flags cleared; the seller, the due date and the
    // cash movement stay.
    void Init() override;
    // From a row of MOVIMIENTOCARTERA, alone or joined: a non-NULL CONCEPTO_
    // gives the concept its code and, where the row has them, PARTIDA and
    // DESCRIPCION; NULL references and seller leave those fields as they are.
    void SetDatos(const db::Query &ds) override;
    // SUBTIPO: 'T' or 'A' from the due date's kind, else 'F' when this
    // movement's own subtype is 'F', else NULL. The seller is this movement's,
    // else the due date's. With a cash movement, its number and its register's
    // series.
    int Insertar(db::Statement &s) override;
    // By side, due date and number, joined with the cash movement and its
    // concept: the cash movement's description becomes the concept's.
    int Consultar(db::Query &q) override;
    // Refused (a warning box, 0, nothing deleted) for the first movement of a
    // collected or paid invoice due date, a movement without concept of a
    // remitted due date, and a booked movement.
    int Eliminar(db::Statement &s) override;
    // As the insert, but the seller is only this movement's, and the cash
    // movement's columns are not written. What the movement still holds as
    // read is written as the row held it (framework::TFilaLeida): a NULL
    // date or amount, a flag "s", a subtype its due date would not give.
    // USADO, which documents using the advance move meanwhile, is written as
    // a change of the value stored now (TFilaLeida::SumarCambios).
    // Refused, it throws a db::Error naming the movement in Spanish.
    int Actualizar(db::Statement &s) override;
    // "Movimiento Cartera 50/2": the movement as a refusal names it.
    std::string NombreRegistro() const override;

    // 'C' customer, 'P' supplier, NUL for a movement of no side.
    char GetTipo() const { return Tipo; }
    // Books the amount on the concept's side: DEBE for 'D', HABER for 'H';
    // any other side (or no concept) drops it. The other column stays.
    void SetImporte(double importe);
    // The first free movement number of the due date (either side counts);
    // std::runtime_error when none is (see cartera::PrimerLibre).
    int GetSiguienteNumero(db::Query &q);
    // Numbers the movement (GetSiguienteNumero) and inserts it; when another
    // terminal is storing a movement of the same due date and number at that
    // moment (a collection of the same receivable at another register), it
    // takes the next free number and is inserted again. The rows inserted.
    int InsertarSiguiente(db::Query &q, db::Statement &s);
    // USADO of movement 2 of the advance that owns this movement grows by the
    // amount, on what is stored (another terminal may have used the advance
    // since it was read); this object's stays as it is.
    int ActualizarUsado(db::Statement &s, double importe);
    // Before this movement is stored as a collection or a payment (it moves
    // its due date's open balance toward zero): the due date's row as stored
    // now, locked for this transaction so that no other terminal settles it
    // meanwhile. When the row is gone, or the due date is already settled
    // (its collected or paid flag says so, or its stored movements balance
    // out), another terminal got there first and the save of `registro` is
    // refused whole (framework::ExigirOrigen): "otro terminal ya ha cobrado
    // el vencimiento 0000050." A movement that opens the balance again (a
    // collection returned) takes nothing and is never refused.
    void ExigirVencimientoAbierto(db::Transaction &tr, const std::string &registro) const;

    void SetVencimiento(TVencimiento *value) { Vencimiento = value; }
    void SetMovimientoCaja(TMovimientoCaja *value) { MovimientoCaja = value; }

    // Fields, in this order.
    db::DateTime FECHA;
    std::string CONCEPTO;  // free text of the movement
    std::uint16_t NUMERO = 0;
    double DEBE = 0.0;
    double HABER = 0.0;
    std::string CONTRAPARTIDA;
    bool CONTABILIZADO = false;
    char SUBTIPO = '\n';  // the character 10: no subtype
    double USADO = 0.0;
    int VTO_REF = 0;  // 0: no reference
    int NUM_REF = 0;
    TVendedor Vendedor;  // VENDEDOR_ is its seller code
    int REMESA_ = 0;     // 0: none
    std::unique_ptr<TConceptoCartera> Concepto;  // of the side; none for a movement of no side
    TVencimiento *Vencimiento = nullptr;         // the owning due date; not owned
    TMovimientoCaja *MovimientoCaja = nullptr;   // the cash movement that produced it; not owned

protected:
    TMovimientoCartera(char tipo, std::unique_ptr<TConceptoCartera> concepto);

private:
    // The owning due date; throws when none is attached.
    TVencimiento &VencimientoRequerido() const;
    // The parameters both writes share.
    SqlParams Parametros() const;
    // The update's: Parametros with the seller and the remittance.
    SqlParams ParametrosActualizar() const;
    framework::TFilaLeida fila_;
    const char Tipo;
};

// A movement of a customer due date (TIPO_ 'C'), with a customer concept.
class TMvtoCarteraCobro : public TMovimientoCartera {
public:
    TMvtoCarteraCobro();
    ~TMvtoCarteraCobro() override;
};

// A movement of a supplier due date (TIPO_ 'P'), with a supplier concept.
class TMvtoCarteraPago : public TMovimientoCartera {
public:
    TMvtoCarteraPago();
    ~TMvtoCarteraPago() override;
};
