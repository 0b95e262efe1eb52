#pragma once
// A supplier: one row of PROVEEDOR (text key PROVEEDOR_, up to 8 characters)
// with what hangs from it: the payment method, the main account (ENTIDAD,
// SUCURSAL, CUENTA_, read in full with its bank) and the payment account
// (ENTIDAD_PAGO, SUCURSAL_PAGO, CUENTA_PAGO: the three numbers only), the
// seller (its code VENDEDOR_PRO), province, country, municipality, its
// attached files (FICHERO_PROVEEDOR) and its identifier in the accounting
// link (A3INNUVA_PROVEEDOR, read only, into CID).
//
// Purchase documents, sale lines and articles embed one: they set its code
// and read it, or copy another supplier into it.
//
// The supplier owns every object below; each account owns a private bank.
// Reads take the caller's query, writes the caller's statement; nothing
// commits.
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/TObjetoGestion.h"
#include "parties/Contacto.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBanco;
class TCarteraPagos;
class TCuentaBancaria;
class TFormaPago;
class TMunicipio;
class TPosibleProveedor;
class TVendedor;

class TProveedor : public TObjetoGestion {
public:
    TProveedor();  // CEE, ACTIVO, TIPOIVA, DTO and the municipality code are 0 until Init or a load
    ~TProveedor() override;

    // Resets the record for a new supplier: CID, INTST_TIPO and the
    // attachments stay.
    void Init() override;
    // Loads the supplier from the current record (CargarDatos), silently.
    void SetDatos(const db::Query &ds) override;
    // The same load: 1 when every read succeeded, 0 when one failed (the
    // fields read before it keep their new values, the rest their old ones).
    // The flags are set as loaded either way. The province and country
    // columns are read together or not at all; the columns read only when
    // present are listed in Proveedor.cpp.
    int CargarDatos(const db::Query &ds);
    // The joined read by PROVEEDOR_, then the province and country names, the
    // contacts (a failure there is swallowed) and the attachments. 0 when the
    // code does not exist (nothing changes). A row that fails to load raises
    // its error and leaves the flags as they were.
    int Consultar(db::Query &q) override;
    // Inserts the row (FECHAALTA becomes now, the payment days are sorted and
    // kept so) and the attachments, all or nothing; not the contacts, IBAN or
    // BIC. A refusal reaches the caller in Spanish, naming the supplier.
    int Insertar(db::Statement &s) override;
    // Rewrites the row (SALDO, DEBE and HABER, which other terminals move, as
    // changes of the values stored now: one not changed since the read stays
    // as stored); when it exists, also the contacts (each under its
    // own number), the IBAN of the main account and the BIC of its bank when
    // they are marked modified, and the attachments, all or nothing: a
    // refusal of any row undoes the others and reaches the caller in
    // Spanish, naming the supplier. A code with no row returns 0, writes
    // nothing else and leaves the flags.
    int Actualizar(db::Statement &s) override;
    // Deletes the row and, when there was one, its contacts and attachments.
    // An error is shown in the root's box and gives 0.
    int Eliminar(db::Statement &s) override;
    // The root's memory, the numbers a save gives its new rows, and the bank
    // account and its bank, which the update writes and marks saved.
    void Recordar(framework::TRecuerdo &r) override;
    db::Value GetKeyValue() const override { return db::Value(PROVEEDOR_); }
    void SetKeyValue(const db::Value &value) override { PROVEEDOR_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return {}; }

    // Copies another supplier's fields and masters; not CID, the flags, the
    // attachments, the contacts, the portfolio, nor the accounts' banks.
    TProveedor &Assign(const TProveedor &otro);
    // Fills a new supplier from the prospect it converts: the prospect's
    // code, texts, seller, remarks, province and country, and FECHAALTA today
    // without a time. Every other field stays.
    TProveedor &AssignPosibleProveedor(const TPosibleProveedor &p);

    // Writes SALDO as a change of the stored balance: what the field moved
    // since the row was read is added to the balance as stored now, so
    // another terminal's move meanwhile stays; a supplier never read writes
    // the field as it is. Rows affected.
    int ActualizarSaldo(db::Statement &s);
    // Writes DEBE and HABER as given (the fields stay), each as a change of
    // the stored value by what it differs from the value read; rows affected.
    int ActualizarDebeHaber(db::Statement &s, double debe, double haber);
    // Adds the amounts to the stored DEBE and HABER and sets SALDO to the new
    // HABER minus the new DEBE (what is owed minus what is paid), in one
    // statement, so what other terminals recorded meanwhile is kept. The
    // object is not changed; returns the rows affected.
    int SumarDebeHaber(db::Statement &s, double debe, double haber);
    // The amounts SumarDebeHaber stored, added to DEBE and HABER in memory too
    // (SALDO: HABER minus DEBE); the row memory follows, so a later save of
    // the supplier does not add them again.
    void SumarEnMemoria(double debe, double haber);

    // The contacts (CONTACTOPROV), in number order; returns the rows read.
    int ConsultarContactos(db::Query &q);
    int ClearContactos();  // the contacts freed
    int EliminarContactos(db::Statement &s);  // the rows deleted
    // One row per contact under its own number, a new one after the highest
    // stored or held; stored contacts no longer listed go. The rows written.
    int GuardarContactos(db::Statement &s);

    void SetCodigo(const std::string &value) { PROVEEDOR_ = value; }
    void SetNombre(const std::string &value) { NOMBRE = value; }
    void SetCtaCon(const std::string &value) { CTACON = value; }
    void SetFechaAlta(db::DateTime value) { FECHAALTA = value; }
    void SetSaldo(double value) { SALDO = value; }
    void SetCtaConAnticipos(const std::string &value) { CTACONANTICIPOS = value; }
    void SetIntstCondiciones(const std::string &value) { INTST_CONDICIONES_ = value; }
    void SetIntstNaturaleza(std::int32_t value) { INTST_NATURALEZA_ = value; }
    void SetIntstTransporte(std::int32_t value) { INTST_TRANSPORTE_ = value; }
    void SetIntstPuerto(std::int32_t value) { INTST_PUERTO_ = value; }
    void SetIntstReg(std::int32_t value) { INTST_REG_ = value; }

    std::string NOMBRE;
    std::string NIF;
    std::string DIRECCION;
    std::string POBLACION;
    std::string PROVINCIA;  // the province's name as stored on the row
    std::string CPOSTAL;
    std::string PAIS;  // the country's name as stored on the row
    std::string TLFFIJO;
    std::string TLFMOVIL;
    std::string FAX;
    std::string EMAIL;
    char CEE = '\0';  // one-character states: NUL when loaded from an empty column
    std::string OBSERVACIONES;
    std::int32_t TIPOIVA = 0;
    double DTO = 0.0;
    std::string CTACON;
    std::string TIPOOPER;
    char ACTIVO = '\0';  // 'S': active
    db::DateTime FECHAALTA;
    std::string WWW;
    double DEBE = 0.0;
    double HABER = 0.0;
    double SALDO = 0.0;
    std::int16_t DIAPAGO1 = 0;
    std::int16_t DIAPAGO2 = 0;
    std::int16_t DIAPAGO3 = 0;
    double RECFINANCIERO = 0.0;
    std::string OBS_ESTADO;  // stored only while the supplier is not active
    double PORRETENCION = 0.0;
    std::int32_t TIPORETENCION = 0;
    double LIMITECOMPRA = 0.0;
    double PORIMPESPECIAL = 0.0;
    std::string CTACONANTICIPOS;
    double ANTICIPOS = 0.0;
    bool PRVVALIDADO = false;
    std::string PATH_CARPETA_DOCUMENTACION;
    TProvincia Provincia;  // by code (PROVINCIA_); its own country takes PAIS_
    TPais Pais;            // by code (PAIS_)
    std::string INTST_CONDICIONES_;
    std::int32_t INTST_NATURALEZA_ = 0;
    std::int32_t INTST_TRANSPORTE_ = 0;
    std::int32_t INTST_PUERTO_ = 0;
    std::int32_t INTST_REG_ = 0;
    std::int32_t INTST_TIPO = 0;  // the character code of 'I' once loaded
    char CONTROL_RIESGO = 'N';
    char CONTROL_RIESGO_EN = 'F';
    char CRITERIOCAJA = 'N';
    std::string ROPO;
    std::string RETO_TIPOPER;
    char TICKETBAI = 'N';
    std::vector<std::unique_ptr<TContactoProveedor>> Contactos;
    std::unique_ptr<TVendedor> Vendedor;    // only its code VENDEDOR_PRO is read and written
    std::unique_ptr<TMunicipio> Municipio;  // MUNICIPIO_, MUNICIPIO
    std::unique_ptr<TFormaPago> FormaPago;  // FORMAPAGO_
    // Created in this order, each account pointing to the bank before it.
    std::unique_ptr<TBanco> BancoCuenta;              // CuentaBancaria's bank: ENTIDAD, SUCURSAL
    std::unique_ptr<TCuentaBancaria> CuentaBancaria;  // CUENTA_
    std::unique_ptr<TBanco> BancoPago;                // CuentaPago's bank: ENTIDAD_PAGO, SUCURSAL_PAGO
    std::unique_ptr<TCuentaBancaria> CuentaPago;      // CUENTA_PAGO
    std::unique_ptr<TCarteraPagos> CarteraPagos;      // points back to this supplier
    std::string PROVEEDOR_;

private:
    void LeerDatos(const db::Query &ds);  // throws on a failed read outside the province block
    void MarcarCargado();
    SqlParams ParametrosFila() const;  // the parameters both writes bind
    // The PROVEEDOR row as Consultar read it, for its update.
    framework::TFilaLeida Fila;
};
