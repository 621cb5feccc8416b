# Fails when the program file PROGRAM holds a test hook: run as
#   cmake -DNM=<nm> -DPROGRAM=<program file> -P no_test_hooks.cmake
# The hooks are compiled under DOZ_TEST_HOOKS into test and benchmark builds only. A missing nm,
# or one that reads no symbols, fails the check: it never passes without looking.
set(hooks
  # The simulator's faults and look inside (lib/ketrix/simulator/simulator_faults.h).
  KetrixFailNextCalls KetrixFreezeAxis KetrixSetFollowingErrorOffset KetrixSetExtraReadDelay
  KetrixDelayRead KetrixSetUnresponsive KetrixClearFaults KetrixAxisSnapshot
  # File replacement's injected failures (lib/initext/atomic_file.h).
  SetReplaceFileFaults
  # The Qt backend's moved program file and first-tick note (platform/qt files.cpp, timers.cpp).
  SetModulePath NoteFirstTick)

execute_process(COMMAND "${NM}" -C "${PROGRAM}" RESULT_VARIABLE failed OUTPUT_VARIABLE symbols
                ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "nm (${NM}) could not read ${PROGRAM}: ${failed} ${errors}")
endif()
# The entry is in every build of the program: without it nm saw no symbols to check.
if(NOT symbols MATCHES "WinMain")
  message(FATAL_ERROR "nm found no symbols in ${PROGRAM}: nothing to check")
endif()

set(found "")
foreach(hook IN LISTS hooks)
  if(symbols MATCHES "[^A-Za-z0-9_]${hook}[^A-Za-z0-9_]")
    list(APPEND found ${hook})
  endif()
endforeach()
# The first-tick note is known by the variable it reads, even where its function is inlined.
file(STRINGS "${PROGRAM}" first_tick REGEX "DOZ_FIRST_TICK_FILE")
if(first_tick)
  list(APPEND found DOZ_FIRST_TICK_FILE)
endif()
if(found)
  message(FATAL_ERROR "test hooks in ${PROGRAM}: ${found}")
endif()
message(STATUS "no test hooks in ${PROGRAM}")
