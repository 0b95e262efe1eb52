/* Packs and prepaid vouchers. A pack (PACK) lists its components in ARTPACK
   with their quantity (FACTOR); a prepaid voucher (BONO) lists in ARTBONO the
   units of each component it entitles to, and its validity in days. Selling a
   voucher issues a customer voucher: a CLIBONO row under a number of its own
   (IDCLIBONO_; terminals take the first free one, of their branch's block of a
   million when they have one), with the issuing document's number in TICKET_
   or FACTURA_ (the column of its kind; the other stays NULL), and one
   ARTCLIBONO row per component with its units. Each use writes one
   CONSUMO_ARTCLIBONO row per component. CONSUMIDO and UDS_CONSUMIDAS are kept
   by other terminals and only read here. A voucher's ARTBONO rows and a
   customer voucher's component and consumption rows go with their header, so
   that a later voucher of the same code or a reused number inherits nothing.
   Deleting a pack or a voucher leaves its own ARTICULO row. */

CREATE TABLE PACK (
  PACK_  VARCHAR(14) NOT NULL,
  NOMBRE VARCHAR(60),
  CONSTRAINT PK_PACK PRIMARY KEY (PACK_)
);

CREATE TABLE ARTPACK (
  PACK_       VARCHAR(14) NOT NULL,
  ARTICULO_   VARCHAR(14) NOT NULL,
  FACTOR      DOUBLE PRECISION DEFAULT 1,
  MAGNITUD_   VARCHAR(2),
  IVA_        INTEGER,
  SUBFAMILIA_ VARCHAR(4),
  FAMILIA_    VARCHAR(3),
  PROVEEDOR_  VARCHAR(10)
);

CREATE INDEX IDX_ARTPACK_PACK ON ARTPACK (PACK_, ARTICULO_);

CREATE TABLE BONO (
  BONO_         VARCHAR(14) NOT NULL,
  NOMBRE        VARCHAR(60),
  DIASCADUCIDAD INTEGER DEFAULT 0,
  CONSTRAINT PK_BONO PRIMARY KEY (BONO_)
);

CREATE TABLE ARTBONO (
  BONO_     VARCHAR(14) NOT NULL,
  ARTICULO_ VARCHAR(14) NOT NULL,
  FACTOR    DOUBLE PRECISION DEFAULT 1,
  CONSTRAINT FK_ARTBONO_BONO FOREIGN KEY (BONO_) REFERENCES BONO (BONO_) ON DELETE CASCADE
);

CREATE TABLE CLIBONO (
  IDCLIBONO_     INTEGER NOT NULL,
  CLIENTE_       INTEGER,
  BONO_          VARCHAR(14),
  NOMBRE         VARCHAR(60),
  FECHA          TIMESTAMP,
  FECHACADUCIDAD DATE,
  SERIE_         INTEGER,
  TICKET_        INTEGER,
  FACTURA_       INTEGER,
  DELEGACION     INTEGER,
  OBSERVACIONES  VARCHAR(255),
  CONSUMIDO      SMALLINT DEFAULT 0,
  CONSTRAINT PK_CLIBONO PRIMARY KEY (IDCLIBONO_)
);

CREATE TABLE ARTCLIBONO (
  IDCLIBONO_     INTEGER NOT NULL,
  ARTICULO_      VARCHAR(14) NOT NULL,
  UDS            DOUBLE PRECISION DEFAULT 0,
  UDS_CONSUMIDAS DOUBLE PRECISION DEFAULT 0,
  CONSTRAINT FK_ARTCLIBONO_CLIBONO FOREIGN KEY (IDCLIBONO_) REFERENCES CLIBONO (IDCLIBONO_) ON DELETE CASCADE
);

CREATE TABLE CONSUMO_ARTCLIBONO (
  IDCLIBONO_ INTEGER NOT NULL,
  VENDEDOR_  VARCHAR(10),
  ARTICULO_  VARCHAR(14) NOT NULL,
  UDS        DOUBLE PRECISION DEFAULT 0,
  CONSTRAINT FK_CONSUMO_ARTCLIBONO_CLIBONO FOREIGN KEY (IDCLIBONO_) REFERENCES CLIBONO (IDCLIBONO_)
    ON DELETE CASCADE
);
