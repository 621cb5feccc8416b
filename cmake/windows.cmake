# The Windows builds (cmake/toolchain-*-w64-mingw32.cmake): what differs from the Linux ones.
# GoogleTest comes from Debian's sources (/usr/src/googletest), built with the same compiler, and
# 64-bit test programs run under Wine through ctest's emulator (scripts/wine-run); 32-bit ones
# are built and linked only, since this machine cannot execute 32-bit code.

set(DOZ_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
if(NOT EXISTS ${DOZ_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${DOZ_GOOGLETEST_SOURCE}: install googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${DOZ_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest keeps its own warning flags; ours (and warnings as errors) are for our code.
foreach(target gtest gtest_main gmock gmock_main)
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "" COMPILE_WARNING_AS_ERROR OFF)
endforeach()
# find_package(GTest) in the test folders then finds these targets.
file(WRITE ${CMAKE_BINARY_DIR}/googletest-config/GTestConfig.cmake
     "# GoogleTest built from source in this tree (cmake/windows.cmake).\n")
set(GTest_DIR ${CMAKE_BINARY_DIR}/googletest-config CACHE PATH "" FORCE)

# Test programs are asked for their tests when ctest runs, never while building: the 32-bit ones
# cannot run here at all.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "AMD64" AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run
      ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
