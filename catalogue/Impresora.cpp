/*
 * Maps a printer to its IMPRESORA row: ticket and report formats, cash drawer, paper cut and room.
 * SetDatos copies the row into the members and Parametros turns them back into bound values for
 * both Insertar and Actualizar, while Fila remembers the row for the update. Reading by code and
 * deleting come from TDispositivoSalida, which works with the table and key named in the
 * constructor. A new column has to be added in SetDatos, Parametros, both SQL texts and Assign, or
 * it is lost on one of those paths.
 */
#include "catalogue/Impresora.h"

TImpresora::TImpresora() {
    NombreObjeto = "Impresora";
    TipoObjeto = "IMPRE";
    NombreTabla = "IMPRESORA";
    CamposClave = "CODIMPRE_";
    TablaRelacion = "ARTIMPRE";
}

TImpresora::~TImpresora() = default;

void TImpresora::Init() {
    IMPSISTEMA.clear();
    SALON_ = 0;
    // The base resets the code, name, remembered row, routed articles and state flags, leaving the
    // object marked as new.
    TDispositivoSalida::Init();
}

void TImpresora::SetDatos(const db::Query &ds) {
    auto texto = [&](const char *columna) { return ds.field(columna).asString(); };
    auto entero = [&](const char *columna) { return ds.field(columna).asInteger(); };
    Codigo = texto("CODIMPRE_");
    Nombre = texto("DESCICOM");
    IMPSISTEMA = texto("IMPSISTEMA");
    PUERTOCAJON = texto("PUERTOCAJON");
    FMTTICKET = texto("FMTTICKET");
    FMTTICKETBORRADOR = texto("FMTTICKETBORRADOR");
    FMTTICKETREGALO = texto("FMTTICKETREGALO");
    FMTRESUMENTICKET = texto("FMTRESUMENTICKET");
    FMTVALE = texto("FMTVALE");
    FMTFACTURA = texto("FMTFACTURA");
    FMTMVTOCAJA = texto("FMTMVTOCAJA");
    FMTCOMANDA = texto("FMTCOMANDA");
    FMTCOMANDAENVIOORDEN = texto("FMTCOMANDAENVIOORDEN");
    FMTCOMANDACAMBIOLOC = texto("FMTCOMANDACAMBIOLOC");
    FMTBONOCLIENTE = texto("FMTBONOCLIENTE");
    FMTRESUMENCIERRETURNO = texto("FMTRESUMENCIERRETURNO");
    FMTRESUMENCIERRECAJA = texto("FMTRESUMENCIERRECAJA");
    FMTRESUMENIVA = texto("FMTRESUMENIVA");
    FMTCITA = texto("FMTCITA");
    // Narrowed to 16 bits, so a stored number of copies has to lie between -32768 and 32767 to
    // survive the read.
    COPIASTICKET = static_cast<std::int16_t>(entero("COPIASTICKET"));
    SECUENCIACAJON = texto("SECUENCIACAJON");
    // Any number other than 0 counts as true, while Parametros offers just 1 or 0.
    ABRIRCAJONCIERRETICKET = entero("ABRIRCAJONCIERRETICKET") != 0;
    SECUENCIACORTEPAPEL = texto("SECUENCIACORTEPAPEL");
    CORTARPAPELFINTICKET = entero("CORTARPAPELFINTICKET") != 0;
    SALON_ = entero("SALON_");
    FMTCECABANK = texto("FMTCECABANK");
    // Has to follow the assignments above: Parametros reads the members, and Fila would otherwise
    // pair this row with the values of the printer held before. Parameter and column names agree
    // here, so no alias pairs are passed.
    Fila.Leer(ds, Parametros(), {"CODIMPRE_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// The names double as placeholders in both SQL texts and as column names for Fila.Leer, so
// renaming one means changing it in all three uses.
SqlParams TImpresora::Parametros() const {
    return {{"CODIMPRE_", Codigo},
            {"DESCICOM", Nombre},
            {"IMPSISTEMA", IMPSISTEMA},
            {"PUERTOCAJON", PUERTOCAJON},
            {"FMTTICKET", FMTTICKET},
            {"FMTTICKETBORRADOR", FMTTICKETBORRADOR},
            {"FMTTICKETREGALO", FMTTICKETREGALO},
            {"FMTRESUMENTICKET", FMTRESUMENTICKET},
            {"FMTVALE", FMTVALE},
            {"FMTFACTURA", FMTFACTURA},
            {"FMTMVTOCAJA", FMTMVTOCAJA},
            {"FMTCOMANDA", FMTCOMANDA},
            {"FMTCOMANDAENVIOORDEN", FMTCOMANDAENVIOORDEN},
            {"FMTCOMANDACAMBIOLOC", FMTCOMANDACAMBIOLOC},
            {"FMTBONOCLIENTE", FMTBONOCLIENTE},
            {"FMTRESUMENCIERRETURNO", FMTRESUMENCIERRETURNO},
            {"FMTRESUMENCIERRECAJA", FMTRESUMENCIERRECAJA},
            {"FMTRESUMENIVA", FMTRESUMENIVA},
            {"FMTCECABANK", FMTCECABANK},
            {"FMTCITA", FMTCITA},
            {"COPIASTICKET", static_cast<int>(COPIASTICKET)},
            {"SECUENCIACAJON", SECUENCIACAJON},
            {"ABRIRCAJONCIERRETICKET", ABRIRCAJONCIERRETICKET ? 1 : 0},
            {"SECUENCIACORTEPAPEL", SECUENCIACORTEPAPEL},
            {"CORTARPAPELFINTICKET", CORTARPAPELFINTICKET ? 1 : 0},
            {"SALON_", SALON_ > 0 ? db::Value(static_cast<int>(SALON_)) : db::Value()}};
}

int TImpresora::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO IMPRESORA (CODIMPRE_, DESCICOM, IMPSISTEMA, PUERTOCAJON, FMTTICKET,",
         "FMTTICKETBORRADOR, FMTTICKETREGALO, FMTRESUMENTICKET, FMTVALE, FMTFACTURA,",
         "FMTMVTOCAJA, FMTCOMANDA, FMTCOMANDAENVIOORDEN, FMTCOMANDACAMBIOLOC, FMTBONOCLIENTE,",
         "FMTRESUMENCIERRETURNO, FMTRESUMENCIERRECAJA, FMTRESUMENIVA, FMTCECABANK, FMTCITA, COPIASTICKET,",
         "SECUENCIACAJON, ABRIRCAJONCIERRETICKET, SECUENCIACORTEPAPEL,",
         "CORTARPAPELFINTICKET,SALON_)",
         "VALUES (:CODIMPRE_, :DESCICOM, :IMPSISTEMA, :PUERTOCAJON, :FMTTICKET,",
         ":FMTTICKETBORRADOR, :FMTTICKETREGALO, :FMTRESUMENTICKET, :FMTVALE, :FMTFACTURA,",
         ":FMTMVTOCAJA, :FMTCOMANDA, :FMTCOMANDAENVIOORDEN, :FMTCOMANDACAMBIOLOC, :FMTBONOCLIENTE,",
         ":FMTRESUMENCIERRETURNO, :FMTRESUMENCIERRECAJA, :FMTRESUMENIVA, :FMTCECABANK, :FMTCITA, "
         ":COPIASTICKET,",
         ":SECUENCIACAJON, :ABRIRCAJONCIERRETICKET, :SECUENCIACORTEPAPEL,",
         ":CORTARPAPELFINTICKET,:SALON_)"},
        Parametros());
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TImpresora::Actualizar(db::Statement &s) {
    const int rows = Fila.Actualizar(
        s, NombreRegistro(),
        {"UPDATE IMPRESORA SET",
         "DESCICOM = :DESCICOM, IMPSISTEMA = :IMPSISTEMA, PUERTOCAJON = :PUERTOCAJON, FMTTICKET = :FMTTICKET,",
         "FMTTICKETBORRADOR = :FMTTICKETBORRADOR, FMTTICKETREGALO = :FMTTICKETREGALO, FMTRESUMENTICKET = "
         ":FMTRESUMENTICKET,",
         "FMTVALE = :FMTVALE, FMTFACTURA = :FMTFACTURA, FMTMVTOCAJA = :FMTMVTOCAJA, FMTCOMANDA = :FMTCOMANDA, "
         "FMTCOMANDAENVIOORDEN = :FMTCOMANDAENVIOORDEN,",
         "FMTCOMANDACAMBIOLOC = :FMTCOMANDACAMBIOLOC, FMTBONOCLIENTE=:FMTBONOCLIENTE, FMTRESUMENCIERRETURNO = "
         ":FMTRESUMENCIERRETURNO, FMTRESUMENCIERRECAJA = :FMTRESUMENCIERRECAJA,",
         "FMTRESUMENIVA = :FMTRESUMENIVA, FMTCITA=:FMTCITA, COPIASTICKET = :COPIASTICKET, SECUENCIACAJON = "
         ":SECUENCIACAJON, ABRIRCAJONCIERRETICKET = :ABRIRCAJONCIERRETICKET,",
         "SECUENCIACORTEPAPEL = :SECUENCIACORTEPAPEL, CORTARPAPELFINTICKET = :CORTARPAPELFINTICKET, SALON_=:SALON_, "
         "FMTCECABANK=:FMTCECABANK",
         "WHERE CODIMPRE_ = :CODIMPRE_"},
        Parametros());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

bool TImpresora::Buscar(db::Query &q, bool porImpresoraSistema) {
    if (porImpresoraSistema)
        framework::SetSql(q, {"SELECT codimpre_ FROM IMPRESORA", "WHERE IMPSISTEMA = :IMPSISTEMA"},
                          {{"IMPSISTEMA", IMPSISTEMA}});
    else
        framework::SetSql(q, {"SELECT codimpre_ FROM IMPRESORA", "WHERE codimpre_ = :codimpre_"},
                          {{"codimpre_", Codigo}});
    q.open();
    bool encontrada = q.recordCount() > 0;
    if (encontrada) {
        q.first();
        Codigo = q.field("codimpre_").asString();
    }
    q.close();
    return encontrada;
}

TImpresora &TImpresora::Assign(const TImpresora &otro) {
    if (this == &otro) return *this;
    Codigo = otro.Codigo;
    Nombre = otro.Nombre;
    IMPSISTEMA = otro.IMPSISTEMA;
    PUERTOCAJON = otro.PUERTOCAJON;
    FMTTICKET = otro.FMTTICKET;
    FMTTICKETBORRADOR = otro.FMTTICKETBORRADOR;
    FMTTICKETREGALO = otro.FMTTICKETREGALO;
    FMTRESUMENTICKET = otro.FMTRESUMENTICKET;
    FMTVALE = otro.FMTVALE;
    FMTFACTURA = otro.FMTFACTURA;
    FMTMVTOCAJA = otro.FMTMVTOCAJA;
    FMTCOMANDA = otro.FMTCOMANDA;
    FMTCOMANDAENVIOORDEN = otro.FMTCOMANDAENVIOORDEN;
    FMTCOMANDACAMBIOLOC = otro.FMTCOMANDACAMBIOLOC;
    FMTBONOCLIENTE = otro.FMTBONOCLIENTE;
    FMTRESUMENCIERRETURNO = otro.FMTRESUMENCIERRETURNO;
    FMTRESUMENCIERRECAJA = otro.FMTRESUMENCIERRECAJA;
    FMTRESUMENIVA = otro.FMTRESUMENIVA;
    FMTCITA = otro.FMTCITA;
    COPIASTICKET = otro.COPIASTICKET;
    SECUENCIACAJON = otro.SECUENCIACAJON;
    ABRIRCAJONCIERRETICKET = otro.ABRIRCAJONCIERRETICKET;
    SECUENCIACORTEPAPEL = otro.SECUENCIACORTEPAPEL;
    CORTARPAPELFINTICKET = otro.CORTARPAPELFINTICKET;
    SALON_ = otro.SALON_;
    FMTCECABANK = otro.FMTCECABANK;
    ClearArticulos();
    return *this;
}
