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

/* The rebate totals find a customer's lines through the article, family or
   subfamily (the primary key serves the ticket's lines). */
CREATE INDEX IDX_LINEAVENTA_ARTICULO ON LINEAVENTA (ARTICULO_);
CREATE INDEX IDX_LINEAVENTA_FAMILIA ON LINEAVENTA (FAMILIA_);
CREATE INDEX IDX_LINEAVENTA_SUBFAMILIA ON LINEAVENTA (SUBFAMILIA_);

/* Lines of point-of-sale invoices, keyed by the invoice (FACTURA_, SERIE_)
   and the line number. So far what the offers and the rebate totals read:
   the offer a line used, the article with its family and subfamily, the
   quantity, the taxable base and the VAT amount. */
CREATE TABLE LINEAFACTURA (
  FACTURA_    INTEGER,
  SERIE_      INTEGER,
  CAJA_       INTEGER,
  NUM_LIN     INTEGER,
  ARTICULO_   VARCHAR(20),
  SUBFAMILIA_ VARCHAR(10),
  FAMILIA_    VARCHAR(10),
  CANTIDAD    DOUBLE PRECISION,
  BASE        DOUBLE PRECISION,
  CUANTIAIVA  DOUBLE PRECISION,
  OFERTA_     INTEGER
);

CREATE INDEX IDX_LINEAFACTURA_DOC ON LINEAFACTURA (FACTURA_, SERIE_);
CREATE INDEX IDX_LINEAFACTURA_ARTICULO ON LINEAFACTURA (ARTICULO_);
CREATE INDEX IDX_LINEAFACTURA_FAMILIA ON LINEAFACTURA (FAMILIA_);
CREATE INDEX IDX_LINEAFACTURA_SUBFAMILIA ON LINEAFACTURA (SUBFAMILIA_);

/* Reserved tickets and tickets being entered: so far only the offer a line
   used. */
CREATE TABLE LINEAVENTA_RESERVADO (
  OFERTA_ INTEGER
);

CREATE TABLE LINEAVENTA_TEMP (
  OFERTA_ INTEGER
);

/* Closed tickets, keyed by number and series; CAJA_ is the register that
   made the ticket. Numbers are never taken from a generator: a new ticket
   takes the first gap of its series, or the highest number of its series
   and register plus one (IDX_TICKET_SERIE serves both scans). Flags are
   'S'/'N'. CID is read when present and never written by the ticket. */
CREATE TABLE TICKET (
  TICKET_            INTEGER NOT NULL,
  CAJA_              INTEGER,
  TURNO              INTEGER,
  VENDEDOR_          VARCHAR(10),
  NOMVENDEDOR        VARCHAR(50),
  ALMACEN_           VARCHAR(10),
  SERIE_             INTEGER NOT NULL,
  FECHA_APERTURA     TIMESTAMP,
  CLIENTE_           INTEGER,
  LOCALIZADOR        VARCHAR(10),
  TIPOLOCALIZADOR    VARCHAR(10),
  NCOMENSALES        INTEGER,
  FECHAAPERTURA      TIMESTAMP,
  FECHACIERRE        TIMESTAMP,
  NUMLINEAS          INTEGER,
  NOMCLI             VARCHAR(100),
  PORDTO             DOUBLE PRECISION,
  IMPORTEDTO         DOUBLE PRECISION,
  PORCOMI_VENDEDOR   DOUBLE PRECISION,
  BASE               DOUBLE PRECISION,
  CUANTIAIVA         DOUBLE PRECISION,
  CUANTIARECARGO     DOUBLE PRECISION,
  IMPORTETOTAL       DOUBLE PRECISION,
  CONTADO            DOUBLE PRECISION,
  CUENTA             DOUBLE PRECISION,
  TARJETA            DOUBLE PRECISION,
  VALE               DOUBLE PRECISION,
  OTRASFP            DOUBLE PRECISION,
  VARSIMO            DOUBLE PRECISION,
  HABITACION_VARSIMO VARCHAR(20),
  BASE1              DOUBLE PRECISION,
  BASE2              DOUBLE PRECISION,
  BASE3              DOUBLE PRECISION,
  BASEEXENTA         DOUBLE PRECISION,
  IMPORTEIVA1        DOUBLE PRECISION,
  IMPORTEIVA2        DOUBLE PRECISION,
  IMPORTEIVA3        DOUBLE PRECISION,
  RECARGO1           DOUBLE PRECISION,
  RECARGO2           DOUBLE PRECISION,
  RECARGO3           DOUBLE PRECISION,
  CAMBIO             DOUBLE PRECISION,
  IMPRESO            VARCHAR(1) DEFAULT 'N',
  VALIDADO           VARCHAR(1) DEFAULT 'N',
  BONIFICACION       DOUBLE PRECISION,
  APAGAR             DOUBLE PRECISION,
  SINCRONIZADO       VARCHAR(1) DEFAULT 'N',
  OBSERVACIONES      VARCHAR(500),
  NUMCOMANDA         INTEGER,
  REFERENCIA         VARCHAR(100),
  ID_TERMINAL        VARCHAR(50),
  ID_TERMINAL_COBRO  VARCHAR(50),
  HORAIMPCUENTA      TIMESTAMP,
  ID                 VARCHAR(40),
  TFIDE_NUMERO_      VARCHAR(20),
  TFIDE_MOV_PUNTOS   INTEGER,
  TPVPC_CECABANK     VARCHAR(500),
  TPVPC_REDSYS       VARCHAR(500),
  TICKETBAI_ID       INTEGER DEFAULT 0,
  SERIE_TICKET_RECT  INTEGER,
  NUMERO_TICKET_RECT INTEGER,
  ENVIADO_EMAIL      VARCHAR(1) DEFAULT 'N',
  REPARTIDOR_        VARCHAR(10),
  NOMREPARTIDOR      VARCHAR(50),
  CID                VARCHAR(40),
  CONSTRAINT PK_TICKET PRIMARY KEY (TICKET_, SERIE_)
);

CREATE INDEX IDX_TICKET_SERIE ON TICKET (SERIE_, TICKET_);

/* Channels of the online-ordering platform: SINQ_CANAL_ is the platform's
   code of the channel (the market of its orders). CLIENTE_ and LOCALIZADOR_
   carry no foreign key: an update writes 0 and the empty text for none. */
CREATE TABLE SINQRO_CANAL (
  CANAL_       INTEGER NOT NULL,
  SINQ_CANAL_  VARCHAR(50),
  NOMBRE       VARCHAR(100),
  DESCRIPCION  VARCHAR(200),
  CLIENTE_     INTEGER,
  LOCALIZADOR_ VARCHAR(10),
  ACEPTA_AUTO  VARCHAR(1) DEFAULT 'S',
  COMANDA_AUTO VARCHAR(1) DEFAULT 'S',
  AVISO        VARCHAR(1) DEFAULT 'S',
  FORMA_PAGO   VARCHAR(10),
  CONSTRAINT PK_SINQRO_CANAL PRIMARY KEY (CANAL_)
);

CREATE INDEX IDX_SINQRO_CANAL_SINQ ON SINQRO_CANAL (SINQ_CANAL_);

/* Orders received from the platform, kept whole as JSON. An order is found
   by the platform's SINQ_ID, or by the ticket that serves it (a parked one
   while APARCADO is 'S'); an order may lack its platform id, so there is no
   primary key. */
CREATE TABLE SINQRO_PEDIDO (
  SERIE_         INTEGER,
  TICKET_        INTEGER,
  SINQ_ID        VARCHAR(50),
  TIPO           VARCHAR(50),
  ESTADO         VARCHAR(50),
  APARCADO       VARCHAR(1) DEFAULT 'N',
  CLIENTE_FINAL_ INTEGER,
  CANAL_         INTEGER,
  FECHA          TIMESTAMP,
  JSONDATA       BLOB SUB_TYPE TEXT
);

CREATE INDEX IDX_SINQRO_PEDIDO_SINQ_ID ON SINQRO_PEDIDO (SINQ_ID);
CREATE INDEX IDX_SINQRO_PEDIDO_TICKET ON SINQRO_PEDIDO (TICKET_, SERIE_, APARCADO);
