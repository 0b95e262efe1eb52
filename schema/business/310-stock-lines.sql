/* Lines of the stock documents, keyed by the document (TIPO_, SERIE_,
   NUMERO_) and the line number. So far what the offers and the rebate totals
   read: the offer a line used (OFERTA_), the article with its family and
   subfamily, the quantity, the taxable base and the VAT amount. */
CREATE TABLE LINEASALIDA (
  TIPO_       INTEGER,
  SERIE_      INTEGER,
  NUMERO_     INTEGER,
  NUM_LIN     INTEGER,
  ARTICULO_   VARCHAR(20),
  SUBFAMILIA_ VARCHAR(10),
  FAMILIA_    VARCHAR(10),
  CANTIDAD    DOUBLE PRECISION,
  BASE        DOUBLE PRECISION,
  IMPORTEIVA  DOUBLE PRECISION,
  OFERTA_     INTEGER
);

/* The rebate totals find a customer's lines through the article, family or
   subfamily, then their document. */
CREATE INDEX IDX_LINEASALIDA_DOC ON LINEASALIDA (TIPO_, SERIE_, NUMERO_);
CREATE INDEX IDX_LINEASALIDA_ARTICULO ON LINEASALIDA (ARTICULO_);
CREATE INDEX IDX_LINEASALIDA_FAMILIA ON LINEASALIDA (FAMILIA_);
CREATE INDEX IDX_LINEASALIDA_SUBFAMILIA ON LINEASALIDA (SUBFAMILIA_);
