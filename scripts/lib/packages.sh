# Sourced by the set-up scripts: installs Debian packages that are missing.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# missing_packages NAME...: prints those of the named packages that are not
# installed, one a line.
missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
  done
}

# ensure_packages NAME...: installs those of the named packages that are not
# installed yet, without questions; the package lists are refreshed only then.
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]}"
  # A package of another architecture (wine32:i386) needs it added first.
  for package in "${missing[@]}"; do
    case "$package" in
      *:*) dpkg --print-foreign-architectures | grep -qx "${package#*:}" ||
             as_root dpkg --add-architecture "${package#*:}" ;;
    esac
  done
  # Two set-up commands run side by side take turns at apt, which refuses a
  # second client at once instead of waiting.
  as_root flock /var/lock/rescase-packages.lock sh -c '
    apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"' ensure_packages "${missing[@]}"
}

# What building the core and its tests needs: the configure step looks for
# GoogleTest.
CORE_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev)

# What building the tests of rescase-cli needs besides the core's: a JSON
# parser to read its output back.
CLI_PACKAGES=(nlohmann-json3-dev)

# What the window needs to build, show its Chinese texts (Qt's own chooser
# and boxes too) and render its icon.
UI_PACKAGES=(qt6-base-dev qt6-qpa-plugins fonts-wqy-microhei qt6-translations-l10n librsvg2-bin)

# What configuring and building the default preset needs, every test
# program included, and what opening the window needs: scripts/run. gzip
# compresses the man page and the changelog.
BUILD_PACKAGES=("${CORE_PACKAGES[@]}" "${CLI_PACKAGES[@]}" "${UI_PACKAGES[@]}" gzip)

# What building the Debian package needs: cpack's scan of what the programs
# link (dpkg-shlibdeps, file) and strip.
PACKAGING_PACKAGES=(dpkg-dev file binutils)

# What running the tests needs beyond the build: exFAT volumes and mounts,
# git for a real repository to convert around, make for the build with
# Makefiles, and the package with the tools that check the installed files
# (the tests that RESCASE_TEST_PACKAGING adds).
# strace injects system-call errors where a seccomp filter cannot (a call
# that fails only at its second use) and kills the CLI between two steps.
TEST_PACKAGES=(exfatprogs exfat-fuse ntfs-3g fuse3 util-linux git make strace
               "${PACKAGING_PACKAGES[@]}" desktop-file-utils appstream lintian)

# What scripts/screenshot needs: a virtual X display, its list of windows
# and a screen grabber.
SCREENSHOT_PACKAGES=(xvfb xauth x11-utils imagemagick)

# What cross-building for Windows and running the tests under Wine needs:
# the -posix MinGW-w64 compilers (std::thread), GoogleTest's sources for the
# cross compiler, 64- and 32-bit Wine (wine32 from i386 multiarch, over
# 1 GiB), the icon's tools, the Chinese font that the prefix links, and a
# virtual X display for the window's tests.
# The packaging tests of the Windows builds make the zip and the MSI
# (msitools' wixl), sign them with a throwaway certificate (openssl,
# osslsigncode) and install them under Wine, where pgrep sees the window start.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386
                  librsvg2-bin imagemagick fonts-wqy-microhei xvfb xauth wixl msitools osslsigncode openssl procps)

# What scripts/bench needs beyond the build: the peers it times and GNU
# time for peak memory.
BENCH_PACKAGES=(python3 findutils time)

# What scripts/package needs beyond the Debian package for the Windows zips
# and installers: the -posix MinGW-w64 compilers and their binutils,
# ImageMagick for the programs' .ico, wixl for the MSI and osslsigncode for
# the signatures.
WINDOWS_ZIP_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
                      imagemagick wixl osslsigncode)
