// The article's sale-side operations: its tariffs, the offers in force and
// the available quantity.
#include "catalogue/Articulo.h"

#include "catalogue/Desglose.h"
#include "catalogue/Marca.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/SubFamilia.h"
#include "framework/Contador.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"

int TArticulo::ActualizarTarifas(db::Statement &s) {
    SqlParams tarifas = {{"articulo_", ARTICULO_}, {"tarifa1", TARIFA1},   {"tarifa1s", TARIFA1S},
                         {"tarifa2", TARIFA2},     {"tarifa2s", TARIFA2S}, {"tarifa3", TARIFA3},
                         {"tarifa3s", TARIFA3S}};
    Fila.Devolver(tarifas);
    const int filas = GuardarFilaEntera(
        s,
        {"UPDATE ARTICULO SET tarifa1=:tarifa1, tarifa1s=:tarifa1s, tarifa2=:tarifa2, "
         "tarifa2s=:tarifa2s, tarifa3=:tarifa3, tarifa3s=:tarifa3s WHERE articulo_=:articulo_"},
        tarifas);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

namespace {

// One pass of the offers in force: the three kinds, each valid at :fechahoy
// (dates with their hours) and on its weekday (DIASEMANA starts on Monday;
// EXTRACT(WEEKDAY) counts from Sunday = 0), filtered by the pass's scope.
std::vector<std::string> SqlOfertasVigentes(const std::string &filtro) {
    std::vector<std::string> sql;
    for (const char *tabla : {"OFERTA_XY", "OFERTA_VOL", "OFERTA_DTO"}) {
        const std::string t = tabla;
        // "+ 0" keeps the engine off the scope rows' OFERTA_ index: each
        // pass starts from the scope index (article, brand, subfamily) and
        // reaches the kind row by its key, whatever the number of offers.
        sql.push_back(std::string(sql.empty() ? "" : "UNION ") + "SELECT DISTINCT " + t + ".OFERTA_, TIPO FROM " + t +
                      " JOIN OFERTADETALLE ON (" + t + ".OFERTA_ = OFERTADETALLE.OFERTA_ + 0) ");
        sql.emplace_back("WHERE (CAST(FECHAINI + HORAINI AS TIMESTAMP) <= :fechahoy AND CAST(FECHAFIN + HORAFIN AS "
                         "TIMESTAMP) >= :fechahoy)");
        // The weekday of the given moment, not of the server's clock.
        sql.emplace_back("AND SUBSTRING(DIASEMANA FROM mod(EXTRACT(WEEKDAY FROM CAST(:fechahoy AS DATE)) + 6, 7)+1 "
                         "FOR 1)='1'");
        sql.push_back(filtro);
    }
    return sql;
}

std::unique_ptr<TOferta> OfertaDeTipo(const std::string &tipo) {
    if (tipo == "XY") return std::make_unique<TOfertaXY>();
    if (tipo == "VOL") return std::make_unique<TOfertaVol>();
    if (tipo == "DTO") return std::make_unique<TOfertaDto>();
    return nullptr;
}

}  // namespace

int TArticulo::CargarOfertasVigentes(db::Query &q, db::DateTime momento) {
    LimpiarOfertas();
    const std::string subfamilia = GetSubFamilia().SUBFAMILIA_;
    const struct {
        const char *filtro;
        const char *parametro;
        std::string valor;
    } pasadas[] = {{"AND (ARTICULO = :articulo)", "articulo", ARTICULO_},
                   {"AND (MARCA_=:MARCA_)", "MARCA_", Marca->MARCA_},
                   {"AND (SUBFAMILIA = :subfamilia)", "subfamilia", subfamilia}};

    int total = 0;
    for (const auto &pasada : pasadas) {
        framework::SetSql(q, SqlOfertasVigentes(pasada.filtro), {{"fechahoy", momento}, {pasada.parametro, pasada.valor}});
        q.open();
        const int filas = q.recordCount();
        total += filas;
        if (filas > 0) {
            db::Query lectura(q.transaction());
            for (q.first(); !q.eof(); q.next()) {
                std::unique_ptr<TOferta> oferta = OfertaDeTipo(q.field("TIPO").asString());
                if (!oferta) continue;
                oferta->SetCodigo(q.field("OFERTA_").asInteger());
                Ofertas.push_back(std::move(oferta));
                Ofertas.back()->Consultar(lectura);
            }
        }
        q.close();
    }
    return total;
}

bool TArticulo::DescontarCantDisponible(db::Statement &s, double unidades) {
    db::Transaction &tr = s.transaction();
    try {
        tr.ensureStarted();
        const TDesglose *desglose = Desgloses->GetSeleccionado();
        const double factor = desglose && !Grupo ? desglose->FACTOR : FACTOR;
        framework::EjecutarContador(s, {"UPDATE ARTICULO SET CANTDISPONIBLE=CANTDISPONIBLE-:UDS WHERE articulo_=:articulo_"},
                            {{"UDS", factor * unidades}, {"articulo_", ARTICULO_}});
        tr.commit();
        return true;
    } catch (const std::exception &e) {
        if (ShowCustomMessage("Ha habido algún problema validando disponibilidad\n¿Desea ver el mensaje de error?",
                              framework::applicationTitle(), mb::YesNoCancel | mb::IconQuestion, 0, true) == mb::IdYes)
            ShowCustomMessage(e.what(), "Error", mb::IconError, 0, true);
        try {
            if (tr.inTransaction()) tr.rollback();
        } catch (const std::exception &) {
            // A transaction the engine already dropped has nothing left to undo.
        }
        return false;
    }
}
