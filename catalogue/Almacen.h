#pragma once
// Warehouse (table ALMACEN), and an article's stock row in it (table
// ARTALMACEN): with a linked article the same object carries that article's
// stock, limits, location and synchronised mark in the warehouse. Documents,
// tickets and cash registers keep one for the warehouse a movement concerns.
//
// PROVINCIA and PAIS are written from the names of the embedded province and
// country, not from the texts read from the row: a caller that edits a
// warehouse sets the province and country objects (code and name).
//
// Both rows, read and saved again, keep what the object did not change
// since the read (its NULLs, the texts above while the province and country
// stay as read, a stock row's synchronised mark).
//
// Database errors reach the caller.
#include "catalogue/Articulo.h"
#include "framework/FilaLeida.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/TObjetoGestion.h"

#include <optional>
#include <string>
#include <vector>

class TAlmacen : public TObjetoGestion {
public:
    TAlmacen();
    ~TAlmacen() override;

    // Everything but the linked article.
    void Init() override;
    // An ALMACEN row: every column is required.
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    // ConsultarAlmacen with mobile-device warehouses included.
    int Consultar(db::Query &q) override { return ConsultarAlmacen(q, true); }
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(ALMACEN_); }
    void SetKeyValue(const db::Value &value) override { ALMACEN_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return {}; }

    // Reads the warehouse by its code, leaving out mobile-device warehouses
    // unless conMoviles; nothing changes when no row matches. Returns the rows found.
    int ConsultarAlmacen(db::Query &q, bool conMoviles);

    // The linked article's stock row. Each needs a linked article with its
    // unit, sale VAT type and subfamily (std::runtime_error otherwise).
    int InsertarArtAlmacen(db::Statement &s);
    int ActualizarArtAlmacen(db::Statement &s, bool conStock);  // STOCK only with conStock
    bool ExisteArtAlmacen(db::Query &q);
    // Remembers the linked article's stock row of the data set's current row
    // (ARTALMACEN's columns), to write it again as it was.
    void LeerFilaArtAlmacen(const db::Query &ds);
    // Subtracts the quantity from the stock row (a negative one adds) and
    // marks it with SINCRONIZADO. Nothing, and 0, without a linked article or
    // when the article does not move stock.
    int DescontarStock(db::Statement &s, double cantidad);

    // Every field but the link. The linked article is copied into this
    // object's own linked article when both have one. With an article list of
    // its own, this object's list is replaced by copies (bare articles) of the
    // other's.
    TAlmacen &Assign(const TAlmacen &otro);

    std::string GetCodigo() const { return ALMACEN_; }
    void SetCodigo(const std::string &codigo) { ALMACEN_ = codigo; }
    void SetNombre(const std::string &v) { NOMBRE = v; }
    void SetDireccion(const std::string &v) { DIRECCION = v; }
    void SetPoblacion(const std::string &v) { POBLACION = v; }
    void SetCPostal(const std::string &v) { CPOSTAL = v; }
    void SetProvincia(const std::string &v) { PROVINCIA = v; }
    void SetPais(const std::string &v) { PAIS = v; }
    void SetTelefono1(const std::string &v) { TELEFONO1 = v; }
    void SetTelefono2(const std::string &v) { TELEFONO2 = v; }
    void SetFax(const std::string &v) { FAX = v; }
    void SetEmail(const std::string &v) { EMAIL = v; }
    void SetStock(double v) { STOCK = v; }
    void SetExMin(double v) { EXMIN = v; }
    void SetExMax(double v) { EXMAX = v; }
    void SetUbicacion(const std::string &v) { UBICART = v; }
    void SetSincronizado(bool v) { SINCRONIZADO = v; }

    std::string ALMACEN_;
    std::string NOMBRE;
    std::string DIRECCION;
    std::string POBLACION;
    std::string CPOSTAL;
    std::string PROVINCIA;  // as read; the insert and update write Provincia's name
    std::string PAIS;       // as read; the insert and update write Pais's name
    std::string TELEFONO1;
    std::string TELEFONO2;
    std::string FAX;
    std::string EMAIL;
    double STOCK = 0;           // of the linked article
    double EXMIN = 0;
    double EXMAX = 0;
    std::string UBICART;        // the linked article's location
    bool SINCRONIZADO = false;  // SINCRONIZADO_ARTALM
    TProvincia Provincia;       // code PROVINCIA_ (0: NULL), name written to PROVINCIA
    TPais Pais;                 // code PAIS_ (0: NULL), name written to PAIS
    bool DAZUDAZED = false;     // a mobile device's warehouse
    std::string IDDISPOSITIVO;
    // Articles of the warehouse, owned; absent unless a caller creates it.
    std::optional<std::vector<ArticuloSuelto>> Articulos;
    TArticulo *Articulo = nullptr;  // linked article, not owned
    framework::TFilaLeida Fila;            // the ALMACEN row read
    framework::TFilaLeida FilaArtAlmacen;  // the linked article's ARTALMACEN row read

private:
    SqlParams Parametros() const;
    SqlParams ParametrosArtAlmacen() const;
    TArticulo &ArticuloEnlazado() const;
};
