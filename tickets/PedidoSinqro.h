#pragma once
// An order received from the online-ordering platform (table SINQRO_PEDIDO):
// the platform's order object kept whole as JSON, the fields taken from it,
// and the ticket that serves it (a parked ticket while APARCADO is 'S', the
// closed ticket once charged, whose ESTADO is then "korvane").
//
// The platform's order is addressed by SINQ_ID, or by the SERIE_ and TICKET_
// of its ticket. CargarJSON fills an order from the platform's object: the
// customer for its consumer, the channel for its market, the dates, the total
// and the delivery address.
#include "framework/Json.h"
#include "framework/TObjetoGestion.h"
#include "parties/Cliente.h"
#include "parties/DireccionEnvio.h"
#include "tickets/CanalSinqro.h"

#include <memory>
#include <string>

class TPedidoSinqro : public TObjetoGestion {
public:
    TPedidoSinqro();
    ~TPedidoSinqro() override;

    // Every member back to empty, with a new customer, channel and address.
    void Init() override;
    // A missing column or one that does not convert reaches the caller.
    void SetDatos(const db::Query &ds) override;
    // CLIENTE_FINAL_ is the channel's customer, not the order's own.
    int Insertar(db::Statement &s) override;
    // The order of the ticket (Serie, Ticket), its customer and channel, and
    // then everything its stored JSON carries (CargarJSON). Returns the rows
    // found; a JSON that does not load raises its error.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;  // by SINQ_ID, or by ticket when SinqId is empty
    // By SINQ_ID when SinqId is set or the ticket is 0/0, else by ticket;
    // SERIE_ and TICKET_ are never changed.
    int Actualizar(db::Statement &s) override;

    // The order of SinqId with its customer and channel; the rows found.
    int ConsultarPorSinqId(db::Query &q);
    // Fills the order from the platform's order object, looking the consumer
    // and the market up with the query. Raises std::runtime_error when the
    // object has no "id", when "id", "type" or the status code is longer than
    // the order table holds (the order is unchanged then), when a required
    // member is missing or of the wrong kind, and when no channel has the
    // market's code (the members read before the lookup then keep their new
    // values). Returns true.
    bool CargarJSON(const TJsonValue &pedido, db::Query &q);
    // The same from the order object's text, which is refused first when it
    // is longer or nested deeper than the JSON reader takes, or is no JSON
    // object (the order is unchanged then).
    bool CargarJSON(const std::string &texto, db::Query &q);

    std::string JsonData;            // JSONDATA
    int Serie = 0;                   // SERIE_ of the serving ticket
    int Ticket = 0;                  // TICKET_ of the serving ticket
    std::string SinqId;              // SINQ_ID
    std::string Tipo;                // TIPO
    std::string Estado;              // ESTADO: the platform's status, or "korvane"
    db::DateTime Fecha;              // FECHA
    db::DateTime FechaEjecucion;     // when the order is to be executed
    double ImporteTotal = 0.0;       // the order's total amount
    bool Aparcado = false;           // APARCADO
    std::string Comentario;          // the customer's comment, or the cancellation's
    std::unique_ptr<TCanalSinqro> Canal;             // CANAL_
    std::unique_ptr<TDireccionEnvio> DireccionEnvio;
    std::unique_ptr<TCliente> Cliente;               // CLIENTE_FINAL_ as read

private:
    int ConsultarPor(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params, bool json);
    SqlParams Parametros() const;
};
