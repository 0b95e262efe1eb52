// The customer record without the database: construction, reset, copy and
// destruction, with what each keeps.
#include "framework/Ruta.h"
#include "parties/Automovil.h"
#include "parties/CentrosAdministrativos.h"
#include "parties/Cliente.h"
#include "parties/GrupoCliente.h"
#include "parties/Subcuenta.h"
#include "parties/TarifaVenta.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "testsupport/MessageRecorder.h"
#include "treasury/Banco.h"
#include "treasury/Cartera.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/FormaPago.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks a customer held in memory: what construction sets, what Init resets or keeps, what Assign
// copies, and who owns the parts. The helpers fill customers with items, and Ensuciar moves a
// customer away from its reset state so that a field Init forgets shows up. Init and Assign are
// driven by tables, one entry for a field or a rule, so a new case is usually a new entry. The
// later tests repeat Assign and destroy the source to show that copies stand alone. The fixed date
// below has a time part and lies in the past, so it differs both from an empty date and from the
// current moment.
const db::DateTime kDia = db::DateTime::fromParts(2024, 3, 5, 17, 45);

// Returns the address inside the list, so a caller can go on setting it, as with its municipality.
// The reference lives as long as the item stays in the list.
TDireccionEnvio &AddDireccion(TCliente &c, const std::string &direccion) {
    c.DireccionesEnvio.push_back(std::make_unique<TDireccionEnvio>());
    c.DireccionesEnvio.back()->SetDireccion(direccion);
    return *c.DireccionesEnvio.back();
}

// The customer code is a parameter and is not taken from c, so a test can put a subaccount of
// customer 16 into the list of customer 15. Texts derive from the number: 5 gives \"Sucursal 5\"
// and route \"R5\", which lets a check recognise the item after a copy.
TSubcuenta &AddSubcuenta(TCliente &c, int cliente, int numero) {
    c.Subcuentas.push_back(std::make_unique<TSubcuenta>());
    TSubcuenta &s = *c.Subcuentas.back();
    // A subaccount has a customer object of its own; it receives a code and is not linked to c.
    s.Cliente->SetCodigo(cliente);
    s.SetNumero(numero);
    s.DESCRIPCION = "Sucursal " + std::to_string(numero);
    s.Ruta->SetCodigo("R" + std::to_string(numero));
    return s;
}

// Takes the customer code from c at the moment of the call, so CLIENTE_ has to be set first. A
// subaccount number of 0 adds no subaccount to the vehicle.
TAutomovil &AddAutomovil(TCliente &c, const std::string &matricula, int subcuenta = 0) {
    c.Automoviles.push_back(std::make_unique<TAutomovil>());
    TAutomovil &a = *c.Automoviles.back();
    a.MATRICULA_ = matricula;
    a.MODELO = "Furgoneta";
    a.Cliente->SetCodigo(c.CLIENTE_);
    if (subcuenta) {
        a.Subcuenta = std::make_unique<TSubcuenta>();
        a.Subcuenta->Cliente->SetCodigo(c.CLIENTE_);
        a.Subcuenta->SetNumero(subcuenta);
    }
    return a;
}

// Every field away from its reset value, and one item in each list.
void Ensuciar(TCliente &c) {
    // Set before the lists are filled, because AddAutomovil copies this code into the vehicle.
    c.CLIENTE_ = 77;
    c.FECHAALTA = c.FECHAULTFACTURA = c.FECHA_NAC = c.ULT_FELICITACION = c.LOPD_FECFIRMA = kDia;
    c.TIMEUPDATE = kDia;
    // Goes through pointers to members, so a new text field needs just its name in the list. The
    // reset value of the fields checked later is empty, and \"x\" is enough to differ from it.
    for (auto t : {&TCliente::NIF, &TCliente::NOMBRE, &TCliente::APELLIDO1, &TCliente::APELLIDO2,
                   &TCliente::DIRECCION, &TCliente::POBLACION, &TCliente::CPOSTAL, &TCliente::PROVINCIA,
                   &TCliente::PAIS, &TCliente::EMAIL, &TCliente::WWW, &TCliente::NOMCOMERCIAL, &TCliente::TLFFIJO,
                   &TCliente::TLFMOVIL, &TCliente::FAX, &TCliente::OBS_ESTADO, &TCliente::OBSERVACIONES,
                   &TCliente::CTACONTABLE, &TCliente::CTACONANTICIPOS, &TCliente::EAN13,
                   &TCliente::TIPOCLIENTE_HEINEKEN, &TCliente::CODIGO_CLAS, &TCliente::ORDENRUTA,
                   &TCliente::PATH_CARPETA_DOCUMENTACION, &TCliente::INTST_CONDICIONES_, &TCliente::SEXO,
                   &TCliente::ROPO, &TCliente::RETO_TIPOPER, &TCliente::TIPODOCUMENTO, &TCliente::NombrePila})
        c.*t = "x";
    c.TARIFA = c.TARIFA_REP = "3";
    c.TIPOOPER = "02";
    // Amounts reset to 0, so 9.5 stands out. A new amount belongs in this list, or the reset check
    // would start from a value that is already right.
    for (auto d : {&TCliente::DTO, &TCliente::SALDO, &TCliente::DEBE, &TCliente::HABER, &TCliente::IMPRIESGO,
                   &TCliente::RECFINANCIERO, &TCliente::PORRETENCION, &TCliente::INCREMENTO, &TCliente::ANTICIPOS,
                   &TCliente::DTO_MAT, &TCliente::DTO_ITEMS, &TCliente::LONGITUD, &TCliente::LATITUD})
        c.*d = 9.5;
    // For flags whose changed value is true. SaldoModificado is among them although Init keeps it:
    // the later check needs it to be true beforehand.
    for (auto b : {&TCliente::CONRECARGO, &TCliente::EXENTOIVA, &TCliente::CLIVALIDADO, &TCliente::EFACTURABLE,
                   &TCliente::AVISO_CUMPLE, &TCliente::AGRUPAR_SCTA, &TCliente::ROMPER_ALB, &TCliente::SINCRONIZADO,
                   &TCliente::ROMPER_POR_ORDEN, &TCliente::AGRUPAR_POR_MATRICULA, &TCliente::ENVIO_DOCS_EMAIL,
                   &TCliente::LOPD_FIRMADO, &TCliente::ENVIO_PROMOCIONES, &TCliente::ES_AGENCIA,
                   &TCliente::ES_PERSONAFISICA, &TCliente::SaldoModificado})
        c.*b = true;
    // These two reset to true, so their changed value is false; in the loop above they would
    // already hold the expected result.
    c.ENVIO_FELICITACIONES = c.ENVIO_RECORDCITAS = false;
    // The reset value here is 'S', the opposite of CEE and CONTROL_RIESGO, which reset to 'N'.
    c.ACTIVO = 'N';
    c.CEE = 'S';
    c.CONTROL_RIESGO = 'S';
    c.CONTROL_RIESGO_EN = 'A';
    c.INTST_TIPO = 'E';
    c.DIAPAGO1 = c.DIAPAGO3 = 15;
    c.NCOPIASDOCS = 3;
    c.TIPOEFACTURA = 2;
    c.INTST_NATURALEZA_ = c.INTST_REG_ = 11;
    c.IDSINQRO = 5150;
    c.CID = "A3-77";
    c.Provincia.SetCodigo(28);
    c.Provincia.SetNombre("Madrid");
    // A code other than 724, the country a reset customer gets.
    c.Pais.SetCodigo(620);
    c.Municipio->SetCodigo(28079);
    c.Grupo->GRUPO_CLIENTE_ = "MAYOR";
    c.FormaPago->SetCodigo(4);
    c.Vendedor->SetVendedor("V1");
    c.Ruta->SetCodigo("NORTE");
    c.BancoCuenta->SetEntidad(2100);
    c.CuentaBancaria->SetCuenta(123456);
    c.BancoCobro->SetEntidad(49);
    c.CuentaCobro->SetCuenta(654321);
    c.CentrosAdministrativos->OC_CODIGO = "L01";
    c.TarjetaFidelizacion->TFIDE_NUMERO_ = "T-1";
    c.TablaDtos->SetCodigo(3);
    c.Contactos.push_back(std::make_unique<TContactoCliente>());
    c.Seguimientos.push_back(std::make_unique<TObservacionSeguimiento>());
    AddDireccion(c, "Calle Mayor 1");
    AddSubcuenta(c, 77, 1);
    AddAutomovil(c, "1234-BCD");
    // Raised by hand, because the helpers push straight into the lists and nothing on that path
    // sets the flags.
    c.SubcuentasModificadas = c.AutomovilesModificados = true;
}

// Builds a one-character string; std::to_string would turn the character into its numeric code.
std::string Txt(char c) { return std::string(1, c); }
std::string Txt(bool b) { return b ? "true" : "false"; }
// Prints six decimals, so zero reads \"0.000000\". Expected amounts and dates are therefore
// written as Txt(0.0) and not as \"0\".
std::string Txt(double d) { return std::to_string(d); }
// An int converts equally well to char, bool, double and long long, so passing one directly would
// be ambiguous. That is why the table casts whole numbers to long long.
std::string Txt(long long n) { return std::to_string(n); }

// One line of the reset table: a label for the failure message, a reader that turns the field into
// text, and the text expected after Init. Using text for the values lets one table hold strings,
// flags, numbers and dates.
struct Caso {
    const char *campo;
    std::function<std::string(const TCliente &)> valor;
    std::string esperado;
};

// Pins down where a constructed customer differs from a reset one: the entry date is still empty
// and TIPOOPER is blank, while Init fills both. INTST_TIPO starts as '\\0', a value Init does not
// restore.
TEST(ClienteTest, ConstructionGivesTheNewValuesAndOwnsEveryPart) {
    TCliente c;
    EXPECT_EQ(c.NombreTabla, "CLIENTE");
    EXPECT_EQ(c.CamposClave, "CLIENTE_");
    EXPECT_TRUE(c.ClaveNumerica);
    EXPECT_EQ(c.NombreObjeto, "Cliente");
    EXPECT_EQ(c.TipoObjeto, "CLIEN");
    EXPECT_TRUE(c.Nuevo);
    EXPECT_FALSE(c.Cargado);
    ASSERT_NE(c.Ficheros, nullptr);
    EXPECT_EQ(c.FECHAALTA.days(), 0.0);
    EXPECT_EQ(c.TIPOOPER, "");  // "01" only after Init
    EXPECT_EQ(c.TARIFA, "1");
    EXPECT_EQ(c.ACTIVO, 'S');
    EXPECT_EQ(c.CEE, 'N');
    EXPECT_FALSE(c.SINCRONIZADO);
    EXPECT_EQ(c.INTST_TIPO, '\0');
    EXPECT_EQ(c.NCOPIASDOCS, 1);
    EXPECT_TRUE(c.ENVIO_FELICITACIONES);
    EXPECT_TRUE(c.ENVIO_RECORDCITAS);
    EXPECT_EQ(c.Pais.PAIS_, 724);
    EXPECT_EQ(c.Provincia.PROVINCIA_, 0);
    // The portfolio and the loyalty card point back at the customer that owns them, so these links
    // must be set to this very object.
    EXPECT_EQ(c.CarteraCobros->Cliente, &c);
    EXPECT_EQ(c.TarjetaFidelizacion->Cliente, &c);
    // The accounts refer to the customer's own bank objects and not to banks of their own, and the
    // two pairs must stay apart: a shared bank would make a change to one account's bank show in
    // the other.
    EXPECT_EQ(c.CuentaBancaria->GetBanco(), c.BancoCuenta.get());
    EXPECT_EQ(c.CuentaCobro->GetBanco(), c.BancoCobro.get());
    EXPECT_NE(c.BancoCuenta.get(), c.BancoCobro.get());
    EXPECT_EQ(c.GetDescripcionAux(), "");
}

TEST(ClienteTest, InitResetsEveryFieldAndKeepsWhatItMust) {
    TCliente c;
    Ensuciar(c);
    // Taken before the reset so that it is a lower bound for the dates Init stamps with the
    // current time.
    db::DateTime antes = db::DateTime::now();
    c.Init();

    // Entries read the customer after Init. The province entry joins code and name, so
    // \"28Madrid\" must turn into \"0\", which proves that the name was emptied too. Entries after
    // the inner comment expect the value Ensuciar wrote, not a reset value.
    std::vector<Caso> casos = {
        {"CLIENTE_", [](auto &c) { return Txt((long long)c.CLIENTE_); }, "0"},
        {"NIF", [](auto &c) { return c.NIF; }, ""},
        {"NOMBRE", [](auto &c) { return c.NOMBRE; }, ""},
        {"PROVINCIA", [](auto &c) { return c.PROVINCIA; }, ""},
        {"PAIS", [](auto &c) { return c.PAIS; }, ""},
        {"WWW", [](auto &c) { return c.WWW; }, ""},
        {"OBSERVACIONES", [](auto &c) { return c.OBSERVACIONES; }, ""},
        {"TIPOCLIENTE_HEINEKEN", [](auto &c) { return c.TIPOCLIENTE_HEINEKEN; }, ""},
        {"CODIGO_CLAS", [](auto &c) { return c.CODIGO_CLAS; }, ""},
        {"ORDENRUTA", [](auto &c) { return c.ORDENRUTA; }, ""},
        {"SEXO", [](auto &c) { return c.SEXO; }, ""},
        {"TIPODOCUMENTO", [](auto &c) { return c.TIPODOCUMENTO; }, ""},
        {"ROPO", [](auto &c) { return c.ROPO; }, ""},
        {"TARIFA", [](auto &c) { return c.TARIFA; }, "1"},
        {"TARIFA_REP", [](auto &c) { return c.TARIFA_REP; }, "1"},
        {"TIPOOPER", [](auto &c) { return c.TIPOOPER; }, "01"},
        {"ACTIVO", [](auto &c) { return Txt(c.ACTIVO); }, "S"},
        {"CEE", [](auto &c) { return Txt(c.CEE); }, "N"},
        {"CONTROL_RIESGO", [](auto &c) { return Txt(c.CONTROL_RIESGO); }, "N"},
        {"CONTROL_RIESGO_EN", [](auto &c) { return Txt(c.CONTROL_RIESGO_EN); }, "F"},
        {"NCOPIASDOCS", [](auto &c) { return Txt((long long)c.NCOPIASDOCS); }, "1"},
        {"DIAPAGO3", [](auto &c) { return Txt((long long)c.DIAPAGO3); }, "0"},
        {"TIPOEFACTURA", [](auto &c) { return Txt((long long)c.TIPOEFACTURA); }, "0"},
        {"INTST_REG_", [](auto &c) { return Txt((long long)c.INTST_REG_); }, "0"},
        {"SALDO", [](auto &c) { return Txt(c.SALDO); }, Txt(0.0)},
        {"IMPRIESGO", [](auto &c) { return Txt(c.IMPRIESGO); }, Txt(0.0)},
        {"DTO_ITEMS", [](auto &c) { return Txt(c.DTO_ITEMS); }, Txt(0.0)},
        {"LATITUD", [](auto &c) { return Txt(c.LATITUD); }, Txt(0.0)},
        {"CONRECARGO", [](auto &c) { return Txt(c.CONRECARGO); }, "false"},
        {"SINCRONIZADO", [](auto &c) { return Txt(c.SINCRONIZADO); }, "false"},
        {"LOPD_FIRMADO", [](auto &c) { return Txt(c.LOPD_FIRMADO); }, "false"},
        {"ES_AGENCIA", [](auto &c) { return Txt(c.ES_AGENCIA); }, "false"},
        {"ES_PERSONAFISICA", [](auto &c) { return Txt(c.ES_PERSONAFISICA); }, "false"},
        {"ENVIO_FELICITACIONES", [](auto &c) { return Txt(c.ENVIO_FELICITACIONES); }, "true"},
        {"ENVIO_RECORDCITAS", [](auto &c) { return Txt(c.ENVIO_RECORDCITAS); }, "true"},
        {"FECHAULTFACTURA", [](auto &c) { return Txt(c.FECHAULTFACTURA.days()); }, Txt(0.0)},
        {"FECHA_NAC", [](auto &c) { return Txt(c.FECHA_NAC.days()); }, Txt(0.0)},
        {"LOPD_FECFIRMA", [](auto &c) { return Txt(c.LOPD_FECFIRMA.days()); }, Txt(0.0)},
        {"ULT_FELICITACION", [](auto &c) { return Txt(c.ULT_FELICITACION.days()); }, Txt(0.0)},
        {"Provincia", [](auto &c) { return Txt((long long)c.Provincia.PROVINCIA_) + c.Provincia.PROVINCIA; }, "0"},
        {"Pais", [](auto &c) { return Txt((long long)c.Pais.PAIS_); }, "724"},
        {"Municipio", [](auto &c) { return Txt((long long)c.Municipio->MUNICIPIO_); }, "0"},
        {"Grupo", [](auto &c) { return c.Grupo->GRUPO_CLIENTE_; }, ""},
        {"FormaPago", [](auto &c) { return Txt((long long)c.FormaPago->FORMAPAGO_); }, "0"},
        {"Vendedor", [](auto &c) { return c.Vendedor->VENDEDOR_; }, ""},
        {"Ruta", [](auto &c) { return c.Ruta->RUTA_; }, ""},
        {"CuentaBancaria", [](auto &c) { return Txt((long long)c.CuentaBancaria->CUENTA_); }, "0"},
        {"its bank", [](auto &c) { return Txt((long long)c.BancoCuenta->ENTIDAD); }, "0"},
        {"CuentaCobro", [](auto &c) { return Txt((long long)c.CuentaCobro->CUENTA_); }, "0"},
        {"its bank ", [](auto &c) { return Txt((long long)c.BancoCobro->ENTIDAD); }, "0"},
        {"CentrosAdministrativos", [](auto &c) { return c.CentrosAdministrativos->OC_CODIGO; }, ""},
        {"TarjetaFidelizacion", [](auto &c) { return c.TarjetaFidelizacion->TFIDE_NUMERO_; }, ""},
        {"TablaDtos", [](auto &c) { return Txt((long long)c.TablaDtos->TARIFA_); }, "0"},
        {"lists", [](auto &c) {
             // Sizes cannot be negative, so a sum of 0 means that the five lists are empty; before
             // Init it is 5, one item in each.
             return Txt((long long)(c.Contactos.size() + c.Seguimientos.size() + c.DireccionesEnvio.size() +
                                    c.Subcuentas.size() + c.Automoviles.size()));
         }, "0"},
        {"SubcuentasModificadas", [](auto &c) { return Txt(c.SubcuentasModificadas); }, "false"},
        {"AutomovilesModificados", [](auto &c) { return Txt(c.AutomovilesModificados); }, "false"},
        // What the reset keeps.
        {"CID", [](auto &c) { return c.CID; }, "A3-77"},
        {"INTST_TIPO", [](auto &c) { return Txt(c.INTST_TIPO); }, "E"},
        {"NombrePila", [](auto &c) { return c.NombrePila; }, "x"},
        {"IDSINQRO", [](auto &c) { return Txt((long long)c.IDSINQRO); }, "5150"},
        {"SaldoModificado", [](auto &c) { return Txt(c.SaldoModificado); }, "true"},
    };
    // The field name is added to the failure, and the loop goes on, so one run reports the wrong
    // fields together.
    for (const Caso &k : casos) EXPECT_EQ(k.valor(c), k.esperado) << k.campo;

    // Ensuciar left both dates in March 2024, so a date that Init skipped would be earlier than
    // the bound.
    EXPECT_GE(c.FECHAALTA, antes);
    EXPECT_GE(c.TIMEUPDATE, antes);
    EXPECT_TRUE(c.Nuevo);
    EXPECT_FALSE(c.Modificado);
    EXPECT_FALSE(c.Cargado);
    // The reset portfolio must still be linked to this customer.
    EXPECT_EQ(c.CarteraCobros->Cliente, &c);
}

// A portfolio whose reset fails.
class CarteraRota : public TCarteraCobros {
public:
    // Stands in for the reset that TCliente::Init calls on its portfolio. The text of the
    // exception is what must reach the user as the message.
    void Init() override { throw std::runtime_error("Cartera bloqueada"); }
};

TEST(ClienteTest, AFailingPortfolioResetIsShownAndTheResetGoesOn) {
    // In place before the reset, so that the message it shows is recorded and can be counted.
    testsupport::MessageRecorder messages;
    TCliente c;
    Ensuciar(c);
    // Swapped in after the customer is filled and before Init, the call that has to meet the
    // failure.
    c.CarteraCobros = std::make_unique<CarteraRota>();
    c.Init();
    // Stops the test when nothing was recorded, since last() needs a message to return.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, "Cartera bloqueada");
    // Steps after the portfolio still ran.
    EXPECT_EQ(c.TARIFA_REP, "1");
    EXPECT_EQ(c.CentrosAdministrativos->OC_CODIGO, "");
    EXPECT_FALSE(c.ES_PERSONAFISICA);
    EXPECT_TRUE(c.Nuevo);
}

// Assign treats fields in three ways: some are copied as they are, some only when the source holds
// something useful, some not at all. Where a source value should be ignored, the rule usually
// gives the destination a different one, so both a wrong copy and a wrong reset would show.
TEST(ClienteTest, AssignRules) {
    // preparar may change both customers before the copy; comprobar sees the destination alone,
    // after it.
    struct Regla {
        const char *nombre;
        std::function<void(TCliente &origen, TCliente &destino)> preparar;
        std::function<void(const TCliente &destino)> comprobar;
    };
    // Blank is judged after ignoring spaces and control characters, but the value is copied
    // untouched: \"   \" keeps \"Casa Pepe\", while \" Bar Sol \" arrives with its spaces. The web
    // address and the NIF have no such guard, so an empty one overwrites.
    std::vector<Regla> reglas = {
        {"a blank name keeps ours", [](auto &o, auto &d) { o.NOMBRE = "   "; d.NOMBRE = "Casa Pepe"; },
         [](auto &d) { EXPECT_EQ(d.NOMBRE, "Casa Pepe"); }},
        {"a control-character e-mail keeps ours", [](auto &o, auto &d) { o.EMAIL = "\t\r\n"; d.EMAIL = "a@b.es"; },
         [](auto &d) { EXPECT_EQ(d.EMAIL, "a@b.es"); }},
        {"a padded name is copied as it is", [](auto &o, auto &d) { o.NOMBRE = " Bar Sol "; d.NOMBRE = "Casa"; },
         [](auto &d) { EXPECT_EQ(d.NOMBRE, " Bar Sol "); }},
        {"an empty web address overwrites ours", [](auto &o, auto &d) { o.WWW = ""; d.WWW = "www.casa.es"; },
         [](auto &d) { EXPECT_EQ(d.WWW, ""); }},
        {"an empty NIF overwrites ours", [](auto &o, auto &d) { o.NIF = ""; d.NIF = "B123"; },
         [](auto &d) { EXPECT_EQ(d.NIF, ""); }},
        {"municipality 0 keeps ours",
         [](auto &o, auto &d) {
             // The name is set while the code stays 0, which shows that the code decides: \"Nada\"
             // must not replace \"Sevilla\".
             o.Municipio->SetNombre("Nada");
             d.Municipio->SetCodigo(41091);
             d.Municipio->SetNombre("Sevilla");
         },
         [](auto &d) { EXPECT_EQ(d.Municipio->MUNICIPIO, "Sevilla"); }},
        {"a municipality above 0 is copied",
         [](auto &o, auto &d) {
             o.Municipio->SetCodigo(28079);
             o.Municipio->SetNombre("Madrid");
             d.Municipio->SetCodigo(41091);
         },
         [](auto &d) { EXPECT_EQ(d.Municipio->MUNICIPIO_, 28079); }},
        {"province 0 keeps ours",
         [](auto &o, auto &d) {
             o.Provincia.SetNombre("Ninguna");
             d.Provincia.SetCodigo(41);
             d.Provincia.SetNombre("Sevilla");
         },
         [](auto &d) { EXPECT_EQ(d.Provincia.PROVINCIA, "Sevilla"); }},
        {"country 0 keeps ours",
         [](auto &o, auto &d) {
             // Has to be set explicitly, because a new customer starts with country 724 and that
             // would be copied.
             o.Pais.SetCodigo(0);
             d.Pais.SetCodigo(620);
         },
         [](auto &d) { EXPECT_EQ(d.Pais.PAIS_, 620); }},
        {"a country above 0 is copied", [](auto &o, auto &) { o.Pais.SetCodigo(250); },
         [](auto &d) { EXPECT_EQ(d.Pais.PAIS_, 250); }},
        {"unsigned consent keeps ours",
         [](auto &o, auto &d) {
             // Flag and date travel together, and only from a signed source. Copying the false
             // flag would wipe a consent the destination already holds.
             o.LOPD_FIRMADO = false;
             d.LOPD_FIRMADO = true;
             d.LOPD_FECFIRMA = kDia;
         },
         [](auto &d) {
             EXPECT_TRUE(d.LOPD_FIRMADO);
             EXPECT_EQ(d.LOPD_FECFIRMA, kDia);
         }},
        {"signed consent is copied with its date",
         [](auto &o, auto &) {
             o.LOPD_FIRMADO = true;
             o.LOPD_FECFIRMA = kDia;
         },
         [](auto &d) {
             EXPECT_TRUE(d.LOPD_FIRMADO);
             EXPECT_EQ(d.LOPD_FECFIRMA, kDia);
         }},
        {"a birth date on the zero day keeps ours",
         [](auto &o, auto &d) {
             // A value of 0.75 is day zero at 18:00. It is not 0, so the rule has to look at the
             // day part; a plain comparison with 0 would copy it over the real birth date.
             o.FECHA_NAC = db::DateTime(0.75);
             d.FECHA_NAC = kDia;
         },
         [](auto &d) { EXPECT_EQ(d.FECHA_NAC, kDia); }},
        {"a blank identity-document kind keeps ours",
         [](auto &o, auto &d) {
             o.TIPODOCUMENTO = " ";
             d.TIPODOCUMENTO = "DNI";
         },
         [](auto &d) { EXPECT_EQ(d.TIPODOCUMENTO, "DNI"); }},
        {"what is never copied",
         [](auto &o, auto &d) {
             // These values differ from what a new customer holds, so a field copied by mistake is
             // noticed. The destination's IDSINQRO is set to 3 to show that it is kept, not
             // cleared.
             o.CID = "A3";
             o.NombrePila = "Ana";
             o.IDSINQRO = 9;
             o.ES_AGENCIA = true;
             o.SaldoModificado = true;
             o.Contactos.push_back(std::make_unique<TContactoCliente>());
             o.Seguimientos.push_back(std::make_unique<TObservacionSeguimiento>());
             d.IDSINQRO = 3;
         },
         [](auto &d) {
             EXPECT_EQ(d.CID, "");
             EXPECT_EQ(d.NombrePila, "");
             EXPECT_EQ(d.IDSINQRO, 3);
             EXPECT_FALSE(d.ES_AGENCIA);
             EXPECT_FALSE(d.SaldoModificado);
             EXPECT_TRUE(d.Contactos.empty());
             EXPECT_TRUE(d.Seguimientos.empty());
             EXPECT_TRUE(d.Nuevo);
         }},
        {"the owned masters and accounts, not the banks",
         [](auto &o, auto &) {
             o.Grupo->GRUPO_CLIENTE_ = "MAYOR";
             o.FormaPago->SetCodigo(4);
             o.Vendedor->SetVendedor("V1");
             o.Ruta->SetCodigo("NORTE");
             o.CuentaBancaria->SetCuenta(111);
             // Set on the source although it is not copied: the destination's bank must stay at
             // entity 0 while account 111 arrives.
             o.BancoCuenta->SetEntidad(2100);
             o.CuentaCobro->SetCuenta(222);
             o.CentrosAdministrativos->UT_CODIGO = "GE01";
             o.INTST_TIPO = 'E';
             o.ACTIVO = 'N';
             o.TarjetaFidelizacion->TFIDE_NUMERO_ = "T-9";
             // The balance goes along with the card number, but the copied card must keep pointing
             // at the destination customer, not at the source.
             o.TarjetaFidelizacion->TFIDE_SALDO = 120;
             o.TablaDtos->SetCodigo(6);
         },
         [](auto &d) {
             EXPECT_EQ(d.Grupo->GRUPO_CLIENTE_, "MAYOR");
             EXPECT_EQ(d.FormaPago->FORMAPAGO_, 4);
             EXPECT_EQ(d.Vendedor->VENDEDOR_, "V1");
             EXPECT_EQ(d.Ruta->RUTA_, "NORTE");
             EXPECT_EQ(d.CuentaBancaria->CUENTA_, 111);
             EXPECT_EQ(d.BancoCuenta->ENTIDAD, 0);
             EXPECT_EQ(d.CuentaCobro->CUENTA_, 222);
             EXPECT_EQ(d.CentrosAdministrativos->UT_CODIGO, "GE01");
             EXPECT_EQ(d.INTST_TIPO, 'E');
             EXPECT_EQ(d.ACTIVO, 'N');
             EXPECT_EQ(d.TarjetaFidelizacion->TFIDE_NUMERO_, "T-9");
             EXPECT_EQ(d.TarjetaFidelizacion->TFIDE_SALDO, 120);
             EXPECT_EQ(d.TarjetaFidelizacion->Cliente, &d);  // the copy's card stays ours
             EXPECT_EQ(d.TablaDtos->TARIFA_, 6);
         }},
    };
    for (const Regla &r : reglas) {
        // Names the rule in failures raised inside comprobar, which would otherwise not tell which
        // entry was running.
        SCOPED_TRACE(r.nombre);
        // A new pair for each rule, so values left by one rule cannot make another pass.
        TCliente origen, destino;
        r.preparar(origen, destino);
        // Assign must return the destination itself, so the addresses are compared, not the
        // contents.
        EXPECT_EQ(&destino.Assign(origen), &destino);
        r.comprobar(destino);
    }
}

// The second Assign is the point: lists that were appended to would hold 1 + 2 + 2 = 5 addresses,
// counting \"Vieja\", instead of 2.
TEST(ClienteTest, AssignTwiceReplacesTheListsAndOwnsTheCopies) {
    TCliente origen;
    // Set before AddAutomovil, which copies it; the vehicle's customer is checked as 15 at the
    // end.
    origen.CLIENTE_ = 15;
    AddDireccion(origen, "Calle Uno").Municipio->SetCodigo(3);
    AddDireccion(origen, "Calle Dos");
    AddSubcuenta(origen, 15, 2);
    // Belongs to customer 16 although it sits in the list of 15, to show that the copy keeps the
    // code and does not replace it with the owner's.
    AddSubcuenta(origen, 16, 5);
    AddAutomovil(origen, "1111-AAA", 2);
    origen.SubcuentasModificadas = true;

    TCliente destino;
    AddDireccion(destino, "Vieja");
    destino.Assign(origen);
    destino.Assign(origen);

    ASSERT_EQ(destino.DireccionesEnvio.size(), 2u);
    EXPECT_EQ(destino.DireccionesEnvio[0]->ENVIO_Direccion, "Calle Uno");
    EXPECT_EQ(destino.DireccionesEnvio[0]->Municipio->MUNICIPIO_, 3);
    EXPECT_EQ(destino.DireccionesEnvio[1]->ENVIO_Direccion, "Calle Dos");
    // Copied addresses point at the new owner. A pointer still aimed at the source would dangle
    // once that customer is destroyed.
    for (const auto &d : destino.DireccionesEnvio) EXPECT_EQ(d->Cliente, &destino);
    // Different objects, since both customers free their own lists.
    EXPECT_NE(destino.DireccionesEnvio[0].get(), origen.DireccionesEnvio[0].get());
    ASSERT_EQ(destino.Subcuentas.size(), 2u);
    EXPECT_EQ(destino.Subcuentas[1]->NUMERO, 5);
    EXPECT_EQ(destino.Subcuentas[1]->Cliente->CLIENTE_, 16);  // the source item's customer
    EXPECT_EQ(destino.Subcuentas[1]->Ruta->RUTA_, "R5");
    EXPECT_EQ(destino.Subcuentas[1]->DESCRIPCION, "Sucursal 5");
    ASSERT_EQ(destino.Automoviles.size(), 1u);
    // Checked with ASSERT because the next line goes through this pointer.
    ASSERT_NE(destino.Automoviles[0]->Subcuenta, nullptr);
    EXPECT_EQ(destino.Automoviles[0]->Subcuenta->NUMERO, 2);
    EXPECT_EQ(destino.Automoviles[0]->Cliente->CLIENTE_, 15);
    EXPECT_TRUE(destino.SubcuentasModificadas);
}

// Run under the sanitizers or valgrind: every owned part is freed once and
// a copy never shares anything with its source.
TEST(ClienteTest, ConstructCopyAndDestroyCycle) {
    // Lives through the three rounds while the sources come and go, so it is filled, emptied and
    // filled again.
    auto copia = std::make_unique<TCliente>();
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        auto origen = std::make_unique<TCliente>();
        Ensuciar(*origen);
        // Ensuciar already added one subaccount and one vehicle, so these are the second of each,
        // at index 1. This vehicle has a subaccount of its own, which adds one more level to copy
        // and free.
        AddSubcuenta(*origen, 77, 2);
        AddAutomovil(*origen, "2222-BBB", 2);
        copia->Assign(*origen);
        // The source is destroyed before the copy is read, so a part still shared with it would be
        // read after being freed.
        origen.reset();
        EXPECT_EQ(copia->Subcuentas.size(), 2u);
        EXPECT_EQ(copia->Automoviles[1]->Subcuenta->NUMERO, 2);
        EXPECT_EQ(copia->DireccionesEnvio[0]->Cliente, copia.get());
        // Frees the copied lists while the customer itself lives on, a different path from the
        // destructor.
        copia->Init();
        EXPECT_TRUE(copia->Automoviles.empty());
    }
    TSubcuenta suelta;
    // A subaccount owns a customer, which in turn can own subaccounts. Destroying the outer one
    // has to free this nested chain.
    suelta.Cliente->Subcuentas.push_back(std::make_unique<TSubcuenta>());
    TAutomovil coche;
    coche.Subcuenta = std::make_unique<TSubcuenta>();
    // Init drops the vehicle's subaccount and leaves the pointer null, so code that uses it after
    // a reset has to check it first.
    coche.Init();
    EXPECT_EQ(coche.Subcuenta, nullptr);
}

TEST(ClienteTest, KeyAndDescription) {
    TCliente c;
    // The key arrives as text and is stored as the number 42; reading it back gives a numeric
    // value, not the text that went in.
    c.SetKeyValue(db::Value("42"));
    EXPECT_EQ(c.CLIENTE_, 42);
    EXPECT_EQ(c.GetKeyValue(), db::Value(42));
    c.SetNombre("Bar Sol");
    EXPECT_EQ(c.GetDescripcion(), "Bar Sol");
    // The second description stays empty even when the customer has a name.
    EXPECT_EQ(c.GetDescripcionAux(), "");
}

}  // namespace
