/* Suppliers. No foreign key leads from PROVEEDOR to its masters (payment
   method, bank accounts, seller, province, country): a supplier keeps the
   codes it was given. The one-character states (ACTIVO, CEE, CONTROL_RIESGO…)
   are VARCHAR(1) so that an unset state reads back as nothing; PRVVALIDADO
   holds "S" or "N". Account numbers are whole numbers. */

CREATE TABLE PROVEEDOR (
  PROVEEDOR_                 VARCHAR(8) NOT NULL,
  NOMBRE                     VARCHAR(200),
  NIF                        VARCHAR(20),
  DIRECCION                  VARCHAR(200),
  POBLACION                  VARCHAR(100),
  PROVINCIA                  VARCHAR(100),
  CPOSTAL                    VARCHAR(10),
  PAIS                       VARCHAR(100),
  PAIS_                      INTEGER,
  PROVINCIA_                 INTEGER,
  MUNICIPIO_                 INTEGER,
  MUNICIPIO                  VARCHAR(100),
  EMAIL                      VARCHAR(100),
  TIPOIVA                    INTEGER,
  ACTIVO                     VARCHAR(1) DEFAULT 'S',
  OBSERVACIONES              VARCHAR(2000),
  CTACON                     VARCHAR(20),
  CEE                        VARCHAR(1) DEFAULT 'N',
  TIPOOPER                   VARCHAR(4),
  TLFFIJO                    VARCHAR(20),
  TLFMOVIL                   VARCHAR(20),
  FAX                        VARCHAR(20),
  DTO                        DOUBLE PRECISION,
  FECHAALTA                  DATE,
  WWW                        VARCHAR(100),
  DIAPAGO1                   SMALLINT,
  DIAPAGO2                   SMALLINT,
  DIAPAGO3                   SMALLINT,
  FORMAPAGO_                 SMALLINT,
  ENTIDAD                    INTEGER,
  SUCURSAL                   INTEGER,
  CUENTA_                    BIGINT,
  SALDO                      DOUBLE PRECISION DEFAULT 0,
  DEBE                       DOUBLE PRECISION DEFAULT 0,
  HABER                      DOUBLE PRECISION DEFAULT 0,
  RECFINANCIERO              DOUBLE PRECISION,
  VENDEDOR_PRO               VARCHAR(10),
  ENTIDAD_PAGO               INTEGER,
  SUCURSAL_PAGO              INTEGER,
  CUENTA_PAGO                BIGINT,
  OBS_ESTADO                 VARCHAR(200),
  PORRETENCION               DOUBLE PRECISION,
  TIPORETENCION              INTEGER,
  LIMITECOMPRA               DOUBLE PRECISION,
  PORIMPESPECIAL             DOUBLE PRECISION,
  CTACONANTICIPOS            VARCHAR(20),
  ANTICIPOS                  DOUBLE PRECISION,
  PRVVALIDADO                CHAR(1),
  PATH_CARPETA_DOCUMENTACION VARCHAR(500),
  INTST_CONDICIONES_         VARCHAR(10),
  INTST_NATURALEZA_          INTEGER,
  INTST_TRANSPORTE_          INTEGER,
  INTST_PUERTO_              INTEGER,
  INTST_REG_                 INTEGER,
  INTST_TIPO                 VARCHAR(1),
  CONTROL_RIESGO             VARCHAR(1),
  CONTROL_RIESGO_EN          VARCHAR(1),
  CRITERIOCAJA               VARCHAR(1),
  ROPO                       VARCHAR(20),
  RETO_TIPOPER               VARCHAR(10),
  TICKETBAI                  VARCHAR(1),
  CONSTRAINT PK_PROVEEDOR PRIMARY KEY (PROVEEDOR_)
);

/* The supplier's identifier in the outside accounting product (read only). */
CREATE TABLE A3INNUVA_PROVEEDOR (
  PROVEEDOR_     VARCHAR(8) NOT NULL,
  PROVEEDOR_CID  VARCHAR(50),
  CONSTRAINT PK_A3INNUVA_PROVEEDOR PRIMARY KEY (PROVEEDOR_)
);

/* A supplier's contacts, rewritten as a whole and renumbered 1..n on every
   save; no foreign key to PROVEEDOR. PROVINCIA_, PAIS_ and MUNICIPIO_ are
   NULL when none is set. */
CREATE TABLE CONTACTOPROV (
  PROVEEDOR_         VARCHAR(8) NOT NULL,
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
  CONSTRAINT PK_CONTACTOPROV PRIMARY KEY (PROVEEDOR_, NUMEROCONT_)
);

CREATE TABLE FICHERO_PROVEEDOR (
  PROVEEDOR_  VARCHAR(8) NOT NULL,
  DESCRIPCION VARCHAR(255),
  PATH        VARCHAR(500),
  DOCUMENTO   BLOB SUB_TYPE 0,
  FECHA       TIMESTAMP
);

CREATE INDEX IDX_FICHERO_PROVEEDOR ON FICHERO_PROVEEDOR (PROVEEDOR_);
