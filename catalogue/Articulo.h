#pragma once
// Article (table ARTICULO): prices, margins, flags and texts of one article,
// the objects a sale, a stock document, a kitchen order or a composite
// article needs with it, and a few working values of the sale line that holds
// it (line comment, diner, kitchen-order line number, sent and printed flags).
//
// Ownership. The article owns its font, purchase VAT type, fee, brand,
// property set, breakdown set and every list with its items. It does not own
// its unit, sale VAT type, family, subfamily and supplier: whoever builds the
// article sets those five and frees them (a sale line holds its own as
// members; a "bare article", built with parts of its own, is an
// ArticuloSuelto, which frees them with it). Every read and write uses the
// five: an operation that finds one unset throws std::runtime_error naming it.
//
// Satellite rows. The article writes the rows of its lists (stock rows, bar
// codes, supplier references, extras groups, printers, kitchen monitors,
// properties, allergens) and its group and position per profile. The read
// loads only the properties; a caller that needs another list loads it
// (CargarAlmacenes, CargarGruposExtra) or fills it. The full update rewrites
// the properties and each other list that was loaded or set since the
// article was read or reset (TListaSatelite), and leaves the rows of the
// others as they are.
//
// Read and saved again, the article stores the rows it was read from: every
// value it did not change since the read goes back as its row held it (a
// NULL stays NULL), the columns it never reads are left as they are, its
// properties and its place per profile are written only where they changed,
// and the rows of a list it loaded (stock rows, extras groups) take back
// their own values likewise.
//
// Reads take the caller's query, writes the caller's statement, on the
// caller's transaction; nothing commits. Database errors reach the caller.
// A save (Insertar, ActualizarCompleto) is all or nothing inside that
// transaction: a row refused undoes every row the save wrote, and the error
// says in Spanish which article and why (framework::GuardarEntero).
#include "catalogue/ListaSatelite.h"
#include "db/DateTime.h"
#include "framework/Color.h"
#include "framework/FilaLeida.h"
#include "framework/Font.h"
#include "framework/TObjetoGestion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TAlergeno;
class TAlmacen;
class TCodigoBarras;
class TConjuntoDesgloses;
class TConjuntoPropiedades;
class TDesglose;
class TExtraArticulo;
class TFamilia;
class TGrupo;
class TGrupoExtraArticulo;
class TImpresora;
class TIva;
class TMagnitud;
class TMarca;
class TOferta;
class TProveedor;
class TRefProveedor;
class TSubFamilia;
class TTasa;
class TZeltora;

class TArticulo : public TObjetoGestion {
public:
    static constexpr TColor ColorBotonInicial = 0x65CB85;  // a new article's button
    static constexpr TColor ColorBotonNulo = 0x5F9E08;     // a stored article without COLORBOTON

    TArticulo();
    ~TArticulo() override;

    // Resets every field but the button colour and font, the profile code,
    // the allergens, the set-menu course and the menu increment. The five
    // parts, the purchase VAT type and the brand are reset in place (unset
    // parts are skipped); the fee goes.
    void Init() override;
    // The columns of an ARTICULO row and, under their own names, of the joined
    // unit, sale VAT (IVA_, IVA, REC), purchase VAT (IVACOMPRA_, IVA1, REC1)
    // and fee (TASA_…, IVACOMPRA_TASA_/IVA2/REC2, IVAVENTA_TASA_/IVA3/REC3)
    // rows. Optional columns are read only when present; a missing required
    // one raises the data set's field-not-found error. The lists, properties,
    // breakdowns, profile code and sale-line values are left alone.
    void SetDatos(const db::Query &ds) override;
    // Takes code and name from the row when the code is stored.
    bool Existe(db::Query &q) override;
    // The ARTICULO row with its 88 columns, the profile's place, one
    // ARTALMACEN row per warehouse row (each linked to an article), the bar
    // codes, supplier references, extras groups, printers, monitors,
    // allergens and properties in list order, and the attachments. Returns
    // the rows of the ARTICULO insert.
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override { return ConsultarDatos(q, false); }
    // The ARTALMACEN, CODIGOBARRAS and REFSPROVEEDOR rows, then the ARTICULO
    // row (the generic delete: its errors are shown and give 0).
    int Eliminar(db::Statement &s) override;
    // ActualizarCompleto without stock values, its existence tests run on a
    // query of its own on the statement's transaction.
    int Actualizar(db::Statement &s) override;
    // Beside the root's: what a save links to the article (its bar codes and
    // supplier references) and its breakdowns' own memory.
    void Recordar(framework::TRecuerdo &r) override;
    db::Value GetKeyValue() const override { return db::Value(ARTICULO_); }
    void SetKeyValue(const db::Value &value) override { ARTICULO_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return IMAGEN; }
    // The ARTICULO row with 87 columns (by code), the profile's place, then
    // each loaded or set list re-synchronised: stock rows (the stock column
    // only with conStock; existence tested on q), own bar codes (breakdown 0)
    // and supplier references keep their listed rows and lose the others;
    // extras groups, printers, monitors and allergens are deleted and
    // written again; then the properties and the attachments. Every step
    // runs whatever the row count. Returns the rows of the ARTICULO update.
    virtual int ActualizarCompleto(db::Statement &s, db::Query &q, bool conStock);
    // Writes only the six tariffs (TARIFA1…3, TARIFA1S…3S) of the row;
    // loaded, not new, not modified. Returns the rows affected.
    virtual int ActualizarTarifas(db::Statement &s);
    // Subtracts units × factor from CANTDISPONIBLE inside the database (the
    // selected breakdown's factor, else the article's; always the article's
    // for a dish of a set-menu course) and commits the statement's
    // transaction at once, with whatever else it holds. On failure it asks
    // whether to show the error, shows it on Yes, rolls the transaction back
    // and returns false, so the caller knows its pending writes are gone.
    virtual bool DescontarCantDisponible(db::Statement &s, double unidades);

    // Replaces the offers in force by those valid at that moment (its date,
    // time and weekday) for the article's code, its brand and its
    // subfamily, in that order, each read in full; an offer met in two
    // passes is listed twice. Returns the rows the three passes found.
    int CargarOfertasVigentes(db::Query &q, db::DateTime momento);

    // By code (its first 14 characters) when the code is set or the name is
    // empty, else by name (its first 60 characters, without regard to case);
    // GRUPO_ and POSICION are the profile's (ART_PERFIL) when it has a row.
    // Loads the first row found, its properties and its attachments, and
    // marks every satellite list as not loaded; returns the rows found.
    int ConsultarDatos(db::Query &q, bool desglose);

    // Deep copy. Not copied: bar codes, supplier references, offers in force,
    // profile code, set-menu course, menu increment, font and base flags.
    // Parts are copied into this article's own objects: a part the other has
    // and this article lacks throws std::runtime_error before anything changes.
    TArticulo &Assign(const TArticulo &otro);

    // ---- Satellite rows ----
    // With a profile: its ART_PERFIL row written (group not blank) or deleted
    // (blank group); without: GRUPO_ and POSICION of the ARTICULO row.
    int GuardarPerfil(db::Statement &s);
    // Replaces the stock rows by the article's ARTALMACEN rows, by warehouse.
    int CargarAlmacenes(db::Query &q);
    bool ExisteEnAlmacen(db::Query &q, const std::string &almacen);
    // Replaces the groups by the article's, in its order, with its own limits
    // where it has them.
    int CargarGruposExtra(db::Query &q);
    int InsertarGruposExtra(db::Statement &s);  // returns the number of groups
    int EliminarGruposExtra(db::Statement &s);
    double GetIncExtras() const;  // the sum of the extras' increments
    int InsertarImpresoras(db::Statement &s);  // returns the number of printers
    int EliminarImpresoras(db::Statement &s);
    int InsertarMonitores(db::Statement &s);  // returns the number of monitors
    int EliminarMonitores(db::Statement &s);
    // Whether a monitor's key, as text, equals the code exactly (letter case counts).
    bool TieneMonitor(const std::string &codigo) const;
    // Replaces the property set by the article's properties, by code.
    int CargarPropiedades(db::Query &q);
    int InsertarPropiedades(db::Statement &s);  // returns the number of properties
    int EliminarPropiedades(db::Statement &s);
    bool TienePropiedadesDinamicas() const;
    int InsertarAlergenos(db::Statement &s);  // returns the number of allergens
    int EliminarAlergenos(db::Statement &s);
    // Whether the article's code is a combined article's (COMBINADO).
    bool EsCombinado(db::Query &q);

    // The selected breakdown's factor, else the article's.
    double GetFactorEfectivo() const;

    // The five parts, for the operations that need them: std::runtime_error
    // when unset. GetFamiliaSubFamilia is the subfamily's family, whose code
    // the article's rows store as FAMILIA_.
    TSubFamilia &GetSubFamilia() const;
    TFamilia &GetFamilia() const;
    TMagnitud &GetMagnitud() const;
    TIva &GetIva() const;
    TProveedor &GetProveedor() const;
    TFamilia &GetFamiliaSubFamilia() const;

    // Item i of a list (std::out_of_range outside it).
    TDesglose *GetDesglose(int index) const;
    TExtraArticulo *GetExtra(int index) const;
    // Append a new extra and return it: one holding a new bare article, or
    // an empty comment. Its order number is the new length of the list.
    TExtraArticulo &AddExtraArticulo();
    TExtraArticulo &AddExtraComentario();
    TGrupoExtraArticulo *GetGrupoExtra(int index) const;
    TImpresora *GetImpresora(int index) const;
    TZeltora *GetMonitor(int index) const;
    TAlergeno *GetAlergeno(int index) const;

    // Each frees the items of one list and returns how many there were.
    int LimpiarAlmacenes();
    int LimpiarCodigosBarras();
    int LimpiarOfertas();
    int LimpiarRefsProveedor();
    int LimpiarExtras();
    int LimpiarGruposExtra();
    int LimpiarImpresoras();
    int LimpiarMonitores();
    int LimpiarAlergenos();

    void SetCodigo(const std::string &codigo) { ARTICULO_ = codigo; }
    void SetNombre(const std::string &nombre) { NOMBRE = nombre; }
    void SetTarifa1(double v) { TARIFA1 = v; }
    void SetTarifa2(double v) { TARIFA2 = v; }
    void SetTarifa3(double v) { TARIFA3 = v; }
    void SetPtp(double v) { PTP = v; }
    void SetPrecioCoste(double v) { PRECIOCOSTE = v; }
    void SetPuntoVerde(double v) { PUNTOVERDE = v; }
    void SetFactor(double v) { FACTOR = v; }
    void SetFactorCompra(double v) { FACTORCOMPRA = v; }
    void SetComentario(const std::string &v) { Comentario = v; }
    void SetColorBoton(std::int32_t v) { COLORBOTON = v; }
    void SetFechaAlta(db::DateTime v) { FECHAALTA = v; }
    void SetPorTasa(double v) { PORTASA = v; }
    void SetImpTasa(double v) { IMPTASA = v; }
    void SetCtaConTasaVen(const std::string &v) { CTACONTASAVEN = v; }
    void SetCtaConTasaCom(const std::string &v) { CTACONTASACOM = v; }
    void SetTextoAmpliado(const std::string &v) { TEXTOAMPLIADO = v; }
    void SetPeso(double v) { PESO = v; }
    void SetFianza(double v) { FIANZA = v; }
    void SetPortes(double v) { PORTES = v; }
    void SetArtAsociado(const std::string &v) { ART_ASOCIADO_ = v; }
    void SetTimeUpdate(db::DateTime v) { TIMEUPDATE = v; }
    void SetSincronizado(bool v) { SINCRONIZADO = v; }
    void SetIntstCn8(std::int32_t v) { INTST_CN8 = v; }
    void SetDtoCompra(double v) { DTO_COMPRA = v; }
    void SetCosteBruto(double v) { COSTE_BRUTO = v; }
    void SetLitros(double v) { LITROS = v; }
    void SetPorDtoMaximo(double v) { PORDTO_MAXIMO = v; }
    void SetOrdArt(std::int16_t v) { ORDART = v; }
    void SetOrdEnviado(bool v) { ORDENVIADO = v; }
    void SetComandaImpresa(bool v) { ComandaImpresa = v; }
    void SetActCom(bool v) { ACTCOM = v; }
    void SetIncExtras(double v) { IncExtras = v; }
    void SetExtrasAuto(bool v) { EXTRASAUTO = v; }
    void SetPosComensal(std::int32_t v) { POSCOMENSAL = v; }
    void SetNumLinComanda(std::int32_t v) { NUM_LIN_COMANDA = v; }
    void SetAfectaStock(bool v) { AFECTA_STOCK = v; }
    void SetArtWeb(bool v) { ARTWEB = v; }
    void SetArtGastoHotel(bool v) { ART_GASTOHOTEL = v; }
    void SetFacturable(char v) { FACTURABLE = v; }
    void SetDisponibilidad(bool v) { DISPONIBILIDAD = v; }
    // The user profile whose button group and position are read and written.
    void SetPerfil(const std::string &perfil) { Perfil = perfil; }

    // Fields, in this order; stored ones are named after their ARTICULO column.
    std::string ARTICULO_;  // at most 14 characters are used in look-ups
    std::string NOMBRE;
    std::string ARTALIAS;
    double TARIFA1 = 0, TARIFA2 = 0, TARIFA3 = 0;     // sale tariffs without VAT
    double TARIFA1S = 0, TARIFA2S = 0, TARIFA3S = 0;  // and with VAT
    bool MARGENFIJO = false;
    // Margins of tariffs 1 to 3: MARGENTn, MARGENTnS, MARGENCOMTn, MARGENCOMTnS.
    std::array<double, 3> MARGENT{}, MARGENTS{}, MARGENCOMT{}, MARGENCOMTS{};
    double PTP = 0;
    double PRECIOCOSTE = 0;
    double PUNTOVERDE = 0;
    double FACTOR = 1.0;        // stock units per sold unit
    double FACTORCOMPRA = 1.0;
    std::string TEXTO;
    std::string CTACONVEN;      // sale ledger account
    std::string CTACONCOM;      // purchase ledger account
    std::string REFPROVEEDOR;   // the supplier's reference
    std::string Comentario;     // line comment of the sale line holding the article
    std::string IMAGEN;         // picture path
    std::string GRUPO_;         // button group (per profile: ART_PERFIL)
    std::int32_t POSICION = 0;  // button position (per profile: ART_PERFIL)
    std::int32_t POSICIONGAMV = 0;
    std::int32_t POSICIONCOMBI = 0;
    TProveedor *Proveedor = nullptr;  // not owned; its code is PROVEEDOR_ and ULTPROVEEDOR
    TFamilia *Familia = nullptr;      // not owned
    TColor COLORBOTON = ColorBotonInicial;
    TFont Fuente;                     // button font
    db::DateTime FECHAALTA;           // registration
    db::DateTime FECHABAJA;           // withdrawal; day 0: none
    double PORTASA = 0;               // fee percentage
    double IMPTASA = 0;               // fee amount
    std::string CTACONTASAVEN;
    std::string CTACONTASACOM;
    std::string TEXTOAMPLIADO;
    double PESO = 0;
    double FIANZA = 0;
    double PORTES = 0;
    std::string ART_ASOCIADO_;
    db::DateTime TIMEUPDATE;          // last change
    bool SINCRONIZADO = false;
    std::int32_t INTST_CN8 = 0;       // 0: none
    double DTO_COMPRA = 0;
    double COSTE_BRUTO = 0;
    double DTO_MATERIALREP = 0;
    double LITROS = 0;
    double PORDTO_MAXIMO = -1;        // maximum discount percentage; -1: none
    double INCPRECIO = 0;             // supplement as a dish of a set-menu course
    std::int16_t ORDART = 1;          // dish order of its kitchen-order lines
    bool ORDENVIADO = false;          // the sale line's order was sent
    bool ComandaImpresa = false;      // the sale line's kitchen order was printed
    bool ACTCOM = false;
    double IncExtras = 0;             // stored total of the chosen extras' increments
    bool EXTRASAUTO = true;           // extras offered automatically
    std::int32_t TIEMPOPREPARACION = 0;
    std::int32_t POSCOMENSAL = 0;     // diner of the sale line
    double CantidadComponente = 1.0;  // per unit of the composite article holding it
    // A menu dish whose ARTMENU row stated no quantity: what the row held
    // (NULL or 0, read as one of it), written back while the dish holds 1.
    std::optional<db::Value> CantidadMenuSinIndicar;
    double UdsConsumidas = 0;         // units used so far, as a component of a customer voucher
    std::int32_t NUM_LIN_COMANDA = -1;  // kitchen-order line; -1: none
    bool AFECTA_STOCK = true;         // sales decrement stock
    bool CANJEABLE = false;           // redeemable for points
    std::int32_t PUNTOS_CANJE = 0;
    std::string FORMULASTOCK;
    std::string Perfil;               // user profile; at most 10 characters are used
    bool ARTWEB = false;
    bool ART_GASTOHOTEL = false;
    char FACTURABLE = 'S';
    std::string REGISTRO_MAPA;
    bool IMPPARALELA = false;
    bool DENOMCOMUN = false;
    std::int32_t MIN_CANT_VENTA_WEB = 0;
    std::int32_t MAX_CANT_VENTA_WEB = 0;
    bool DISPONIBILIDAD = false;      // the available quantity is tracked
    double CANTDISPONIBLE = 0;
    TListaSatelite<TAlmacen> Almacenes;  // stock rows, linked to this article
    TMagnitud *Magnitud = nullptr;    // not owned
    TIva *Iva = nullptr;              // sale VAT type; not owned
    const std::unique_ptr<TConjuntoDesgloses> Desgloses;  // owned by this article
    TListaSatelite<TRefProveedor> RefsProveedor;
    TGrupo *Grupo = nullptr;          // set-menu course holding the article; not owned
    TSubFamilia *SubFamilia = nullptr;  // not owned
    std::vector<std::unique_ptr<TOferta>> Ofertas;  // offers in force
    TListaSatelite<TCodigoBarras> CodigosBarras;  // own codes (breakdown 0)
    const std::unique_ptr<TIva> IvaCompra;  // purchase VAT type
    std::vector<std::unique_ptr<TExtraArticulo>> Extras;
    TListaSatelite<TGrupoExtraArticulo> GruposExtra;
    TListaSatelite<TImpresora> Impresoras;
    std::unique_ptr<TTasa> Tasa;      // fee, or none
    TListaSatelite<TZeltora> Monitores;  // kitchen monitors an order line goes to
    const std::unique_ptr<TMarca> Marca;
    const std::unique_ptr<TConjuntoPropiedades> Propiedades;
    TListaSatelite<TAlergeno> Alergenos;
    // The ARTICULO row it was read from (ConsultarDatos).
    framework::TFilaLeida Fila;
    // As a component or a dish of a composite article read with it, its row
    // there (ARTCOMBINADO, ARTPACK, ARTBONO, ARTMENU).
    framework::TFilaLeida FilaComponente;

private:
    SqlParams Parametros() const;
    // The lists the full update rewrites, loaded or set or not.
    void OlvidarListas();
    void SincronizarAlmacenes(db::Statement &s, db::Query &q, bool conStock);
    void SincronizarCodigosBarras(db::Statement &s, db::Query &q);
    void SincronizarRefsProveedor(db::Statement &s, db::Query &q);
    // The ART_PROP rows: only the changes since the read when the article
    // was read, else all of them again.
    void GuardarPropiedades(db::Statement &s);
    // An ARTGRUPOEXTRA row.
    SqlParams FilaGrupoExtra(const TGrupoExtraArticulo &grupo) const;

    // What the read found beside the ARTICULO row: the profile it read with,
    // the codes of its ART_PROP rows that the read loaded, its ARTGRUPOEXTRA
    // rows.
    std::string PerfilLeido;
    std::optional<std::vector<std::string>> PropiedadesLeidas;
    framework::TFilasLeidas FilasGruposExtra;
};

// Frees a bare article together with its subfamily, that subfamily's family,
// its own family, unit, VAT type and supplier; a family shared by the article
// and its subfamily is freed once.
struct LiberadorArticulo {
    void operator()(TArticulo *articulo) const;
};

// An article built with parts of its own (an extra's article, a kit's own
// article, a component, a dish), freed with them.
using ArticuloSuelto = std::unique_ptr<TArticulo, LiberadorArticulo>;

// Whose family the subfamily of a bare article points to.
enum class TFamiliaSubFamilia {
    Compartida,  // the article's own family object (a kit's own article)
    Separada,    // a family object of its own (an extra's article)
};

// A new article with a new subfamily, family, unit, sale VAT type and supplier.
ArticuloSuelto CrearArticuloSuelto(TFamiliaSubFamilia familiaSubFamilia);

// Frees an article with the parts it holds, as ArticuloSuelto does.
void LiberarArticulo(std::unique_ptr<TArticulo> articulo);
