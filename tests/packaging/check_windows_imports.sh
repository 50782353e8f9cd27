#!/usr/bin/env bash
# Checks that each Windows program runs as it is, on every Windows from 7 SP1
# on: it imports only the system's own DLLs (no MinGW runtime beside it) and
# none of the functions that LACKS (windows7_lacks.txt) lists as newer than
# Windows 7; and says how big it is, built and stripped as the zip holds it.
# usage: check_windows_imports.sh OBJDUMP STRIP LACKS PROGRAM.exe...
set -euo pipefail
objdump=$1 strip=$2 lacks=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Windows' own DLLs and the API sets that stand for them; matched without
# regard to case, as Windows matches DLL names.
system_dlls='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|comctl32|comdlg32|advapi32|shlwapi|uxtheme|shcore|msvcrt|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'

status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$dlls" ] || { echo "$program: objdump lists no imports"; status=1; continue; }
  while read -r dll; do
    grep -qiE "$system_dlls" <<<"$dll" || { echo "$program imports $dll, which Windows does not have"; status=1; }
  done <<<"$dlls"
  # "dll function" per import, the DLL in lower case as Windows matches it.
  "$objdump" -p "$program" | awk '
    /^[[:space:]]*DLL Name:/ { dll = tolower($3); next }
    /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ && dll != "" { print dll, $3 }' >"$work/imports"
  [ -s "$work/imports" ] || { echo "$program: objdump lists no imported functions"; status=1; continue; }
  while read -r dll function _; do
    case "$dll" in '#'* | '') continue ;; esac
    dll=${dll,,}
    if [ "$function" = '*' ]; then
      found=$(grep "^$dll " "$work/imports" | head -n 1 || true)
    else
      found=$(grep -x "$dll $function" "$work/imports" || true)
    fi
    [ -z "$found" ] || { echo "$program imports $found, which Windows 7 does not have"; status=1; }
  done <"$lacks"
  "$strip" -o "$work/stripped.exe" "$program"
  echo "$(basename "$program"): $(stat -c %s "$program") bytes, $(stat -c %s "$work/stripped.exe") stripped;" \
       "imports $(tr "\n" " " <<<"$dlls")($(wc -l <"$work/imports") functions)"
done
exit "$status"
