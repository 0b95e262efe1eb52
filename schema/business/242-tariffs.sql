/* Sales tariffs (a customer's TABLA_DTOS names one) and seller commission
   tables (a seller's TABLACOMISION names one). Lines are always replaced as
   a whole by their owner. No foreign keys: deleting a tariff's header leaves
   its lines until they are deleted on their own. */

CREATE TABLE TARIFAVENTA (
  TARIFA_    INTEGER NOT NULL,
  DESCTARIFA VARCHAR(100),
  CONSTRAINT PK_TARIFAVENTA PRIMARY KEY (TARIFA_)
);

/* One row per line, for an article (with its breakdown), a family or a
   subfamily; the period is kept as data. */
CREATE TABLE TARIFASVENTA (
  TARIFA_       INTEGER NOT NULL,
  ARTICULO_     VARCHAR(14),
  FAMILIA_      VARCHAR(3),
  SUBFAMILIA_   VARCHAR(4),
  NUMLIN_       INTEGER NOT NULL,
  PTV           DOUBLE PRECISION,
  DTO           DOUBLE PRECISION,
  IMPDTO        DOUBLE PRECISION,
  FECHAALTA     TIMESTAMP,
  FECHAINICIAL  TIMESTAMP,
  FECHAFINAL    TIMESTAMP,
  PERIODOACTIVO VARCHAR(1),
  DESGLOSE_     INTEGER,
  CONCEPTO      VARCHAR(255),
  IVA_          INTEGER,
  CONSTRAINT PK_TARIFASVENTA PRIMARY KEY (TARIFA_, NUMLIN_)
);

/* Every line of every commission table, grouped by the table's code; a table
   without lines keeps one row with NUM_LIN -1 and no codes. */
CREATE TABLE COMISIONVENDEDOR (
  TABLACOMISION_ SMALLINT NOT NULL,
  NUM_LIN        INTEGER NOT NULL,
  ARTICULO_      VARCHAR(14),
  SUBFAMILIA_    VARCHAR(4),
  FAMILIA_       VARCHAR(3),
  COMISION       DOUBLE PRECISION,
  CONSTRAINT PK_COMISIONVENDEDOR PRIMARY KEY (TABLACOMISION_, NUM_LIN)
);
