# 32-bit Windows programs. Running them needs Debian's wine32 (i386
# multiarch); without it Wine exits 0 having run nothing, which
# run-under-wine turns into a failure.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(RESCASE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
