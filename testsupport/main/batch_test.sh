#!/bin/sh
# A batch whose cases run each in a process of their own, a few at a time
# (TestMain.cpp, --zel_jobs): the result it leaves of each case, however the
# case ended, and cases that run at once. $1: the program of BatchFixture.cpp.
set -u
program="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/results" "$dir/marks"
export ZEL_BATCH_FIXTURE_DIR="$dir/marks"
failures=0

# run <jobs ("-": one process after the other)> <case timeout> <cases, one a line>: the batch's run
run() {
  jobs="$1" timeout="$2" cases="$3"
  rm -f "$dir"/marks/* "$dir"/results/*
  printf '%b' "$cases" >"$dir/cases"
  set -- --zel_cases="$dir/cases" --zel_results="$dir/results" --zel_case_timeout="$timeout"
  [ "$jobs" = - ] || set -- "$@" --zel_jobs="$jobs"
  "$program" "$@" >"$dir/out" 2>&1
  rc=$?
  if [ "$rc" != 0 ]; then
    echo "FAILED: the batch ended with $rc:"; cat "$dir/out"; failures=$((failures + 1))
  fi
}
# check <name> <case> <its last result line's start> <text its log holds>
check() {
  name="$1" case="$2" verdict="$3" text="$4"
  log="$dir/results/$case.log"
  last="$(grep -E '^\[ +(OK|FAILED|SKIPPED) +\]' "$log" 2>/dev/null | tail -n 1)"
  if ! printf '%s' "$last" | grep -qF -- "$verdict" || ! grep -qF -- "$text" "$log"; then
    echo "FAILED: $name: last result line '$last' (want '$verdict'), log:"
    cat "$log" 2>/dev/null || echo "(none)"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

run 3 3 'Ends.Passing\nEnds.Failing\nEnds.Skipped\nEnds.Crashing\nEnds.Hanging\nEnds.ExitingBadlyAfterwards\nEnds.Nowhere\n'
check "a case that passes" Ends.Passing "[       OK ]" "Ends.Passing"
check "a case that fails" Ends.Failing "[  FAILED  ]" "failed as it should"
check "a case skipped" Ends.Skipped "[  SKIPPED ]" "skipped as it should"
check "a case that crashes" Ends.Crashing "[  FAILED  ]" "the test program ended during the case: signal 6"
check "a case that hangs" Ends.Hanging "[  FAILED  ]" "the case did not end within 3 s"
check "a program that ends badly after its case" Ends.ExitingBadlyAfterwards "[  FAILED  ]" \
  "the test program ended badly after this case: exit code 3"
check "a case the program does not have" Ends.Nowhere "[  FAILED  ]" "the test program has no such case"

# The same in one process after the other.
run - 3 'Ends.Passing\nEnds.Failing\nEnds.Crashing\nEnds.Hanging\nEnds.ExitingBadlyAfterwards\n'
check "in turn: a case that passes" Ends.Passing "[       OK ]" "Ends.Passing"
check "in turn: a case that fails" Ends.Failing "[  FAILED  ]" "failed as it should"
check "in turn: a case that crashes" Ends.Crashing "[  FAILED  ]" "the test program ended during the case: signal 6"
check "in turn: a case that hangs" Ends.Hanging "[  FAILED  ]" "the case did not end within 3 s"
check "in turn: a program that ends badly after its case" Ends.ExitingBadlyAfterwards "[  FAILED  ]" \
  "the test program ended badly after this case: exit code 3"

run 2 60 'Together.First\nTogether.Second\n'
check "two at a time: run at once" Together.First "[       OK ]" "Together.First"
check "two at a time: run at once (the other)" Together.Second "[       OK ]" "Together.Second"
run 1 60 'Together.First\nTogether.Second\n'
check "one at a time: one after the other" Together.First "[  FAILED  ]" "ran alone"
# As many at a time as $ZEL_TIMED_JOBS says, when the batch is not told.
ZEL_TIMED_JOBS=2 run 0 60 'Together.First\nTogether.Second\n'
check "two at a time, as the machine says: run at once" Together.First "[       OK ]" "Together.First"
ZEL_TIMED_JOBS=1 run 0 60 'Together.First\nTogether.Second\n'
check "one at a time, as the machine says: one after the other" Together.First "[  FAILED  ]" "ran alone"
[ "$failures" = 0 ]
