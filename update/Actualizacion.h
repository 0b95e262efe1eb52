#pragma once
// What the update service tells about a program and its updates.
#include "db/DateTime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TVersion;
class TActualizacion;

// Status report of the update check: text and image index (0 information, 1 error, -1 continues the row before).
using TStatusCallback = std::function<void(const std::string &text, int imageIndex)>;

class TPrograma {
public:
    TPrograma();
    ~TPrograma();
    TPrograma(const TPrograma &) = delete;
    TPrograma &operator=(const TPrograma &) = delete;

    short Identificador = 0;
    std::string Label;
    std::string Nombre;
    std::string Descripcion;
    bool Nuevo = false;
    bool Cargado = false;
    TStatusCallback OnStatus;
    std::vector<std::unique_ptr<TVersion>> Versiones;
    std::vector<std::unique_ptr<TActualizacion>> Actualizaciones;
};

class TActualizacion {
public:
    TActualizacion();
    ~TActualizacion();
    TActualizacion(const TActualizacion &) = delete;
    TActualizacion &operator=(const TActualizacion &) = delete;

    std::string UrlActualizacion = "0";
    std::string UrlInstruccionesActualizacion = "0";
    std::string UrlInstalacion = "0";
    std::string UrlInstruccionesInstalacion = "0";
    int Major = 1, Minor = 0, Release = 0, Build = 0;
    db::DateTime Fecha;
    bool Cancelado = false;
    TStatusCallback OnStatus;
    TPrograma *Programa = nullptr;  // not owned
};
