/* Point-of-sale tickets. */

/* The lines of closed tickets: one row per sale line, per dish of a set menu
   (PARTEDEMENU 'S', GRUPO the course) and per extra (ESEXTRA 1, NUM_LIN_REF
   the row it belongs to). NUM_LIN numbers the rows of a ticket in writing
   order; NUM_LIN_ART is the position of the sale line a row belongs to.
   COMENTARIO is as long as in LINEACOMANDA and LINEAVENTA_APARCADO: the list
   of used comments casts it to VARCHAR(500). */
CREATE TABLE LINEAVENTA (
  TICKET_                INTEGER NOT NULL,
  SERIE_                 INTEGER NOT NULL,
  CAJA_                  INTEGER,
  NUM_LIN                INTEGER NOT NULL,
  VENDEDOR_              VARCHAR(10),
  ARTICULO_              VARCHAR(20),
  MAGNITUD_              VARCHAR(5),
  IVA_                   INTEGER,
  SUBFAMILIA_            VARCHAR(10),
  FAMILIA_               VARCHAR(10),
  PROVEEDOR_             VARCHAR(10),
  COMENTARIO             VARCHAR(500),
  PARTEDEMENU            VARCHAR(1),
  GRUPO                  VARCHAR(50),
  CODIGOMENU             VARCHAR(20),
  CONCEPTO               VARCHAR(100),
  DTO                    DOUBLE PRECISION,
  CANTIDAD               DOUBLE PRECISION,
  INVITACION             VARCHAR(1),
  PRECIO                 DOUBLE PRECISION,
  BASE                   DOUBLE PRECISION,
  PRECIOCOSTE            DOUBLE PRECISION,
  IVA                    DOUBLE PRECISION,
  CUANTIAIVA             DOUBLE PRECISION,
  HORA                   TIMESTAMP,
  RECARGO                DOUBLE PRECISION,
  ENOFERTA               VARCHAR(1),
  CUANTIADTO             DOUBLE PRECISION,
  COMISION               DOUBLE PRECISION,
  PORCOMISION            DOUBLE PRECISION,
  CODBARRAS              VARCHAR(30),
  CAJAS                  DOUBLE PRECISION,
  LORDART                SMALLINT,
  POSCOMENSAL            INTEGER,
  INCEXTRA               DOUBLE PRECISION,
  FACTORV                DOUBLE PRECISION,
  LIN_ANULADA            SMALLINT DEFAULT 0,
  NUM_LIN_ANULADA        INTEGER,
  NUM_LIN_REF            INTEGER,
  ESEXTRA                SMALLINT DEFAULT 0,
  GRUPOEXTRA_            VARCHAR(10),
  COMBINADO_             VARCHAR(20),
  UDS_COMANDA            DOUBLE PRECISION DEFAULT 0,
  NUM_LIN_ART            INTEGER,
  ID_TERMINAL_LIN        VARCHAR(50),
  OFERTA_                INTEGER,
  TFIDE_PUNTOS_CANJEADOS INTEGER DEFAULT 0,
  CITA_                  INTEGER,
  ARTCARGAUTO            SMALLINT DEFAULT 0,
  ESTADO_ART             INTEGER DEFAULT 0,
  CODTARIFA              VARCHAR(10),
  RAPEL_GENERADO         DOUBLE PRECISION DEFAULT 0,
  RAPEL_CODIGO           INTEGER,
  CONSTRAINT PK_LINEAVENTA PRIMARY KEY (TICKET_, SERIE_, NUM_LIN)
);

/* Lines of point-of-sale invoices, reserved tickets and tickets being
   entered. So far only what the offers read: the offer a line used. */
CREATE TABLE LINEAFACTURA (
  OFERTA_ INTEGER
);

CREATE TABLE LINEAVENTA_RESERVADO (
  OFERTA_ INTEGER
);

CREATE TABLE LINEAVENTA_TEMP (
  OFERTA_ INTEGER
);
