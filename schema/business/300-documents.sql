/* Document series and the document tables as far as the document roots and
   the numbering of new documents use them. */

/* One row per series: the issuer's fiscal data, the next number of each kind
   of document (one past the last number given), the first numbers, and the
   report format and printer of each printed document. */
CREATE TABLE SERIE (
  SERIE_                         INTEGER NOT NULL,
  PREFIJO                        VARCHAR(20),
  SUFIJO                         VARCHAR(20),
  DESCRIPCION                    VARCHAR(100),
  NIF                            VARCHAR(20),
  NOMBRE_FISCAL                  VARCHAR(100),
  NOMBRE_COMERCIAL               VARCHAR(100),
  ACTIVO                         SMALLINT DEFAULT 1,
  DIRECCION                      VARCHAR(100),
  POBLACION                      VARCHAR(50),
  PROVINCIA                      VARCHAR(50),
  CPOSTAL                        VARCHAR(10),
  TELEFONO1                      VARCHAR(20),
  TELEFONO2                      VARCHAR(20),
  FAX                            VARCHAR(20),
  EMAIL                          VARCHAR(100),
  WWW                            VARCHAR(100),
  CTACON_VENTAS                  VARCHAR(20),
  CTACON_IVA_REP                 VARCHAR(20),
  CTACON_RETENCIONES             VARCHAR(20),
  CTACON_COMPRAS                 VARCHAR(20),
  CTACON_IVA_SOP                 VARCHAR(20),
  CTACON_RETEN_COMPRAS           VARCHAR(20),
  SIGUIENTETICKET                INTEGER DEFAULT 1,
  SIGUIENTEFACTURA               INTEGER DEFAULT 1,
  SIGFACTURACOMPRA               INTEGER DEFAULT 1,
  SIGALBARANVENTA                INTEGER DEFAULT 1,
  SIGALBARANCOMPRA               INTEGER DEFAULT 1,
  SIGPEDIDOVENTA                 INTEGER DEFAULT 1,
  SIGPEDIDOCOMPRA                INTEGER DEFAULT 1,
  SIGPRESUPUESTOVENTA            INTEGER DEFAULT 1,
  SIGPRESUPUESTOCOMPRA           INTEGER DEFAULT 1,
  SIGPARTEENTRADA                INTEGER DEFAULT 1,
  SIGPARTESALIDA                 INTEGER DEFAULT 1,
  SIGPARTETRANSFERENCIA          INTEGER DEFAULT 1,
  SIGPARTEINVENTARIO             INTEGER DEFAULT 1,
  SIGPARTEFABRICACION            INTEGER DEFAULT 1,
  INIFACTURAVENTA                INTEGER DEFAULT 1,
  INIFACTURACOMPRA               INTEGER DEFAULT 1,
  INIALBARANVENTA                INTEGER DEFAULT 1,
  INIALBARANCOMPRA               INTEGER DEFAULT 1,
  INIPEDIDOCLI                   INTEGER DEFAULT 1,
  INIPEDIDOCOM                   INTEGER DEFAULT 1,
  INIOFERTACLI                   INTEGER DEFAULT 1,
  INIOFERTACOM                   INTEGER DEFAULT 1,
  REG_MERCANTIL                  VARCHAR(255),
  SIGORDENREPARACION             INTEGER DEFAULT 1,
  SIGNUMCOMANDA                  INTEGER DEFAULT 1,
  SIGMOVIMIENTOCAJA              INTEGER DEFAULT 1,
  FmtAlbaranVenta                VARCHAR(255),
  FmtAlbaranCompra               VARCHAR(255),
  FmtFacturaVenta                VARCHAR(255),
  FmtFacturaCompra               VARCHAR(255),
  FmtParteInventario             VARCHAR(255),
  FmtParteSalida                 VARCHAR(255),
  FmtParteEntrada                VARCHAR(255),
  FmtPedidoProveedor             VARCHAR(255),
  FmtPedidoCliente               VARCHAR(255),
  FmtPresupuestoVenta            VARCHAR(255),
  FmtPropuestaCompra             VARCHAR(255),
  FmtParteTransferencia          VARCHAR(255),
  FmtFormulaFabricacion          VARCHAR(255),
  FmtParteFabricacion            VARCHAR(255),
  FmtOrdenReparacion             VARCHAR(255),
  FmtUdsClienteArticulo          VARCHAR(255),
  PrinterFmtAlbaranVenta         VARCHAR(255),
  PrinterFmtAlbaranCompra        VARCHAR(255),
  PrinterFmtFacturaVenta         VARCHAR(255),
  PrinterFmtFacturaCompra        VARCHAR(255),
  PrinterFmtParteInventario      VARCHAR(255),
  PrinterFmtParteSalida          VARCHAR(255),
  PrinterFmtParteEntrada         VARCHAR(255),
  PrinterFmtPedidoProveedor      VARCHAR(255),
  PrinterFmtParteTransferencia   VARCHAR(255),
  PrinterFmtFormulaFabricacion   VARCHAR(255),
  PrinterFmtParteFabricacion     VARCHAR(255),
  PrinterFmtPedidoCliente        VARCHAR(255),
  PrinterFmtPresupuestoVenta     VARCHAR(255),
  PrinterFmtPropuestaCompra      VARCHAR(255),
  PrinterFmtOrdenReparacion      VARCHAR(255),
  PrinterFmtUdsClienteArticulo   VARCHAR(255),
  RECTIFICATIVA                  VARCHAR(1) DEFAULT 'N',
  RETENCIONES                    VARCHAR(1) DEFAULT 'N',
  TASAS                          VARCHAR(1) DEFAULT 'N',
  IMPESPECIALES                  VARCHAR(1) DEFAULT 'N',
  EAN13                          VARCHAR(20),
  CRITERIOCAJA                   VARCHAR(1) DEFAULT 'N',
  FmtRecibo                      VARCHAR(255),
  PrinterFmtRecibo               VARCHAR(255),
  FmtPagare                      VARCHAR(255),
  PrinterFmtPagare               VARCHAR(255),
  PROVINCIA_                     INTEGER,
  PAIS_                          INTEGER,
  MUNICIPIO_                     INTEGER,
  MUNICIPIO                      VARCHAR(100),
  DAZUDAZED                      VARCHAR(1) DEFAULT 'N',
  IDDISPOSITIVO                  VARCHAR(100),
  RetSobreTotal                  VARCHAR(1) DEFAULT 'N',
  TEXTORGPD                      BLOB SUB_TYPE TEXT,
  ROPO                           VARCHAR(50),
  CONRECARGO                     VARCHAR(1) DEFAULT 'N',
  SIGRESERVAHOTEL                INTEGER DEFAULT 1,
  INIRESERVAHOTEL                INTEGER DEFAULT 1,
  FmtReservaHotel                VARCHAR(255),
  PrinterFmtReservaHotel         VARCHAR(255),
  FmtCartaBienvenida             VARCHAR(255),
  PrinterFmtCartaBienvenida      VARCHAR(255),
  FmtJustificanteDeposito        VARCHAR(255),
  PrinterFmtJustificanteDeposito VARCHAR(255),
  CONSTRAINT PK_SERIE PRIMARY KEY (SERIE_)
);

/* Goods out: sales quotes (8), customer orders (9), sales delivery notes (10)
   and the stock sheets (20 transfer, 21 inventory, 22 manufacturing).
   STOCK 'S' marks a document that moved stock. The rebate totals sum the
   lines' CANTIDAD, BASE and IMPORTEIVA unprefixed: this header must not
   have columns of those names. */
CREATE TABLE SALIDAALMACEN (
  NUMEROSALIDA_ INTEGER NOT NULL,
  SERIE_        INTEGER NOT NULL,
  TIPO_         INTEGER NOT NULL,
  FECHA         TIMESTAMP,
  TOTAL         DOUBLE PRECISION,
  CLIENTE_      INTEGER,
  STOCK         VARCHAR(1),
  SA_FIRMA      BLOB SUB_TYPE 0,
  SA_FECHAFIRMA TIMESTAMP,
  CONSTRAINT PK_SALIDAALMACEN PRIMARY KEY (TIPO_, SERIE_, NUMEROSALIDA_)
);

/* Goods in: purchase quotes, purchase orders and purchase delivery notes. */
CREATE TABLE ENTRADAALMACEN (
  NUMEROENTRADA_ INTEGER NOT NULL,
  SERIE_         INTEGER NOT NULL,
  TIPO_          INTEGER NOT NULL,
  FECHA          TIMESTAMP,
  TOTAL          DOUBLE PRECISION,
  EA_FIRMA       BLOB SUB_TYPE 0,
  EA_FECHAFIRMA  TIMESTAMP,
  CONSTRAINT PK_ENTRADAALMACEN PRIMARY KEY (TIPO_, SERIE_, NUMEROENTRADA_)
);

CREATE TABLE FICHERO_SALIDAALMACEN (
  TIPO_       INTEGER NOT NULL,
  SERIE_      INTEGER NOT NULL,
  NUMERO_     INTEGER NOT NULL,
  DESCRIPCION VARCHAR(255),
  PATH        VARCHAR(500),
  DOCUMENTO   BLOB SUB_TYPE 0,
  FECHA       TIMESTAMP
);

CREATE INDEX IDX_FICHERO_SALIDAALMACEN ON FICHERO_SALIDAALMACEN (TIPO_, SERIE_, NUMERO_);

CREATE TABLE FICHERO_ENTRADAALMACEN (
  TIPO_       INTEGER NOT NULL,
  SERIE_      INTEGER NOT NULL,
  NUMERO_     INTEGER NOT NULL,
  DESCRIPCION VARCHAR(255),
  PATH        VARCHAR(500),
  DOCUMENTO   BLOB SUB_TYPE 0,
  FECHA       TIMESTAMP
);

CREATE INDEX IDX_FICHERO_ENTRADAALMACEN ON FICHERO_ENTRADAALMACEN (TIPO_, SERIE_, NUMERO_);

/* Sales invoices, over delivery notes or issued at a point of sale. The
   rebate totals sum the lines' CANTIDAD unprefixed: no column of that name
   here. */
CREATE TABLE FACTURA (
  FACTURA_      INTEGER NOT NULL,
  SERIE_        INTEGER NOT NULL,
  CLIENTE_      INTEGER,
  FECHA_APERTURA TIMESTAMP,
  TICKETBAI_ID  INTEGER,
  FV_FIRMA      BLOB SUB_TYPE 0,
  FV_FECHAFIRMA TIMESTAMP,
  FECHACIERRE   TIMESTAMP,
  CAJA_         INTEGER,
  CONSTRAINT PK_FACTURA PRIMARY KEY (SERIE_, FACTURA_)
);

CREATE TABLE FACTURACOMPRA (
  FACTURA_      INTEGER NOT NULL,
  SERIEFAC_     INTEGER NOT NULL,
  TICKETBAI_ID  INTEGER,
  FC_FIRMA      BLOB SUB_TYPE 0,
  FC_FECHAFIRMA TIMESTAMP,
  FECHA         DATE,
  REFERENCIA    VARCHAR(50),
  CONSTRAINT PK_FACTURACOMPRA PRIMARY KEY (SERIEFAC_, FACTURA_)
);
