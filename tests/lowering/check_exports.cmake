# The shared library exports exactly its entry points, version texts and switch pointers (sanitizer builds add
# their own markers, which are left out). Arguments: LIBRARY.
cmake_policy(SET CMP0007 NEW)
execute_process(COMMAND nm -D -C --defined-only "${LIBRARY}" RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "[0-9a-f]+ [A-Za-z] " "" names "${out}")
string(REPLACE "\n" ";" names "${names}")
list(FILTER names EXCLUDE REGEX "^$")
list(FILTER names EXCLUDE REGEX "^__(odr_)?asan")
list(SORT names)
set(expected
  "ALG::AlgorithmLowerModule(CG::Scope*, CG::Scope*, char const*, bool, bool, bool, bool, bool, SCM::SharedUtilityInterface*)"
  "ALG::CoderAuthoringLowering(CG::Scope*, MemPool*, char const*, bool, CG::lowering::TargetFcnsUsage*, CG::Scope*)"
  "BXFEAT_KMZCGUtilFunctionSanityChecker"
  "BXFEAT_bxvqApproxFxpLUT"
  "qxir_algorithm_build_date"
  "qxir_algorithm_version")
list(SORT expected)
if(NOT names STREQUAL expected)
  string(REPLACE ";" "\n  " shown "${names}")
  message(FATAL_ERROR "unexpected dynamic symbols:\n  ${shown}")
endif()
message("exports: ${names}")
