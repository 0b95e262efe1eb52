#!/usr/bin/env bash
# scripts/setup: its table names the packages that really bring each thing,
# and its check names the package of what a configure or a test run misses.
# Missing things are simulated on this machine, where everything is installed:
# CMake is told to ignore a folder, pkg-config to search a copy without one
# module, and PATH leaves out a program.
set -euo pipefail
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# 1. Every file and program of the table belongs to its package or to one the
#    package depends on. The packages a package depends on, to a depth of three (dpkg's own records).
closure() {
  local level=($1) next all=$1 p
  for _ in 1 2 3; do
    next=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' "${level[@]}" 2>/dev/null |
      tr ',|' '\n\n' | sed -E 's/\(.*//; s/:any//; s/ //g' | grep -v '^$' | sort -u || true)
    level=()
    for p in $next; do grep -qxF "$p" <<<"$all" || { all+=$'\n'"$p"; level+=("$p"); }; done
    [ "${#level[@]}" -gt 0 ] || break
  done
  echo "$all"
}
paths_of() {
  local t=$1 name=${1#*:} p
  case "$t" in
    program:/*) echo "$name" ;;
    program:*) p=$(command -v "$name") && readlink -f "$p" ;;
    file:/*) compgen -G "$name" || true ;;
    file:*) echo "/usr/include/$name" ;;
    lib:*) compgen -G "/usr/lib/*/lib$name.so" || true ;;
    pc:*) compgen -G "/usr/lib/*/pkgconfig/$name.pc" || compgen -G "/usr/share/pkgconfig/$name.pc" || true ;;
    cmake:*::*) ;;  # an imported target
    cmake:*) compgen -G "/usr/lib/*/cmake/$name/${name}Config.cmake" ||
               compgen -G "/usr/lib/*/cmake/$name/$name-config.cmake" || true ;;  # none: a module of CMake's own
  esac
}
# "package<TAB>token<TAB>path" for every file the table's things are found in.
while IFS=$'\t' read -r package tokens; do
  for t in $tokens; do
    for p in $(paths_of "$t"); do printf '%s\t%s\t%s\n' "$package" "$t" "$p"; done
  done
done < <(scripts/setup --table) >"$tmp/found"
# One dpkg call for all of them: "path<TAB>owner".
cut -f3 "$tmp/found" | xargs dpkg -S 2>/dev/null | sed -E 's/^([^:]+)(:[a-z0-9]+)?: (.*)$/\3\t\1/' >"$tmp/owners" || true
checked=0
declare -A closures
while IFS=$'\t' read -r package t p; do
  checked=$((checked + 1))
  o=$(awk -F '\t' -v p="$p" '$1 == p { print $2; exit }' "$tmp/owners")
  [ "$o" = "$package" ] && continue
  [ -n "${closures[$package]:-}" ] || closures[$package]=$(closure "$package")
  if ! grep -qxF "${o:-none}" <<<"${closures[$package]}"; then
    fail "$t ($p) comes from '${o:-no package}', not from $package"
  fi
done <"$tmp/found"
[ "$checked" -gt 30 ] || fail "only $checked files of the table were found on this machine"

# 2. Real configures in a scratch folder, each missing one thing, in parallel.
#    a) Qt 6 OpenGL's CMake package (Qt Charts needs it) and the report tests' PDF reader.
mkdir "$tmp/bin"
for f in /usr/bin/* /usr/sbin/*; do
  case "${f##*/}" in pdftotext | pdfinfo) ;; *) ln -sf "$f" "$tmp/bin/" ;; esac
done
PATH="$tmp/bin" ZEL_CHECK_CMAKE_ARGS="-DCMAKE_IGNORE_PATH=$(compgen -G '/usr/lib/*/cmake/Qt6OpenGL')" \
  scripts/setup --check >"$tmp/a.out" 2>&1 &
a=$!
#    b) the Firebird headers (CMake ignores the whole include folder).
ZEL_CHECK_CMAKE_ARGS="-DCMAKE_IGNORE_PATH=/usr/include" scripts/setup --check >"$tmp/b.out" 2>&1 &
b=$!
#    c) the espeak-ng pkg-config module.
mkdir "$tmp/pc"
for f in /usr/lib/*/pkgconfig/*.pc /usr/share/pkgconfig/*.pc; do
  [ "${f##*/}" = espeak-ng.pc ] || ln -sf "$f" "$tmp/pc/"
done
PKG_CONFIG_LIBDIR="$tmp/pc" scripts/setup --check >"$tmp/c.out" 2>&1 &
c=$!

expect() {  # <pid> <output> <package>... : the check failed and named exactly these packages
  local pid=$1 out=$2 named
  shift 2
  if wait "$pid"; then fail "$out: the check passed"; fi
  named=$(grep -o 'Debian package [^ ,)]*' "$out" | awk '{print $3}' | sort -u | tr '\n' ' ')
  if [ "$named" != "$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')" ]; then
    fail "$out named '$named', not '$*':"
    cat "$out" >&2
  fi
}
expect "$a" "$tmp/a.out" libqt6opengl6-dev poppler-utils
expect "$b" "$tmp/b.out" firebird-dev
expect "$c" "$tmp/c.out" libespeak-ng-dev

# 3. A log that names something no row brings says so.
printf 'CMake Error at x.cmake:1 (find_package):\n  Could NOT find ZelNoSuchThing (missing: X)\n' >"$tmp/unknown.log"
if scripts/setup --explain "$tmp/unknown.log" 2>"$tmp/unknown.out"; then fail "an unknown package passed"; fi
grep -q 'cmake:ZelNoSuchThing (no package' "$tmp/unknown.out" || fail "unknown: $(cat "$tmp/unknown.out")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "setup check: the table's $checked files belong to their packages; missing things name their packages"
