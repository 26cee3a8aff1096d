# The web download (tools/dist): Emscripten's toolchain, with no path of the build in what the
# compiler writes down.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
