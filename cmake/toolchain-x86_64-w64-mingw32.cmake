# 64-bit Windows with Debian's mingw-w64 (the -posix compilers), runtime linked in statically.
set(DOZ_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
