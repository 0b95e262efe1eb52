/* Rebate agreements: a customer earns a rebate on what it buys of one
   article, family or subfamily between two dates, by tiers of the period's
   total. The agreement keeps that total (CANTIDAD_VENDIDA) and the rebate
   earned (IMPORTE_GENERADO), recomputed from the customer's delivery notes,
   tickets and invoices of the period. Amounts are DOUBLE PRECISION so that
   large amounts keep their cents. */
CREATE TABLE RAPEL (
  RAPEL_           INTEGER NOT NULL,
  NOMBRE           VARCHAR(100),
  CLIENTE_         INTEGER,
  FECHAINI         DATE,
  FECHAFIN         DATE,
  PERIODICIDAD     VARCHAR(50),
  ARTICULO_        VARCHAR(20),
  SUBFAMILIA_      VARCHAR(10),
  FAMILIA_         VARCHAR(10),
  TIPO_RAPEL       INTEGER,
  IMPORTE_GENERADO DOUBLE PRECISION,
  IMPORTE_PAGADO   DOUBLE PRECISION,
  REFERENCIA_PAGO  VARCHAR(50),
  CANTIDAD_VENDIDA DOUBLE PRECISION,
  CERRADO          VARCHAR(1) DEFAULT 'N',
  CONSTRAINT PK_RAPEL PRIMARY KEY (RAPEL_)
);

/* A delivery note looks up the open agreements of its customer. */
CREATE INDEX IDX_RAPEL_CLIENTE ON RAPEL (CLIENTE_);

/* One row per tier, numbered 1..n. The bounds are whole numbers of the
   measure the agreement counts (units, litres or money): the lower one
   excluded, the upper one included, 0 meaning no upper bound. */
CREATE TABLE RAPEL_TRAMO (
  RAPEL_      INTEGER NOT NULL,
  TRAMO_      INTEGER NOT NULL,
  UDS_INICIAL BIGINT,
  UDS_FINAL   BIGINT,
  CUANTIA     DOUBLE PRECISION,
  CONSTRAINT PK_RAPEL_TRAMO PRIMARY KEY (RAPEL_, TRAMO_)
);
