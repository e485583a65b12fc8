# qxalg_step(what command...): runs the command; on failure stops with its output, headed by what.
function(qxalg_step aWhat)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${aWhat} failed (${result}):\n${out}\n${err}")
  endif()
  set(step_output "${out}${err}" PARENT_SCOPE)
endfunction()

# The consumer prints its module before and after lowering: the hypot call only before.
function(qxalg_check_consumer_output aOutput)
  string(REGEX MATCHALL "hypot\\(" calls "${aOutput}")
  list(LENGTH calls count)
  if(NOT count EQUAL 1 OR NOT aOutput MATCHES "y = hypot\\(a, b\\);")
    message(FATAL_ERROR "the consumer's call was not lowered:\n${aOutput}")
  endif()
endfunction()

# The switch reader names both switches with their groups and default values.
function(qxalg_check_switches_output aOutput)
  if(NOT aOutput MATCHES "bxvqApproxFxpLUT Vquarel on" OR NOT aOutput MATCHES "KMZCGUtilFunctionSanityChecker Braxel Blocks off")
    message(FATAL_ERROR "the switch reader did not find the library's switches:\n${aOutput}")
  endif()
endfunction()
