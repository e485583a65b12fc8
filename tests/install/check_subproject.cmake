# Configures, builds and runs the consumer with the library's source tree as its subdirectory,
# then configures and builds the library alone with tests and benchmarks off; in both,
# find_package(GTest) and find_package(benchmark) would fail. Arguments: SOURCE_DIR, WORK_DIR,
# CXX_COMPILER.
include(${CMAKE_CURRENT_LIST_DIR}/steps.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
set(common -G Ninja "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

qxalg_step("configuring the consumer with the library as a subdirectory" "${CMAKE_COMMAND}"
  -S "${SOURCE_DIR}/tests/install/consumer" -B "${WORK_DIR}/subproject" ${common} "-DQXALG_SOURCE_DIR=${SOURCE_DIR}")
qxalg_step("building the consumer and the library" "${CMAKE_COMMAND}" --build "${WORK_DIR}/subproject"
  --parallel ${jobs})
qxalg_step("running the consumer" "${WORK_DIR}/subproject/consumer")
message("${step_output}")
qxalg_check_consumer_output("${step_output}")

qxalg_step("configuring the library with tests and benchmarks off" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}"
  -B "${WORK_DIR}/library" ${common} -DQXALG_BUILD_TESTS=OFF -DQXALG_BUILD_BENCHMARKS=OFF)
qxalg_step("building the library" "${CMAKE_COMMAND}" --build "${WORK_DIR}/library" --parallel ${jobs})
qxalg_step("running the switch reader" "${WORK_DIR}/subproject/switches")
qxalg_check_switches_output("${step_output}")
