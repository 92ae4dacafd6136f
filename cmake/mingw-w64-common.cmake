# Shared part of the MinGW-w64 toolchain files: the -posix compilers (C++
# threads), the target's own libraries only, and static runtimes so that
# the DLL and the tool need nothing beside them but system DLLs.
set(CMAKE_C_COMPILER ${LYRENA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LYRENA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LYRENA_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${LYRENA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib linked in, not beside the DLL.
set(ZLIB_USE_STATIC_LIBS ON)
