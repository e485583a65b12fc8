# The README's C++ snippet is the consumer program, which the install and subproject checks
# build and run. Arguments: README, PROGRAM.
file(READ "${README}" readme)
file(READ "${PROGRAM}" program)
if(NOT readme MATCHES "\n```cpp\n([^`]*)```\n")
  message(FATAL_ERROR "${README} has no C++ snippet")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL program)
  message(FATAL_ERROR "the C++ snippet of ${README} differs from ${PROGRAM}")
endif()
