#!/bin/sh
# zel_case_result --batch over a batch's logs: it fails, naming them, exactly
# when a case of the batch failed, left no result or left one without its
# result line; a skipped case is no failure.
set -u
reporter="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
program="$dir/program"
: >"$program"
touch -d '2000-01-01' "$program"
mkdir "$dir/results"
printf 'A.passes\nB.skips\nC.other\n' >"$dir/cases"
printf '[ RUN      ] A.passes\n[       OK ] A.passes (1 ms)\n' >"$dir/results/A.passes.log"
printf '[ RUN      ] B.skips\n[  SKIPPED ] B.skips (0 ms)\n' >"$dir/results/B.skips.log"

failures=0
# name | what C.other's log holds ("-" for no log) | expected exit | text the output must hold
check() {
  name="$1" log="$2" want="$3" text="$4"
  rm -f "$dir/results/C.other.log"
  [ "$log" = "-" ] || printf '%b' "$log" >"$dir/results/C.other.log"
  out="$("$reporter" --batch "$dir/cases" "$dir/results" "$program")"
  rc=$?
  if [ "$rc" != "$want" ] || ! printf '%s' "$out" | grep -qF -- "$text"; then
    echo "FAILED: $name: exit $rc (want $want), output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}
check "every case passed or skipped" '[       OK ] C.other (2 ms)\n' 0 "passed or was skipped (3)"
check "a case failed" 'boom\n[  FAILED  ] C.other (2 ms)\n' 1 "  C.other"
check "a case left no result" - 1 "1 of the 3 cases"
check "a case stopped before its result line" '[ RUN      ] C.other\n' 1 "  C.other"
out="$("$reporter" --batch "$dir/nowhere" "$dir/results" "$program")"
if [ $? = 1 ]; then echo "ok: an unreadable list of cases"; else echo "FAILED: an unreadable list of cases passed"; failures=$((failures + 1)); fi
[ "$failures" = 0 ]
