// Any text an online order could arrive as: imported, with its consumer and
// its market looked up in a business database, and, when the import takes
// it, stored and read back. The import refuses bad text with
// std::runtime_error; an engine error (db::Error) or anything else that
// escapes is a crash, and so is an order taken that does not store.
#include "testsupport/TestDatabase.h"
#include "testsupport/fuzz/Fuzz.h"
#include "tickets/PedidoSinqro.h"

#include <memory>

namespace {

// The channel of market "MK1" with its customer and place, and a customer
// the platform knows as consumer 77.
testsupport::TestDatabase &Base()
{
    static const std::unique_ptr<testsupport::TestDatabase> base = [] {
        auto b = std::make_unique<testsupport::TestDatabase>();
        b->exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (15, 'Cliente del canal')");
        b->exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, IDSINQRO) VALUES (21, 'Eva Gil', 77)");
        b->exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, DESCLOC) VALUES ('M07', 'MESA', 'Terraza 7')");
        b->exec("INSERT INTO SINQRO_CANAL (CANAL_, SINQ_CANAL_, NOMBRE, CLIENTE_, LOCALIZADOR_) "
                "VALUES (3, 'MK1', 'Mercado Uno', 15, 'M07')");
        return b;
    }();
    return *base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    testsupport::TestDatabase &base = Base();
    db::Transaction tr(base.db());
    db::Query q(tr);
    db::Statement s(tr);
    TPedidoSinqro pedido;
    bool leido = false;
    try {
        leido = pedido.CargarJSON(fuzz::Text(data, size), q);
    } catch (const db::Error &) {
        throw;
    } catch (const std::runtime_error &) {
    }
    if (leido) {
        pedido.Serie = 1;
        pedido.Ticket = 1;
        pedido.Aparcado = true;
        FUZZ_CHECK(pedido.Insertar(s) == 1);
        TPedidoSinqro guardado;
        guardado.Serie = 1;
        guardado.Ticket = 1;
        FUZZ_CHECK(guardado.Consultar(q) == 1);
        FUZZ_CHECK(guardado.SinqId == pedido.SinqId);
        FUZZ_CHECK(guardado.Tipo == pedido.Tipo);
        FUZZ_CHECK(guardado.Estado == pedido.Estado);
        FUZZ_CHECK(guardado.JsonData == pedido.JsonData);
    }
    if (tr.inTransaction()) tr.rollback();
    return 0;
}
