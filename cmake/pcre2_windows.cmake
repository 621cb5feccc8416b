# PCRE2 for the Windows builds: Debian has it for Linux only, so the build compiles Debian's own
# source package (bookworm's 10.42-1, fetched once per build folder by
# scripts/fetch-debian-source) with the build's compiler, as a static library. Defines the target
# doz_pcre2; without the sources (no network, say) it says so and defines nothing.
set(DOZ_PCRE2_DEBIAN_VERSION 10.42-1)
set(DOZ_PCRE2_SOURCE "" CACHE PATH "PCRE2's sources; empty: fetch Debian's into the build folder")

set(doz_pcre2_source ${DOZ_PCRE2_SOURCE})
if(NOT doz_pcre2_source)
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-debian-source pcre2 ${DOZ_PCRE2_DEBIAN_VERSION}
            ${CMAKE_BINARY_DIR}/debian-sources
    OUTPUT_VARIABLE doz_pcre2_source OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE doz_pcre2_fetched)
  if(NOT doz_pcre2_fetched EQUAL 0)
    set(doz_pcre2_source "")
  endif()
endif()
if(NOT doz_pcre2_source OR NOT EXISTS ${doz_pcre2_source}/src/pcre2.h.generic)
  message(WARNING "No PCRE2 sources for this build: the scenario runner and its tests are left "
                  "out. Set DOZ_PCRE2_SOURCE or let scripts/fetch-debian-source reach Debian.")
  return()
endif()

include(ExternalProject)
set(doz_pcre2_prefix ${CMAKE_BINARY_DIR}/pcre2)
set(doz_pcre2_library ${doz_pcre2_prefix}/lib/libpcre2-8.a)
ExternalProject_Add(doz_pcre2_build
  SOURCE_DIR ${doz_pcre2_source}
  BINARY_DIR ${CMAKE_BINARY_DIR}/pcre2-build
  INSTALL_DIR ${doz_pcre2_prefix}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
             -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
             -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF
             -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2GREP=OFF
             -DPCRE2_BUILD_TESTS=OFF
  BUILD_BYPRODUCTS ${doz_pcre2_library})

file(MAKE_DIRECTORY ${doz_pcre2_prefix}/include)
add_library(doz_pcre2 STATIC IMPORTED GLOBAL)
set_target_properties(doz_pcre2 PROPERTIES
  IMPORTED_LOCATION ${doz_pcre2_library}
  INTERFACE_INCLUDE_DIRECTORIES ${doz_pcre2_prefix}/include
  INTERFACE_COMPILE_DEFINITIONS PCRE2_STATIC)
add_dependencies(doz_pcre2 doz_pcre2_build)
