#include "catalogue/Combinado.h"

#include "framework/StrUtils.h"

namespace {

const std::vector<std::string> &SqlConsulta() {
    static const std::vector<std::string> sql = {
        "SELECT C.ARTICULO_ AS CODARTBASE, C.COMBINADO_ AS CCOMBINADO_, C.NOMBRE AS CNOMBRE, c.propiedad_, "
        "C.valor_prop, AC.ARTICULO_ AS ACARTICULO_, AC.MAGNITUD_ AS ACMAGNITUD_, AC.IVA_ AS ACIVA_, AC.SUBFAMILIA_ AS "
        "ACSUBFAMILIA_, AC.FAMILIA_ AS ACFAMILIA_, AC.PROVEEDOR_ AS ACPROVEEDOR_, AC.FACTOR AS ACFACTOR, A.ARTICULO_, "
        "A.MAGNITUD_, A.IVA_, A.IVACOMPRA_, A.SUBFAMILIA_, A.FAMILIA_, A.NOMBRE, A.TARIFA1, A.TARIFA1S, A.TARIFA2, "
        "A.TARIFA2S, A.TARIFA3, A.TARIFA3S, A.PTP, A.PRECIOCOSTE, A.PUNTOVERDE, A.FACTOR, A.FACTORCOMPRA, A.IMPTASA, "
        "A.portasa,A.desc_tasa,A.tasa_inc,A.ctacontasaven,A.ctacontasacom,A.DESCRIPCION2N, A.TIPO2N, A.TEXTO, "
        "A.CTACONVEN, A.CTACONCOM, A.ULTPROVEEDOR, A.REFPROVEEDOR, A.IMAGEN, A.PROVEEDOR_, A.GRUPO_, A.POSICION, "
        "I.IVA, I.REC, A.COLORBOTON, A.FONTNAME, A.FONTCOLOR, A.FONTSIZE, A.FONTSTYLE, A.FECHAALTA, "
        "A.FECHABAJA,A.textoampliado,A.peso,A.portes,A.fianza,A.art_asociado_,A.sincronizado,A.timeupdate,A.intst_cn8,"
        "A.dto_compra,A.coste_bruto,A.pordto_maximo,A.litros,A.ordart,A.extrasauto,A.tasa_,A.marca_,A.AFECTA_STOCK,"
        "A.CANJEABLE,A.PUNTOS_CANJE,A.ARTWEB,A.MARGENT1, A.MARGENT2, A.MARGENT3, A.MARGENT1S, A.MARGENT2S, "
        "A.MARGENT3S, A.MARGENCOMT1, A.MARGENCOMT2, A.MARGENCOMT3, A.MARGENCOMT1S, A.MARGENCOMT2S, A.MARGENCOMT3S, "
        "A.MARGENFIJO, A.DISPONIBILIDAD, A.CANTDISPONIBLE",
        "FROM COMBINADO C LEFT OUTER JOIN ARTCOMBINADO AC ON C.COMBINADO_=AC.COMBINADO_ LEFT OUTER JOIN ARTICULO A ON "
        "A.ARTICULO_=AC.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
        "WHERE C.COMBINADO_ = :combinado_"};
    return sql;
}

db::Value TextoONulo(const std::string &texto) { return Trim(texto).empty() ? db::Value() : db::Value(texto); }

}  // namespace

TCombinado::TCombinado()
    : Propiedad(std::make_unique<TPropiedad>()), Valor(std::make_unique<TValorPropiedad>()) {
    NombreTabla = "COMBINADO";
    CamposClave = "COMBINADO_";
    NombreObjeto = "Combinado";
    TipoObjeto = "COMBI";
    LongitudCodigo = 14;
    Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
    PresetArticulo("COM", "COMB", 10, "U");
    Valor->Propiedad = Propiedad.get();
}

TCombinado::~TCombinado() {
    LiberarArticulo();
    LimpiarComponentes();
    Componentes.reset();
    Valor.reset();
    Propiedad.reset();
}

void TCombinado::Init() {
    Articulo->Init();
    PresetArticulo("COM", "COMB", 10, "U");
    Propiedad->Init();
    Valor->VALOR.clear();
    LimpiarComponentes();
    TKit::Init();
}

void TCombinado::SetDatos(const db::Query &ds) {
    SetCodigo(ds.field(ds.hasField("ccombinado_") ? "ccombinado_" : "combinado_").asString());
    SetNombre(ds.field(ds.hasField("cnombre") ? "cnombre" : "nombre").asString());
    if (ds.hasField("CODARTBASE")) Articulo->SetCodigo(ds.field("CODARTBASE").asString());
    if (ds.hasField("propiedad_")) Propiedad->SetCodigo(ds.field("propiedad_").asString());
    if (ds.hasField("valor_prop")) Valor->SetValor(ds.field("valor_prop").asString());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

void TCombinado::SetDatosCabecera(const db::Query &ds) {
    CODIGO = ds.field("combinado_").asString();
    NOMBRE = ds.field("nombre").asString();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}


int TCombinado::Consultar(db::Query &q) {
    LimpiarComponentes();
    Articulo->Consultar(q);
    Articulo->CargarAlmacenes(q);
    framework::SetSql(q, SqlConsulta(), {{"combinado_", CODIGO}});
    q.open();
    const int count = q.recordCount();
    if (count > 0) {
        q.first();
        SetDatos(q);
        for (; !q.eof(); q.next()) {
            if (q.field("ACARTICULO_").isNull()) continue;
            TArticulo &componente = AddComponente();
            componente.SetDatos(q);
            componente.SetFactor(q.field("ACFACTOR").asFloat());
        }
    }
    q.close();
    return count;
}

void TCombinado::CargarComponentes(db::Query &q) {
    LimpiarComponentes();
    framework::SetSql(q,
                      {"SELECT C.ARTICULO_ AS CODARTBASE, C.NOMBRE, AC.*, A.NOMBRE AS NOMCOMP, A.AFECTA_STOCK, "
                       "A.DISPONIBILIDAD, A.CANTDISPONIBLE FROM ARTCOMBINADO AC JOIN COMBINADO C ON "
                       "C.COMBINADO_=AC.COMBINADO_ JOIN ARTICULO A ON AC.ARTICULO_=A.ARTICULO_ WHERE AC.COMBINADO_ = "
                       ":combinado_ ORDER BY AC.combinado_, AC.articulo_"},
                      {{"combinado_", CODIGO}});
    q.open();
    if (q.recordCount() > 0) {
        q.first();
        Articulo->SetCodigo(q.field("CODARTBASE").asString());
        SetNombre(q.field("nombre").asString());
        for (; !q.eof(); q.next()) {
            TArticulo &componente = AddComponente();
            componente.SetCodigo(q.field("articulo_").asString());
            componente.SetNombre(q.field("NOMCOMP").asString());
            componente.SetFactor(q.field("factor").asFloat());
            componente.SetAfectaStock(q.field("AFECTA_STOCK").asString() == "S");
            componente.SetDisponibilidad(q.field("DISPONIBILIDAD").asInteger() != 0);
            componente.CANTDISPONIBLE = q.field("CANTDISPONIBLE").asFloat();
        }
    }
    q.close();
}

SqlParams TCombinado::Cabecera() const {
    const bool conValor = !Trim(Propiedad->PROPIEDAD_).empty() && !Trim(Valor->VALOR).empty();
    return {{"combinado_", CODIGO},
            {"nombre", NOMBRE},
            {"articulo_", TextoONulo(Articulo->ARTICULO_)},
            {"propiedad_", conValor ? db::Value(Propiedad->PROPIEDAD_) : db::Value()},
            {"valor_prop", conValor ? db::Value(Valor->VALOR) : db::Value()}};
}

void TCombinado::InsertarComponentes(db::Statement &s) {
    for (const auto &componente : *Componentes) {
        RunWrite(s, {"INSERT INTO ARTCOMBINADO (combinado_, articulo_, factor) VALUES (:combinado_, :articulo_, :factor)"},
                 {{"combinado_", CODIGO}, {"articulo_", componente->ARTICULO_}, {"factor", componente->FACTOR}});
    }
}

int TCombinado::Insertar(db::Statement &s) {
    CalcularPrecioCoste();
    PasoArticuloPropio(s, [&](bool existe, db::Query &) {
        if (Trim(Articulo->ARTICULO_).empty() || existe) return;
        Articulo->SetSincronizado(false);
        Articulo->SetFechaAlta(db::DateTime::now());
        Articulo->Insertar(s);
    });
    const int rows = RunWrite(s,
                              {"INSERT INTO COMBINADO (combinado_, articulo_, nombre, propiedad_, valor_prop) VALUES "
                               "(:combinado_, :articulo_, :nombre, :propiedad_, :valor_prop)"},
                              Cabecera());
    InsertarComponentes(s);
    Guardado(false);
    return rows;
}

int TCombinado::Actualizar(db::Statement &s) {
    CalcularPrecioCoste();
    PasoArticuloPropio(s, [&](bool existe, db::Query &q) {
        if (!Trim(Articulo->ARTICULO_).empty() && !existe) {
            Articulo->SetSincronizado(false);
            Articulo->Insertar(s);
        } else if (CODIGO == Articulo->ARTICULO_) {
            Articulo->SetSincronizado(false);
            Articulo->ActualizarCompleto(s, q, false);
        }
    });
    const int rows = RunWrite(s,
                              {"UPDATE COMBINADO SET nombre = :nombre, articulo_=:articulo_, propiedad_=:propiedad_, "
                               "valor_prop=:valor_prop WHERE combinado_ = :combinado_"},
                              Cabecera());
    RunWrite(s, {"DELETE FROM ARTCOMBINADO WHERE combinado_ = :combinado_"}, {{"combinado_", CODIGO}});
    InsertarComponentes(s);
    Guardado(true);
    return rows;
}

int TCombinado::Eliminar(db::Statement &s) {
    return EliminarKit(s, "ARTCOMBINADO");
}

TCombinado &TCombinado::Assign(const TCombinado &otro) {
    AssignKit(otro);
    Valor->Assign(*otro.Valor);
    Propiedad->Assign(*otro.Propiedad);
    return *this;
}
