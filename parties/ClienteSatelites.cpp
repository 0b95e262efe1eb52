// The customer's satellite rows: contacts (CONTACTOCLI), delivery addresses
// (DIRECCIONENVIO), follow-up notes (OBSERVACIONES), sub-accounts (SUBCUENTA)
// and vehicles (AUTOMOVIL). Contacts and addresses keep the numbers of their
// rows (documents name a contact by its number) and sub-accounts the numbers
// their owner gave them, each row written over; the notes and vehicles are
// saved by deleting the customer's rows and inserting the list again in list
// order. A row read and written back unchanged keeps its NULLs.
#include "parties/Automovil.h"
#include "parties/Cliente.h"
#include "parties/Subcuenta.h"

#include "db/Error.h"
#include "framework/FilasNumeradas.h"

#include <set>
#include <string>

namespace {

// Runs the select and hands each row to a new item of the list; returns the rows.
template <class T, class Add>
int CargarLista(db::Query &q, const std::vector<std::string> &sql, int cliente, Add add) {
    framework::SetSql(q, sql, {{"CLIENTE_", cliente}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto item = std::make_unique<T>();
        item->LeerFila(q);
        add(std::move(item));
    }
    int count = q.recordCount();
    q.close();
    return count;
}

int Borrar(db::Statement &s, const std::string &tabla, int cliente) {
    framework::SetSql(s, {"DELETE FROM " + tabla + " WHERE cliente_ = :cliente_"}, {{"cliente_", cliente}});
    s.execute();
    s.close();
    return 0;
}

template <class List>
int Vaciar(List &list) {
    int n = static_cast<int>(list.size());
    list.clear();
    return n;
}

}  // namespace

// ---- Contacts ---------------------------------------------------------------------

int TCliente::ConsultarContactos(db::Query &q) {
    ClearContactos();
    return CargarLista<TContactoCliente>(
        q, {"SELECT *", "FROM CONTACTOCLI", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY NUMEROCONT_ ASC"}, CLIENTE_,
        [this](std::unique_ptr<TContactoCliente> c) { Contactos.push_back(std::move(c)); });
}

int TCliente::ClearContactos() { return Vaciar(Contactos); }

int TCliente::EliminarContactos(db::Statement &s) { return Borrar(s, "CONTACTOCLI", CLIENTE_); }

int TCliente::GuardarContactos(db::Statement &s) {
    std::vector<TContacto *> contactos;
    for (const auto &c : Contactos) contactos.push_back(c.get());
    GuardarContactosDe(s, "CONTACTOCLI", "cliente_", CLIENTE_, contactos);
    return 0;
}

// ---- Delivery addresses -----------------------------------------------------------

int TCliente::ConsultarDireccionesEnvio(db::Query &q) {
    ClearDireccionesEnvio();
    return CargarLista<TDireccionEnvio>(
        q, {"SELECT *", "FROM DIRECCIONENVIO", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY NUMERO ASC"}, CLIENTE_,
        [this](std::unique_ptr<TDireccionEnvio> d) { DireccionesEnvio.push_back(std::move(d)); });
}

int TCliente::ClearDireccionesEnvio() { return Vaciar(DireccionesEnvio); }

int TCliente::EliminarDireccionesEnvio(db::Statement &s) { return Borrar(s, "DIRECCIONENVIO", CLIENTE_); }

int TCliente::GuardarDireccionesEnvio(db::Statement &s) {
    std::vector<framework::NumeroDeFila> numeros;
    for (const auto &d : DireccionesEnvio) numeros.push_back({&d->NUMERO, d->NUMERO < 1});
    const framework::FilasNumeradas filas{"DIRECCIONENVIO", "cliente_", "numero", CLIENTE_};
    framework::NumeracionDeFilas numeracion = framework::NumerarFilas(s, filas, numeros);
    for (const auto &d : DireccionesEnvio)
        framework::EscribirNumerada(s, filas, numeracion, d->NUMERO, [&] {
            SqlParams p = {{"numero", d->NUMERO}};
            d->AddParametros(p);
            d->Fila.Devolver(p);
            p.insert(p.begin(), {"cliente_", CLIENTE_});
            return framework::Ejecutar(
                s,
                {"UPDATE OR INSERT INTO DIRECCIONENVIO (cliente_,numero,ENVIO_Direccion,ENVIO_Poblacion,"
                 "ENVIO_Provincia,ENVIO_CPostal,ENVIO_Pais,ENVIO_Telefono1,ENVIO_Telefono2,ENVIO_Fax,ENVIO_Email,"
                 "ENVIO_Obra,Provincia_,Pais_,MUNICIPIO_, MUNICIPIO) VALUES (:cliente_,:numero,:Direccion,:Poblacion,"
                 ":Provincia,:CPostal,:Pais,:Telefono1,:Telefono2,:Fax,:Email,:Obra,:Provincia_,:Pais_,:MUNICIPIO_, "
                 ":MUNICIPIO)",
                 "MATCHING (cliente_, numero)"},
                p);
        });
    return 0;
}

// ---- Follow-up notes ------------------------------------------------------------

int TCliente::ConsultarObservaciones(db::Query &q) {
    ClearObservaciones();
    return CargarLista<TObservacionSeguimiento>(
        q, {"SELECT *", "FROM OBSERVACIONES", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY FECHA DESC"}, CLIENTE_,
        [this](std::unique_ptr<TObservacionSeguimiento> n) {
            n->Cliente = this;
            Seguimientos.push_back(std::move(n));
        });
}

void TCliente::ClearObservaciones() { Seguimientos.clear(); }

int TCliente::EliminarObservaciones(db::Statement &s) { return Borrar(s, "OBSERVACIONES", CLIENTE_); }

int TCliente::GuardarObservaciones(db::Statement &s) {
    for (const auto &n : Seguimientos) {
        SqlParams p = n->Parametros();
        n->Fila.Devolver(p);
        p.emplace_back("cliente_", CLIENTE_);
        framework::SetSql(s,
                          {"INSERT INTO OBSERVACIONES (cliente_, fecha, observaciones) VALUES (:cliente_, :fecha, "
                           ":observaciones)"},
                          p);
        s.execute();
    }
    s.close();
    return 0;
}

// ---- Sub-accounts and vehicles ------------------------------------------------------

int TCliente::ClearSubcuentas() {
    SubcuentasModificadas = false;
    return Vaciar(Subcuentas);
}

int TCliente::EliminarSubcuentas(db::Statement &s) { return Borrar(s, "SUBCUENTA", CLIENTE_); }

int TCliente::GuardarSubcuentas(db::Statement &s) {
    // Each sub-account carries the number its owner gave it. A stored one
    // is written over, so what other programs keep in its row (HUESPED_, a
    // hotel's guest) stays; those no longer listed go.
    std::set<int> listadas;
    for (const auto &sc : Subcuentas)
        if (!listadas.insert(sc->NUMERO).second)
            throw db::Error("El cliente " + std::to_string(CLIENTE_) + " tiene dos subcuentas con el número " +
                                     std::to_string(sc->NUMERO));
    std::vector<framework::NumeroDeFila> numeros;
    for (const auto &sc : Subcuentas) numeros.push_back({&sc->NUMERO, false});
    framework::NumerarFilas(s, {"SUBCUENTA", "CLIENTE_", "NUMERO", CLIENTE_, 0}, numeros);
    for (const auto &sc : Subcuentas) {
        SqlParams p = {{"CLIENTE_", CLIENTE_},
                       {"NUMERO", sc->NUMERO},
                       {"DESCRIPCION", sc->DESCRIPCION},
                       {"NIF", sc->NIF},
                       {"Direccion", sc->DIRECCION},
                       {"Poblacion", sc->POBLACION},
                       {"CPostal", sc->CPOSTAL},
                       {"Email", sc->EMAIL},
                       {"TLFFIJO", sc->TLFFIJO},
                       {"TLFMOVIL", sc->TLFMOVIL},
                       {"FAX", sc->FAX},
                       {"OBSERVACIONES", sc->OBSERVACIONES},
                       {"EAN13", sc->EAN13},
                       {"RUTA_", sc->Ruta->RUTA_.empty() ? db::Value() : db::Value(sc->Ruta->RUTA_)},
                       {"REFERENCIA", sc->REFERENCIA},
                       // The sub-account's own place, as SetDatos reads it back.
                       {"SCLONGITUD", sc->LONGITUD},
                       {"SCLATITUD", sc->LATITUD}};
        AddDomicilio(p, sc->Provincia, sc->PROVINCIA, sc->Pais, *sc->Municipio);
        framework::SetSql(
            s,
            {"UPDATE OR INSERT INTO SUBCUENTA (NUMERO, DESCRIPCION, NIF, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, PAIS, "
             "EMAIL, TLFFIJO, ",
             "TLFMOVIL, FAX, OBSERVACIONES, EAN13, RUTA_, CLIENTE_, REFERENCIA, PROVINCIA_, PAIS_, MUNICIPIO_, "
             "MUNICIPIO, SCLONGITUD, SCLATITUD) ",
             "VALUES (:NUMERO,:DESCRIPCION,:NIF,:Direccion,:Poblacion,:Provincia,:CPostal,:Pais,:Email,:TLFFIJO,"
             ":TLFMOVIL,:FAX,",
             ":OBSERVACIONES, :EAN13, :RUTA_, :CLIENTE_, :REFERENCIA, :PROVINCIA_, :PAIS_, :MUNICIPIO_,:MUNICIPIO, "
             ":SCLONGITUD, :SCLATITUD)",
             "MATCHING (CLIENTE_, NUMERO)"},
            p);
        s.execute();
    }
    s.close();
    return 0;
}

int TCliente::ClearAutomoviles() {
    AutomovilesModificados = false;
    return Vaciar(Automoviles);
}

int TCliente::EliminarAutomoviles(db::Statement &s) { return Borrar(s, "AUTOMOVIL", CLIENTE_); }

int TCliente::GuardarAutomoviles(db::Statement &s) {
    for (const auto &a : Automoviles) {
        // A vehicle stored without an owner would outlive every delete of its
        // customer's vehicles and block the next save on its plate.
        TCliente &duenyo = a->Subcuenta ? *a->Subcuenta->Cliente : *a->Cliente;
        if (duenyo.CLIENTE_ <= 0) duenyo.SetCodigo(CLIENTE_);
        a->Insertar(s);
    }
    s.close();
    return 0;
}
