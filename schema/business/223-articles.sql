/* Warehouses and the rows an article keeps beside its ARTICULO row: its
   group and position per user profile, its attached files, its stock per
   warehouse, its bar codes and its suppliers' references. No foreign keys:
   deleting an article clears ARTALMACEN, CODIGOBARRAS and REFSPROVEEDOR
   itself and leaves the other rows, and deleting a warehouse never fails on
   the stock rows that name it. CODIGOBARRAS and REFSPROVEEDOR are written by
   inserts that name no columns: keep their column order. */

CREATE TABLE ART_PERFIL (
  PERFIL_   VARCHAR(10) NOT NULL,
  ARTICULO_ VARCHAR(14) NOT NULL,
  GRUPO_    VARCHAR(10),
  POSICION  INTEGER,
  CONSTRAINT PK_ART_PERFIL PRIMARY KEY (PERFIL_, ARTICULO_)
);

CREATE TABLE FICHERO_ARTICULO (
  ARTICULO_   VARCHAR(14) NOT NULL,
  DESCRIPCION VARCHAR(255),
  PATH        VARCHAR(500),
  DOCUMENTO   BLOB SUB_TYPE 0,
  FECHA       TIMESTAMP
);

CREATE INDEX IDX_FICHERO_ARTICULO ON FICHERO_ARTICULO (ARTICULO_);

/* PROVINCIA_ and PAIS_ are NULL when none is set; DAZUDAZED is 'S' for the
   warehouse of a mobile device. */
CREATE TABLE ALMACEN (
  ALMACEN_      VARCHAR(3) NOT NULL,
  NOMBRE        VARCHAR(100),
  DIRECCION     VARCHAR(100),
  POBLACION     VARCHAR(100),
  CPOSTAL       VARCHAR(10),
  PROVINCIA     VARCHAR(100),
  PAIS          VARCHAR(100),
  TELEFONO1     VARCHAR(20),
  TELEFONO2     VARCHAR(20),
  FAX           VARCHAR(20),
  EMAIL         VARCHAR(100),
  PROVINCIA_    INTEGER,
  PAIS_         INTEGER,
  DAZUDAZED     VARCHAR(1) DEFAULT 'N',
  IDDISPOSITIVO VARCHAR(100),
  CONSTRAINT PK_ALMACEN PRIMARY KEY (ALMACEN_)
);

/* An article's stock in a warehouse, with the article's classification at
   the time it was saved (NULL codes when it has none). */
CREATE TABLE ARTALMACEN (
  ARTICULO_           VARCHAR(14) NOT NULL,
  ALMACEN_            VARCHAR(3) NOT NULL,
  SUBFAMILIA_         VARCHAR(4),
  FAMILIA_            VARCHAR(3),
  IVA_                INTEGER,
  STOCK               DOUBLE PRECISION DEFAULT 0,
  EXMAX               DOUBLE PRECISION DEFAULT 0,
  EXMIN               DOUBLE PRECISION DEFAULT 0,
  MAGNITUD_           VARCHAR(2),
  UBICART             VARCHAR(50),
  SINCRONIZADO_ARTALM VARCHAR(1) DEFAULT 'N',
  CONSTRAINT PK_ARTALMACEN PRIMARY KEY (ARTICULO_, ALMACEN_)
);

/* DESGLOSE_ is 0 for the article's own codes. A code may belong to two
   articles; look-ups go by code. */
CREATE TABLE CODIGOBARRAS (
  CODIGO_     VARCHAR(50) NOT NULL,
  TIPO        VARCHAR(20),
  ARTICULO_   VARCHAR(14) NOT NULL,
  SUBFAMILIA_ VARCHAR(4),
  FAMILIA_    VARCHAR(3),
  IVA_        INTEGER,
  MAGNITUD_   VARCHAR(2),
  DESGLOSE_   INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_CODIGOBARRAS PRIMARY KEY (ARTICULO_, CODIGO_, DESGLOSE_)
);

CREATE INDEX IDX_CODIGOBARRAS_CODIGO ON CODIGOBARRAS (CODIGO_);

CREATE TABLE REFSPROVEEDOR (
  ARTICULO_          VARCHAR(14) NOT NULL,
  PROVEEDOR_         VARCHAR(10) NOT NULL,
  REFARTICULO_       VARCHAR(50) NOT NULL,
  MAGNITUD_          VARCHAR(2),
  IVA_               INTEGER,
  SUBFAMILIA_        VARCHAR(4),
  FAMILIA_           VARCHAR(3),
  PROVEEDORHABITUAL_ VARCHAR(10),
  CONSTRAINT PK_REFSPROVEEDOR PRIMARY KEY (ARTICULO_, PROVEEDOR_, REFARTICULO_)
);

/* The breakdowns' bar codes are read by article and breakdown. */
CREATE INDEX IDX_CODIGOBARRAS_DESGLOSE ON CODIGOBARRAS (ARTICULO_, DESGLOSE_);
