# 64-bit Windows programs, run by Wine's wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RESCASE_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
