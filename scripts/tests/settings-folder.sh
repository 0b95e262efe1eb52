#!/usr/bin/env bash
# The settings folder's rule (packaging/zeltora-settings-folder), run as root
# on scratch roots: it makes the maker's folder root's and closed to writers
# (mending the world-writable one of earlier versions), makes the settings
# folder the group's, mends what is inside without following a link, and
# refuses, saying why and touching nothing, a link or a folder that someone
# else made where its folders go.
#   settings-folder.sh <rule>
# Needs root (groupadd --prefix, chown); without it the test is skipped.
set -euo pipefail
rule=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if [ "$(id -u)" -ne 0 ]; then
  echo "settings-folder test: needs root (groupadd --prefix, chown): skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
user=64001  # a local user who is not root

n=0
root=""
maker=""
app=""
# A fresh scratch root with its group file and /var/lib.
new_root() {
  n=$((n + 1))
  root=$tmp/root$n
  mkdir -p "$root/etc" "$root/var/lib"
  printf 'root:x:0:\n' >"$root/etc/group"
  printf 'root:*::\n' >"$root/etc/gshadow"
  maker="$root/var/lib/Tolvar Roruverizoz"
  app="$maker/Zeltora"
}
gid() { awk -F: '$1 == "zeltora" { print $3 }' "$root/etc/group"; }
# Runs the rule on the scratch root: its status, its messages in $tmp/err.
run_rule() {
  local status=0
  "$rule" "$root" >"$tmp/out" 2>"$tmp/err" || status=$?
  echo "$status"
}
# "mode uid:gid" of each path, links not followed, for a before/after comparison.
snapshot() { find "$@" -printf '%p %m %U:%G %l\n' | LC_ALL=C sort; }

# 1. A new machine: the maker's folder is root's 0755, the settings folder the group's.
new_root
[ "$(run_rule)" = 0 ] || fail "new machine: the rule failed: $(cat "$tmp/err")"
[ "$(stat -c '%a %u' "$maker")" = "755 0" ] || fail "new machine: maker's folder $(stat -c '%a %u' "$maker"), not 755 0"
[ "$(stat -c '%a %u %g' "$app")" = "2770 0 $(gid)" ] || fail "new machine: settings folder $(stat -c '%a %u %g' "$app")"

# 2. A machine of an earlier version (the maker's folder world-writable and
#    sticky): it is closed; what the kitchen keeps there stays, mended; a link
#    a user left inside is not followed.
new_root
[ "$(run_rule)" = 0 ] || fail "earlier version: the rule failed: $(cat "$tmp/err")"
mkdir "$app/firebird"
printf '[Sistema]\r\nIPServidor=10.0.0.5\r\n' >"$app/Zeltora.ini"
chmod 0600 "$app/Zeltora.ini"
chmod 0755 "$app/firebird"
touch "$tmp/fuera"
chmod 0640 "$tmp/fuera"
chown "$user:$user" "$tmp/fuera"
ln -s "$tmp/fuera" "$app/enlace"
ln -s "$tmp" "$app/carpeta-fuera"
chmod 1777 "$maker"
[ "$(run_rule)" = 0 ] || fail "earlier version, again: the rule failed: $(cat "$tmp/err")"
[ "$(stat -c '%a %u' "$maker")" = "755 0" ] || fail "earlier version: maker's folder $(stat -c '%a %u' "$maker"), not 755 0"
[ "$(stat -c '%a %g' "$app/Zeltora.ini")" = "660 $(gid)" ] || fail "earlier version: Zeltora.ini $(stat -c '%a %g' "$app/Zeltora.ini")"
[ "$(stat -c '%a %g' "$app/firebird")" = "2770 $(gid)" ] || fail "earlier version: firebird/ $(stat -c '%a %g' "$app/firebird")"
grep -q '^IPServidor=10.0.0.5' "$app/Zeltora.ini" || fail "earlier version: the settings were lost"
[ "$(stat -c '%a %u %g' "$tmp/fuera")" = "640 $user $user" ] || fail "a link's target changed: $(stat -c '%a %u %g' "$tmp/fuera")"
[ "$(stat -c '%a' "$tmp")" = 700 ] || fail "a linked folder changed: $(stat -c '%a' "$tmp")"
[ -L "$app/enlace" ] || fail "the link inside was removed"

# 3. A settings folder root made by hand (group root, closed to others) is
#    root's to give: it becomes the group's.
new_root
mkdir -p "$maker"
mkdir -m 0770 "$app"
touch "$app/Zeltora.ini"
[ "$(run_rule)" = 0 ] || fail "root's own folder: the rule failed: $(cat "$tmp/err")"
[ "$(stat -c '%a %u %g' "$app")" = "2770 0 $(gid)" ] || fail "root's own folder: $(stat -c '%a %u %g' "$app")"
[ "$(stat -c '%a %g' "$app/Zeltora.ini")" = "660 $(gid)" ] || fail "root's own folder: Zeltora.ini $(stat -c '%a %g' "$app/Zeltora.ini")"

# 4. The refusals: a link planted where a folder goes (while the maker's folder
#    was world-writable, after a purge and a manual removal), a folder a user
#    made there and kept, one of root's that another group or anyone could
#    write, a maker's folder that is a link or not root's. The
#    rule fails saying why, and changes nothing: not the link's target, not
#    the user's folder, not the maker's folder it refuses.
victim=$tmp/victim
refused() {  # <case> <word the message must hold> <paths that must stay as they were>...
  local name=$1 word=$2 status
  shift 2
  snapshot "$@" >"$tmp/before"
  status=$(run_rule)
  [ "$status" != 0 ] || fail "$name: the rule accepted it"
  grep -qi -- "$word" "$tmp/err" || fail "$name: the message does not say why ($word): $(cat "$tmp/err")"
  snapshot "$@" >"$tmp/after"
  if ! diff -u "$tmp/before" "$tmp/after" >"$tmp/diff"; then fail "$name: it changed:"; cat "$tmp/diff" >&2; fi
}
make_victim() {
  rm -rf "$victim"
  mkdir -p "$victim/sub"
  touch "$victim/file" "$victim/sub/file"
  chmod -R u=rwX,go=rX "$victim"
  chown -R "$user:$user" "$victim"
}

new_root
make_victim
mkdir -m 1777 "$maker"
ln -s "$victim" "$app"
refused "a link as the settings folder" "enlace" "$victim" "$app"

new_root
mkdir -m 1777 "$maker"
mkdir -m 0755 "$app"
touch "$app/Zeltora.ini"
chown -R "$user:$user" "$app"
refused "a folder a user made" "$user" "$app"

new_root
mkdir -m 1777 "$maker"
mkdir -m 2770 "$app"
chgrp "$user" "$app"
refused "a root's folder of a user's group" "zeltora" "$app"

new_root
mkdir -m 1777 "$maker"
mkdir -m 0777 "$app"
refused "a root's folder open to all" "zeltora" "$app"

new_root
make_victim
ln -s "$victim" "$maker"
refused "a link as the maker's folder" "enlace" "$victim" "$maker"

new_root
mkdir -m 0755 "$maker"
chown "$user:$user" "$maker"
refused "a maker's folder of a user" "$user" "$maker"

new_root
touch "$maker"
refused "a file as the maker's folder" "carpeta" "$maker"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "settings-folder test: the rule makes and mends the folders, follows no link and adopts no folder it did not make"
