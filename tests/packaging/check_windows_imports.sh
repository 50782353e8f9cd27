#!/usr/bin/env bash
# Checks that each Windows program runs as it is, on any Windows: it imports
# only the system's own DLLs (no MinGW runtime beside it), and says how big it
# is, built and stripped as the zip holds it.
# usage: check_windows_imports.sh OBJDUMP STRIP PROGRAM.exe...
set -euo pipefail
objdump=$1 strip=$2
shift 2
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
  "$strip" -o "$work/stripped.exe" "$program"
  echo "$(basename "$program"): $(stat -c %s "$program") bytes, $(stat -c %s "$work/stripped.exe") stripped;" \
       "imports $(tr '\n' ' ' <<<"$dlls")"
done
exit "$status"
