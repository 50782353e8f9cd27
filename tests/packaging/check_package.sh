#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it the way Debian
# does: lintian shows nothing (no error, no warning), it holds exactly the files a user needs, and
# rescase-cli runs from a scratch root the package was unpacked into.
# usage: check_package.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 app_id=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/rescase_"$version"_*.deb)

expected="./usr/bin/rescase
./usr/bin/rescase-cli
./usr/share/applications/$app_id.desktop
./usr/share/doc/rescase/changelog.gz
./usr/share/doc/rescase/copyright
./usr/share/icons/hicolor/128x128/apps/$app_id.png
./usr/share/icons/hicolor/16x16/apps/$app_id.png
./usr/share/icons/hicolor/256x256/apps/$app_id.png
./usr/share/icons/hicolor/32x32/apps/$app_id.png
./usr/share/icons/hicolor/48x48/apps/$app_id.png
./usr/share/icons/hicolor/64x64/apps/$app_id.png
./usr/share/icons/hicolor/scalable/apps/$app_id.svg
./usr/share/man/man1/rescase-cli.1.gz
./usr/share/man/man1/rescase.1.gz
./usr/share/metainfo/$app_id.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "the package holds other files than expected:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libc6 fonts-wqy-microhei; do
  grep -q "$needed" <<<"$depends" || { echo "Depends lacks $needed: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-translations-l10n ] || { echo "Recommends lacks qt6-translations-l10n"; exit 1; }

dpkg -x "$deb" "$work/root"
"$work/root/usr/bin/rescase-cli" --version | grep -q "$version" || { echo "rescase-cli --version from the package failed"; exit 1; }

# Nothing that lintian shows by default: no error, no warning. Its own
# temporary files, which it leaves behind, go to the scratch folder.
tags=$(TMPDIR="$work" lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$tags" ] || { echo "lintian: $tags"; exit 1; }
echo "package $deb: contents, dependencies, rescase-cli --version and lintian all pass"
