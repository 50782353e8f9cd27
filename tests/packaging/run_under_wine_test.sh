#!/usr/bin/env bash
# run-under-wine repeats a run only when Wine itself died of a Linux signal,
# once, and says so; whatever the program did is the result as it is. Wine is
# a stub here that plays each run from a plan: only a stub dies of a signal
# on demand.
# usage: run_under_wine_test.sh RUN_UNDER_WINE
set -uo pipefail
run_under_wine=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# One line of the plan per run of the program: "exit N" after it printed, or
# "signal NAME" when Wine dies after the program printed. Calls that set up
# the prefix (wine reg, wineboot, wineserver) just succeed.
cat >"$work/bin/wine" <<'STUB'
#!/usr/bin/env bash
[ "$1" = reg ] && exit 0
ulimit -c 0
echo run >>"$STUB_RUNS"
read -r what value < <(sed -n "$(wc -l <"$STUB_RUNS")p" "$STUB_PLAN")
[ "$what" = silent ] && exit 0
echo "[  PASSED  ] 1 test."
[ "$what" = signal ] && kill -s "$value" $$
exit "$value"
STUB
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineboot"
cp "$work/bin/wineboot" "$work/bin/wineserver"
chmod +x "$work/bin"/*

failures=0
# plan (runs separated by ";") | expected status | expected runs | a retry said on stderr
while IFS='|' read -r plan expected_status expected_runs retry_said; do
  rm -f "$work/runs" "$work/stderr"
  tr ';' '\n' <<<"$plan" >"$work/plan"
  PATH="$work/bin:$PATH" WINEPREFIX="$work/prefix" STUB_RUNS="$work/runs" STUB_PLAN="$work/plan" \
    "$run_under_wine" test.exe --gtest_brief >/dev/null 2>"$work/stderr"
  status=$?
  runs=$(wc -l <"$work/runs")
  said=no
  grep -q "Wine itself was killed by signal .* running test.exe; running it once more" "$work/stderr" && said=yes
  if [ "$status" != "$expected_status" ] || [ "$runs" != "$expected_runs" ] || [ "$said" != "$retry_said" ]; then
    echo "plan '$plan': status $status, $runs runs, retry said: $said;" \
         "expected $expected_status, $expected_runs, $retry_said"
    cat "$work/stderr"
    failures=$((failures + 1))
  fi
done <<'CASES'
exit 0|0|1|no
signal SEGV;exit 0|0|2|yes
signal KILL;exit 1|1|2|yes
signal SEGV;signal SEGV|139|2|yes
exit 139|139|1|no
exit 5|5|1|no
exit 1|1|1|no
silent|125|1|no
CASES
exit "$failures"
