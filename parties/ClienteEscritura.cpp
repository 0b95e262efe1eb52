// Writing a customer: the INSERT and UPDATE of its CLIENTE row, the satellite
// rows that go with them, and the delete.
//
// Both statements take their parameters from one table (ParametrosFila): one
// row per parameter with its value and NULL rule. Each statement binds the
// rows its text names; a name in the text that the table lacks is a
// programming error and raises before anything runs.
#include "parties/Cliente.h"

#include "framework/FicherosAdjuntos.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/Municipio.h"
#include "framework/Ruta.h"
#include "framework/StrUtils.h"
#include "parties/CentrosAdministrativos.h"
#include "parties/GrupoCliente.h"
#include "parties/TarifaVenta.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/TipoTarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "treasury/Banco.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/FormaPago.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <functional>
#include <stdexcept>

namespace {

// ---- The parameter table ------------------------------------------------------

enum class Escritura { Insercion, Actualizacion };

using Valor = std::function<db::Value(const TCliente &, Escritura)>;
struct Parametro {
    const char *nombre;
    Valor valor;
};

db::Value Nulo() { return {}; }
// A one-character state as a text of that character (NUL, read from an
// empty column, as the empty text).
db::Value UnaLetra(char c) { return c == '\0' ? std::string() : std::string(1, c); }
db::Value EnteroONulo(int v) { return v == 0 ? Nulo() : db::Value(v); }
db::Value CuentaONula(std::int64_t cuenta) { return cuenta == 0 ? Nulo() : db::Value(cuenta); }

using C = TCliente;

Parametro Texto(const char *n, std::string C::*m) {
    return {n, [m](const C &c, Escritura) { return db::Value(c.*m); }};
}
Parametro SiNo(const char *n, bool C::*m) {
    return {n, [m](const C &c, Escritura) { return framework::SN(c.*m); }};
}
Parametro Caracter(const char *n, char C::*m) {
    return {n, [m](const C &c, Escritura) { return UnaLetra(c.*m); }};
}
Parametro Doble(const char *n, double C::*m) {
    return {n, [m](const C &c, Escritura) { return db::Value(c.*m); }};
}
Parametro Entero(const char *n, int C::*m) {
    return {n, [m](const C &c, Escritura) { return db::Value(c.*m); }};
}
Parametro Entero16(const char *n, std::int16_t C::*m) {
    return {n, [m](const C &c, Escritura) { return db::Value(int{c.*m}); }};
}
Parametro EnteroNuloSiCero(const char *n, int C::*m) {
    return {n, [m](const C &c, Escritura) { return EnteroONulo(c.*m); }};
}
// A date column: the day, the zero day included.
Parametro Fecha(const char *n, db::DateTime C::*m) {
    return {n, [m](const C &c, Escritura) { return db::Value((c.*m).date()); }};
}
Parametro SiempreNulo(const char *n) {
    return {n, [](const C &, Escritura) { return Nulo(); }};
}
Parametro Con(const char *n, std::function<db::Value(const C &)> f) {
    return {n, [f = std::move(f)](const C &c, Escritura) { return f(c); }};
}

const TTarjetaFidelizacion &Tarjeta(const C &c) { return *c.TarjetaFidelizacion; }
bool ConTarjeta(const C &c) { return !Tarjeta(c).TFIDE_NUMERO_.empty(); }

// Every parameter of the two statements but the province, country and
// municipality, which AddDomicilio adds as the other parties write them.
const std::vector<Parametro> &TablaParametros() {
    static const std::vector<Parametro> tabla = {
        Entero("CLIENTE_", &C::CLIENTE_),
        SiNo("CONRECARGO", &C::CONRECARGO),
        SiNo("EXENTOIVA", &C::EXENTOIVA),
        SiNo("CLIVALIDADO", &C::CLIVALIDADO),
        SiNo("EFACTURABLE", &C::EFACTURABLE),
        SiNo("AVISO_CUMPLE", &C::AVISO_CUMPLE),
        SiNo("AGRUPAR_SCTA", &C::AGRUPAR_SCTA),
        SiNo("ROMPER_ALB", &C::ROMPER_ALB),
        SiNo("SINCRONIZADO", &C::SINCRONIZADO),
        SiNo("ROMPER_POR_ORDEN", &C::ROMPER_POR_ORDEN),
        SiNo("AGRUPAR_POR_MATRICULA", &C::AGRUPAR_POR_MATRICULA),
        SiNo("ENVIO_DOCS_EMAIL", &C::ENVIO_DOCS_EMAIL),
        SiNo("ENVIO_FELICITACIONES", &C::ENVIO_FELICITACIONES),
        SiNo("ENVIO_PROMOCIONES", &C::ENVIO_PROMOCIONES),
        SiNo("ENVIO_RECORDCITAS", &C::ENVIO_RECORDCITAS),
        SiNo("ES_AGENCIA", &C::ES_AGENCIA),
        SiNo("ES_PERSONAFISICA", &C::ES_PERSONAFISICA),
        Fecha("FECHAALTA", &C::FECHAALTA),
        // A natural person's name is made of its parts, blanks between them
        // whether or not they are empty.
        Con("NOMBRE",
            [](const C &c) {
                return db::Value(c.ES_PERSONAFISICA ? c.NombrePila + " " + c.APELLIDO1 + " " + c.APELLIDO2 : c.NOMBRE);
            }),
        Texto("APELLIDO1", &C::APELLIDO1),
        Texto("APELLIDO2", &C::APELLIDO2),
        Texto("NIF", &C::NIF),
        Texto("DIRECCION", &C::DIRECCION),
        Texto("POBLACION", &C::POBLACION),
        Texto("CPOSTAL", &C::CPOSTAL),
        Texto("EMAIL", &C::EMAIL),
        Texto("WWW", &C::WWW),
        Texto("NOMCOMERCIAL", &C::NOMCOMERCIAL),
        Texto("ORDENRUTA", &C::ORDENRUTA),
        Texto("TLFFIJO", &C::TLFFIJO),
        Texto("TLFMOVIL", &C::TLFMOVIL),
        Texto("FAX", &C::FAX),
        Texto("TIPOOPER", &C::TIPOOPER),
        Texto("OBSERVACIONES", &C::OBSERVACIONES),
        Texto("CTACONTABLE", &C::CTACONTABLE),
        Texto("EAN13", &C::EAN13),
        Texto("CTACONANTICIPOS", &C::CTACONANTICIPOS),
        Texto("PATH_CARPETA_DOCUMENTACION", &C::PATH_CARPETA_DOCUMENTACION),
        Texto("CODIGO_HEINEKEN", &C::CODIGO_HEINEKEN),
        Texto("TIPOCLIENTE_HEINEKEN", &C::TIPOCLIENTE_HEINEKEN),
        Texto("TIPOESTABLECIMIENTO_HEINEKEN", &C::TIPOESTABLECIMIENTO_HEINEKEN),
        Texto("CODIGO_ESTRELLAGALICIA", &C::CODIGO_ESTRELLAGALICIA),
        Texto("TIPOCLIENTE_ESTRELLAGALICIA", &C::TIPOCLIENTE_ESTRELLAGALICIA),
        Texto("CATEGORIA_ESTRELLAGALICIA", &C::CATEGORIA_ESTRELLAGALICIA),
        Texto("CODIGO_CLAS", &C::CODIGO_CLAS),
        Texto("OBS_ESTADO", &C::OBS_ESTADO),
        Texto("TARIFA", &C::TARIFA),
        Texto("TARIFA_REP", &C::TARIFA_REP),
        Texto("ROPO", &C::ROPO),
        Texto("RETO_TIPOPER", &C::RETO_TIPOPER),
        Texto("TIPODOCUMENTO", &C::TIPODOCUMENTO),
        Caracter("ACTIVO", &C::ACTIVO),
        Caracter("CEE", &C::CEE),
        Caracter("CONTROL_RIESGO", &C::CONTROL_RIESGO),
        Caracter("CONTROL_RIESGO_EN", &C::CONTROL_RIESGO_EN),
        Doble("DTO", &C::DTO),
        Doble("SALDO", &C::SALDO),
        Doble("DEBE", &C::DEBE),
        Doble("HABER", &C::HABER),
        Doble("RECFINANCIERO", &C::RECFINANCIERO),
        Doble("IMPRIESGO", &C::IMPRIESGO),
        Doble("PORRETENCION", &C::PORRETENCION),
        Doble("INCREMENTO", &C::INCREMENTO),
        Doble("ANTICIPOS", &C::ANTICIPOS),
        Doble("DTO_MAT", &C::DTO_MAT),
        Doble("DTO_MO", &C::DTO_MO),
        Doble("DTO_MAQ", &C::DTO_MAQ),
        Doble("DTO_ITEMS", &C::DTO_ITEMS),
        Doble("LONGITUD", &C::LONGITUD),
        Doble("LATITUD", &C::LATITUD),
        Entero16("DIAPAGO1", &C::DIAPAGO1),
        Entero16("DIAPAGO2", &C::DIAPAGO2),
        Entero16("DIAPAGO3", &C::DIAPAGO3),
        Con("NCOPIASDOCS", [](const C &c) { return db::Value(int{c.NCOPIASDOCS}); }),
        Entero("TIPOEFACTURA", &C::TIPOEFACTURA),
        Fecha("FECHAULTFACTURA", &C::FECHAULTFACTURA),
        Fecha("FECHA_NAC", &C::FECHA_NAC),
        Fecha("ULT_FELICITACION", &C::ULT_FELICITACION),
        Con("TIMEUPDATE", [](const C &c) { return db::Value(c.TIMEUPDATE); }),
        // -1 is an unset payment method only to the insert; the update stores it.
        {"FORMAPAGO_",
         [](const C &c, Escritura e) {
             int codigo = c.FormaPago->GetCodigo();
             bool nulo = codigo == 0 || (e == Escritura::Insercion && codigo == -1);
             return nulo ? Nulo() : db::Value(codigo);
         }},
        Con("RUTA_", [](const C &c) { return framework::VacioONulo(c.Ruta->RUTA_); }),
        Con("GRUPO", [](const C &c) { return framework::VacioONulo(c.Grupo->GRUPO_CLIENTE_); }),
        Con("VENDEDOR_CLI",
            [](const C &c) {
                const std::string &v = c.Vendedor->VENDEDOR_;
                return v.empty() || v == "0" ? Nulo() : db::Value(v);
            }),
        Con("TABLA_DTOS", [](const C &c) { return EnteroONulo(c.TablaDtos->TARIFA_); }),
        // The account's bank: both codes NULL together, or both written.
        Con("ENTIDAD",
            [](const C &c) {
                const TBanco &b = *c.BancoCuenta;
                return b.ENTIDAD == 0 && b.SUCURSAL == 0 ? Nulo() : db::Value(b.ENTIDAD);
            }),
        Con("SUCURSAL",
            [](const C &c) {
                const TBanco &b = *c.BancoCuenta;
                return b.ENTIDAD == 0 && b.SUCURSAL == 0 ? Nulo() : db::Value(b.SUCURSAL);
            }),
        Con("CUENTA_", [](const C &c) { return CuentaONula(c.CuentaBancaria->GetCuenta()); }),
        // The collection bank: each code NULL by itself.
        Con("ENTIDAD_COBRO", [](const C &c) { return EnteroONulo(c.BancoCobro->ENTIDAD); }),
        Con("SUCURSAL_COBRO", [](const C &c) { return EnteroONulo(c.BancoCobro->SUCURSAL); }),
        Con("CUENTA_COBRO", [](const C &c) { return CuentaONula(c.CuentaCobro->GetCuenta()); }),
        Con("INTST_CONDICIONES_", [](const C &c) { return framework::VacioONulo(c.INTST_CONDICIONES_); }),
        EnteroNuloSiCero("INTST_NATURALEZA_", &C::INTST_NATURALEZA_),
        EnteroNuloSiCero("INTST_TRANSPORTE_", &C::INTST_TRANSPORTE_),
        EnteroNuloSiCero("INTST_PUERTO_", &C::INTST_PUERTO_),
        EnteroNuloSiCero("INTST_REG_", &C::INTST_REG_),
        Con("OC_CODIGO", [](const C &c) { return framework::VacioONulo(c.CentrosAdministrativos->OC_CODIGO); }),
        Con("OG_CODIGO", [](const C &c) { return framework::VacioONulo(c.CentrosAdministrativos->OG_CODIGO); }),
        Con("UT_CODIGO", [](const C &c) { return framework::VacioONulo(c.CentrosAdministrativos->UT_CODIGO); }),
        // The loyalty card's six columns: all NULL for a card without a number.
        Con("TFIDE_NUMERO_", [](const C &c) { return ConTarjeta(c) ? db::Value(Tarjeta(c).TFIDE_NUMERO_) : Nulo(); }),
        Con("TFIDE_TIPO_",
            [](const C &c) { return ConTarjeta(c) ? db::Value(Tarjeta(c).TFIDE_TIPO_->FIDE_TT_TIPO_) : Nulo(); }),
        Con("TFIDE_SALDO", [](const C &c) { return ConTarjeta(c) ? db::Value(Tarjeta(c).TFIDE_SALDO) : Nulo(); }),
        Con("TFIDE_ACTIVA", [](const C &c) { return ConTarjeta(c) ? framework::SN(Tarjeta(c).TFIDE_ACTIVA) : Nulo(); }),
        Con("TFIDE_SALDO_CONSOL",
            [](const C &c) { return ConTarjeta(c) ? db::Value(Tarjeta(c).TFIDE_SALDO_CONSOL) : Nulo(); }),
        Con("TFIDE_FECHA_CONSOL",
            [](const C &c) { return ConTarjeta(c) ? db::Value(Tarjeta(c).TFIDE_FECHA_CONSOL) : Nulo(); }),
        Con("LOPD_FIRMADO", [](const C &c) { return c.LOPD_FIRMADO ? db::Value(1) : Nulo(); }),
        // Signed on a real day, not on the zero day (whatever its time).
        Con("LOPD_FECFIRMA",
            [](const C &c) { return std::trunc(c.LOPD_FECFIRMA.days()) > 0 ? db::Value(c.LOPD_FECFIRMA) : Nulo(); }),
        Con("SEXO", [](const C &c) { return framework::VacioONulo(c.SEXO); }),
        Entero("IDSINQRO", &C::IDSINQRO),
        // Columns of other programs of the suite (guests, documents): the
        // insert leaves them empty, the update does not name them.
        SiempreNulo("NOMBREPILA"),
        SiempreNulo("FECHA_EXPED_DOC"),
        SiempreNulo("LUGAR_NACIMIENTO"),
        SiempreNulo("PAIS_NACIMIENTO"),
        SiempreNulo("NOMBRE_PADRE"),
        SiempreNulo("NOMBRE_MADRE"),
        SiempreNulo("Adulto"),
        SiempreNulo("IMG_DOC_A"),
        SiempreNulo("IMG_DOC_B"),
        SiempreNulo("IMG_DOC_CARA"),
        SiempreNulo("IMG_DOC_FIRMA"),
        SiempreNulo("DTO_ESTANCIA"),
        SiempreNulo("DTO_GASTOS"),
        SiempreNulo("DTO_SUPLEMENTOS"),
        SiempreNulo("TIPO_TJTA_CREDITO"),
        SiempreNulo("NUM_TJTA_CREDITO"),
        SiempreNulo("CAD_TJTA_CREDITO"),
        SiempreNulo("TARIFAHOTEL_"),
        SiempreNulo("PASSWEB"),
        SiempreNulo("huesped_"),
        SiempreNulo("NSOPORTE"),
    };
    return tabla;
}

// Replaces the statement's text by the lines and binds every parameter the
// text names from the customer's values.
void PrepararFila(db::Statement &s, const std::vector<std::string> &lineas, const SqlParams &valores) {
    framework::SetSql(s, lineas);
    for (const std::string &nombre : s.paramNames()) {
        auto it = std::find_if(valores.begin(), valores.end(), [&](const auto &p) { return SameText(p.first, nombre); });
        if (it == valores.end()) throw std::logic_error("TCliente: el parámetro " + nombre + " no tiene valor");
        s.param(nombre).setValue(it->second);
    }
}

const std::vector<std::string> kInsercion = {
    "INSERT INTO CLIENTE ",
    "(CLIENTE_, CONRECARGO, EXENTOIVA, FECHAALTA, NOMBRE, APELLIDO1, APELLIDO2, NIF, DIRECCION, POBLACION, PROVINCIA, "
    "CPOSTAL, PAIS, DTO, EMAIL, WWW, ",
    "NOMCOMERCIAL, TARIFA, DIAPAGO1, DIAPAGO2, DIAPAGO3, FORMAPAGO_, RUTA_, ORDENRUTA, TLFFIJO, TLFMOVIL, FAX, "
    "FECHAULTFACTURA, GRUPO, ACTIVO, CEE, TIPOOPER, ",
    "IMPRIESGO, OBSERVACIONES, CTACONTABLE, ENTIDAD, SUCURSAL, CUENTA_, SALDO, DEBE, HABER, RECFINANCIERO, "
    "VENDEDOR_CLI, OBS_ESTADO, TABLA_DTOS, NCOPIASDOCS, ",
    "PORRETENCION, CLIVALIDADO, INCREMENTO, EAN13, CTACONANTICIPOS, ANTICIPOS, EFACTURABLE, TIPOEFACTURA, FECHA_NAC, "
    "AVISO_CUMPLE, AGRUPAR_SCTA, ROMPER_ALB, ",
    "PATH_CARPETA_DOCUMENTACION, CODIGO_HEINEKEN, TIPOCLIENTE_HEINEKEN, TIPOESTABLECIMIENTO_HEINEKEN, "
    "CODIGO_ESTRELLAGALICIA, TIPOCLIENTE_ESTRELLAGALICIA, ",
    "CATEGORIA_ESTRELLAGALICIA, CODIGO_CLAS, DTO_MAT, DTO_MO, DTO_MAQ, DTO_ITEMS, SINCRONIZADO, TIMEUPDATE, "
    "PROVINCIA_, PAIS_, MUNICIPIO_, MUNICIPIO, INTST_CONDICIONES_, ",
    "INTST_NATURALEZA_, INTST_TRANSPORTE_, INTST_PUERTO_, INTST_REG_, INTST_TIPO, CONTROL_RIESGO, CONTROL_RIESGO_EN, "
    "TARIFA_REP, ROMPER_POR_ORDEN, ",
    "AGRUPAR_POR_MATRICULA, LONGITUD, LATITUD, OC_CODIGO, OG_CODIGO, UT_CODIGO, ENTIDAD_COBRO, SUCURSAL_COBRO, "
    "CUENTA_COBRO, ENVIO_DOCS_EMAIL, ",
    "TFIDE_NUMERO_, TFIDE_TIPO_, TFIDE_SALDO, TFIDE_ACTIVA, TFIDE_SALDO_CONSOL, TFIDE_FECHA_CONSOL,",
    "LOPD_FECFIRMA,LOPD_FIRMADO, SEXO, ENVIO_FELICITACIONES, ENVIO_PROMOCIONES, ENVIO_RECORDCITAS, "
    "ULT_FELICITACION,IDSINQRO",
    ", TIPODOCUMENTO, NOMBREPILA, FECHA_EXPED_DOC, LUGAR_NACIMIENTO, PAIS_NACIMIENTO, NOMBRE_PADRE, NOMBRE_MADRE, "
    "Adulto",
    ", IMG_DOC_A, IMG_DOC_B, IMG_DOC_CARA, IMG_DOC_FIRMA, DTO_ESTANCIA, DTO_GASTOS, DTO_SUPLEMENTOS, "
    "TIPO_TJTA_CREDITO",
    ", NUM_TJTA_CREDITO, CAD_TJTA_CREDITO, TARIFAHOTEL_, PASSWEB, ES_AGENCIA,ROPO,RETO_TIPOPER, huesped_, NSOPORTE, "
    "ES_PERSONAFISICA)",
    "VALUES (:CLIENTE_, :CONRECARGO, :EXENTOIVA, :FECHAALTA, :NOMBRE, :APELLIDO1, :APELLIDO2, :NIF, :DIRECCION, "
    ":POBLACION, :PROVINCIA, :CPOSTAL, :PAIS, :DTO, ",
    ":EMAIL, :WWW, :NOMCOMERCIAL, :TARIFA,:DIAPAGO1, :DIAPAGO2, :DIAPAGO3, :FORMAPAGO_, :RUTA_, :ORDENRUTA, "
    ":TLFFIJO, :TLFMOVIL, :FAX, :FECHAULTFACTURA, :GRUPO, ",
    ":ACTIVO, :CEE, :TIPOOPER, :IMPRIESGO, :OBSERVACIONES, :CTACONTABLE, :ENTIDAD, :SUCURSAL, :CUENTA_, :SALDO, "
    ":DEBE, :HABER, :RECFINANCIERO, :VENDEDOR_CLI, ",
    ":OBS_ESTADO, :TABLA_DTOS, :NCOPIASDOCS, :PORRETENCION, :CLIVALIDADO, :INCREMENTO, :EAN13, :CTACONANTICIPOS, "
    ":ANTICIPOS, :EFACTURABLE, :TIPOEFACTURA, ",
    ":FECHA_NAC, :AVISO_CUMPLE, :AGRUPAR_SCTA, :ROMPER_ALB, :PATH_CARPETA_DOCUMENTACION, :CODIGO_HEINEKEN, "
    ":TIPOCLIENTE_HEINEKEN, :TIPOESTABLECIMIENTO_HEINEKEN, ",
    ":CODIGO_ESTRELLAGALICIA, :TIPOCLIENTE_ESTRELLAGALICIA, :CATEGORIA_ESTRELLAGALICIA, :CODIGO_CLAS, :DTO_MAT, "
    ":DTO_MO, :DTO_MAQ, :DTO_ITEMS, :SINCRONIZADO, ",
    ":TIMEUPDATE, :PROVINCIA_, :PAIS_, :MUNICIPIO_, :MUNICIPIO, :INTST_CONDICIONES_, :INTST_NATURALEZA_, "
    ":INTST_TRANSPORTE_, :INTST_PUERTO_, :INTST_REG_, 'E', :CONTROL_RIESGO, ",
    ":CONTROL_RIESGO_EN,:TARIFA_REP,:ROMPER_POR_ORDEN,:AGRUPAR_POR_MATRICULA,:LONGITUD,:LATITUD, :OC_CODIGO, "
    ":OG_CODIGO, :UT_CODIGO, :ENTIDAD_COBRO, :SUCURSAL_COBRO, ",
    ":CUENTA_COBRO, :ENVIO_DOCS_EMAIL, :TFIDE_NUMERO_, :TFIDE_TIPO_, :TFIDE_SALDO, :TFIDE_ACTIVA, "
    ":TFIDE_SALDO_CONSOL, :TFIDE_FECHA_CONSOL, ",
    ":LOPD_FECFIRMA,:LOPD_FIRMADO, :SEXO, :ENVIO_FELICITACIONES, :ENVIO_PROMOCIONES, "
    ":ENVIO_RECORDCITAS,:ULT_FELICITACION,:IDSINQRO,",
    ":TIPODOCUMENTO, :NOMBREPILA, :FECHA_EXPED_DOC, :LUGAR_NACIMIENTO, :PAIS_NACIMIENTO, :NOMBRE_PADRE, "
    ":NOMBRE_MADRE, :Adulto",
    ", :IMG_DOC_A, :IMG_DOC_B, :IMG_DOC_CARA, :IMG_DOC_FIRMA, :DTO_ESTANCIA, :DTO_GASTOS, :DTO_SUPLEMENTOS, "
    ":TIPO_TJTA_CREDITO",
    ", :NUM_TJTA_CREDITO, :CAD_TJTA_CREDITO,:TARIFAHOTEL_, :PASSWEB, :ES_AGENCIA,:ROPO,:RETO_TIPOPER, :huesped_, "
    ":NSOPORTE, :ES_PERSONAFISICA)",
};

// The update leaves out what the customer never reads (the agency and
// natural-person flags, the guest columns, NSOPORTE, the Intrastat kind,
// which other programs set to 'I'), so a save keeps what other programs of
// the suite stored there. SALDO, DEBE and HABER are
// written only when the balance was changed on purpose.
// The customer's amounts other terminals' steps move (a sale on account, a
// redemption of points): the card's points always, the balance when the
// update writes it.
framework::TFilaLeida::Tomadas ImportesCliente(bool conSaldo) {
    framework::TFilaLeida::Tomadas importes{"CLIENTE", {"CLIENTE_"}, {"TFIDE_SALDO"}};
    if (conSaldo) importes.columnas.insert(importes.columnas.end(), {"SALDO", "DEBE", "HABER"});
    return importes;
}

std::vector<std::string> LineasActualizacion(bool conSaldo) {
    std::vector<std::string> lineas = {
        "UPDATE CLIENTE SET CONRECARGO = :CONRECARGO, EXENTOIVA = :EXENTOIVA, FECHAALTA = :FECHAALTA, NOMBRE = "
        ":NOMBRE, APELLIDO1 = :APELLIDO1, APELLIDO2 = :APELLIDO2, ",
        "NIF = :NIF, DIRECCION = :DIRECCION, POBLACION = :POBLACION, PROVINCIA = :PROVINCIA, CPOSTAL = :CPOSTAL, "
        "PAIS = :PAIS, DTO = :DTO, EMAIL = :EMAIL, WWW = :WWW, ",
        "NOMCOMERCIAL = :NOMCOMERCIAL, TARIFA = :TARIFA, DIAPAGO1 = :DIAPAGO1, DIAPAGO2 = :DIAPAGO2,DIAPAGO3 "
        "=:DIAPAGO3, FORMAPAGO_ = :FORMAPAGO_, RUTA_ = :RUTA_ , ",
        "ORDENRUTA=:ORDENRUTA, TLFFIJO = :TLFFIJO, TLFMOVIL = :TLFMOVIL, FAX = :FAX, FECHAULTFACTURA = "
        ":FECHAULTFACTURA, GRUPO = :GRUPO, ACTIVO = :ACTIVO, CEE = :CEE, ",
        "TIPOOPER = :TIPOOPER, IMPRIESGO = :IMPRIESGO, OBSERVACIONES = :OBSERVACIONES, CTACONTABLE = :CTACONTABLE, "
        "ENTIDAD = :ENTIDAD, SUCURSAL = :SUCURSAL, ",
        "CUENTA_ = :CUENTA_,",
    };
    if (conSaldo) lineas.push_back("SALDO = :SALDO, DEBE = :DEBE, HABER = :HABER,");
    for (const char *linea : {
             "RECFINANCIERO = :RECFINANCIERO, VENDEDOR_CLI=:VENDEDOR_CLI, OBS_ESTADO=:OBS_ESTADO, ",
             "TABLA_DTOS=:TABLA_DTOS, NCOPIASDOCS=:NCOPIASDOCS, PORRETENCION=:PORRETENCION, CLIVALIDADO=:CLIVALIDADO, "
             "INCREMENTO=:INCREMENTO, ",
             "CTACONANTICIPOS=:CTACONANTICIPOS, ANTICIPOS=:ANTICIPOS, EAN13=:EAN13, EFACTURABLE=:EFACTURABLE, "
             "TIPOEFACTURA=:TIPOEFACTURA, FECHA_NAC=:FECHA_NAC, ",
             "AVISO_CUMPLE=:AVISO_CUMPLE, AGRUPAR_SCTA=:AGRUPAR_SCTA, ROMPER_ALB=:ROMPER_ALB, "
             "PATH_CARPETA_DOCUMENTACION=:PATH_CARPETA_DOCUMENTACION, ",
             "CODIGO_HEINEKEN=:CODIGO_HEINEKEN, TIPOCLIENTE_HEINEKEN=:TIPOCLIENTE_HEINEKEN, "
             "TIPOESTABLECIMIENTO_HEINEKEN=:TIPOESTABLECIMIENTO_HEINEKEN, ",
             "CODIGO_ESTRELLAGALICIA=:CODIGO_ESTRELLAGALICIA, TIPOCLIENTE_ESTRELLAGALICIA=:TIPOCLIENTE_ESTRELLAGALICIA, "
             "CATEGORIA_ESTRELLAGALICIA=:CATEGORIA_ESTRELLAGALICIA, ",
             "CODIGO_CLAS=:CODIGO_CLAS, DTO_MAT=:DTO_MAT, DTO_MO=:DTO_MO, DTO_MAQ=:DTO_MAQ, DTO_ITEMS=:DTO_ITEMS, "
             "SINCRONIZADO=:SINCRONIZADO, TIMEUPDATE=:TIMEUPDATE, ",
             "PROVINCIA_=:PROVINCIA_, PAIS_=:PAIS_, MUNICIPIO_=:MUNICIPIO_, MUNICIPIO=:MUNICIPIO, "
             "INTST_CONDICIONES_=:INTST_CONDICIONES_, INTST_NATURALEZA_=:INTST_NATURALEZA_, "
             "INTST_TRANSPORTE_=:INTST_TRANSPORTE_, ",
             "INTST_PUERTO_=:INTST_PUERTO_, INTST_REG_=:INTST_REG_, CONTROL_RIESGO = :CONTROL_RIESGO, "
             "CONTROL_RIESGO_EN = :CONTROL_RIESGO_EN, ",
             "TARIFA_REP = :TARIFA_REP,ROMPER_POR_ORDEN=:ROMPER_POR_ORDEN, "
             "AGRUPAR_POR_MATRICULA=:AGRUPAR_POR_MATRICULA, LONGITUD=:LONGITUD, LATITUD=:LATITUD, ",
             "OC_CODIGO=:OC_CODIGO, OG_CODIGO=:OG_CODIGO, UT_CODIGO=:UT_CODIGO, entidad_cobro=:entidad_cobro, "
             "sucursal_cobro=:sucursal_cobro, cuenta_cobro=:cuenta_cobro",
             ", envio_docs_email=:envio_docs_email",
             ", TFIDE_NUMERO_=:TFIDE_NUMERO_, TFIDE_TIPO_=:TFIDE_TIPO_, TFIDE_SALDO=:TFIDE_SALDO, "
             "TFIDE_ACTIVA=:TFIDE_ACTIVA",
             ", TFIDE_SALDO_CONSOL=:TFIDE_SALDO_CONSOL, TFIDE_FECHA_CONSOL=:TFIDE_FECHA_CONSOL",
             ", LOPD_FECFIRMA=:LOPD_FECFIRMA,LOPD_FIRMADO=:LOPD_FIRMADO",
             ", SEXO=:SEXO, ENVIO_FELICITACIONES=:ENVIO_FELICITACIONES, ENVIO_PROMOCIONES=:ENVIO_PROMOCIONES, "
             "ENVIO_RECORDCITAS=:ENVIO_RECORDCITAS",
             ", ULT_FELICITACION=:ULT_FELICITACION, TIPODOCUMENTO=:TIPODOCUMENTO",
             ", ROPO=:ROPO,RETO_TIPOPER=:RETO_TIPOPER ",
             " WHERE CLIENTE_ = :CLIENTE_"})
        lineas.emplace_back(linea);
    return lineas;
}

}  // namespace

SqlParams TCliente::ParametrosFila(bool insercion) const {
    Escritura e = insercion ? Escritura::Insercion : Escritura::Actualizacion;
    SqlParams p;
    for (const Parametro &param : TablaParametros()) p.emplace_back(param.nombre, param.valor(*this, e));
    // PROVINCIA and PAIS are the embedded masters' names; a province held
    // only as text (no code) is written as that text.
    AddDomicilio(p, Provincia, PROVINCIA, Pais, *Municipio);
    return p;
}

// ---- Insert, update, delete ------------------------------------------------------

int TCliente::Insertar(db::Statement &s) {
    if (FECHAALTA.days() == 0) SetFechaAlta(db::DateTime::now());
    int rows = 0;
    try {
        rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
            PrepararFila(s, kInsercion, ParametrosFila(true));
            s.execute();
            const int insertadas = static_cast<int>(s.rowsAffected());
            s.close();
            GuardarObservaciones(s);
            Ficheros->Guardar(s);
            return insertadas;
        });
    } catch (const std::exception &e) {
        // Nothing of this customer is stored: the caller may insert it again.
        ShowCustomMessage(e.what());
        return 0;
    }
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TCliente::Actualizar(db::Statement &s) {
    const SqlParams propios = ParametrosFila(false);
    const SqlParams leida = Fila.Escritura(propios);
    SqlParams importes;
    // All or nothing: a refused satellite undoes the row and every satellite written before it.
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        // The amounts other terminals move go in as changes of what is stored now.
        SqlParams fila = leida;
        importes = Fila.SumarCambios(s.transaction(), ImportesCliente(SaldoModificado), fila);
        PrepararFila(s, LineasActualizacion(SaldoModificado), fila);
        s.execute();
        const int actualizadas = static_cast<int>(s.rowsAffected());
        s.close();
        s.sql().clear();
        // A code with no row: its satellites belong to no customer and stay.
        if (actualizadas == 0) return 0;
        EliminarObservaciones(s);
        GuardarObservaciones(s);
        // Addresses and contacts are rewritten row by row under their numbers.
        GuardarDireccionesEnvio(s);
        GuardarContactos(s);
        if (SubcuentasModificadas) GuardarSubcuentas(s);
        if (AutomovilesModificados) {
            EliminarAutomoviles(s);
            GuardarAutomoviles(s);
        }
        GuardarCuentaYFicheros(s, *CuentaBancaria, *BancoCuenta, *Ficheros);
        s.close();
        return actualizadas;
    });
    if (rows == 0) return 0;
    Fila.Tomar(importes, propios);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

void TCliente::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    for (const auto &d : DireccionesEnvio)
        if (d) r.Copia(d->NUMERO);
    for (const auto &c : Contactos)
        if (c) r.Copia(c->NUMEROCONT_);
    // The account and its bank mark themselves saved as the save writes them.
    CuentaBancaria->Recordar(r);
    BancoCuenta->Recordar(r);
}

int TCliente::Eliminar(db::Statement &s) {
    // Everything of the customer goes with its row, and only after it, all
    // or nothing: a row that cannot go (another terminal holds it) keeps its
    // notes too, and a satellite that cannot go keeps the row. The next
    // customer given this code starts clean.
    const std::optional<int> rows = framework::EliminarEnteroMostrando(s, NombreRegistro(), Memoria(), [&] {
        const int borradas = EliminarFila(s);
        if (borradas > 0) {
            EliminarObservaciones(s);
            EliminarDireccionesEnvio(s);
            EliminarContactos(s);
            EliminarSubcuentas(s);
            EliminarAutomoviles(s);
            Ficheros->Eliminar(s);
        }
        return borradas;
    });
    if (!rows) return 0;
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return *rows;
}
