/* Customers. A customer's loyalty card lives in its own row (the TFIDE_
   columns): the card has no table of its own, and its number is looked up
   by TFIDE_NUMERO_. TFIDE_TIPO_ names a row of FIDE_TIPO_TARJETA without a
   foreign key: a card whose type was deleted keeps its code. */

CREATE TABLE CLIENTE (
  CLIENTE_           INTEGER NOT NULL,
  TFIDE_NUMERO_      VARCHAR(15),
  TFIDE_TIPO_        INTEGER,
  TFIDE_SALDO        INTEGER,
  TFIDE_SALDO_CONSOL INTEGER,
  TFIDE_FECHA_CONSOL TIMESTAMP,
  TFIDE_ACTIVA       VARCHAR(1),
  SINCRONIZADO       VARCHAR(1) DEFAULT 'N',
  CONSTRAINT PK_CLIENTE PRIMARY KEY (CLIENTE_)
);

CREATE INDEX IDX_CLIENTE_TFIDE_NUMERO ON CLIENTE (TFIDE_NUMERO_);
