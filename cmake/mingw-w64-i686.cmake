# Cross build for 32-bit Windows with Debian's MinGW-w64 (POSIX threads):
# compiled so that the 32-bit layout of the plug-in interface is checked.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LYRENA_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
