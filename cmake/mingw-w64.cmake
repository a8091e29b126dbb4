# Cross-building for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The programs are linked statically, C++ runtime and libgcc included, so that each imports only
# the system's DLLs. Libraries built for the target (libpng) are found under DOSNUM_DEPS_PREFIX
# as well as in mingw-w64's own folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_host x86_64-w64-mingw32)
# The win32 thread model: nothing here starts a thread, and it needs no winpthread.
find_program(CMAKE_C_COMPILER NAMES ${mingw_host}-gcc-win32 ${mingw_host}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_host}-g++-win32 ${mingw_host}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_host}-windres)

set(DOSNUM_DEPS_PREFIX "" CACHE PATH "A folder with libraries built for Windows (lib/, include/)")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_host} ${DOSNUM_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first: zlib's package also holds an import library for zlib1.dll.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

