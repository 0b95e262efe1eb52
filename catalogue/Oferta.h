#pragma once
// Base of the offers (promotions): discount, volume and X-for-Y offers.
//
// An offer has a code, a kind, a validity from FECHAINI at HORAINI to
// FECHAFIN at HORAFIN, the weekdays on which it is in force, optional hour
// ranges and a scope: articles, subfamilies and brands (entries carrying
// their code and name, compared by code exactly). The base writes the header
// (OFERTA), the scope rows (OFERTADETALLE) and the hour ranges
// (OFERTAHORARIO); each kind adds its own table (the key stays OFERTA_) and
// its way of changing a sales document (Aplicar).
//
// Persistence of the kinds: Consultar reads header, kind row, scope and
// hours; Insertar refuses an offer whose scope and dates collide with
// another, then writes header, hours, kind row and scope; Actualizar
// rewrites an offer no line has used (delete, insert: the database cascades
// the delete to the other tables) and updates a used one in place. Both keep
// the code. Everything runs in the caller's transaction; nothing commits. A
// kind's save is all or nothing there: a row refused undoes every row the
// save wrote, and the error says in Spanish which offer and why.
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TArticulo;
class TDocumentoVenta;
class TMarca;
class TSubFamilia;

// An hour range of an offer: two times of day (date part zero), both ends included.
struct THorarioOferta {
    db::DateTime DESDE;
    db::DateTime HASTA;
};

class TOferta : public TObjetoGestion {
public:
    static constexpr const char *MensajeConflicto =
        "ESTA OFERTA ENTRA EN CONFLICTO CON ALGUNA OTRA.\n"
        "REVISE CONFIGURACIÓN DE ARTÍCULOS, MARCAS, SUBFAMILIAS Y VALIDEZ!";

    TOferta();
    ~TOferta() override;

    // The common part: code 0, validity today (00:00:00 to 23:59:59), every
    // weekday, no promotion code, scope or hours, not sent, counting per
    // article, not synchronised; flags of a new object. The kind stays.
    void Init() override;
    // The lowest code from 1 that no offer of any kind uses (at most 9999).
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // Collision test (std::runtime_error with MensajeConflicto, nothing
    // written), the OFERTA row, then the hour rows. Returns the header's rows.
    int Insertar(db::Statement &s) override;
    // The OFERTA row only (the database deletes the rest); loaded, not new.
    int Eliminar(db::Statement &s) override;
    // Collision test, the OFERTA row, then the hour rows rewritten.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(OFERTA_); }
    void SetKeyValue(const db::Value &value) override { OFERTA_ = value.toInt(); }

    // The virtual operations the offers add, in this order.
    // Changes the document's lines as the kind does; never throws.
    virtual void Aplicar(TDocumentoVenta &documento) = 0;
    virtual int EliminarDetalle(db::Statement &s);
    // The scope rows of the three lists with APLICADTO and INCOFER
    // (subfamilies, brands, articles), or one placeholder row without scope.
    virtual void InsertarDetalle(db::Statement &s);
    // Writes only the ENVIADA column; the field stays.
    virtual int ActualizarEnviada(db::Statement &s, bool enviada);

    void SetCodigo(std::int32_t codigo) { OFERTA_ = codigo; }
    void SetTipo(std::int32_t tipo) { TIPO_ = tipo; }
    void SetCodigoPromocion(const std::string &codigo) { CODIGO_PROMOCION = codigo; }

    // Scope: the first entry with exactly that code.
    bool ContieneArticulo(const std::string &codigo) const { return BuscarArticulo(codigo) != nullptr; }
    bool ContieneSubFamilia(const std::string &codigo) const { return BuscarSubFamilia(codigo) != nullptr; }
    bool ContieneMarca(const std::string &codigo) const { return BuscarMarca(codigo) != nullptr; }
    TArticulo *BuscarArticulo(const std::string &codigo) const;
    TSubFamilia *BuscarSubFamilia(const std::string &codigo) const;
    TMarca *BuscarMarca(const std::string &codigo) const;
    // Entry i (std::out_of_range outside the list).
    TArticulo *GetArticulo(int index) const;
    TSubFamilia *GetSubFamilia(int index) const;
    TMarca *GetMarca(int index) const;
    // Append an entry with that code and name (APLICADTO and INCOFER 0).
    TArticulo &AddArticulo(const std::string &codigo, const std::string &nombre = "");
    TSubFamilia &AddSubFamilia(const std::string &codigo, const std::string &nombre = "");
    TMarca &AddMarca(const std::string &codigo, const std::string &nombre = "");
    void LimpiarArticulos();
    void LimpiarSubFamilias();
    void LimpiarMarcas();

    // Appends the offer's hour ranges, ordered, to the list; returns how many.
    int CargarHorario(db::Query &q);
    void LimpiarHorario() {
        Horario.clear();
        FilasHorario.Olvidar();
    }
    void InsertarHorario(db::Statement &s);
    void EliminarHorario(db::Statement &s);
    // True without ranges; else whether the time of day lies in a range
    // (ends included; a range whose start is after its end holds nothing).
    bool EnHorario(db::DateTime momento) const;

    // Weekdays as text, Monday first: "1" on, "0" off. Setting reads up to
    // seven characters; days past a shorter text keep their value.
    std::string GetDiasSemana() const;
    void SetDiasSemana(const std::string &dias);

    // Whether any line of a ticket, invoice, stock document, parked, reserved
    // or pending ticket or kitchen order used the offer.
    bool EstaAplicada(db::Query &q);
    // Whether another offer shares an article, a brand or a subfamily with
    // this one and its dates overlap: it starts strictly before this one's
    // first day and ends strictly after it, or starts within this one's days.
    bool EntraEnConflicto(db::Query &q);

    // Fields, in this order.
    bool SINCRONIZADO = false;
    std::int32_t TIPO_ = 0;  // 1 discount, 2 X-for-Y, 3 volume
    std::string CODIGO_PROMOCION;
    bool ACUMULA_POR_ART = true;  // volumes counted per article, not over the whole scope
    std::string TEXTO_MAILING;
    bool ENVIADA = false;  // the mailing was sent
    std::array<bool, 7> DiasSemana{true, true, true, true, true, true, true};  // Monday first
    // Scope entries. APLICADTO of an entry is its ReglaCodigo; INCOFER is an
    // article's INCPRECIO, a subfamily's or brand's INCOFER.
    std::vector<std::unique_ptr<TSubFamilia>> SubFamilias;
    std::vector<std::unique_ptr<TArticulo>> Articulos;
    std::vector<std::unique_ptr<TMarca>> Marcas;
    std::vector<THorarioOferta> Horario;
    std::int32_t OFERTA_ = 0;
    db::DateTime FECHAINI;  // first day
    db::DateTime FECHAFIN;  // last day
    db::DateTime HORAINI;   // time of day from which it runs on the first day
    db::DateTime HORAFIN;   // time of day until which it runs on the last day
    TArticulo *ArticuloAplicar = nullptr;      // X-for-Y target article; not owned
    TSubFamilia *SubFamiliaAplicar = nullptr;  // X-for-Y target subfamily; not owned

protected:
    // The rows the offer was read from. Each save writes the offer's rows
    // again (an unused offer is deleted and inserted anew), and every value
    // the offer did not change since the read goes back as its row held it:
    // a NULL time or weekday text, which the offers in force read as "not in
    // force", stays NULL.
    framework::TFilaLeida FilaCabecera;     // OFERTA
    framework::TFilaLeida FilaTipo;         // the kind's row
    framework::TFilasLeidas FilasDetalle;   // OFERTADETALLE
    framework::TFilasLeidas FilasHorario;   // OFERTAHORARIO
    // What the kind's SetDatos ends with: the header and the kind's row of
    // the data set remembered, the kind's row as `tipo` writes it.
    void RecordarFilas(const db::Query &ds, const SqlParams &tipo);

    // std::runtime_error(MensajeConflicto) when the offer collides; the
    // test runs on a query of its own on the statement's transaction.
    void ComprobarConflicto(db::Statement &s);
    SqlParams ParametrosCabecera() const;  // the OFERTA row's values
    // The kind's word in OFERTADETALLE.TIPO: "DTO", "XY" or "VOL".
    std::string PalabraTipo() const;
    // The columns every kind row has, bound as the kind's statements need.
    SqlParams ParametrosTipo() const;
    // Reads the common columns present in the row (each only when there),
    // TIPO_ defaulting to the kind's own number.
    void SetDatosComunes(const db::Query &ds);

    // The kinds' protocol. Consultar: the header joined with the kind's row
    // (cabecera), then scope and hours; valoresXY reads APLICADTO and INCOFER.
    int ConsultarOferta(db::Query &q, const std::string &cabecera, bool valoresXY);
    // The base's insert, the kind row (its rows are the result), the scope rows.
    int InsertarOferta(db::Statement &s, const std::vector<std::string> &filaTipo, const SqlParams &params,
                       bool valoresXY);
    // The offer's row (the engine takes its kind's, scope and hour rows with it).
    int EliminarFila(db::Statement &s);
    // Rewrite when unused (the row deleted and the kind's Insertar), else in place;
    // either way a collision raises before anything is written.
    int ActualizarOferta(db::Statement &s, const std::vector<std::string> &filaTipo, const SqlParams &params);
    // Scope rows; without valoresXY the entries' APLICADTO and INCOFER are
    // not theirs to store, and the rows store 0.
    void InsertarDetalle(db::Statement &s, bool valoresXY);
    // A scope row of the list ('S', 'M', 'A'; ' ' the row of an offer
    // without scope) with that code.
    SqlParams FilaDetalle(char lista, const std::string &codigo, int aplicaDto, double incOfer) const;

    // Discount and volume offers: a fixed price (precio > 0) or a discount
    // (dto > 0) on the document's last line. See OfertaDto.h.
    static void AplicarPrecioODescuento(TDocumentoVenta &documento, double precio, double dto);
    static void AplicarPrecioUltimaLinea(TDocumentoVenta &documento, double precio);
    static void AplicarDescuentoUltimaLinea(TDocumentoVenta &documento, double dto);
};
