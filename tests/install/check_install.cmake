# Installs the build into a fresh prefix, checks what it holds, builds the consumer against it
# with find_package (GoogleTest and Google Benchmark out of reach) and runs it.
# Arguments: BUILD_DIR, SOURCE_DIR, WORK_DIR, CXX_COMPILER, CXX_FLAGS, LINKER_FLAGS.
include(${CMAKE_CURRENT_LIST_DIR}/steps.cmake)
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
qxalg_step("installing" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

# Every library carries a versioned name (SONAME); the fixed-point internals stay private.
foreach(library qxir_algorithm platform_fxp platform_qxir platform_services platform_tfl platform_xform
    platform_construct)
  file(GLOB found "${prefix}/lib*/lib${library}.so.[0-9]*")
  if(NOT found)
    message(FATAL_ERROR "lib${library}.so.<version> is not installed")
  endif()
endforeach()
if(EXISTS "${prefix}/include/platform/fxp/internal")
  message(FATAL_ERROR "platform/fxp/internal/ headers are installed")
endif()

qxalg_step("configuring the consumer" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/install/consumer"
  -B "${WORK_DIR}/build" -G Ninja "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
qxalg_step("building the consumer" "${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
qxalg_step("running the consumer" "${WORK_DIR}/build/consumer")
message("${step_output}")
qxalg_check_consumer_output("${step_output}")
qxalg_step("running the switch reader" "${WORK_DIR}/build/switches")
message("${step_output}")
qxalg_check_switches_output("${step_output}")
