# Shared part of the MinGW-w64 cross toolchains; the including file sets
# RESCASE_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix variants: the win32 thread model of Debian's default MinGW
# compilers has no std::thread.
set(CMAKE_C_COMPILER ${RESCASE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RESCASE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RESCASE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RESCASE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the programs run as they are, under Wine or on a Windows
# machine, with no MinGW DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine)
