#!/usr/bin/env bash
# The demo's own Firebird server (scripts/lib/demo-server.sh), without a
# display: a demo starts it, a connection through 127.0.0.1 with the demo's
# password works and is a network attachment, a second demo joins it, the
# server outlives the demo that started it while another uses it, and stops
# when the last one leaves.
#   demo-server.sh <zeltora-demo-setup>
set -euo pipefail
tool=$1
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
cleanup() {
  # Whatever a failed step left running.
  if [ -e "$tmp/demo/servidor/firebird.pid" ]; then demo_server_stop "$tmp/demo/servidor"; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

. scripts/lib/demo-server.sh
"$tool" "$tmp/demo" >/dev/null
export FIREBIRD="$tmp/demo/firebird" FIREBIRD_LOCK="$tmp/demo/firebird/lock"
mkdir -p "$FIREBIRD_LOCK"
ini="$tmp/demo/comun/Tolvar Roruverizoz/Zeltora/Zeltora.ini"

sql() {  # <password> <database> <statements>: through the demo's server
  ISC_USER=SYSDBA ISC_PASSWORD=$1 isql-fb -q "127.0.0.1/$DEMO_SERVER_PORT:$tmp/demo/datos/$2" <<<"$3" 2>&1
}

demo_server_join "$tmp/demo" "$tool"
pid=$(cat "$tmp/demo/servidor/firebird.pid")
[ "$(stat -c %a "$tmp/demo/servidor/clave")" = 600 ] || fail "the password file is readable by others"
[ "${#DEMO_SERVER_PASSWORD}" -ge 16 ] || fail "a short password: ${#DEMO_SERVER_PASSWORD} characters"

out=$(sql "$DEMO_SERVER_PASSWORD" KORVANE.SISTEMA.FDB "SET LIST ON;
SELECT MON\$REMOTE_PROTOCOL AS PROTOCOLO FROM MON\$ATTACHMENTS WHERE MON\$ATTACHMENT_ID = CURRENT_CONNECTION;
SELECT IP, PORT FROM CONEXIONBD WHERE ID = 1;")
grep -qE '^PROTOCOLO +TCPv4' <<<"$out" || fail "not a network attachment: $out"
grep -qE '^IP +127\.0\.0\.1$' <<<"$out" || fail "CONEXIONBD's IP: $out"
grep -qE "^PORT +$DEMO_SERVER_PORT\$" <<<"$out" || fail "CONEXIONBD's port: $out"
for line in "IPServidor=127.0.0.1" "PortServidor=$DEMO_SERVER_PORT" "UsuarioBD=SYSDBA" "PasswordBD=$DEMO_SERVER_PASSWORD"; do
  tr -d '\r' <"$ini" | grep -qxF "$line" || fail "the settings lack $line"
done
[ "$(stat -c %a "$ini")" = 600 ] || fail "the settings with the password are readable by others"
out=$(sql wrong RESTAURANTE.FDB "SELECT 1 FROM RDB\$DATABASE;" || true)
grep -q "user name and password are not defined" <<<"$out" || fail "a wrong password was not refused: $out"

# A second demo joins the same server and leaves it running.
(
  DEMO_SERVER_USE=""
  demo_server_join "$tmp/demo" "$tool"
  [ "$(cat "$tmp/demo/servidor/firebird.pid")" = "$pid" ] || echo "FAIL: the second demo started another server" >&2
  demo_server_leave
) 2>&1 | tee "$tmp/second.out"
grep -q FAIL "$tmp/second.out" && failures=$((failures + 1))
demo_server_alive "$tmp/demo/servidor" || fail "the server stopped while the first demo still used it"

# The last demo that leaves stops it, and the settings go back to the files.
start=$SECONDS
demo_server_leave
demo_server_ours "$tmp/demo/servidor" "$pid" && fail "the server still runs after the last demo left"
demo_server_port_open "$DEMO_SERVER_PORT" && fail "the port still answers"
[ $((SECONDS - start)) -le 6 ] || fail "stopping took $((SECONDS - start)) s"
"$tool" "$tmp/demo" --local
tr -d '\r' <"$ini" | grep -qxF "IPServidor=0.0.0.0" || fail "the settings still name the server"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "demo server: started on 127.0.0.1:$DEMO_SERVER_PORT, joined, stopped by the last demo"
