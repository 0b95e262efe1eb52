/* Announces a change of kitchen lines to every monitor. Runs in the caller's
   transaction: the engine delivers posted events at commit and drops them on
   rollback. Each monitor listens for its own code. IDENVIO and NUMLIN name the
   changed line; every monitor reloads its whole board, so they only document
   the call. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE POSTEVENT_MONITORS_BUTONE (
  CODMON  VARCHAR(50),
  IDENVIO INTEGER,
  NUMLIN  INTEGER)
AS
DECLARE VARIABLE MONITOR_CODE VARCHAR(8);
DECLARE VARIABLE CALLER_DEFINED SMALLINT = 0;
BEGIN
  FOR SELECT TRIM(CODMON_) FROM ZELTORA INTO :MONITOR_CODE DO
  BEGIN
    IF (MONITOR_CODE = TRIM(CODMON)) THEN
      CALLER_DEFINED = 1;
    IF (MONITOR_CODE <> '') THEN
      POST_EVENT MONITOR_CODE;
  END
  /* A caller whose definition was removed still hears its own change. */
  IF (CALLER_DEFINED = 0 AND TRIM(COALESCE(CODMON, '')) <> '') THEN
    POST_EVENT TRIM(CODMON);
END^

SET TERM ; ^
