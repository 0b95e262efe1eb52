#pragma once
// The parties' masters as other terminals of the suite leave them, each kind
// twice: one record with a value in every column (codes with gaps, dates
// with their time, the columns' extremes, flags and columns of other
// programs) and one whose optional columns are all NULL. Written in the
// test's transaction, as plain rows.
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Tests derive from this and find the rows by code. The full records are customer 3, supplier P1,
// seller V1, appointment 10 and card type 5; their bare twins are customer 4, supplier P2, seller
// V2, appointment 11 and card type 6. A test that adds records of its own must keep clear of these
// codes.
class MaestrosDeOtraTerminalTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // Geography and catalogue go ahead of the parties because customers, suppliers and tariff
        // lines carry their codes: province 11, route R1, payment form 3, article ART1.
        Geografia();
        Catalogo();
        // Customer 3 already names seller V1 and card type 5, which Vendedores and Fidelizacion
        // insert only later. The order holds as long as those columns accept a code whose row is
        // not there yet.
        Clientes();
        Proveedores();
        Vendedores();
        OtrosMaestros();
        // After customers, sellers and articles, since appointment 10 names customer 3, seller V1
        // and both articles.
        Citas();
        Fidelizacion();
    }

    // With the time left out the moment is midnight. Rows for date-only columns add .date() to
    // drop the time altogether, while columns that keep a time are given one explicitly, such as
    // 10:30:15, so that a save which cuts hours or seconds changes the stored value.
    static db::DateTime Dia(int anyo, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
        return db::DateTime::fromParts(anyo, mes, dia, hora, minuto, segundo);
    }

    void Fila(const std::string &tabla, const testsupport::Columnas &columnas) {
        testsupport::InsertarFila(*tr_, tabla, columnas);
    }

    // Every column of the rows that `donde` selects (with its parameters)
    // becomes NULL but those the table does not let be NULL.
    void TodoNulo(const std::string &tabla, const std::string &donde, const testsupport::Columnas &parametros = {}) {
        // Collects the whole SET list before the update is written, because the columns are not
        // known here: they come from the database's own catalogue. A nullable column added to a
        // table later is cleared too, without touching this method.
        std::string set;
        db::Query q(*tr_);
        // In Firebird's catalogue RDB$NULL_FLAG is NULL for a column not declared NOT NULL, so
        // this picks the columns that may be cleared. TRIM is needed because system names can come
        // padded with blanks.
        q.sql().add("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                    "AND RDB$NULL_FLAG IS NULL ORDER BY RDB$FIELD_POSITION");
        // The name is compared as text with the catalogue, where names created without quotes are
        // kept in capitals. `tabla` must be written in capitals here, although the UPDATE below
        // would take either case.
        q.param("T").setString(tabla);
        q.open();
        // The comma goes before each name but the first: columns NOMBRE and NIF give "NOMBRE =
        // NULL, NIF = NULL".
        for (q.first(); !q.eof(); q.next()) set += (set.empty() ? "" : ", ") + q.field(0).asString() + " = NULL";
        q.close();
        db::Statement st(*tr_);
        // `tabla` and `donde` go into the statement as text, so `donde` must be a complete
        // condition. The table needs at least one nullable column: with none, or with a name the
        // catalogue does not know, the SET list is empty and the statement is not valid SQL.
        st.sql().add("UPDATE " + tabla + " SET " + set + " WHERE " + donde);
        // Binds just the names that `donde` mentions with a colon. Callers that write literals in
        // the condition, such as "CLIENTE_ = 3 AND NUMERO = 4", pass no parameters and the loop
        // does nothing.
        for (const auto &[nombre, valor] : parametros) st.param(nombre).setValue(valor);
        st.execute();
    }

    // The key alone, every other column NULL (defaults overwritten).
    void FilaNula(const std::string &tabla, const testsupport::Columnas &clave) {
        // Inserting the key alone is not enough, since the table's defaults fill the omitted
        // columns at that moment; the update that follows overwrites them. It also means that
        // columns declared NOT NULL outside the key need a default, or this insert fails.
        Fila(tabla, clave);
        std::string donde;
        // Each key column serves as its own parameter name. The key OC2, OG2, UT2 gives "OC_CODIGO
        // = :OC_CODIGO AND OG_CODIGO = :OG_CODIGO AND UT_CODIGO = :UT_CODIGO". A NULL in the key
        // would match no row, because = does not hold for NULL.
        for (const auto &[columna, valor] : clave) donde += (donde.empty() ? "" : " AND ") + columna + " = :" + columna;
        // The key goes along twice, as the condition's text and as its values. It survives the
        // clearing only because key columns are NOT NULL and so stay out of the SET list.
        TodoNulo(tabla, donde, clave);
    }

    // Province 11 and country 724 are the pair that the coded addresses of the later steps repeat,
    // from customers and contacts to shipping agents. Route R1 is customer 3's.
    void Geografia() {
        Exec("INSERT INTO AUTONOMIA (AUTONOMIA_, AUTONOMIA, PAIS_) VALUES (1, 'Andalucía', 724)");
        // After the autonomy, whose code 1 it carries.
        Exec("INSERT INTO PROVINCIA (PROVINCIA_, PAIS_, PROVINCIA, AUTONOMIA_) VALUES (11, 724, 'Cádiz', 1)");
        Exec("INSERT INTO RUTA (RUTA_, DESCRIPCION_RUTA) VALUES ('R1', 'Costa')");
    }

    // Goes from the general to the particular: VAT type, family and subfamily exist before the
    // article that names the three.
    void Catalogo() {
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
        Exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('FAM', 'Bebidas')");
        Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('SUB', 'FAM', 'Refrescos')");
        Exec("INSERT INTO MARCA (MARCA_, MARCA) VALUES ('MK', 'Marca')");
        // ART1 has both family and subfamily, so a lookup by article, by family or by subfamily
        // can reach it; ART2 below has neither.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_, FAMILIA_, SUBFAMILIA_) VALUES ('ART1', 'Corte', 2, "
             "'FAM', 'SUB')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_) VALUES ('ART2', 'Tinte', 2)");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
        // The bank branch comes before the account, which repeats its entity and branch as part of
        // its own identity.
        Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD, BIC) VALUES (2100, 1234, 'Caixa', 'CAIXESBBXXX')");
        // The IBAN is made of the row's other columns: after ES12 come entity 2100, branch 1234,
        // check digits 45 and account 1234567890. Change one of them and the IBAN has to follow.
        // Customer 3 and supplier P1 both point to this account.
        Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, PROPIA, IBAN) VALUES (2100, "
             "1234, 1234567890, 45, '57200001', 'N', 'ES1221001234451234567890')");
    }

    // Customer 3 gets the full row plus rows in each child table; customer 4 gets almost nothing
    // and no children. The parent row goes in before its contacts, addresses, notes, files,
    // subaccounts and cars, which carry its code.
    void Clientes() {
        // A customer with everything: a card, a group, a bank account, the
        // columns of the suite's hotel program and an Intrastat kind of its own.
        Exec("INSERT INTO GRUPO_CLIENTE (GRUPO_CLIENTE_, DESC_GRUPO_CLIENTE, OBS_GRUPO_CLIENTE) VALUES ('G1', "
             "'Hostelería', 'Bares y cafeterías')");
        // The group without a description or notes, beside G1 which has both and is customer 3's.
        FilaNula("GRUPO_CLIENTE", {{"GRUPO_CLIENTE_", "G2"}});
        // Several values sit at the end of their range: discount 100, payment day 31, 32767 copies
        // (the largest 16-bit integer) and TIPOEFACTURA 2147483647 (the largest 32-bit one), so a
        // narrower type on the way would spoil them. The balance is debit less credit, 5000.25 -
        // 6234.81 = -1234.56, and is negative on purpose of the figures: keep the three in step.
        // ORDENRUTA is text, and "07" loses its zero if it ever passes through a number.
        Fila("CLIENTE",
             {{"CLIENTE_", 3},
              {"CONRECARGO", "S"},
              {"EXENTOIVA", "N"},
              {"FECHAALTA", Dia(2019, 6, 1).date()},
              {"NOMBRE", "Bar Pepe"},
              {"APELLIDO1", "García"},
              {"APELLIDO2", "Pérez"},
              {"NIF", "B11000003"},
              {"DIRECCION", "Calle Mayor 1"},
              {"POBLACION", "Cádiz"},
              {"PROVINCIA", "Cádiz"},
              {"CPOSTAL", "11001"},
              {"PAIS", "España"},
              {"DTO", 100.0},
              {"EMAIL", "pepe@bar.es"},
              {"WWW", "barpepe.es"},
              {"NOMCOMERCIAL", "Pepe"},
              {"TARIFA", "2"},
              {"DIAPAGO1", 5},
              {"DIAPAGO2", 15},
              {"DIAPAGO3", 31},
              {"FORMAPAGO_", 3},
              {"RUTA_", "R1"},
              {"ORDENRUTA", "07"},
              {"TLFFIJO", "956000000"},
              {"TLFMOVIL", "600000000"},
              {"FAX", "956000001"},
              {"FECHAULTFACTURA", Dia(2026, 2, 28).date()},
              {"GRUPO", "G1"},
              {"ACTIVO", "S"},
              {"CEE", "N"},
              {"TIPOOPER", "01"},
              {"IMPRIESGO", 999999999.99},
              {"OBSERVACIONES", "Cliente de siempre"},
              {"CTACONTABLE", "43000003"},
              {"ENTIDAD", 2100},
              {"SUCURSAL", 1234},
              {"CUENTA_", std::int64_t{1234567890}},
              {"SALDO", -1234.56},
              {"DEBE", 5000.25},
              {"HABER", 6234.81},
              {"RECFINANCIERO", 1.5},
              {"VENDEDOR_CLI", "V1"},
              {"OBS_ESTADO", "Al día"},
              {"TABLA_DTOS", 2},
              {"NCOPIASDOCS", 32767},
              {"PORRETENCION", 15.0},
              {"CLIVALIDADO", "S"},
              {"INCREMENTO", 2.5},
              {"EAN13", "8412345678905"},
              {"CTACONANTICIPOS", "43800003"},
              {"ANTICIPOS", 150.0},
              {"EFACTURABLE", "S"},
              {"TIPOEFACTURA", 2147483647},
              {"FECHA_NAC", Dia(1970, 1, 31).date()},
              {"AVISO_CUMPLE", "S"},
              {"AGRUPAR_SCTA", "S"},
              {"ROMPER_ALB", "N"},
              {"PATH_CARPETA_DOCUMENTACION", "/srv/clientes/3"},
              {"CODIGO_HEINEKEN", "H3"},
              {"TIPOCLIENTE_HEINEKEN", "HT"},
              {"TIPOESTABLECIMIENTO_HEINEKEN", "HE"},
              {"CODIGO_ESTRELLAGALICIA", "E3"},
              {"TIPOCLIENTE_ESTRELLAGALICIA", "ET"},
              {"CATEGORIA_ESTRELLAGALICIA", "EC"},
              {"CODIGO_CLAS", "C3"},
              {"DTO_MAT", 1.0},
              {"DTO_MO", 2.0},
              {"DTO_MAQ", 3.0},
              {"DTO_ITEMS", 4.0},
              {"SINCRONIZADO", "S"},
              {"TIMEUPDATE", Dia(2026, 3, 4, 10, 30, 15)},
              {"PROVINCIA_", 11},
              {"PAIS_", 724},
              {"MUNICIPIO_", 11012},
              {"MUNICIPIO", "Cádiz"},
              {"INTST_CONDICIONES_", "EXW"},
              {"INTST_NATURALEZA_", 11},
              {"INTST_TRANSPORTE_", 3},
              {"INTST_PUERTO_", 1101},
              {"INTST_REG_", 1},
              {"INTST_TIPO", "I"},
              {"CONTROL_RIESGO", "S"},
              {"CONTROL_RIESGO_EN", "P"},
              {"TARIFA_REP", "3"},
              {"ROMPER_POR_ORDEN", "S"},
              {"AGRUPAR_POR_MATRICULA", "N"},
              {"LONGITUD", -6.2885},
              {"LATITUD", 36.5271},
              {"OC_CODIGO", "OC1"},
              {"OG_CODIGO", "OG1"},
              {"UT_CODIGO", "UT1"},
              {"ENTIDAD_COBRO", 2100},
              {"SUCURSAL_COBRO", 1234},
              {"CUENTA_COBRO", std::int64_t{1234567890}},
              {"ENVIO_DOCS_EMAIL", "S"},
              {"TFIDE_NUMERO_", "T0003"},
              {"TFIDE_TIPO_", 5},
              {"TFIDE_SALDO", 120},
              {"TFIDE_SALDO_CONSOL", 100},
              {"TFIDE_FECHA_CONSOL", Dia(2026, 1, 15, 18, 45, 5)},
              {"TFIDE_ACTIVA", "S"},
              {"LOPD_FECFIRMA", Dia(2025, 5, 20, 12, 0, 30)},
              {"LOPD_FIRMADO", 1},
              {"SEXO", "H"},
              {"ENVIO_FELICITACIONES", "S"},
              {"ENVIO_PROMOCIONES", "S"},
              {"ENVIO_RECORDCITAS", "N"},
              {"ULT_FELICITACION", Dia(2026, 1, 31).date()},
              {"IDSINQRO", 77},
              {"TIPODOCUMENTO", "NIF"},
              {"NOMBREPILA", "José"},
              {"FECHA_EXPED_DOC", Dia(2020, 2, 2).date()},
              {"LUGAR_NACIMIENTO", "Jerez"},
              {"PAIS_NACIMIENTO", "España"},
              {"NOMBRE_PADRE", "Juan"},
              {"NOMBRE_MADRE", "Ana"},
              {"ADULTO", "S"},
              {"DTO_ESTANCIA", 5.0},
              {"DTO_GASTOS", 6.0},
              {"DTO_SUPLEMENTOS", 7.0},
              {"TIPO_TJTA_CREDITO", "VISA"},
              {"NUM_TJTA_CREDITO", "4111"},
              {"CAD_TJTA_CREDITO", "12/29"},
              {"TARIFAHOTEL_", "TH"},
              {"PASSWEB", "secreta"},
              {"ES_AGENCIA", "S"},
              {"ROPO", "ROPO3"},
              {"RETO_TIPOPER", "R"},
              {"HUESPED_", 9},
              {"NSOPORTE", "NS3"},
              {"ES_PERSONAFISICA", "S"}});
        // Its contacts 2, 3 and 5: 1 and 4 were deleted long ago, and
        // documents name 3 and 5.
        for (int numero : {2, 3, 5}) {
            // The number goes into the texts so that rows read in the wrong order or mixed up can
            // be told apart: contact 3 has NIF 00000003A and telephone 956000003. The fixed parts
            // are sized for a single digit.
            const std::string n = std::to_string(numero);
            // The numbers 2, 3 and 5 differ from the positions 1, 2 and 3 in a list. Code that
            // renumbers on saving, or takes position for number, turns contact 3 into 2 or contact
            // 5 into 3.
            Fila("CONTACTOCLI", {{"CLIENTE_", 3},
                                 {"NUMEROCONT_", numero},
                                 {"CONTACTO_NOMBRE", "Contacto " + n},
                                 {"CONTACTO_APELLIDO1", "Ruiz"},
                                 {"CONTACTO_APELLIDO2", "Gil"},
                                 {"CONTACTO_NIF", "0000000" + n + "A"},
                                 {"CONTACTO_DIRECCION", "Calle " + n},
                                 {"CONTACTO_POBLACION", "Cádiz"},
                                 {"CONTACTO_PROVINCIA", "Cádiz"},
                                 {"CONTACTO_CPOSTAL", "11002"},
                                 {"CONTACTO_PAIS", "España"},
                                 {"CONTACTO_TELEFONO1", "95600000" + n},
                                 {"CONTACTO_TELEFONO2", "60000000" + n},
                                 {"CONTACTO_FAX", ""},
                                 {"CONTACTO_EMAIL", "c" + n + "@bar.es"},
                                 {"PROVINCIA_", 11},
                                 {"PAIS_", 724},
                                 {"MUNICIPIO_", 11012},
                                 {"MUNICIPIO", "Cádiz"}});
        }
        // Contact 5 went in complete like the others and is emptied here, keeping what the table
        // requires, its key included. The condition must name both columns, or contacts 2 and 3
        // would be emptied too.
        TodoNulo("CONTACTOCLI", "CLIENTE_ = 3 AND NUMEROCONT_ = 5");
        // Addresses 1 and 4 leave a gap as the contacts do: the second in the list is number 4,
        // not 2.
        for (int numero : {1, 4}) {
            const std::string n = std::to_string(numero);
            Fila("DIRECCIONENVIO", {{"CLIENTE_", 3},
                                    {"NUMERO", numero},
                                    {"ENVIO_DIRECCION", "Muelle " + n},
                                    {"ENVIO_POBLACION", "Cádiz"},
                                    {"ENVIO_PROVINCIA", "Cádiz"},
                                    {"ENVIO_CPOSTAL", "11006"},
                                    {"ENVIO_PAIS", "España"},
                                    {"ENVIO_TELEFONO1", "956111111"},
                                    {"ENVIO_TELEFONO2", "956111112"},
                                    {"ENVIO_FAX", "956111113"},
                                    {"ENVIO_EMAIL", "muelle@bar.es"},
                                    {"ENVIO_OBRA", "Obra " + n},
                                    {"PROVINCIA_", 11},
                                    {"PAIS_", 724},
                                    {"MUNICIPIO_", 11012},
                                    {"MUNICIPIO", "Cádiz"}});
        }
        // Address 4 becomes the bare one; address 1 stays complete.
        TodoNulo("DIRECCIONENVIO", "CLIENTE_ = 3 AND NUMERO = 4");
        // These notes are given no number, just the customer, a date and a text.
        Fila("OBSERVACIONES", {{"CLIENTE_", 3}, {"FECHA", Dia(2026, 1, 2).date()}, {"OBSERVACIONES", "Llamar"}});
        // A second note of the same customer with neither date nor text. The columns are named
        // with an empty value so that the NULL is written and no default takes its place.
        Fila("OBSERVACIONES", {{"CLIENTE_", 3}, {"FECHA", db::Value()}, {"OBSERVACIONES", db::Value()}});
        // The document has a zero byte in fifth place out of six. Read or saved as zero-terminated
        // text it would come back with four bytes.
        Fila("FICHERO_CLIENTE", {{"CLIENTE_", 3},
                                 {"DESCRIPCION", "Contrato"},
                                 {"PATH", "/srv/contrato.pdf"},
                                 {"DOCUMENTO", db::Bytes{'%', 'P', 'D', 'F', 0, 1}},
                                 {"FECHA", Dia(2025, 12, 1, 9, 15, 42)}});
        // A file entry with no name, path or date; DOCUMENTO is left out, so no bytes are stored
        // for it by this row.
        Fila("FICHERO_CLIENTE",
             {{"CLIENTE_", 3}, {"DESCRIPCION", db::Value()}, {"PATH", db::Value()}, {"FECHA", db::Value()}});
        // Subaccounts 1 and 7, again with a gap; the first names a guest code in HUESPED_ and the
        // second leaves it out.
        Fila("SUBCUENTA", {{"CLIENTE_", 3}, {"NUMERO", 1}, {"DESCRIPCION", "Terraza"}, {"HUESPED_", 4}});
        Fila("SUBCUENTA", {{"CLIENTE_", 3}, {"NUMERO", 7}, {"DESCRIPCION", "Almacén"}});
        // The car with its purchase, warranty and insurance data filled in. It gives no NUMERO,
        // while the motorbike below has NUMERO 1, so the two cars of customer 3 cover both cases.
        Fila("AUTOMOVIL", {{"MATRICULA_", "1234ABC"},
                           {"CLIENTE_", 3},
                           {"MODELO", "Furgoneta"},
                           {"BASTIDOR", "VF1"},
                           {"FECHACOMPRA", Dia(2018, 3, 3).date()},
                           {"FECHA_INI_GARANTIA", Dia(2018, 3, 3).date()},
                           {"FECHA_FIN_GARANTIA", Dia(2021, 3, 3).date()},
                           {"TEXTO_GARANTIA", "Tres años"},
                           {"ASEGURADORA", "Segura"},
                           {"AGENTE_SEG", "Luis"},
                           {"TLF_SEG", "900000000"},
                           {"FAX_SEG", "900000001"},
                           {"EMAIL_SEG", "seg@seg.es"},
                           {"MARCA", "Renault"},
                           {"CILINDRADA", "1500"},
                           {"COLOR", "Blanco"},
                           {"OBSERVACIONES", "Reparto"}});
        Fila("AUTOMOVIL", {{"MATRICULA_", "5678DEF"}, {"CLIENTE_", 3}, {"NUMERO", 1}, {"MODELO", "Moto"}});
        // No CLIENTE_ is given, so unlike the two above this one is not tied to customer 3 and
        // should not be counted among that customer's cars.
        FilaNula("AUTOMOVIL", {{"MATRICULA_", "9999ZZZ"}});

        // A customer another program created with its code and name alone.
        FilaNula("CLIENTE", {{"CLIENTE_", 4}});
        // Has to follow FilaNula, which would wipe both values. The card number makes the row
        // readable as a loyalty card too, one whose type, balance and active flag are NULL.
        Exec("UPDATE CLIENTE SET NOMBRE = 'Casa Lola', TFIDE_NUMERO_ = 'T0004' WHERE CLIENTE_ = 4");
    }

    // P1 comes complete with contacts and a file, P2 with its code alone.
    void Proveedores() {
        // A supplier's balance runs the other way from a customer's: credit less debit, 400 - 100
        // = 300. The account to pay from, 9876543210, is above 2147483647 and needs a 64-bit
        // integer; the ordinary one, 1234567890, would still fit in 32 bits and would not show the
        // difference. ACTIVO is "N", so a list limited to active suppliers leaves P1 out.
        Fila("PROVEEDOR", {{"PROVEEDOR_", "P1"},
                           {"NOMBRE", "Harinas del Sur"},
                           {"NIF", "A11000001"},
                           {"DIRECCION", "Polígono 4"},
                           {"POBLACION", "Cádiz"},
                           {"PROVINCIA", "Cádiz"},
                           {"CPOSTAL", "11011"},
                           {"PAIS", "España"},
                           {"PAIS_", 724},
                           {"PROVINCIA_", 11},
                           {"MUNICIPIO_", 11012},
                           {"MUNICIPIO", "Cádiz"},
                           {"EMAIL", "harinas@sur.es"},
                           {"TIPOIVA", 2},
                           {"ACTIVO", "N"},
                           {"OBSERVACIONES", "Entrega los lunes"},
                           {"CTACON", "40000001"},
                           {"CEE", "S"},
                           {"TIPOOPER", "02"},
                           {"TLFFIJO", "956222222"},
                           {"TLFMOVIL", "622222222"},
                           {"FAX", "956222223"},
                           {"DTO", 3.5},
                           {"FECHAALTA", Dia(2015, 9, 9).date()},
                           {"WWW", "harinas.es"},
                           {"DIAPAGO1", 10},
                           {"DIAPAGO2", 20},
                           {"DIAPAGO3", 30},
                           {"FORMAPAGO_", 3},
                           {"ENTIDAD", 2100},
                           {"SUCURSAL", 1234},
                           {"CUENTA_", std::int64_t{1234567890}},
                           {"SALDO", 300.0},
                           {"DEBE", 100.0},
                           {"HABER", 400.0},
                           {"RECFINANCIERO", 0.5},
                           {"VENDEDOR_PRO", "V1"},
                           {"ENTIDAD_PAGO", 2100},
                           {"SUCURSAL_PAGO", 1234},
                           {"CUENTA_PAGO", std::int64_t{9876543210}},
                           {"OBS_ESTADO", "Bloqueado por calidad"},
                           {"PORRETENCION", 1.0},
                           {"TIPORETENCION", 2},
                           {"LIMITECOMPRA", 50000.0},
                           {"PORIMPESPECIAL", 0.25},
                           {"CTACONANTICIPOS", "40700001"},
                           {"ANTICIPOS", 75.0},
                           {"PRVVALIDADO", "S"},
                           {"PATH_CARPETA_DOCUMENTACION", "/srv/proveedores/P1"},
                           {"INTST_CONDICIONES_", "FOB"},
                           {"INTST_NATURALEZA_", 12},
                           {"INTST_TRANSPORTE_", 1},
                           {"INTST_PUERTO_", 1102},
                           {"INTST_REG_", 2},
                           {"INTST_TIPO", "E"},
                           {"CONTROL_RIESGO", "S"},
                           {"CONTROL_RIESGO_EN", "P"},
                           {"CRITERIOCAJA", "S"},
                           {"ROPO", "ROPOP1"},
                           {"RETO_TIPOPER", "RP"},
                           {"TICKETBAI", "S"}});
        // Contacts 1 and 4, numbered with a gap. Just some of the columns are given, so on contact
        // 1 the rest hold whatever the table puts there.
        for (int numero : {1, 4}) {
            const std::string n = std::to_string(numero);
            Fila("CONTACTOPROV", {{"PROVEEDOR_", "P1"},
                                  {"NUMEROCONT_", numero},
                                  {"CONTACTO_NOMBRE", "Comercial " + n},
                                  {"CONTACTO_PROVINCIA", "Cádiz"},
                                  {"CONTACTO_PAIS", "España"},
                                  {"PROVINCIA_", 11},
                                  {"PAIS_", 724}});
        }
        // Empties contact 4 alone. The supplier's code is text, hence the quotes inside the
        // condition.
        TodoNulo("CONTACTOPROV", "PROVEEDOR_ = 'P1' AND NUMEROCONT_ = 4");
        // Dated with a time down to the second, which a save through a date-only value would lose.
        Fila("FICHERO_PROVEEDOR", {{"PROVEEDOR_", "P1"},
                                   {"DESCRIPCION", "Catálogo"},
                                   {"PATH", "/srv/catalogo.pdf"},
                                   {"DOCUMENTO", db::Bytes{1, 2, 3}},
                                   {"FECHA", Dia(2025, 11, 11, 11, 11, 11)}});
        // Not even a name here, whereas customer 4 is given one afterwards.
        FilaNula("PROVEEDOR", {{"PROVEEDOR_", "P2"}});
    }

    void Vendedores() {
        // Department and unit exist before V1, which names the department once and the unit HR
        // twice, in MAGNITUD_ and MAGNITUD2_.
        Exec("INSERT INTO DEPARTAMENTO (DEPARTAMENTO_, DESCRIPCION) VALUES ('SALA', 'Sala')");
        Exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION) VALUES ('HR', 'Horas')");
        // REPARTIDOR and VISIBLETACTIL are flags kept as numbers, 1 and 0, while AVISO_ACCIONES is
        // an "S" in text; the values differ so that swapping the two numeric ones shows.
        // TABLACOMISION 4 is the commission table that OtrosMaestros inserts afterwards. Both
        // dates carry seconds, the last one 23:59:59, where rounding up would move it to the next
        // day.
        Fila("VENDEDOR", {{"VENDEDOR_", "V1"},
                          {"NOMBRE", "Ana"},
                          {"COMISION", 2.5},
                          {"LOGIN", "ana"},
                          {"PASS", "1111"},
                          {"PIN", "1111"},
                          {"MAGNITUD_", "HR"},
                          {"COSTEMO", 12.0},
                          {"IMAGEN", "/srv/ana.png"},
                          {"TABLACOMISION", 4},
                          {"CATEGORIA", "Camarera"},
                          {"NIF", "12345678Z"},
                          {"NOMBRE_COMPLETO", "Ana Ruiz Gil"},
                          {"DIRECCION", "Calle Sol 2"},
                          {"POBLACION", "Cádiz"},
                          {"PROVINCIA", "Cádiz"},
                          {"CPOSTAL", "11003"},
                          {"PAIS", "España"},
                          {"TLFFIJO", "956333333"},
                          {"TLFMOVIL", "633333333"},
                          {"EMAIL", "ana@bar.es"},
                          {"PUESTO", "Sala"},
                          {"COSTEMO_2", 15.0},
                          {"TARIFAMO_1", 20.0},
                          {"TARIFAMO_2", 25.0},
                          {"MAGNITUD2_", "HR"},
                          {"PROVINCIA_", 11},
                          {"PAIS_", 724},
                          {"USRTAGID", "TAG1"},
                          {"DEPARTAMENTO_", "SALA"},
                          {"GOOGLE_CALENDAR_ID", "ana@calendar"},
                          {"AVISO_ACCIONES", "S"},
                          {"AVISO_ANTELACION_MIN", 30},
                          {"EMAILCC", "jefe@bar.es"},
                          {"FECHAALTA", Dia(2020, 4, 1, 8, 0, 5)},
                          {"FECHABAJA", Dia(2027, 1, 1, 23, 59, 59)},
                          {"CTACONTABLE", "46500001"},
                          {"PERFIL_", "ADM"},
                          {"REPARTIDOR", 1},
                          {"VISIBLETACTIL", 0}});
        // Series and warehouse live in a row apart from the seller's. V2 gets none, so reading V2
        // has to cope with no row here at all, not just with NULLs.
        Fila("VEND_DEFVAL", {{"VENDEDOR_", "V1"}, {"SERIE_", 3}, {"ALMACEN_", "A1"}});
        // Dated 8:00:06, one second after V1's own FECHAALTA of 8:00:05, so one date taken for the
        // other does not pass unnoticed.
        Fila("FICHERO_VENDEDOR", {{"VENDEDOR_", "V1"},
                                  {"DESCRIPCION", "Contrato"},
                                  {"PATH", "/srv/ana.pdf"},
                                  {"DOCUMENTO", db::Bytes{9, 9}},
                                  {"FECHA", Dia(2020, 4, 1, 8, 0, 6)}});
        // The profile is what the seller's save asks of it.
        FilaNula("VENDEDOR", {{"VENDEDOR_", "V2"}});
        // Follows FilaNula because that call would clear the profile again.
        Exec("UPDATE VENDEDOR SET PERFIL_ = 'ADM' WHERE VENDEDOR_ = 'V2'");
    }

    // Relies on the earlier steps for the codes it names: article ART1, family FAM and subfamily
    // SUB, customer 3, supplier P1 and seller V1.
    void OtrosMaestros() {
        Fila("FORMAENVIO", {{"FORMAENVIO_", "FE1"},
                            {"DESCRIPCION", "Mensajero"},
                            {"RAZONSOCIAL", "Envíos Rápidos SL"},
                            {"NIF", "B11111111"},
                            {"DIRECCION", "Calle Puerto 1"},
                            {"POBLACION", "Cádiz"},
                            {"PROVINCIA", "Cádiz"},
                            {"CPOSTAL", "11004"},
                            {"PAIS", "España"},
                            {"TLF1", "956444444"},
                            {"TLF2", "644444444"},
                            {"FAX", "956444445"},
                            {"EMAIL", "envios@rapidos.es"},
                            {"PROVINCIA_", 11},
                            {"PAIS_", 724},
                            {"MUNICIPIO_", 11012},
                            {"MUNICIPIO", "Cádiz"},
                            {"ROPO", "ROPOFE"}});
        // The shipping agent with its code and nothing else that the table lets be NULL.
        FilaNula("FORMAENVIO", {{"FORMAENVIO_", "FE2"}});

        // A tariff whose lines another terminal numbered from 1, one of them
        // with nothing but its number.
        Exec("INSERT INTO TARIFAVENTA (TARIFA_, DESCTARIFA) VALUES (2, 'Mayoristas')");
        Fila("TARIFASVENTA", {{"TARIFA_", 2},
                              {"ARTICULO_", "ART1"},
                              {"NUMLIN_", 1},
                              {"PTV", 12.5},
                              {"DTO", 10.0},
                              {"IMPDTO", 1.25},
                              {"FECHAALTA", Dia(2025, 1, 1, 9, 0, 1)},
                              {"FECHAINICIAL", Dia(2026, 1, 1, 8, 0, 0)},
                              {"FECHAFINAL", Dia(2026, 12, 31, 23, 0, 0)},
                              {"PERIODOACTIVO", "S"},
                              {"DESGLOSE_", 1},
                              {"CONCEPTO", "Corte"},
                              {"IVA_", 2}});
        // A discount with a price of 0 and no start or end date; here the zeros are stored values,
        // not NULLs.
        Fila("TARIFASVENTA", {{"TARIFA_", 2},
                              {"FAMILIA_", "FAM"},
                              {"NUMLIN_", 2},
                              {"PTV", 0.0},
                              {"DTO", 5.0},
                              {"IMPDTO", 0.0},
                              {"FECHAALTA", Dia(2025, 1, 2, 9, 0, 2)},
                              {"PERIODOACTIVO", "N"},
                              {"CONCEPTO", ""}});
        // Number 5 comes after 2, so with three lines in the tariff the next free number is 6;
        // counting the lines and adding one would give 4.
        Fila("TARIFASVENTA", {{"TARIFA_", 2}, {"SUBFAMILIA_", "SUB"}, {"NUMLIN_", 5}});
        // A tariff with neither description nor lines.
        FilaNula("TARIFAVENTA", {{"TARIFA_", 3}});

        // Commission tables: one of two lines, one empty (its placeholder row).
        Fila("COMISIONVENDEDOR", {{"TABLACOMISION_", 4},
                                  {"NUM_LIN", 0},
                                  {"ARTICULO_", "ART1"},
                                  {"SUBFAMILIA_", "SUB"},
                                  {"FAMILIA_", "FAM"},
                                  {"COMISION", 5.0}});
        Fila("COMISIONVENDEDOR", {{"TABLACOMISION_", 4}, {"NUM_LIN", 1}, {"FAMILIA_", "FAM"}, {"COMISION", 2.5}});
        // Without this row nothing would show that table 5 exists. Its NUM_LIN of -1 lies below
        // the first real line, 0, which is how it can be told from one.
        Fila("COMISIONVENDEDOR", {{"TABLACOMISION_", 5}, {"NUM_LIN", -1}});

        // Open and partly paid: 123.45 generated less 100 paid leaves 23.45.
        Fila("RAPEL", {{"RAPEL_", 6},
                       {"NOMBRE", "Cerveza 2026"},
                       {"CLIENTE_", 3},
                       {"FECHAINI", Dia(2026, 1, 1).date()},
                       {"FECHAFIN", Dia(2026, 12, 31).date()},
                       {"PERIODICIDAD", "Anual"},
                       {"ARTICULO_", "ART1"},
                       {"TIPO_RAPEL", 1},
                       {"IMPORTE_GENERADO", 123.45},
                       {"IMPORTE_PAGADO", 100.0},
                       {"REFERENCIA_PAGO", "TR-1"},
                       {"CANTIDAD_VENDIDA", 4500.0},
                       {"CERRADO", "N"}});
        // The bands share their limit: 1000 units is the end of band 1 and the start of band 2, so
        // the edge belongs to both as stored.
        Fila("RAPEL_TRAMO",
             {{"RAPEL_", 6}, {"TRAMO_", 1}, {"UDS_INICIAL", 0}, {"UDS_FINAL", 1000}, {"CUANTIA", 0.05}});
        // The end, 0, is lower than the start, 1000. Code that expects each band's end to be above
        // its start meets the exception here.
        Fila("RAPEL_TRAMO",
             {{"RAPEL_", 6}, {"TRAMO_", 2}, {"UDS_INICIAL", 1000}, {"UDS_FINAL", 0}, {"CUANTIA", 0.1}});
        // Rebate 7 has no customer, article or dates. FilaNula clears the RAPEL row only; the band
        // below is a separate table.
        FilaNula("RAPEL", {{"RAPEL_", 7}});
        // A band with its key alone, inserted with Fila, so its units and amount are whatever the
        // table gives and are not forced to NULL.
        Fila("RAPEL_TRAMO", {{"RAPEL_", 7}, {"TRAMO_", 1}});

        // This prospect already carries a customer's code, 3, while number 9 below carries none:
        // one of each for code that tells the two states apart.
        Fila("POSIBLECLIENTE", {{"POSIBLECLIENTE_", 8},
                                {"NOMBRE", "Café Nuevo"},
                                {"NIF", "B11000008"},
                                {"DIRECCION", "Plaza 8"},
                                {"POBLACION", "Cádiz"},
                                {"PROVINCIA", "Cádiz"},
                                {"CPOSTAL", "11008"},
                                {"PAIS", "España"},
                                {"EMAIL", "cafe@nuevo.es"},
                                {"NOMCOMERCIAL", "Nuevo"},
                                {"TLFFIJO", "956888888"},
                                {"TLFMOVIL", "688888888"},
                                {"FAX", "956888889"},
                                {"OBSERVACIONES", "Visitar"},
                                {"VENDEDOR_CLI", "V1"},
                                {"FECHAALTA", Dia(2026, 2, 2).date()},
                                {"CLIENTE_", 3},
                                {"PROVINCIA_", 11},
                                {"PAIS_", 724},
                                {"TIPODOCUMENTO", "NIF"}});
        FilaNula("POSIBLECLIENTE", {{"POSIBLECLIENTE_", 9}});
        // The same pair for suppliers: PP1 already points to P1, PP2 to nobody.
        Fila("POSIBLEPROVEEDOR", {{"POSIBLEPROVEEDOR_", "PP1"},
                                  {"NOMBRE", "Aceites"},
                                  {"NIF", "B11000010"},
                                  {"DIRECCION", "Camino 1"},
                                  {"POBLACION", "Cádiz"},
                                  {"PROVINCIA", "Cádiz"},
                                  {"CPOSTAL", "11010"},
                                  {"PAIS", "España"},
                                  {"EMAIL", "aceites@a.es"},
                                  {"OBSERVACIONES", "Muestras"},
                                  {"VENDEDOR_PRO", "V1"},
                                  {"TLFFIJO", "956101010"},
                                  {"TLFMOVIL", "610101010"},
                                  {"FAX", "956101011"},
                                  {"FECHAALTA", Dia(2026, 2, 3).date()},
                                  {"PROVEEDOR_", "P1"},
                                  {"PROVINCIA_", 11},
                                  {"PAIS_", 724}});
        FilaNula("POSIBLEPROVEEDOR", {{"POSIBLEPROVEEDOR_", "PP2"}});

        // The centre is identified by three codes together, OC1, OG1 and UT1, the same three that
        // customer 3 holds in its own row.
        Fila("FACE_CENTROS_ADMINISTRATIVOS",
             {{"OC_CODIGO", "OC1"},      {"OC_NOMBRE", "Intervención"}, {"OC_DIRECCION", "Plaza 1"},
              {"OC_POBLACION", "Cádiz"}, {"OC_CODPOSTAL", "11005"},     {"OC_PROVINCIA", 11},
              {"OC_PAIS", 724},          {"OG_CODIGO", "OG1"},          {"OG_NOMBRE", "Alcaldía"},
              {"OG_DIRECCION", "Plaza 1"}, {"OG_POBLACION", "Cádiz"},   {"OG_CODPOSTAL", "11005"},
              {"OG_PROVINCIA", 11},      {"OG_PAIS", 724},              {"UT_CODIGO", "UT1"},
              {"UT_NOMBRE", "Registro"}, {"UT_DIRECCION", "Plaza 1"},   {"UT_POBLACION", "Cádiz"},
              {"UT_CODPOSTAL", "11005"}, {"UT_PROVINCIA", 11},          {"UT_PAIS", 724}});
        // Hangs from the centre above through the same three codes and adds a fourth, OP1, of its
        // own.
        Fila("FACE_ORG_PROPONENTE", {{"OC_CODIGO", "OC1"},
                                     {"OG_CODIGO", "OG1"},
                                     {"UT_CODIGO", "UT1"},
                                     {"OP_CODIGO", "OP1"},
                                     {"OP_NOMBRE", "Cultura"},
                                     {"OP_DIRECCION", "Calle 1"},
                                     {"OP_POBLACION", "Cádiz"},
                                     {"OP_CODPOSTAL", "11005"},
                                     {"OP_PROVINCIA", 11},
                                     {"OP_PAIS", 724}});
        // A row of the same centre whose own code is NULL. It cannot be found with OP_CODIGO =
        // value, so whoever reads the centre's rows has to go by the other three codes.
        Fila("FACE_ORG_PROPONENTE",
             {{"OC_CODIGO", "OC1"}, {"OG_CODIGO", "OG1"}, {"UT_CODIGO", "UT1"}, {"OP_CODIGO", db::Value()}});
        // The one bare record here with a key of three columns; FilaNula joins them with AND.
        FilaNula("FACE_CENTROS_ADMINISTRATIVOS", {{"OC_CODIGO", "OC2"}, {"OG_CODIGO", "OG2"}, {"UT_CODIGO", "UT2"}});
    }

    void Citas() {
        // Goes in before appointment 10, which is in this state.
        Fila("ESTADOCITA", {{"ESTADO_", 2}, {"NOMBRE", "Confirmada"}, {"DESCRIPCION", "El cliente confirmó"},
                            {"COLOR", 16711680}});
        // A state with no name, description or colour; no appointment of the fixture uses it.
        FilaNula("ESTADOCITA", {{"ESTADO_", 3}});
        // It runs from 9:30 to 10:15, 45 minutes, while the one TIEMPO_MM among its lines is 30.
        // The end time therefore cannot be worked out from the lines, and a save that recalculates
        // it changes the row.
        Fila("CITA", {{"CITA_", 10},
                      {"VENDEDOR_", "V1"},
                      {"CLIENTE_", 3},
                      {"CONTACTO", "Pepe"},
                      {"TELEFONO", "600000000"},
                      {"FECHA_INI", Dia(2026, 3, 10, 9, 30, 0)},
                      {"FECHA_FIN", Dia(2026, 3, 10, 10, 15, 0)},
                      {"ESTADO_", 2},
                      {"EVENTID", "ev1"},
                      {"EVENTCALENDARID", "cal1"},
                      {"EVENTSEQUENCE", 4},
                      {"ENVIADA", "S"},
                      {"EMAIL", "pepe@bar.es"},
                      {"ID", "id1"},
                      {"OBSERVACIONES", "Primera visita"},
                      {"MOTIVO_CANCELACION", ""},
                      {"FIANZA", 20.0}});
        // Its lines, the second with nothing but its article.
        Fila("ARTCITA", {{"CITA_", 10}, {"ARTICULO_", "ART1"}, {"CONCEPTO", "Corte de pelo"}, {"ORDEN", 0},
                         {"TIEMPO_MM", 30}, {"DESGLOSE_", db::Value()}});
        // ORDEN counts from 0, so the second line has 1. No concept or time is given, and its
        // article ART2 has no family either.
        Fila("ARTCITA", {{"CITA_", 10}, {"ARTICULO_", "ART2"}, {"ORDEN", 1}});
        // An appointment without seller, customer, state, start or end, and with no lines.
        FilaNula("CITA", {{"CITA_", 11}});
    }

    void Fidelizacion() {
        // Type 5 is the one on customer 3's card. Its rates agree with each other: 100 points are
        // worth 1.0, so the 500 points of the discount make 5.0, and the cost pair, 10 points for
        // 0.1, gives the same 0.01 a point. Keep them aligned when changing one. Customer 3's 120
        // points fall short of those 500.
        Fila("FIDE_TIPO_TARJETA", {{"FIDE_TT_TIPO_", 5},
                                   {"FIDE_TT_DESCRIPCION", "Oro"},
                                   {"FIDE_TT_CTA_CONTABLE", "43800099"},
                                   {"FIDE_TT_PUNTOS_ACUM", 10},
                                   {"FIDE_TT_IMPORTE_ACUM", 1.0},
                                   {"FIDE_TT_TODOS_ART", "S"},
                                   {"FIDE_TT_PUNTOS_META", 1000},
                                   {"FIDE_TT_CANJE_DTO", "S"},
                                   {"FIDE_TT_IMP_DTO", 5.0},
                                   {"FIDE_TT_PUNTOS_DTO", 500},
                                   {"FIDE_TT_CANJE_ART", "N"},
                                   {"FIDE_TT_EQUIV_PUNTOS", 100},
                                   {"FIDE_TT_EQUIV_IMPORTE", 1.0},
                                   {"FIDE_TT_OBSERVACIONES", "Clientes frecuentes"},
                                   {"FIDE_TT_SINCRONIZADO", "S"},
                                   {"FIDE_TT_TODOS_ART_CANJ", "S"},
                                   {"FIDE_TT_APLI_COSTE_ART", "N"},
                                   {"FIDE_TT_EQUIV_COSTE_PTOS", 10},
                                   {"FIDE_TT_EQUIV_COSTE_IMP", 0.1},
                                   {"FIDE_TT_SUP_SALDO_CANJE", "N"},
                                   {"FIDE_TT_IMP_MIN_VENTA", 3.0}});
        // The three detail rows each name a different kind of target: an article, a subfamily and
        // a brand. This one has a window with hours, from 17:00 on the first day to 20:30 on the
        // last.
        Fila("FIDE_DETALLE_TIPO_TARJETA", {{"FIDE_TT_TIPO_", 5},
                                           {"FIDE_TT_ARTICULO_", "ART1"},
                                           {"FIDE_TT_INICIO", Dia(2026, 1, 1, 17, 0, 0)},
                                           {"FIDE_TT_FIN", Dia(2026, 6, 30, 20, 30, 0)},
                                           {"FIDE_TT_PTOS_ACUM", 20},
                                           {"FIDE_TT_IMP_ACUM", 1.5}});
        // Points without an amount or a window, so the missing columns must be read as absent and
        // not as dates.
        Fila("FIDE_DETALLE_TIPO_TARJETA",
             {{"FIDE_TT_TIPO_", 5}, {"FIDE_TT_SUBFAMILIA_", "SUB"}, {"FIDE_TT_PTOS_ACUM", 5}});
        // Names the brand and nothing more: neither points, amount nor window.
        Fila("FIDE_DETALLE_TIPO_TARJETA", {{"FIDE_TT_TIPO_", 5}, {"FIDE_TT_MARCA_", "MK"}});
        // A card type with no settings and no detail rows.
        FilaNula("FIDE_TIPO_TARJETA", {{"FIDE_TT_TIPO_", 6}});
    }
};

// The same rows committed, as other terminals see them, in a database of
// its own per test: a test whose saves commit leaves its rows behind.
class MaestrosDeOtraTerminalGuardadosTest : public MaestrosDeOtraTerminalTest {
protected:
    void SetUp() override {
        // Placed in db_ before the parent's SetUp runs, so that the database is already there when
        // the base fixture starts and the rows are written. Assigning it afterwards would replace
        // the database under a transaction already holding the rows.
        db_ = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Business);
        MaestrosDeOtraTerminalTest::SetUp();
        // Last, once each step has written its rows: until the commit, other connections see none
        // of them, and a row inserted after it would again be visible to its own transaction
        // alone.
        tr_->commit();
    }
};
