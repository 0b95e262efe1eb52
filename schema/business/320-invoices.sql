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
