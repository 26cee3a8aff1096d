# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, the POSIX-threads variant
# (std::thread and std::mutex through winpthreads). Everything is linked statically, so
# crisis.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CRISIS_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CRISIS_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CRISIS_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${CRISIS_MINGW}-windres)
set(CMAKE_STRIP ${CRISIS_MINGW}-strip CACHE FILEPATH "The MinGW-w64 strip")
set(CMAKE_OBJDUMP ${CRISIS_MINGW}-objdump CACHE FILEPATH "The MinGW-w64 objdump")

# Libraries and headers come from the MinGW-w64 tree only; programs (python3, tmux, wine) from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CRISIS_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT EXISTS /usr/bin/${CMAKE_CXX_COMPILER})
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} not found: apt-get install g++-mingw-w64-x86-64-posix "
                      "(tools/install-deps --windows)")
endif()
