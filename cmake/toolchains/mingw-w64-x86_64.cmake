# Cross build for 64-bit Windows with Debian's MinGW-w64, in its POSIX-threads flavour
# (the one whose C++ library has std::thread and std::mutex).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#         -DTONEGRAFT_MINGW_SYSROOT=<folder with the static libpng and libjpeg>
#         -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER  ${_triple}-windres)

# Libraries and headers come from MinGW's own tree and our sysroot, never from the
# build machine; programs (juceaide, awk) run on the build machine.
set(TONEGRAFT_MINGW_SYSROOT "" CACHE PATH "Extra MinGW sysroot with static libpng and libjpeg")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TONEGRAFT_MINGW_SYSROOT)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${TONEGRAFT_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C and C++ runtimes and winpthread statically, so that the module and
# programs need nothing but Windows' own DLLs.
set(_static "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_static}")

# Release binaries ship without the debug information of the static runtimes.
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT    "-s")

# MinGW's zlib comes as both libz.a and an import library; take the archive.
set(ZLIB_USE_STATIC_LIBS ON)
