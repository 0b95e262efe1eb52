#include "stockdocs/SalidaAlmacen.h"

#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "documents/FicherosDocumento.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/Vendedor.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoCobro.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

TSalidaAlmacen::TSalidaAlmacen() {
    SetCobrado(false);
    Almacen = std::make_unique<TAlmacen>();
    Vendedor = std::make_unique<TVendedor>();
    SetFecha(db::DateTime::now());
    IvaPortes = std::make_unique<TIva>();
    FormaPago = std::make_unique<TFormaPago>();
    Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, "FICHERO_SALIDAALMACEN");
    SetMueveStock(true);
    SetEsDocumentoAlmacen(true);
    NombreClase = "TSalidaAlmacen";
}

TSalidaAlmacen::~TSalidaAlmacen() {
    LiberarAnticipos();
    LiberarReferenciasAnticipos();
    TSalidaAlmacen::Init();
}

int TSalidaAlmacen::Eliminar(db::Statement &) { return 0; }
int TSalidaAlmacen::Actualizar(db::Statement &) { return 0; }
int TSalidaAlmacen::Insertar(db::Statement &) { return 0; }
int TSalidaAlmacen::Consultar(db::Query &) { return 0; }
void TSalidaAlmacen::Init() { Lineas.clear(); }
void TSalidaAlmacen::Reservado13() {}
int TSalidaAlmacen::SetDatos(const db::Query &) { return 0; }
int TSalidaAlmacen::ConsultarCabecera(db::Query &) { return 0; }
int TSalidaAlmacen::ActualizarServido(db::Statement &, const std::vector<TSalidaAlmacen *> &) { return 0; }
int TSalidaAlmacen::GetDocumentosReferenciados(db::Statement &, std::vector<std::unique_ptr<TSalidaAlmacen>> &) {
    return 0;
}
int TSalidaAlmacen::ConsultarLineas(db::Query &) { return 0; }

std::string TSalidaAlmacen::GetDescripcion() const {
    return Format("Albarán de Venta : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

TSalidaAlmacen &TSalidaAlmacen::Assign(const TSalidaAlmacen &otro) {
    if (this == &otro) return *this;
    Almacen->Assign(*otro.Almacen);
    Cliente.Assign(otro.Cliente);
    Serie->Assign(*otro.Serie);
    IvaPortes->Assign(*otro.IvaPortes);
    Vendedor->Assign(*otro.Vendedor);

    BASE1 = otro.BASE1;
    BASE2 = otro.BASE2;
    BASE3 = otro.BASE3;
    BASEEXENTA = otro.BASEEXENTA;
    TOTALBASE = otro.TOTALBASE;
    TOTALIVA = otro.TOTALIVA;
    TOTALRECARGO = otro.TOTALRECARGO;
    IMPORTEDTO = otro.IMPORTEDTO;
    ImporteRecFinanciero = otro.ImporteRecFinanciero;
    IVA1 = otro.IVA1;
    IVA2 = otro.IVA2;
    IVA3 = otro.IVA3;
    Total = otro.Total;
    NUMBULTOS = otro.NUMBULTOS;
    NUMLINEAS = otro.NUMLINEAS;
    PORDTO = otro.PORDTO;
    PorRecFinanciero = otro.PorRecFinanciero;
    PORTES = otro.PORTES;
    IVAPORTES = otro.IVAPORTES;
    RECPORTES = otro.RECPORTES;
    RECARGO1 = otro.RECARGO1;
    RECARGO2 = otro.RECARGO2;
    RECARGO3 = otro.RECARGO3;
    SUBTOTAL = otro.SUBTOTAL;
    NOMCLI = otro.NOMCLI;
    REFERENCIA = otro.REFERENCIA;
    CodigoVendedor = otro.CodigoVendedor;
    Fecha = otro.Fecha;
    Tipo = otro.Tipo;
    Numero = otro.Numero;
    Facturado = otro.Facturado;
    FINALIZADO = otro.FINALIZADO;
    StockActualizado = otro.StockActualizado;
    Cobrado = otro.Cobrado;
    OnCambio = otro.OnCambio;
    OnAntesCalcular = otro.OnAntesCalcular;

    Init();
    for (const auto &l : otro.Lineas) {
        if (!l) continue;
        auto copia = std::make_unique<TLineaAlmacen>();
        copia->Assign(*l);
        copia->DocumentoVenta = this;
        copia->DocumentoAlmacen = this;
        copia->DocumentoCompra = nullptr;
        copia->Documento = nullptr;
        Lineas.push_back(std::move(copia));
    }

    FormaPago->Assign(*otro.FormaPago);
    OBSERVACIONES = otro.OBSERVACIONES;
    IMPRETENCION = otro.IMPRETENCION;
    PORRETENCION = otro.PORRETENCION;
    TOTALTASAS = otro.TOTALTASAS;
    TOTALIVA_TASAS = otro.TOTALIVA_TASAS;
    TOTALRECARGO_TASAS = otro.TOTALRECARGO_TASAS;
    return *this;
}

// ---- State summaries -------------------------------------------------------------

namespace {

template <class Estado>
int EstadoLineas(const std::vector<std::unique_ptr<TLineaAlmacen>> &lineas, Estado estado) {
    bool alguno = false, todos = true;
    for (const auto &l : lineas) {
        if (!l) continue;
        const int e = estado(*l);
        if (e != 0) alguno = true;
        if (e != 1) todos = false;
    }
    if (!alguno) return 0;
    return todos ? 1 : 2;
}

}  // namespace

int TSalidaAlmacen::CalcularEstadoServido() const {
    return EstadoLineas(Lineas, [](const TLineaAlmacen &l) { return l.SERVIDO; });
}

int TSalidaAlmacen::CalcularEstadoPedido() const {
    return EstadoLineas(Lineas, [](const TLineaAlmacen &l) { return l.PEDIDO; });
}

int TSalidaAlmacen::CalcularEstadoComprado() const {
    bool todos = true, parte = false;
    for (const auto &l : Lineas) {
        if (!l) continue;
        if (l->COMPRADO != 2) todos = false;
        if (l->COMPRADO == 1) parte = true;
    }
    if (todos) return 2;
    return parte ? 1 : 0;
}

// ---- Numbering and the e-mailed flag -------------------------------------------

db::Value TSalidaAlmacen::GetPrimerNumeroLibre(db::Query &q) {
    Numero = framework::PrimerNumeroLibre(q, *Serie, TLibroDocumentos::SalidaAlmacen, Tipo);
    return db::Value(Numero);
}

int TSalidaAlmacen::ActualizarEnviadoEmail(db::Statement &s) {
    framework::SetSql(s,
                      {"UPDATE SALIDAALMACEN SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE TIPO_=:TIPO_ AND "
                       "SERIE_=:SERIE_ AND NUMEROSALIDA_=:NUMEROSALIDA_"},
                      {{"ENVIADO_EMAIL", EnviadoEmail ? "S" : "N"},
                       {"TIPO_", Tipo},
                       {"SERIE_", Serie->SERIE_},
                       {"NUMEROSALIDA_", Numero}});
    s.execute();
    const int filas = static_cast<int>(s.rowsAffected());
    s.close();
    return filas;
}

// ---- Lines -------------------------------------------------------------------------

int TSalidaAlmacen::InsertarLineas(db::Statement &s) {
    int i = 0;
    for (auto &l : Lineas) {
        if (!l) continue;
        l->SetNumLinArt(i);
        l->Almacen->Assign(*Almacen);
        l->InsertarAlmacen(s);
        l->NUM_LIN = i;
        ++i;
    }
    return i;
}

int TSalidaAlmacen::EliminarTodasLineas(db::Statement &s) {
    const SqlParams clave = {{"NUMERO_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}};
    framework::SetSql(s,
                      {"DELETE FROM INTST_DECLARACION WHERE ES = 'S' AND NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ "
                       "AND TIPO_ = :TIPO_"},
                      clave);
    s.execute();
    framework::SetSql(s, {"DELETE FROM LINEASALIDA WHERE NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
                      clave);
    s.execute();
    return static_cast<int>(s.rowsAffected());
}

namespace {

// One statement text run many times with the document's key and a line
// number or two: prepared once on the transaction.
class Orden {
public:
    Orden(db::Transaction &tr, const std::string &sql, const TDocumento &doc) : s_(tr) {
        s_.sql().add(sql);
        s_.param("TIPO_").setInteger(doc.GetTipo());
        s_.param("SERIE_").setInteger(doc.Serie->SERIE_);
        s_.param("NUMERO_").setInteger(doc.GetNumero());
    }
    void Ejecutar(int de) {
        s_.param("DE").setInteger(de);
        s_.execute();
    }
    void Ejecutar(int de, int a) {
        s_.param("A").setInteger(a);
        Ejecutar(de);
    }

private:
    db::Statement s_;
};

const char *const kClave = "TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_";
const char *const kClaveRef = "ES_REF='S' AND TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_";

// The statements that move (SET … = :A … = :DE) or delete (… = :DE) the rows of
// one stored line: the line (its property values and e-invoice extension
// follow it through their keys), its intrastat row, the references it holds
// and those naming it from sales and purchase lines.
std::vector<std::string> TextosLinea(bool mover) {
    const std::string k = kClave, r = kClaveRef;
    auto texto = [&](const std::string &tabla, const std::string &donde, const std::string &columna) {
        return (mover ? "UPDATE " + tabla + " SET " + columna + "=:A WHERE " : "DELETE FROM " + tabla + " WHERE ") +
               donde + " AND " + columna + "=:DE";
    };
    return {texto("LINEASALIDA", k, "NUM_LIN"), texto("INTST_DECLARACION", "ES='S' AND " + k, "NUM_LIN"),
            texto("REFERENCIASSALIDA", k, "NUM_LIN"), texto("REFERENCIASSALIDA", r, "NUM_LIN_REF"),
            texto("REFERENCIASENTRADA", r, "NUM_LIN_REF")};
}

std::set<int> NumerosGuardados(db::Query &q, const std::string &sql, const TDocumento &doc) {
    framework::SetSql(q, {sql}, {{"TIPO_", doc.GetTipo()}, {"SERIE_", doc.Serie->SERIE_}, {"NUMERO_", doc.GetNumero()}});
    q.open();
    std::set<int> numeros;
    for (; !q.eof(); q.next()) numeros.insert(q.field(0).asInteger());
    q.close();
    return numeros;
}

}  // namespace

int TSalidaAlmacen::EliminarLineasBorradas(db::Statement &s) {
    db::Transaction &tr = s.transaction();
    db::Query aux(tr);

    // The stored row each line holds; a number claimed twice (a line copied
    // within the document) belongs to the first line, the others are new.
    std::vector<TLineaAlmacen *> lineas;
    std::vector<int> fila;
    std::set<int> reclamadas;
    for (auto &l : Lineas) {
        if (!l) continue;
        lineas.push_back(l.get());
        const int n = l->NUM_LIN;
        fila.push_back(n >= 0 && reclamadas.insert(n).second ? n : -1);
    }

    // The stored lines no line holds go with their rows; so do intrastat
    // rows of numbers no line holds.
    const std::set<int> guardadas =
        NumerosGuardados(aux, std::string("SELECT NUM_LIN FROM LINEASALIDA WHERE ") + kClave, *this);
    const std::set<int> intrastat =
        NumerosGuardados(aux, std::string("SELECT NUM_LIN FROM INTST_DECLARACION WHERE ES='S' AND ") + kClave, *this);
    {
        std::vector<std::unique_ptr<Orden>> borrar;
        for (const std::string &t : TextosLinea(false)) borrar.push_back(std::make_unique<Orden>(tr, t, *this));
        for (int n : guardadas)
            if (!reclamadas.count(n))
                for (auto &o : borrar) o->Ejecutar(n);
        for (int n : intrastat)
            if (!reclamadas.count(n) && !guardadas.count(n)) borrar[1]->Ejecutar(n);
    }

    // Each remaining row to its line's new number. When every move goes the
    // same way, in that order no target is still taken; otherwise each row
    // goes through a number of its own below 0 first.
    std::vector<int> mueven;
    bool bajan = true, suben = true;
    for (int i = 0; i < static_cast<int>(fila.size()); ++i) {
        if (fila[i] < 0 || fila[i] == i) continue;
        mueven.push_back(i);
        (fila[i] > i ? suben : bajan) = false;
    }
    if (!mueven.empty()) {
        std::vector<std::unique_ptr<Orden>> mover;
        for (const std::string &t : TextosLinea(true)) mover.push_back(std::make_unique<Orden>(tr, t, *this));
        auto Mover = [&](int de, int a) {
            for (auto &o : mover) o->Ejecutar(de, a);
        };
        if (bajan) {
            for (int i : mueven) Mover(fila[i], i);
        } else if (suben) {
            for (auto it = mueven.rbegin(); it != mueven.rend(); ++it) Mover(fila[*it], *it);
        } else {
            for (int i : mueven) Mover(fila[i], -1 - i);
            for (int i : mueven) Mover(-1 - i, i);
        }
    }

    // Every line written at its number: updated where its row is, else inserted.
    for (int i = 0; i < static_cast<int>(lineas.size()); ++i) {
        TLineaAlmacen &l = *lineas[i];
        l.SetNumLinArt(i);
        l.Almacen->Assign(*Almacen);
        if (l.Consultar(aux) > 0)
            l.Actualizar(s);
        else
            l.InsertarAlmacen(s);
        l.NUM_LIN = i;
    }
    return static_cast<int>(lineas.size());
}
