# Every target of the project is built with these warnings, and they are errors.
add_library(nv_warnings INTERFACE)
target_compile_options(nv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wformat=2 -Werror)
# At -O3 GCC 12 reports null dereferences and overlapping copies that cannot
# happen (in vector copies and in libstdc++'s own string code); the other
# build types keep both warnings.
target_compile_options(nv_warnings INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release>>:-Wno-null-dereference -Wno-restrict>)
