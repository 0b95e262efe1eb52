/* Customers. A customer's loyalty card lives in its own row (the TFIDE_
   columns): the card has no table of its own, and its number is looked up
   by TFIDE_NUMERO_. TFIDE_TIPO_ names a row of FIDE_TIPO_TARJETA without a
   foreign key: a card whose type was deleted keeps its code.

   No foreign key leads from CLIENTE to its masters either (payment method,
   route, group, province, bank account…): the suite's update writes
   FORMAPAGO_ -1 and the card writes type 0. S/N flags are CHAR(1); the
   one-character states (ACTIVO, CEE, CONTROL_RIESGO…) are VARCHAR(1) so that
   an unset state reads back as nothing. Account numbers are whole numbers. */

CREATE TABLE CLIENTE (
  CLIENTE_                     INTEGER NOT NULL,
  CONRECARGO                   CHAR(1),
  EXENTOIVA                    CHAR(1),
  FECHAALTA                    DATE,
  NOMBRE                       VARCHAR(200),
  APELLIDO1                    VARCHAR(100),
  APELLIDO2                    VARCHAR(100),
  NIF                          VARCHAR(20),
  DIRECCION                    VARCHAR(200),
  POBLACION                    VARCHAR(100),
  PROVINCIA                    VARCHAR(100),
  CPOSTAL                      VARCHAR(10),
  PAIS                         VARCHAR(100),
  DTO                          DOUBLE PRECISION,
  EMAIL                        VARCHAR(100),
  WWW                          VARCHAR(100),
  NOMCOMERCIAL                 VARCHAR(200),
  TARIFA                       VARCHAR(10),
  DIAPAGO1                     SMALLINT,
  DIAPAGO2                     SMALLINT,
  DIAPAGO3                     SMALLINT,
  FORMAPAGO_                   SMALLINT,
  RUTA_                        VARCHAR(5),
  ORDENRUTA                    VARCHAR(20),
  TLFFIJO                      VARCHAR(20),
  TLFMOVIL                     VARCHAR(20),
  FAX                          VARCHAR(20),
  FECHAULTFACTURA              DATE,
  GRUPO                        VARCHAR(8),
  ACTIVO                       VARCHAR(1) DEFAULT 'S',
  CEE                          VARCHAR(1) DEFAULT 'N',
  TIPOOPER                     VARCHAR(4),
  IMPRIESGO                    DOUBLE PRECISION,
  OBSERVACIONES                VARCHAR(2000),
  CTACONTABLE                  VARCHAR(20),
  ENTIDAD                      INTEGER,
  SUCURSAL                     INTEGER,
  CUENTA_                      BIGINT,
  SALDO                        DOUBLE PRECISION DEFAULT 0,
  DEBE                         DOUBLE PRECISION DEFAULT 0,
  HABER                        DOUBLE PRECISION DEFAULT 0,
  RECFINANCIERO                DOUBLE PRECISION,
  VENDEDOR_CLI                 VARCHAR(10),
  OBS_ESTADO                   VARCHAR(200),
  TABLA_DTOS                   INTEGER,
  NCOPIASDOCS                  SMALLINT DEFAULT 1,
  PORRETENCION                 DOUBLE PRECISION,
  CLIVALIDADO                  CHAR(1),
  INCREMENTO                   DOUBLE PRECISION,
  EAN13                        VARCHAR(13),
  CTACONANTICIPOS              VARCHAR(20),
  ANTICIPOS                    DOUBLE PRECISION,
  EFACTURABLE                  CHAR(1),
  TIPOEFACTURA                 INTEGER,
  FECHA_NAC                    DATE,
  AVISO_CUMPLE                 CHAR(1),
  AGRUPAR_SCTA                 CHAR(1),
  ROMPER_ALB                   CHAR(1),
  PATH_CARPETA_DOCUMENTACION   VARCHAR(500),
  CODIGO_HEINEKEN              VARCHAR(20),
  TIPOCLIENTE_HEINEKEN         VARCHAR(20),
  TIPOESTABLECIMIENTO_HEINEKEN VARCHAR(20),
  CODIGO_ESTRELLAGALICIA       VARCHAR(20),
  TIPOCLIENTE_ESTRELLAGALICIA  VARCHAR(20),
  CATEGORIA_ESTRELLAGALICIA    VARCHAR(20),
  CODIGO_CLAS                  VARCHAR(20),
  DTO_MAT                      DOUBLE PRECISION,
  DTO_MO                       DOUBLE PRECISION,
  DTO_MAQ                      DOUBLE PRECISION,
  DTO_ITEMS                    DOUBLE PRECISION,
  SINCRONIZADO                 CHAR(1) DEFAULT 'N',
  TIMEUPDATE                   TIMESTAMP,
  PROVINCIA_                   INTEGER,
  PAIS_                        INTEGER,
  MUNICIPIO_                   INTEGER,
  MUNICIPIO                    VARCHAR(100),
  INTST_CONDICIONES_           VARCHAR(10),
  INTST_NATURALEZA_            INTEGER,
  INTST_TRANSPORTE_            INTEGER,
  INTST_PUERTO_                INTEGER,
  INTST_REG_                   INTEGER,
  INTST_TIPO                   VARCHAR(1),
  CONTROL_RIESGO               VARCHAR(1),
  CONTROL_RIESGO_EN            VARCHAR(1),
  TARIFA_REP                   VARCHAR(10),
  ROMPER_POR_ORDEN             CHAR(1),
  AGRUPAR_POR_MATRICULA        CHAR(1),
  LONGITUD                     DOUBLE PRECISION,
  LATITUD                      DOUBLE PRECISION,
  OC_CODIGO                    VARCHAR(20),
  OG_CODIGO                    VARCHAR(20),
  UT_CODIGO                    VARCHAR(20),
  ENTIDAD_COBRO                INTEGER,
  SUCURSAL_COBRO               INTEGER,
  CUENTA_COBRO                 BIGINT,
  ENVIO_DOCS_EMAIL             CHAR(1),
  TFIDE_NUMERO_                VARCHAR(15),
  TFIDE_TIPO_                  INTEGER,
  TFIDE_SALDO                  INTEGER,
  TFIDE_SALDO_CONSOL           INTEGER,
  TFIDE_FECHA_CONSOL           TIMESTAMP,
  TFIDE_ACTIVA                 VARCHAR(1),
  LOPD_FECFIRMA                TIMESTAMP,
  LOPD_FIRMADO                 SMALLINT,
  SEXO                         VARCHAR(10),
  ENVIO_FELICITACIONES         CHAR(1),
  ENVIO_PROMOCIONES            CHAR(1),
  ENVIO_RECORDCITAS            CHAR(1),
  ULT_FELICITACION             DATE,
  IDSINQRO                     INTEGER,
  TIPODOCUMENTO                VARCHAR(10),
  NOMBREPILA                   VARCHAR(100),
  FECHA_EXPED_DOC              DATE,
  LUGAR_NACIMIENTO             VARCHAR(100),
  PAIS_NACIMIENTO              VARCHAR(100),
  NOMBRE_PADRE                 VARCHAR(100),
  NOMBRE_MADRE                 VARCHAR(100),
  ADULTO                       CHAR(1),
  IMG_DOC_A                    BLOB SUB_TYPE 0,
  IMG_DOC_B                    BLOB SUB_TYPE 0,
  IMG_DOC_CARA                 BLOB SUB_TYPE 0,
  IMG_DOC_FIRMA                BLOB SUB_TYPE 0,
  DTO_ESTANCIA                 DOUBLE PRECISION,
  DTO_GASTOS                   DOUBLE PRECISION,
  DTO_SUPLEMENTOS              DOUBLE PRECISION,
  TIPO_TJTA_CREDITO            VARCHAR(20),
  NUM_TJTA_CREDITO             VARCHAR(30),
  CAD_TJTA_CREDITO             VARCHAR(10),
  TARIFAHOTEL_                 VARCHAR(10),
  PASSWEB                      VARCHAR(100),
  ES_AGENCIA                   CHAR(1),
  ROPO                         VARCHAR(20),
  RETO_TIPOPER                 VARCHAR(10),
  HUESPED_                     INTEGER,
  NSOPORTE                     VARCHAR(20),
  ES_PERSONAFISICA             CHAR(1),
  CONSTRAINT PK_CLIENTE PRIMARY KEY (CLIENTE_)
);

CREATE INDEX IDX_CLIENTE_TFIDE_NUMERO ON CLIENTE (TFIDE_NUMERO_);
CREATE INDEX IDX_CLIENTE_IDSINQRO ON CLIENTE (IDSINQRO);

/* The customer's identifier in the outside accounting product (read only). */
CREATE TABLE A3INNUVA_CLIENTE (
  CLIENTE_    INTEGER NOT NULL,
  CLIENTE_CID VARCHAR(50),
  CONSTRAINT PK_A3INNUVA_CLIENTE PRIMARY KEY (CLIENTE_)
);

/* The satellites below are rewritten as a whole on every save (contacts and
   addresses renumbered 1..n by position) and carry no foreign key to
   CLIENTE. PROVINCIA_, PAIS_ and MUNICIPIO_ are NULL when none is set. */
CREATE TABLE CONTACTOCLI (
  CLIENTE_           INTEGER NOT NULL,
  NUMEROCONT_        INTEGER NOT NULL,
  CONTACTO_NOMBRE    VARCHAR(100),
  CONTACTO_APELLIDO1 VARCHAR(100),
  CONTACTO_APELLIDO2 VARCHAR(100),
  CONTACTO_NIF       VARCHAR(20),
  CONTACTO_DIRECCION VARCHAR(200),
  CONTACTO_POBLACION VARCHAR(100),
  CONTACTO_PROVINCIA VARCHAR(100),
  CONTACTO_CPOSTAL   VARCHAR(10),
  CONTACTO_PAIS      VARCHAR(100),
  CONTACTO_TELEFONO1 VARCHAR(20),
  CONTACTO_TELEFONO2 VARCHAR(20),
  CONTACTO_FAX       VARCHAR(20),
  CONTACTO_EMAIL     VARCHAR(100),
  PROVINCIA_         INTEGER,
  PAIS_              INTEGER,
  MUNICIPIO_         INTEGER,
  MUNICIPIO          VARCHAR(100),
  CONSTRAINT PK_CONTACTOCLI PRIMARY KEY (CLIENTE_, NUMEROCONT_)
);

CREATE TABLE DIRECCIONENVIO (
  CLIENTE_        INTEGER NOT NULL,
  NUMERO          INTEGER NOT NULL,
  ENVIO_DIRECCION VARCHAR(200),
  ENVIO_POBLACION VARCHAR(100),
  ENVIO_PROVINCIA VARCHAR(100),
  ENVIO_CPOSTAL   VARCHAR(10),
  ENVIO_PAIS      VARCHAR(100),
  ENVIO_TELEFONO1 VARCHAR(20),
  ENVIO_TELEFONO2 VARCHAR(20),
  ENVIO_FAX       VARCHAR(20),
  ENVIO_EMAIL     VARCHAR(100),
  ENVIO_OBRA      VARCHAR(200),
  PROVINCIA_      INTEGER,
  PAIS_           INTEGER,
  MUNICIPIO_      INTEGER,
  MUNICIPIO       VARCHAR(100),
  CONSTRAINT PK_DIRECCIONENVIO PRIMARY KEY (CLIENTE_, NUMERO)
);

/* Follow-up notes: no number and no key; only the date of a note is kept. */
CREATE TABLE OBSERVACIONES (
  CLIENTE_      INTEGER NOT NULL,
  FECHA         DATE,
  OBSERVACIONES VARCHAR(4000)
);

CREATE INDEX IDX_OBSERVACIONES_CLIENTE ON OBSERVACIONES (CLIENTE_);

CREATE TABLE FICHERO_CLIENTE (
  CLIENTE_    INTEGER NOT NULL,
  DESCRIPCION VARCHAR(255),
  PATH        VARCHAR(500),
  DOCUMENTO   BLOB SUB_TYPE 0,
  FECHA       TIMESTAMP
);

CREATE INDEX IDX_FICHERO_CLIENTE ON FICHERO_CLIENTE (CLIENTE_);

/* Sub-accounts: numbered by the caller within their customer; the key
   refuses a number given twice. SCLONGITUD and SCLATITUD are the
   sub-account's own place. HUESPED_ belongs to another program of the suite. */
CREATE TABLE SUBCUENTA (
  CLIENTE_      INTEGER NOT NULL,
  NUMERO        INTEGER NOT NULL,
  DESCRIPCION   VARCHAR(200),
  NIF           VARCHAR(20),
  DIRECCION     VARCHAR(200),
  POBLACION     VARCHAR(100),
  PROVINCIA     VARCHAR(100),
  CPOSTAL       VARCHAR(10),
  PAIS          VARCHAR(100),
  EMAIL         VARCHAR(100),
  TLFFIJO       VARCHAR(20),
  TLFMOVIL      VARCHAR(20),
  FAX           VARCHAR(20),
  OBSERVACIONES VARCHAR(2000),
  EAN13         VARCHAR(13),
  RUTA_         VARCHAR(5),
  REFERENCIA    VARCHAR(50),
  PROVINCIA_    INTEGER,
  PAIS_         INTEGER,
  MUNICIPIO_    INTEGER,
  MUNICIPIO     VARCHAR(100),
  SCLONGITUD    DOUBLE PRECISION,
  SCLATITUD     DOUBLE PRECISION,
  HUESPED_      INTEGER,
  CONSTRAINT PK_SUBCUENTA PRIMARY KEY (CLIENTE_, NUMERO)
);

/* Vehicles, keyed by their licence plate. A vehicle belongs to a
   sub-account (CLIENTE_ and NUMERO) or to a customer directly (NUMERO
   NULL); a customer's vehicles are found and deleted by CLIENTE_. */
CREATE TABLE AUTOMOVIL (
  MATRICULA_         VARCHAR(18) NOT NULL,
  CLIENTE_           INTEGER,
  NUMERO             INTEGER,
  MODELO             VARCHAR(100),
  BASTIDOR           VARCHAR(30),
  FECHACOMPRA        DATE,
  FECHA_INI_GARANTIA DATE,
  FECHA_FIN_GARANTIA DATE,
  TEXTO_GARANTIA     VARCHAR(1000),
  ASEGURADORA        VARCHAR(100),
  AGENTE_SEG         VARCHAR(100),
  TLF_SEG            VARCHAR(20),
  FAX_SEG            VARCHAR(20),
  EMAIL_SEG          VARCHAR(100),
  MARCA              VARCHAR(50),
  CILINDRADA         VARCHAR(20),
  COLOR              VARCHAR(30),
  OBSERVACIONES      VARCHAR(2000),
  CONSTRAINT PK_AUTOMOVIL PRIMARY KEY (MATRICULA_)
);

CREATE INDEX IDX_AUTOMOVIL_CLIENTE ON AUTOMOVIL (CLIENTE_);
