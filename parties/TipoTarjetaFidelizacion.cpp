#include "parties/TipoTarjetaFidelizacion.h"

#include <vector>

TTipoTarjetaFidelizacion::TTipoTarjetaFidelizacion() {
    NombreObjeto = "Tipo tarjeta fidelización";
    TipoObjeto = "TTFID";
    NombreTabla = "FIDE_TIPO_TARJETA";
    CamposClave = "FIDE_TT_TIPO_";
    ClaveNumerica = true;
}

TTipoTarjetaFidelizacion::~TTipoTarjetaFidelizacion() = default;

void TTipoTarjetaFidelizacion::Init() {
    FIDE_TT_TIPO_ = 0;
    FIDE_TT_PUNTOS_ACUM = 0;
    FIDE_TT_IMPORTE_ACUM = 0.0;
    FIDE_TT_IMP_MIN_VENTA = 0.0;
    FIDE_TT_TODOS_ART = true;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TTipoTarjetaFidelizacion::SetDatos(const db::Query &ds) {
    if (ds.hasField("FIDE_TT_TIPO_")) FIDE_TT_TIPO_ = ds.field("FIDE_TT_TIPO_").asInteger();
    if (ds.hasField("FIDE_TT_PUNTOS_ACUM")) FIDE_TT_PUNTOS_ACUM = ds.field("FIDE_TT_PUNTOS_ACUM").asInteger();
    if (ds.hasField("FIDE_TT_IMPORTE_ACUM")) FIDE_TT_IMPORTE_ACUM = ds.field("FIDE_TT_IMPORTE_ACUM").asFloat();
    if (ds.hasField("FIDE_TT_IMP_MIN_VENTA")) FIDE_TT_IMP_MIN_VENTA = ds.field("FIDE_TT_IMP_MIN_VENTA").asFloat();
    if (ds.hasField("FIDE_TT_TODOS_ART")) FIDE_TT_TODOS_ART = ds.field("FIDE_TT_TODOS_ART").asString() == "S";
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

std::unique_ptr<TDetalleTjtaFidelizacion> TTipoTarjetaFidelizacion::GetDetalle(db::Query &q,
                                                                                const std::string &articulo,
                                                                                const std::string &subfamilia,
                                                                                const std::string &marca,
                                                                                db::DateTime momento) {
    static const char *const kCondiciones[] = {
        "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_ARTICULO_=:ART AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND "
        "D.FIDE_TT_FIN ",
        "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_MARCA_=:MARCA AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND "
        "D.FIDE_TT_FIN ",
        "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_SUBFAMILIA_=:SUBF AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND "
        "D.FIDE_TT_FIN ",
        "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_ARTICULO_=:ART AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS "
        "NULL ",
        "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_SUBFAMILIA_=:SUBF AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN "
        "IS NULL ",
        "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND D.FIDE_TT_MARCA_=:MARCA AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS "
        "NULL ",
    };
    std::vector<std::string> sql;
    for (int prioridad = 1; prioridad <= 6; ++prioridad) {
        if (prioridad > 1) sql.push_back("UNION ALL");
        sql.push_back("SELECT " + std::to_string(prioridad) +
                      " AS PRIORIDAD, D.*, A.NOMBRE AS NOMBRE_ART, S.NOMBRE AS NOMBRE_SUBF, M.MARCA AS NOMBRE_MARCA ");
        sql.push_back("FROM FIDE_DETALLE_TIPO_TARJETA D ");
        sql.push_back("LEFT OUTER JOIN ARTICULO A ON A.ARTICULO_=D.FIDE_TT_ARTICULO_");
        sql.push_back("LEFT OUTER JOIN MARCA M ON M.MARCA_=D.FIDE_TT_MARCA_");
        sql.push_back("LEFT OUTER JOIN SUBFAMILIA S ON S.SUBFAMILIA_=D.FIDE_TT_SUBFAMILIA_");
        sql.push_back(kCondiciones[prioridad - 1]);
    }
    sql.push_back("ORDER BY 1;");
    framework::SetSql(q, sql,
                      {{"TIPO_", FIDE_TT_TIPO_},
                       {"ART", articulo},
                       {"MARCA", marca},
                       {"SUBF", subfamilia},
                       {"HORA_LINEA", momento}});
    q.open();
    std::unique_ptr<TDetalleTjtaFidelizacion> detalle;
    if (!q.isEmpty()) {
        q.first();
        detalle = std::make_unique<TDetalleTjtaFidelizacion>();
        detalle->SetDatos(q);
    }
    q.close();
    return detalle;
}
