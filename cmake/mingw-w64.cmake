# CMake toolchain file: cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers
# (posix thread model, so std::thread and std::mutex work), and runs the Windows programs that
# CTest starts through wine.
#
#   scripts/setup scripts/packages-windows.txt
#   prefix=$(scripts/windows-libs)            # builds or reuses the static Windows libraries
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DVELD_WINDOWS_PREFIX="$prefix"
#
# VELD_WINDOWS_PREFIX is where scripts/windows-libs installed mpg123, syn123, libjpeg-turbo and
# kissfft; it defaults to the same place that script uses. pkg-config looks there only, never at
# the Linux .pc files. Link with -static: a program missing its runtime DLLs exits under wine
# with status 53 and prints nothing.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELD_MINGW_TRIPLE}-windres)

# The library prefix: an explicit -D wins, then the environment, then scripts/windows-libs' default.
if(NOT VELD_WINDOWS_PREFIX)
  if(DEFINED ENV{VELD_WINDOWS_PREFIX} AND NOT "$ENV{VELD_WINDOWS_PREFIX}" STREQUAL "")
    set(_veld_prefix "$ENV{VELD_WINDOWS_PREFIX}")
  elseif(DEFINED ENV{VELD_WINDOWS_CACHE} AND NOT "$ENV{VELD_WINDOWS_CACHE}" STREQUAL "")
    set(_veld_prefix "$ENV{VELD_WINDOWS_CACHE}/prefix")
  else()
    set(_veld_prefix "$ENV{HOME}/.cache/veld-windows/prefix")
  endif()
  set(VELD_WINDOWS_PREFIX "${_veld_prefix}" CACHE PATH
      "Prefix holding the static Windows libraries built by scripts/windows-libs")
endif()
# try_compile projects read this file again: hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELD_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VELD_MINGW_TRIPLE} "${VELD_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_PREFIX_PATH "${VELD_WINDOWS_PREFIX}")

# pkg-config (FindPkgConfig and the pkg-config that CMake starts) sees the Windows .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "${VELD_WINDOWS_PREFIX}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# CTest and try_run start Windows programs through wine. scripts/wine-env supplies the prefix
# outside the repository, quiet logging and Xvfb when there is no DISPLAY; plain wine is the
# fallback. On Debian 12 /usr/bin/wine runs the 64-bit loader when wine32 is not installed.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  get_filename_component(_veld_wine_env "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-env" ABSOLUTE)
  if(EXISTS "${_veld_wine_env}")
    set(CMAKE_CROSSCOMPILING_EMULATOR "${_veld_wine_env};wine" CACHE STRING
        "Runs Windows programs on the build machine")
  else()
    find_program(VELD_WINE NAMES wine wine64)
    if(VELD_WINE)
      set(CMAKE_CROSSCOMPILING_EMULATOR "${VELD_WINE}" CACHE STRING
          "Runs Windows programs on the build machine")
    endif()
  endif()
endif()
