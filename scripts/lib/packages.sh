# Sourced by the set-up scripts: installs Debian packages that are missing.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ensure_packages NAME...: installs those of the named packages that are not
# installed yet, without questions; the package lists are refreshed only then.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]}"
  # A package of another architecture (wine32:i386) needs it added first.
  for package in "${missing[@]}"; do
    case "$package" in
      *:*) dpkg --print-foreign-architectures | grep -qx "${package#*:}" ||
             as_root dpkg --add-architecture "${package#*:}" ;;
    esac
  done
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and testing the core needs.
CORE_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev exfatprogs exfat-fuse fuse3 util-linux)

# What the tests of rescase-cli need besides the core's: a JSON parser to
# read its output back, git for a real repository to convert around, and
# strace to make its system calls fail in the fault sweep.
CLI_PACKAGES=(nlohmann-json3-dev git strace)

# What the window needs to build, show its Chinese texts and render its icon,
# and what the screenshot needs: a virtual X display and a screen grabber.
UI_PACKAGES=(qt6-base-dev qt6-qpa-plugins fonts-wqy-microhei librsvg2-bin xvfb xauth x11-utils imagemagick)

# What building the Debian package and checking the installed files needs.
PACKAGING_PACKAGES=(dpkg-dev file binutils gzip desktop-file-utils appstream lintian)

# What configuring and building the default preset needs: the programs and
# every test of theirs, whose packages CMake looks for when it configures.
BUILD_PACKAGES=("${CORE_PACKAGES[@]}" "${CLI_PACKAGES[@]}" "${UI_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}")

# What cross-building for Windows and running the tests under Wine needs:
# the -posix MinGW-w64 compilers (std::thread), GoogleTest's sources for the
# cross compiler, 64- and 32-bit Wine (wine32 from i386 multiarch, over
# 1 GiB), the icon's tools, the Chinese font that the prefix links, and a
# virtual X display for the window's tests.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386
                  librsvg2-bin imagemagick fonts-wqy-microhei xvfb xauth)

# What scripts/bench needs beyond the build: the peers it times and GNU
# time for peak memory.
BENCH_PACKAGES=(python3 rename findutils time)

# What scripts/package needs beyond the Debian package for the Windows zips:
# the -posix MinGW-w64 compilers and their binutils.
WINDOWS_ZIP_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686)
