#!/usr/bin/env bash
# rescase-cli.exe on a console: run on a terminal, Wine gives it a console,
# which shows the terminal what the program wrote through the wide console
# API. Chinese comes out right only that way: bytes written to a console
# would be read in its code page.
# usage: console_test.sh RUN_UNDER_WINE RESCASE_CLI.exe
set -euo pipefail
wrapper=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/资源/Values"
: >"$work/资源/Values/Strings.XML"
folder="Z:${work//\//\\}\\资源"

"$wrapper" --start-server
# script gives the program a terminal and writes what the terminal showed.
script -qec "$(printf '%q ' "$wrapper" --console "$program" --verbose "$folder")" "$work/terminal" >/dev/null
# Without the console's cursor sequences and carriage returns.
shown=$(sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$work/terminal" | grep -v '^Script ' || true)
expected="$folder\\Values\\Strings.XML -> strings.xml
$folder\\Values -> values"
summary="$folder: renamed 2, refused 0, "

if [ "$(head -n 2 <<<"$shown")" != "$expected" ] || ! grep -qF "$summary" <<<"$shown"; then
  echo "the terminal showed:"; cat -A <<<"$shown"
  echo "expected:"; echo "$expected"; echo "$summary..."
  exit 1
fi
[ -e "$work/资源/values/strings.xml" ] || { echo "the tree was not converted"; exit 1; }
echo "$shown"
