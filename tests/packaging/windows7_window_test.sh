#!/usr/bin/env bash
# The window opens and is laid out under Wine posing as Windows 7 SP1, in a
# Wine prefix of the test's own (winecfg -v win7), where a program that
# imports a call newer than Windows 7 would still load: that the imports are
# all there is windows_programs_import_only_what_windows_7_has's part.
# usage: windows7_window_test.sh RUN_UNDER_WINE FORM_TEST.exe
set -uo pipefail
run_under_wine=$1 form_test=$2
work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$work" "$WINEPREFIX.lock" "$WINEPREFIX-home"' EXIT

"$run_under_wine" --console winecfg -v win7 >/dev/null 2>&1 || { echo "winecfg -v win7 failed"; exit 1; }
version=$("$run_under_wine" --console cmd /c ver 2>/dev/null | tr -d '\r')
grep -q "Windows 6.1.7601" <<<"$version" || { echo "the prefix is not Windows 7 SP1: $version"; exit 1; }
echo "the prefix says: $(grep -m1 Windows <<<"$version")"
"$run_under_wine" "$form_test" --gtest_filter='Form1Test.IsLaidOutAsTheTableSays:Dpi.*'
