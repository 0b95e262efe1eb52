#pragma once
// One row of CONEXIONBD in the suite's system database: a business database
// the programs may open (server, port, path), with its name, logo and order.
// Read, existence and delete are the root's, by ID.
#include "framework/FilaLeida.h"
#include "framework/Picture.h"
#include "framework/TObjetoGestion.h"

#include <string>

class TConexionBD : public TObjetoGestion {
public:
    TConexionBD();
    ~TConexionBD() override;

    void Init() override;  // ORDEN, the logo and the flags stay
    void SetDatos(const db::Query &ds) override;
    // The writes refuse with a db::Error that names the connection in Spanish.
    int Insertar(db::Statement &s) override;
    // ORDEN is not written; what the connection still holds as read goes
    // back as the row held it (a path as another program wrote it, a logo
    // this program cannot read, a NULL).
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(ID); }
    std::string GetDescripcion() const override { return DESCRIPCION; }

    // The path without double quotes and with doubled backslashes collapsed:
    // a path pasted quoted or escaped is stored and used plain.
    std::string GetPath() const;
    void SetPath(const std::string &path);
    static std::string LimpiarPath(const std::string &path);

    int ID = 0;
    std::string DESCRIPCION;
    std::string IP = "127.0.0.1";  // empty or "0.0.0.0": the local machine
    int PORT = 3050;
    int PREFIJOCFG = 0;
    TPicture LOGOEMPRESA;
    int ORDEN = 1;

private:
    std::string PATH;
    SqlParams Parametros() const;
    framework::TFilaLeida fila_;
};
