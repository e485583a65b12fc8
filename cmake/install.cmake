# Installation: the library, the platform libraries it runs on, their headers and a CMake
# package configuration, so that a code generator's build can find_package(qxir_algorithm).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QXALG_PLATFORM_TARGETS platform_fxp platform_qxir platform_services platform_tfl platform_construct platform_support
  platform_xform platform_ozt)

install(TARGETS qxir_algorithm ${QXALG_PLATFORM_TARGETS}
  EXPORT qxir_algorithmTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES lowering/algorithmlowermodule.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qxir_algorithm/lowering)
# The switches the library exports.
install(FILES facade/loweringswitches.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qxir_algorithm/facade)
# The libraries' internal/ headers are their own implementation, not part of their interface.
foreach(folder fxp qxir services tfl construct support xform ozt)
  install(DIRECTORY platform/${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform/${folder}
    FILES_MATCHING PATTERN "*.hpp" PATTERN "internal" EXCLUDE)
endforeach()

install(EXPORT qxir_algorithmTargets NAMESPACE qxir_algorithm::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qxir_algorithm)

configure_package_config_file(cmake/qxir_algorithmConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/qxir_algorithmConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qxir_algorithm)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qxir_algorithmConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qxir_algorithmConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/qxir_algorithmConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qxir_algorithm)
