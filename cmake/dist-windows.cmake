# The Windows download (tools/dist): the Windows build's toolchain, with no path of the build
# and no time in crisis.exe.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
# The linker writes the time it links into a program's header unless told not to.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
