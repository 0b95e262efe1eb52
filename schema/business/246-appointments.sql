/* Appointments: a customer booked with a seller for a period, with the
   articles to be done (ARTCITA, one row per line, ORDEN from 0 in the
   appointment's order, TIEMPO_MM the minutes the line takes, DESGLOSE_ the
   code of the article's chosen breakdown or NULL) and a state. The states
   (ESTADOCITA) are data: none is built in. ESTADO_ is NULL when the
   appointment has no state; no foreign key leads to the state, the customer,
   the seller or the article, so deleting a master leaves the appointments
   that name it. ENVIADA holds 'S' once the appointment was sent. */

CREATE TABLE ESTADOCITA (
  ESTADO_     INTEGER NOT NULL,
  NOMBRE      VARCHAR(50),
  DESCRIPCION VARCHAR(255),
  COLOR       INTEGER,
  CONSTRAINT PK_ESTADOCITA PRIMARY KEY (ESTADO_)
);

CREATE TABLE CITA (
  CITA_              INTEGER NOT NULL,
  VENDEDOR_          VARCHAR(10),
  CLIENTE_           INTEGER,
  CONTACTO           VARCHAR(100),
  TELEFONO           VARCHAR(30),
  FECHA_INI          TIMESTAMP,
  FECHA_FIN          TIMESTAMP,
  ESTADO_            INTEGER,
  EVENTID            VARCHAR(255),
  EVENTCALENDARID    VARCHAR(255),
  EVENTSEQUENCE      INTEGER,
  ENVIADA            CHAR(1),
  EMAIL              VARCHAR(100),
  ID                 VARCHAR(100),
  OBSERVACIONES      VARCHAR(2000),
  MOTIVO_CANCELACION VARCHAR(500),
  FIANZA             DOUBLE PRECISION,
  CONSTRAINT PK_CITA PRIMARY KEY (CITA_)
);

CREATE TABLE ARTCITA (
  CITA_     INTEGER NOT NULL,
  ARTICULO_ VARCHAR(14),
  CONCEPTO  VARCHAR(255),
  ORDEN     INTEGER NOT NULL,
  TIEMPO_MM INTEGER,
  DESGLOSE_ INTEGER,
  CONSTRAINT PK_ARTCITA PRIMARY KEY (CITA_, ORDEN)
);
