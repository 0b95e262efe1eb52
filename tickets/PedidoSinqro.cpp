/*
 * Moves an order between the platform's JSON object, the members of the class and a row of
 * SINQRO_PEDIDO. Both reads go through ConsultarPor, which takes the columns first and then looks
 * up the customer and the channel by the codes just read; the read by ticket goes on to CargarJSON
 * with the stored text. CargarJSON checks the texts meant for the row before it changes a member,
 * and does its lookups afterwards. Insertar and Actualizar share Parametros and add the key
 * columns themselves.
 */
#include "tickets/PedidoSinqro.h"

#include "framework/StrUtils.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace {

const char *const kCobrado = "korvane";  // the status of an order whose ticket is charged
constexpr std::size_t kAnchoTexto = 50;   // SINQ_ID, TIPO and ESTADO of SINQRO_PEDIDO

[[noreturn]] void Falta(const std::string &miembro) {
    throw std::runtime_error("El pedido no contiene \"" + miembro + "\". No se puede importar.");
}

// A member the order cannot do without.
TJsonValue Requerido(const TJsonValue &objeto, const std::string &nombre) {
    std::optional<TJsonValue> m = objeto.Member(nombre);
    if (!m) Falta(nombre);
    return *m;
}

TJsonValue ObjetoRequerido(const TJsonValue &objeto, const std::string &nombre) {
    TJsonValue m = Requerido(objeto, nombre);
    if (!m.IsObject()) throw std::runtime_error("El campo \"" + nombre + "\" del pedido no es un objeto JSON.");
    return m;
}

// A text the order's row keeps, refused when its column cannot hold it.
std::string Cabe(const std::string &campo, std::string texto) {
    const std::size_t n = Utf8Length(texto);
    // The limit itself is allowed: 50 characters pass and 51 are refused. Cutting the text instead
    // could make two long ids equal.
    if (n > kAnchoTexto)
        throw std::runtime_error("El campo \"" + campo + "\" del pedido tiene " + std::to_string(n) +
                                 " caracteres; se admiten " + std::to_string(kAnchoTexto) +
                                 " como máximo. No se puede importar.");
    return texto;
}

// The text of an optional member: empty when missing or not a text or number.
std::string Opcional(const TJsonValue &objeto, const std::string &ruta) {
    std::string v;
    return objeto.TryGetText(ruta, v) ? v : std::string();
}

// An ISO 8601 text as a date-time; now when it does not convert.
db::DateTime FechaOAhora(const std::string &texto) {
    try {
        return ISO8601ToDateTime(texto);
    } catch (const std::exception &) {
        // Reached by a date that is present but does not convert; a missing one has already been
        // refused by Requerido in CargarJSON.
        return db::DateTime::now();
    }
}

}  // namespace

// Describes the table and its text key to the base class. Init has to run here because it creates
// the customer and the channel, which SetDatos uses without a null check.
TPedidoSinqro::TPedidoSinqro() {
    NombreObjeto = "PedidoSinqro";
    TipoObjeto = "PEDIDOSINQRO";
    NombreTabla = "SINQRO_PEDIDO";
    CamposClave = "SINQ_ID";
    ClaveNumerica = false;
    Init();
}

TPedidoSinqro::~TPedidoSinqro() = default;

void TPedidoSinqro::Init() {
    JsonData.clear();
    SinqId.clear();
    Tipo.clear();
    Estado.clear();
    Comentario.clear();
    Serie = Ticket = 0;
    Fecha = FechaEjecucion = db::DateTime();
    ImporteTotal = 0.0;
    Aparcado = false;
    Cliente = std::make_unique<TCliente>();
    Canal = std::make_unique<TCanalSinqro>();
    DireccionEnvio = std::make_unique<TDireccionEnvio>();
}

// Gives the customer and the channel their codes only; ConsultarPor loads the rest. The comment,
// the execution date and the total are not taken from columns and come from CargarJSON.
void TPedidoSinqro::SetDatos(const db::Query &ds) {
    Serie = ds.field("SERIE_").asInteger();
    Ticket = ds.field("TICKET_").asInteger();
    SinqId = ds.field("SINQ_ID").asString();
    Tipo = ds.field("TIPO").asString();
    Estado = ds.field("ESTADO").asString();
    Aparcado = MarcaSi(ds.field("APARCADO").asString());
    Cliente->SetCodigo(ds.field("CLIENTE_FINAL_").asInteger());
    Canal->SetCodigo(ds.field("CANAL_").asInteger());
    Fecha = ds.field("FECHA").asDateTime();
    JsonData = ds.field("JSONDATA").asString();
}

// Shared body of both reads. With no row the order stays as it was and 0 is returned; with
// several, the first is loaded and the full count returned.
int TPedidoSinqro::ConsultarPor(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params,
                                bool json) {
    framework::SetSql(q, sql, params);
    q.open();
    const int n = q.recordCount();
    try {
        if (n > 0) {
            q.first();
            SetDatos(q);
            // A second query on the same transaction, because q still holds its open result while
            // the lookups run.
            db::Query aux(q.transaction());
            Cliente->Consultar(aux);
            Canal->Consultar(aux);
            // Runs after SetDatos, so that Estado already holds the stored status by which
            // CargarJSON recognises a charged order.
            if (json) CargarJSON(JsonData, aux);
        }
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    return n;
}

int TPedidoSinqro::ConsultarPorSinqId(db::Query &q) {
    // The last argument leaves the JSON unread, so a row is found even when its stored text would
    // not load.
    return ConsultarPor(q, {"SELECT * FROM SINQRO_PEDIDO WHERE SINQ_ID = :SINQ_ID"}, {{"SINQ_ID", SinqId}}, false);
}

int TPedidoSinqro::Consultar(db::Query &q) {
    return ConsultarPor(q, {"SELECT * FROM SINQRO_PEDIDO WHERE SERIE_ = :SERIE_ AND TICKET_ = :TICKET_ "},
                        {{"SERIE_", Serie}, {"TICKET_", Ticket}}, true);
}

// The columns both writes have in common. The key columns are left out because Insertar stores all
// three, while Actualizar uses them only to find the row.
SqlParams TPedidoSinqro::Parametros() const {
    return {{"TIPO", Tipo},
            {"ESTADO", Estado},
            {"APARCADO", framework::SN(Aparcado)},
            {"CLIENTE_FINAL_", Canal->Cliente->CLIENTE_},
            {"CANAL_", Canal->Codigo},
            {"FECHA", Fecha},
            {"JSONDATA", JsonData}};
}

int TPedidoSinqro::Insertar(db::Statement &s) {
    SqlParams p = Parametros();
    p.emplace_back("SERIE_", Serie);
    p.emplace_back("TICKET_", Ticket);
    p.emplace_back("SINQ_ID", SinqId);
    const int n = framework::Ejecutar(
        s,
        {"INSERT INTO SINQRO_PEDIDO (SERIE_, TICKET_, SINQ_ID, TIPO, ESTADO, APARCADO, "
         "CLIENTE_FINAL_, CANAL_, FECHA, JSONDATA)",
         "VALUES (:SERIE_, :TICKET_, :SINQ_ID, :TIPO, :ESTADO, :APARCADO, :CLIENTE_FINAL_, "
         ":CANAL_, :FECHA, :JSONDATA)"},
        p);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return n;
}

int TPedidoSinqro::Actualizar(db::Statement &s) {
    SqlParams p = Parametros();
    std::string where;
    // With SinqId "A7" and ticket 3/15 the row is found by SINQ_ID, whatever ticket it has stored;
    // with an empty SinqId and ticket 3/15 it is found by the ticket.
    if (!SinqId.empty() || (Serie == 0 && Ticket == 0)) {
        where = "WHERE SINQ_ID = :SINQ_ID ";
        p.emplace_back("SINQ_ID", SinqId);
    } else {
        where = "WHERE SERIE_ = :SERIE_ AND TICKET_ = :TICKET_ ";
        p.emplace_back("SERIE_", Serie);
        p.emplace_back("TICKET_", Ticket);
    }
    const int n = framework::Ejecutar(
        s,
        {"UPDATE SINQRO_PEDIDO SET ",
         "TIPO = :TIPO, ESTADO = :ESTADO, APARCADO = :APARCADO, CLIENTE_FINAL_ = :CLIENTE_FINAL_, "
         "CANAL_ = :CANAL_, FECHA = :FECHA, JSONDATA = :JSONDATA ",
         where},
        p);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return n;
}

int TPedidoSinqro::Eliminar(db::Statement &s) {
    // TTicket::Eliminar sets Serie and Ticket before calling this, so the branch by ticket has its
    // key when SinqId is empty.
    const int n = SinqId.empty()
                      ? framework::Ejecutar(
                          s, {"DELETE FROM SINQRO_PEDIDO", "WHERE SERIE_ = :SERIE_ AND TICKET_ = :TICKET_"},
                          {{"SERIE_", Serie}, {"TICKET_", Ticket}})
                      : framework::Ejecutar(
                          s, {"DELETE FROM SINQRO_PEDIDO", "WHERE SINQ_ID = :SINQ_ID"}, {{"SINQ_ID", SinqId}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return n;
}

bool TPedidoSinqro::CargarJSON(const std::string &texto, db::Query &q) {
    std::string limite;
    const std::optional<TJsonValue> pedido = TJsonValue::Parse(texto, &limite);
    const std::string cual = SinqId.empty() ? std::string() : " " + SinqId;
    // Tested before the object check, so that a text over the reader's limits is reported as such
    // and not as something that is no object.
    if (!limite.empty()) throw std::runtime_error("El pedido" + cual + " no se puede importar: " + limite + ".");
    if (!pedido || !pedido->IsObject())
        throw std::runtime_error("Los datos del pedido" + cual + " no son un objeto JSON.");
    // texto may be JsonData itself, as in ConsultarPor, and this call assigns JsonData, so texto
    // must not be read after it.
    return CargarJSON(*pedido, q);
}

bool TPedidoSinqro::CargarJSON(const TJsonValue &pedido, db::Query &q) {
    std::optional<TJsonValue> id = pedido.Member("id");
    if (!id) throw std::runtime_error("El pedido no contiene ID. No se mostrará.");
    // Digits past 64 bits or with decimals come back rounded ("1e+51"), and two
    // orders would then share one id.
    if (id->IsNumber() && !id->IsWholeNumber())
        throw std::runtime_error("El campo \"id\" del pedido no es un texto ni un número entero. No se puede importar.");
    // The texts of the order's own row first: one its table cannot hold
    // refuses the order before anything changes.
    const std::string sinqId = Cabe("id", id->Text());
    const std::string tipo = Cabe("type", Requerido(pedido, "type").Text());
    // An order already charged stays so, whatever the platform says.
    const std::string estado =
        Estado == kCobrado ? Estado : Cabe("status.code", Requerido(ObjetoRequerido(pedido, "status"), "code").Text());
    try {
        JsonData = pedido.Serialize();
    } catch (const std::exception &) {
        // A text that cannot be written back keeps the stored one.
    }
    SinqId = sinqId;
    Tipo = tipo;
    Estado = estado;
    // Depends on the Estado just assigned: "cancelled_by_sp" requires "cancellationComment", but a
    // charged order keeps "korvane" and so reads "comment" even if the platform has cancelled it.
    Comentario = Requerido(pedido, Estado == "cancelled_by_sp" ? "cancellationComment" : "comment").Text();

    const TJsonValue consumidor = ObjetoRequerido(pedido, "consumer");
    const TJsonValue mercado = ObjetoRequerido(pedido, "market");

    int idConsumidor = 0;
    if (!consumidor.TryGetInt("id", idConsumidor)) idConsumidor = 0;
    Cliente->SetIdSinqro(idConsumidor);
    if (Cliente->ConsultarPorIdSinqro(q) == 0) {
        // A consumer the suite does not know yet: held here, never stored.
        auto nuevo = std::make_unique<TCliente>();
        // A fresh object and not the current one, which after ConsultarPor may still hold the
        // customer read from CLIENTE_FINAL_.
        nuevo->SetIdSinqro(idConsumidor);
        nuevo->SetNombre(Opcional(consumidor, "name"));
        nuevo->SetApellido1(Opcional(consumidor, "lastname"));
        nuevo->SetTlfMovil(Opcional(consumidor, "phone"));
        Cliente = std::move(nuevo);
    }

    Fecha = FechaOAhora(Requerido(pedido, "createdAt").Text());
    FechaEjecucion = FechaOAhora(Requerido(pedido, "executionTime").Text());
    // Cleared first, so that an order without "totalAmount" does not keep the total of an earlier
    // load.
    ImporteTotal = 0.0;
    if (std::optional<TJsonValue> total = pedido.Member("totalAmount")) ImporteTotal = StrToFloatAnySep(total->Text());

    const std::string codigo = Opcional(mercado, "code");
    const std::string nombre = Opcional(mercado, "name");
    Canal->SetSinqCanal(codigo);
    Canal->SetNombre(nombre);
    // An unknown channel ends the load, unlike an unknown consumer: Parametros takes both CANAL_
    // and CLIENTE_FINAL_ from the channel.
    if (Canal->ConsultarPorSinqCanal(q) == 0)
        throw std::runtime_error("El canal " + codigo + " - " + nombre +
                                 " no existe, debe crearlo en mantenimiento de canales con el identificador " + codigo +
                                 ".");

    if (std::optional<TJsonValue> envio = pedido.Member("deliveryAddress")) {
        // Built aside and moved in once complete. Parts the object lacks are left empty; an order
        // without "deliveryAddress" keeps the address it has.
        auto direccion = std::make_unique<TDireccionEnvio>();
        direccion->SetDireccion(Opcional(*envio, "street"));
        direccion->SetPoblacion(Opcional(*envio, "city"));
        direccion->SetCPostal(Opcional(*envio, "postalCode"));
        direccion->SetProvincia(Opcional(*envio, "province"));
        direccion->SetObra(Opcional(*envio, "details"));
        DireccionEnvio = std::move(direccion);
    }
    return true;
}
