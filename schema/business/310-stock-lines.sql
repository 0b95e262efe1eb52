/* Lines of the stock documents. So far only what the offers read: the offer
   a line used (OFERTA_). */
CREATE TABLE LINEASALIDA (
  OFERTA_ INTEGER
);
