# The warnings every target of the game is built with, the fuzz target's own project included.
# With CRISIS_WERROR on they are errors.
set(CRISIS_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
  $<$<CXX_COMPILER_ID:GNU>:-Warith-conversion>
  $<$<BOOL:${CRISIS_WERROR}>:-Werror>)

add_library(crisis_warnings INTERFACE)
target_compile_options(crisis_warnings INTERFACE ${CRISIS_WARNING_FLAGS})
