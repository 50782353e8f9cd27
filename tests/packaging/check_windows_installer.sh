#!/usr/bin/env bash
# The Windows packages of a build as a user gets them, in a Wine prefix of
# the test's own: make-installer signs with a throwaway self-signed
# certificate, the signatures and SHA256SUMS verify; msiexec installs into
# Program Files with a Start-menu shortcut that starts rescase.exe and an
# entry in the installed programs; the installed rescase-cli.exe converts a
# tree and both programs carry the version; msiexec /x leaves nothing; a
# lower version installed first is replaced, leaving one copy.
# usage: check_windows_installer.sh RUN_UNDER_WINE BUILD_DIR RESOURCES_TEST.exe VERSION MAKER
set -euo pipefail
run_under_wine=$1 build=$2 resources_test=$3 version=$4 maker=$5
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work" "$WINEPREFIX.lock" "$WINEPREFIX-home"' EXIT
fail() { echo "$*" >&2; exit 1; }
wine() { "$run_under_wine" --console "$@"; }

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=rescase test signer" 2>/dev/null
"$source_dir/packaging/windows/make-installer" "$build" "$work/out" --sign "$work/cert.pem" "$work/key.pem" >/dev/null
"$source_dir/packaging/windows/make-installer" "$build" "$work/old" --version 0.9.0 >/dev/null
msi=$(ls "$work"/out/rescase-"$version"-windows-*.msi)
zip=$(ls "$work"/out/rescase-"$version"-windows-*.zip)
old_msi=$(ls "$work"/old/rescase-0.9.0-windows-*.msi)

# Signatures: the MSI and both programs in the zip.
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
for signed in "$msi" "$work"/unzipped/*/rescase.exe "$work"/unzipped/*/rescase-cli.exe; do
  osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log"; fail "the signature of $(basename "$signed") does not verify"; }
done
(cd "$work/out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(wc -l <"$work/out/SHA256SUMS")" -eq 2 ] || fail "SHA256SUMS lists other files than the zip and the MSI"

case "$msi" in
  *-x64.msi) program_files='C:\Program Files' view=64 ;;
  *) program_files='C:\Program Files (x86)' view=32 ;;
esac
installed="$(wine winepath -u "$program_files\\rescase" 2>/dev/null | tr -d '\r')"
windows_path() { wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# The entries of the installed programs' list named rescase, in both
# registry views (a 32-bit installer's is in the 32-bit one): "VERSION
# MAKER" lines.
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
installed_entries() {
  for v in 32 64; do wine reg query "$uninstall_key" /s /reg:$v 2>/dev/null; done | tr -d '\r' | awk '
    /^HKEY_/ { if (name == "rescase") print shown, maker; name = shown = maker = "" }
    $1 == "DisplayName" { name = $3 }
    $1 == "DisplayVersion" { shown = $3 }
    $1 == "Publisher" { maker = $0; sub(/^ *Publisher +REG_SZ +/, "", maker) }
    END { if (name == "rescase") print shown, maker }'
}
installed_versions() { installed_entries | cut -d" " -f1; }
shortcuts() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/rescase.lnk' 2>/dev/null; }
leftovers() {
  [ ! -e "$installed" ] || find "$installed"
  shortcuts
  installed_versions | sed 's/^/installed programs list: rescase /'
  for v in 32 64; do wine reg query 'HKLM\Software\rescase' /reg:$v >/dev/null 2>&1 && echo "HKLM\\Software\\rescase ($v-bit view)"; done
  true
}

wine msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i failed"
for file in rescase.exe rescase-cli.exe README.txt; do
  [ -f "$installed/$file" ] || fail "$file is not installed in $program_files\\rescase"
done
[ "$(installed_entries)" = "$version $maker" ] || fail "the installed programs list shows: $(installed_entries)"
wine reg query 'HKLM\Software\rescase' /reg:$view >/dev/null 2>&1 || fail "the shortcut's registry value is missing"
shortcut=$(shortcuts)
[ -n "$shortcut" ] || fail "no Start-menu shortcut"

# The installed programs at work: the command line on a tree, the version
# resources, and the window from the shortcut.
mkdir -p "$work/tree/Res/Drawable-HDPI" && echo icon >"$work/tree/Res/Drawable-HDPI/Icon_Big.PNG"
wine "$(windows_path "$installed/rescase-cli.exe")" "$(windows_path "$work/tree/Res")" >"$work/cli.log" 2>&1 ||
  { cat "$work/cli.log"; fail "the installed rescase-cli.exe failed"; }
[ -f "$work/tree/Res/drawable-hdpi/icon_big.png" ] || fail "the installed rescase-cli.exe converted nothing"
RESCASE_PROGRAMS="$program_files\\rescase\\rescase.exe;$program_files\\rescase\\rescase-cli.exe" \
  WINEPATH= "$run_under_wine" "$resources_test" >"$work/resources.log" 2>&1 ||
  { cat "$work/resources.log"; fail "the installed programs' resources are wrong"; }
wine start /unix "$shortcut" >/dev/null 2>&1
started=no
for _ in $(seq 100); do
  if pgrep -f -x "$(sed 's/[\\()]/\\&/g' <<<"$program_files\\rescase\\rescase.exe")" >/dev/null; then started=yes; break; fi
  sleep 0.2
done
[ "$started" = yes ] || fail "the Start-menu shortcut did not start $program_files\\rescase\\rescase.exe"
wineserver -k  # closes the window; the next msiexec starts the server anew

wine msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x failed"
[ -z "$(leftovers)" ] || fail "msiexec /x left: $(leftovers)"

# An upgrade: the lower version first, then this one.
wine msiexec /i "$(windows_path "$old_msi")" /qn || fail "msiexec /i of version 0.9.0 failed"
[ "$(installed_versions)" = 0.9.0 ] || fail "version 0.9.0 installed shows: $(installed_versions)"
wine msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i over version 0.9.0 failed"
[ "$(installed_versions)" = "$version" ] || fail "after the upgrade the installed programs list shows: $(installed_versions)"
[ "$(shortcuts | wc -l)" -eq 1 ] && [ -f "$installed/rescase.exe" ] || fail "the upgrade left no single installed copy"
wine msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x after the upgrade failed"
[ -z "$(leftovers)" ] || fail "msiexec /x after the upgrade left: $(leftovers)"
echo "$(basename "$msi"): signed, installed, run, upgraded from 0.9.0 and removed without a trace"
