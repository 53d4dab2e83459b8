# Cross build for the host's platform: 32-bit Windows with Debian's MinGW-w64
# (POSIX threads, so std::thread and std::mutex work as on Linux).
# scripts/windows/build.sh keeps a copy of this file per architecture beside
# the dependencies it built, with the line below set: i686 (the ERP's, the
# default) or x86_64 (the 64-bit twin that proves the code under Wine on a
# machine that cannot run 32-bit programs).
set(R08_WINDOWS_ARCH i686)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${R08_WINDOWS_ARCH})
set(R08_MINGW ${R08_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${R08_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${R08_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${R08_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${R08_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# scripts/windows/build.sh keeps a copy of this file beside the prefix that
# holds the dependencies it built (Qt among them): search there as well.
get_filename_component(R08_TOOLCHAIN_DIR "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
list(APPEND CMAKE_FIND_ROOT_PATH "${R08_TOOLCHAIN_DIR}/prefix")
