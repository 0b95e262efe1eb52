#pragma once
// A customer: one row of CLIENTE (integer key CLIENTE_) with the masters it
// points to (payment method, route, bank accounts, seller, discount table,
// group, loyalty card, administrative centres, province, country,
// municipality), its satellite rows (delivery addresses, contacts,
// sub-accounts, follow-up notes, vehicles) and its attached files
// (FICHERO_CLIENTE). Sales documents hold one by value.
//
// The customer owns every object and list below; the portfolio and the
// loyalty card point back to it. Reads take the caller's query, writes the
// caller's statement; nothing commits.
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/TObjetoGestion.h"
#include "parties/Contacto.h"
#include "parties/DireccionEnvio.h"
#include "parties/ObservacionSeguimiento.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TAutomovil;
class TBanco;
class TCarteraCobros;
class TCentrosAdministrativos;
class TCuentaBancaria;
class TFormaPago;
class TGrupoCliente;
class TMunicipio;
class TPosibleCliente;
class TRuta;
class TSubcuenta;
class TTarifaVenta;
class TTarjetaFidelizacion;
class TVendedor;

class TCliente : public TObjetoGestion {
public:
    TCliente();  // the values of a new customer; ACTIVO, CEE and SINCRONIZADO as Init sets them
    ~TCliente() override;

    // Resets the record for a new customer. CID, INTST_TIPO, NombrePila,
    // IDSINQRO and SaldoModificado stay. A failing reset of the portfolio is
    // shown through the message hook and the reset goes on.
    void Init() override;
    // Loads the fields whose columns the data set has (Cliente.cpp's column
    // table), then the owned objects from the same row. A failed read stops
    // the load where it happened, silently; the flags then stay.
    void SetDatos(const db::Query &ds) override;
    // The same load, 1 when it completed and 0 when a read failed.
    int CargarDatos(const db::Query &ds);
    // The joined read by CLIENTE_ with the centres, province, country,
    // addresses, contacts, notes and attachments. 0 when the code does not
    // exist (nothing changes). A row that fails to load raises its error.
    int Consultar(db::Query &q) override;
    // Inserts the CLIENTE row (FECHAALTA 0 first becomes now, in the object
    // too), then the follow-up notes and the attachments, all or nothing. On
    // any failure nothing of the customer is written, the refusal is shown in
    // Spanish, naming the customer (no caption, OK), the flags stay and 0 is
    // returned, so the caller may try again.
    int Insertar(db::Statement &s) override;
    // Rewrites the row (SALDO, DEBE and HABER only with SaldoModificado; the
    // amounts other terminals move, these and the card's points, as changes
    // of the values stored now: one not changed since the read stays as stored),
    // then the notes, addresses, contacts, the sub-accounts and vehicles when
    // flagged, IBAN and BIC when marked modified, and the attachments, all or
    // nothing. A code without a row returns 0 and writes nothing else. A
    // refusal of any row undoes every row written before it and reaches the
    // caller in Spanish, naming the customer, with the engine's codes.
    int Actualizar(db::Statement &s) override;
    // Deletes the row, then, when it went, the notes, every other satellite
    // and the attachments. A failed row delete is shown as the root shows it
    // and returns 0 with nothing of the customer deleted.
    int Eliminar(db::Statement &s) override;
    // The root's memory, the numbers a save gives its new rows, and the bank
    // account and its bank, which the update writes and marks saved.
    void Recordar(framework::TRecuerdo &r) override;
    db::Value GetKeyValue() const override { return db::Value(CLIENTE_); }
    void SetKeyValue(const db::Value &value) override { CLIENTE_ = value.toInt(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return {}; }

    // Copies another customer (see Cliente.cpp for what is kept). Contacts,
    // notes, CID, NombrePila, IDSINQRO, ES_AGENCIA, SaldoModificado, the flags
    // and the attachments are not copied.
    TCliente &Assign(const TCliente &other);
    // Fills a new customer from the prospect it converts: the prospect's
    // texts, seller, remarks, province, country and document type, and
    // FECHAALTA today without a time. The code and every other field stay.
    TCliente &AssignPosibleCliente(const TPosibleCliente &p);

    // The first customer whose IDSINQRO is ours, read whole. Returns the
    // number of customers with that identifier (0: nothing changes).
    int ConsultarPorIdSinqro(db::Query &q);
    // Reads SALDO, DEBE, HABER and IMPRIESGO; returns SALDO.
    double ConsultarSaldo(db::Query &q);
    // Writes SALDO as a change of the stored balance: what the field moved
    // since the row was read (Consultar, ConsultarSaldo) is added to the
    // balance as stored now, so another terminal's move meanwhile stays; a
    // customer never read writes the field as it is. Rows affected.
    int ActualizarSaldo(db::Statement &s);
    // Writes DEBE and HABER as given (the fields stay), each as a change of
    // the stored value by what it differs from the value read; rows affected.
    int ActualizarDebeHaber(db::Statement &s, double debe, double haber);
    // Adds the amounts to the stored DEBE and HABER and sets SALDO from the
    // results, in one statement, so what other terminals recorded meanwhile is
    // kept. The object is not changed; returns the rows affected.
    int SumarDebeHaber(db::Statement &s, double debe, double haber);
    // The first code from inicial to final that no customer uses; none when
    // every one is used (or the range is empty).
    std::optional<int> GetPrimerCodigoLibreRango(db::Query &q, int inicial, int final);

    // Satellite rows, each read and written on the caller's query or statement.
    int ConsultarContactos(db::Query &q);  // rows read
    int ClearContactos();                  // items freed
    int EliminarContactos(db::Statement &s);
    // Each contact under its own number (a new one after the highest stored
    // or held); stored contacts no longer listed go.
    int GuardarContactos(db::Statement &s);
    int ConsultarDireccionesEnvio(db::Query &q);
    int ClearDireccionesEnvio();
    int EliminarDireccionesEnvio(db::Statement &s);
    int GuardarDireccionesEnvio(db::Statement &s);  // numbered as the contacts are
    int ConsultarObservaciones(db::Query &q);
    void ClearObservaciones();
    int EliminarObservaciones(db::Statement &s);
    int GuardarObservaciones(db::Statement &s);  // the date of each note, not its time
    int ClearSubcuentas();                         // clears SubcuentasModificadas too
    int EliminarSubcuentas(db::Statement &s);
    // Under this customer's code, each with its own number: a stored one is
    // written over (what other programs keep in its row stays), the stored
    // ones no longer listed go. Two with one number are refused.
    int GuardarSubcuentas(db::Statement &s);
    int ClearAutomoviles();                   // clears AutomovilesModificados too
    int EliminarAutomoviles(db::Statement &s);
    // Inserts each vehicle with its own owner; one with none (no sub-account,
    // no customer code) is first given this customer.
    int GuardarAutomoviles(db::Statement &s);

    void SetCodigo(int value) { CLIENTE_ = value; }
    void SetFechaAlta(db::DateTime value) { FECHAALTA = value; }
    void SetNIF(const std::string &value) { NIF = value; }
    void SetNombre(const std::string &value) { NOMBRE = value; }
    void SetApellido1(const std::string &value) { APELLIDO1 = value; }
    void SetDireccion(const std::string &value) { DIRECCION = value; }
    void SetPoblacion(const std::string &value) { POBLACION = value; }
    void SetProvincia(const std::string &value) { PROVINCIA = value; }  // the name text only
    void SetEmail(const std::string &value) { EMAIL = value; }
    void SetNomComercial(const std::string &value) { NOMCOMERCIAL = value; }
    void SetCPostal(const std::string &value) { CPOSTAL = value; }
    void SetDto(double value) { DTO = value; }
    void SetSaldo(double value) { SALDO = value; }
    void SetTlfMovil(const std::string &value) { TLFMOVIL = value; }
    void SetCtaContable(const std::string &value) { CTACONTABLE = value; }
    void SetDebe(double value) { DEBE = value; }
    void SetCtaConAnticipos(const std::string &value) { CTACONANTICIPOS = value; }
    void SetEFacturable(bool value) { EFACTURABLE = value; }
    void SetIntstCondiciones(const std::string &value) { INTST_CONDICIONES_ = value; }
    void SetIntstNaturaleza(int value) { INTST_NATURALEZA_ = value; }
    void SetIntstTransporte(int value) { INTST_TRANSPORTE_ = value; }
    void SetIntstPuerto(int value) { INTST_PUERTO_ = value; }
    void SetIntstReg(int value) { INTST_REG_ = value; }
    void SetIdSinqro(int value) { IDSINQRO = value; }

    int CLIENTE_ = 0;
    db::DateTime FECHAALTA;  // registration date
    std::string NIF;
    std::string NOMBRE;
    std::string APELLIDO2;
    std::string APELLIDO1;
    std::string DIRECCION;
    std::string POBLACION;
    std::string PROVINCIA;  // province name as read; the writer takes Provincia's
    std::string PAIS;       // country name as read; the writer takes Pais's
    std::string EMAIL;
    std::string WWW;
    std::string NOMCOMERCIAL;
    std::string CPOSTAL;
    double DTO = 0.0;
    double SALDO = 0.0;
    std::string TARIFA = "1";  // price tariff
    std::string TLFFIJO;
    std::string TLFMOVIL;
    std::string FAX;
    std::string OBSERVACIONES;
    char ACTIVO = 'S';
    char CEE = 'N';  // European-community customer
    std::string TIPOOPER;
    double IMPRIESGO = 0.0;  // risk amount
    std::string CTACONTABLE;
    bool CONRECARGO = false;  // the equivalence surcharge applies
    bool EXENTOIVA = false;   // exempt from VAT
    double DEBE = 0.0;
    double HABER = 0.0;
    std::int16_t DIAPAGO1 = 0;
    std::int16_t DIAPAGO2 = 0;
    std::int16_t DIAPAGO3 = 0;
    double RECFINANCIERO = 0.0;
    std::string OBS_ESTADO;
    std::uint16_t NCOPIASDOCS = 1;
    db::DateTime FECHAULTFACTURA;
    double PORRETENCION = 0.0;
    bool CLIVALIDADO = false;
    double INCREMENTO = 0.0;
    std::string EAN13;
    std::string CTACONANTICIPOS;
    double ANTICIPOS = 0.0;
    bool EFACTURABLE = false;
    int TIPOEFACTURA = 0;
    db::DateTime FECHA_NAC;
    bool AVISO_CUMPLE = false;
    bool AGRUPAR_SCTA = false;
    bool ROMPER_ALB = false;
    std::string PATH_CARPETA_DOCUMENTACION;
    std::string TIPOCLIENTE_HEINEKEN;
    std::string TIPOESTABLECIMIENTO_HEINEKEN;
    std::string CODIGO_HEINEKEN;
    double DTO_MAT = 0.0;
    double DTO_MO = 0.0;
    double DTO_MAQ = 0.0;
    double DTO_ITEMS = 0.0;
    std::string CODIGO_ESTRELLAGALICIA;
    std::string TIPOCLIENTE_ESTRELLAGALICIA;
    std::string CATEGORIA_ESTRELLAGALICIA;
    std::string CODIGO_CLAS;
    db::DateTime TIMEUPDATE;  // time of the last change
    bool SINCRONIZADO = false;
    TProvincia Provincia;  // PROVINCIA_, its region, and its own country's PAIS_
    TPais Pais;            // PAIS_
    std::string INTST_CONDICIONES_;  // Intrastat delivery terms
    int INTST_NATURALEZA_ = 0;
    int INTST_TRANSPORTE_ = 0;
    int INTST_PUERTO_ = 0;
    int INTST_REG_ = 0;
    char INTST_TIPO = '\0';  // every load sets 'E'
    char CONTROL_RIESGO = 'N';
    char CONTROL_RIESGO_EN = 'F';
    std::string TARIFA_REP = "1";
    bool ROMPER_POR_ORDEN = false;
    std::string ORDENRUTA;  // position on the route
    bool AGRUPAR_POR_MATRICULA = false;
    double LONGITUD = 0.0;
    double LATITUD = 0.0;
    bool ENVIO_DOCS_EMAIL = false;
    bool LOPD_FIRMADO = false;  // data-protection consent signed
    db::DateTime LOPD_FECFIRMA;
    std::string SEXO;
    bool ENVIO_FELICITACIONES = true;
    bool ENVIO_PROMOCIONES = false;
    bool ENVIO_RECORDCITAS = true;
    db::DateTime ULT_FELICITACION;
    std::string TIPODOCUMENTO;
    std::string NombrePila;  // first name of a natural person
    int IDSINQRO = 0;        // identifier on the online ordering platform
    bool ES_AGENCIA = false;
    std::string ROPO;
    std::string RETO_TIPOPER;
    bool ES_PERSONAFISICA = false;
    std::unique_ptr<TVendedor> Vendedor;  // VENDEDOR_CLI
    std::vector<std::unique_ptr<TDireccionEnvio>> DireccionesEnvio;
    std::vector<std::unique_ptr<TContactoCliente>> Contactos;
    std::unique_ptr<TRuta> Ruta;  // RUTA_
    std::vector<std::unique_ptr<TSubcuenta>> Subcuentas;
    std::vector<std::unique_ptr<TObservacionSeguimiento>> Seguimientos;  // newest first
    std::unique_ptr<TCentrosAdministrativos> CentrosAdministrativos;
    std::unique_ptr<TTarifaVenta> TablaDtos;  // discount table: its TARIFA_ holds TABLA_DTOS
    std::unique_ptr<TGrupoCliente> Grupo;  // GRUPO
    std::unique_ptr<TTarjetaFidelizacion> TarjetaFidelizacion;  // the TFIDE_ columns
    std::unique_ptr<TMunicipio> Municipio;  // MUNICIPIO_, MUNICIPIO
    std::unique_ptr<TFormaPago> FormaPago;  // FORMAPAGO_
    std::unique_ptr<TBanco> BancoCuenta;    // CuentaBancaria's bank: ENTIDAD, SUCURSAL
    std::unique_ptr<TCuentaBancaria> CuentaBancaria;  // CUENTA_
    std::unique_ptr<TCarteraCobros> CarteraCobros;    // points back to this customer
    std::unique_ptr<TBanco> BancoCobro;               // CuentaCobro's bank: ENTIDAD_COBRO, SUCURSAL_COBRO
    std::unique_ptr<TCuentaBancaria> CuentaCobro;     // CUENTA_COBRO
    std::vector<std::unique_ptr<TAutomovil>> Automoviles;
    bool SaldoModificado = false;         // the update also writes SALDO, DEBE, HABER
    bool SubcuentasModificadas = false;   // the update rewrites the sub-accounts
    bool AutomovilesModificados = false;  // the update rewrites the vehicles

private:
    void LeerDatos(const db::Query &ds);  // the load; errors reach the caller
    // The CLIENTE row as Consultar read it, for its update.
    framework::TFilaLeida Fila;
    // Every parameter of the insert (true) or the update (false) by name.
    SqlParams ParametrosFila(bool insercion) const;
};
