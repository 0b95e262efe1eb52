/* The payments of a point-of-sale invoice: one row per payment method used,
   NUMERO its position from 0 (an integer, so that they read back in order),
   with the method's description and ledger account as they were when the
   invoice was saved (CTACONTABLEFP NULL: the method's own account). */
CREATE TABLE FACTURA_FP (
  SERIE_        INTEGER NOT NULL,
  FACTURA_      INTEGER NOT NULL,
  NUMERO        INTEGER NOT NULL,
  FORMAPAGO_    SMALLINT,
  DESCFORMAPAGO VARCHAR(100),
  CTACONTABLEFP VARCHAR(20),
  IMPORTE       DOUBLE PRECISION,
  CONSTRAINT PK_FACTURA_FP PRIMARY KEY (SERIE_, FACTURA_, NUMERO)
);

/* The sales invoice over delivery notes (TIPO_FACTURA 2) adds to FACTURA:
   the contact, the customer's texts as invoiced, the carriage and its VAT
   type, the financial surcharge, withholding, fees and advances, the cash
   criterion, the collection account (CUENTA_COBRO a whole account number),
   the sale type, and FDIRECTA 1 on the invoice half of a direct invoice. */
ALTER TABLE FACTURA
  ADD NUMEROCONT_          INTEGER,
  ADD NOMCOMERCIALCLI      VARCHAR(200),
  ADD DIRECCIONCLI         VARCHAR(200),
  ADD CPOSTALCLI           VARCHAR(10),
  ADD POBLACIONCLI         VARCHAR(100),
  ADD PROVINCIACLI         VARCHAR(100),
  ADD PORRECFINANCIERO     DOUBLE PRECISION,
  ADD IMPORTERECFINANCIERO DOUBLE PRECISION,
  ADD SUBTOTAL             DOUBLE PRECISION,
  ADD PORTES               DOUBLE PRECISION,
  ADD CODIVAPORTES         INTEGER,
  ADD PORRETENCION         DOUBLE PRECISION,
  ADD IMPRETENCION         DOUBLE PRECISION,
  ADD TOTALTASAS           DOUBLE PRECISION,
  ADD TOTALIVA_TASAS       DOUBLE PRECISION,
  ADD TOTALRECARGO_TASAS   DOUBLE PRECISION,
  ADD ANTICIPOTOTAL        DOUBLE PRECISION,
  ADD ANTICIPOFAC          DOUBLE PRECISION,
  ADD CCARTANTICIPO        VARCHAR(20),
  ADD CRITERIOCAJA         VARCHAR(1),
  ADD ENTIDAD_COBRO        INTEGER,
  ADD SUCURSAL_COBRO       INTEGER,
  ADD CUENTA_COBRO         BIGINT,
  ADD TIPOVENTA_           VARCHAR(8),
  ADD DESCTIPOVENTA        VARCHAR(100),
  ADD FDIRECTA             INTEGER;

/* The public-sector e-invoice header extension of a sales invoice: the
   operation date, the billing period, the legal text, the operation code and
   a subsidy. */
CREATE TABLE FACE_AMP_CABE_FAC (
  SERIE_          INTEGER NOT NULL,
  FACTURA_        INTEGER NOT NULL,
  FECHA_OPERACION TIMESTAMP,
  PERIODO_FAC_INI TIMESTAMP,
  PERIODO_FAC_FIN TIMESTAMP,
  LITERAL_LEGAL   VARCHAR(500),
  OP_CODIGO       VARCHAR(50),
  SUBVEN_IMP      DOUBLE PRECISION,
  SUBVEN_DESC     VARCHAR(500),
  CONSTRAINT PK_FACE_AMP_CABE_FAC PRIMARY KEY (SERIE_, FACTURA_)
);
