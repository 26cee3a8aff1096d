# Writes NOTICES.txt: what crisis.exe holds from others, and their copyright files in full.
# cmake -DOUTPUT=file -DSOURCES="a;b" -P notices.cmake
set(text "crisis.exe holds code from others, linked into it statically:

- the MinGW-w64 runtime (its C runtime start-up and library parts, and winpthreads, which
  std::thread runs on), under the licences listed in its copyright file below;
- GCC's runtime libraries (libstdc++ and libgcc), under the GNU General Public License with
  the GCC Runtime Library Exception, listed in the second copyright file below;
- zlib, the compression library (its raw deflate makes and reads the links of shared games),
  under the zlib licence, in the third copyright file below.

These are the copyright files of the Debian packages crisis.exe was built with.
")
foreach(source ${SOURCES})
  file(READ ${source} body)
  string(APPEND text "\n==== ${source}\n\n${body}")
endforeach()
file(WRITE ${OUTPUT} "${text}")
