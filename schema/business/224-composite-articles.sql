/* Composite articles. A combined article (COMBINADO) lists its components in
   ARTCOMBINADO with their quantity (FACTOR). A set menu (MENU) lists one
   ARTMENU row per dish of each course: ORDGRUPO is the course's position,
   GORDART the dish's position within it, DESCRIPCION, MINPLATOS and MAXPLATOS
   the course's name and limits (repeated on every dish row), DESGLOSE_ the
   dish's chosen breakdown (NULL when none). The classification columns of
   both tables are written by other terminals and only read here. The kits'
   own articles are ordinary ARTICULO rows: deleting a kit leaves them. No
   foreign keys, as for the article's other rows. */

CREATE TABLE ARTCOMBINADO (
  COMBINADO_  VARCHAR(14) NOT NULL,
  ARTICULO_   VARCHAR(14) NOT NULL,
  FACTOR      DOUBLE PRECISION DEFAULT 1,
  MAGNITUD_   VARCHAR(2),
  IVA_        INTEGER,
  SUBFAMILIA_ VARCHAR(4),
  FAMILIA_    VARCHAR(3),
  PROVEEDOR_  VARCHAR(10)
);

CREATE INDEX IDX_ARTCOMBINADO_COMBINADO ON ARTCOMBINADO (COMBINADO_, ARTICULO_);

CREATE TABLE MENU (
  MENU_         VARCHAR(14) NOT NULL,
  NOMBRE        VARCHAR(60),
  NPLATOS       INTEGER DEFAULT 0,
  FIJO          SMALLINT DEFAULT 0,
  ARTINDIVIDUAL SMALLINT DEFAULT 0,
  CONSTRAINT PK_MENU PRIMARY KEY (MENU_)
);

CREATE TABLE ARTMENU (
  MENU_       VARCHAR(14) NOT NULL,
  ORDGRUPO    INTEGER NOT NULL,
  ARTICULO_   VARCHAR(14) NOT NULL,
  DESGLOSE_   INTEGER,
  CANTIDAD    DOUBLE PRECISION DEFAULT 1,
  DESCRIPCION VARCHAR(60),
  MINPLATOS   INTEGER DEFAULT 0,
  MAXPLATOS   INTEGER DEFAULT 1,
  INCPRECIO   DOUBLE PRECISION DEFAULT 0,
  MORDART     SMALLINT DEFAULT 1,
  GORDART     SMALLINT DEFAULT 0,
  SUBFAMILIA_ VARCHAR(4),
  FAMILIA_    VARCHAR(3),
  IVA_        INTEGER,
  MAGNITUD_   VARCHAR(2),
  PROVEEDOR_  VARCHAR(10)
);

CREATE INDEX IDX_ARTMENU_MENU ON ARTMENU (MENU_, ORDGRUPO, GORDART);
