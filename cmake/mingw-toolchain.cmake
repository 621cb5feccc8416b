# Shared part of the mingw-w64 toolchains: the caller sets DOZ_MINGW_TRIPLE first. The -posix
# compilers give std::thread and friends; the runtime is linked in statically, so a program file
# runs with no DLL of the compiler beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${DOZ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DOZ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DOZ_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${DOZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# pkg-config looks in the target's tree only, never at the build machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${DOZ_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
