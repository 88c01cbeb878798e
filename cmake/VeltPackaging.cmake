# What an installed tree offers programs that link the library: pkg-config
# files, the CMake package velt-app-fwk (imported targets velt::app-fwk and,
# when the virtual TV is built, velt::platform-emu), the licence.
include(CMakePackageConfigHelpers)

set(VELT_LICENSE "Apache-2.0")
set(VELT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/velt-app-fwk)

# Installs NAME.pc from cmake/NAME.pc.in. The prefix is taken relative to where
# the file lands, so a staged or relocated install still resolves.
function(velt_install_pkgconfig name)
  file(RELATIVE_PATH VELT_PC_TO_PREFIX "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${name}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

function(velt_install_package_config)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/velt-app-fwkConfig.cmake.in
    ${PROJECT_BINARY_DIR}/velt-app-fwkConfig.cmake
    INSTALL_DESTINATION ${VELT_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/velt-app-fwkConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/velt-app-fwkConfig.cmake ${PROJECT_BINARY_DIR}/velt-app-fwkConfigVersion.cmake
    DESTINATION ${VELT_INSTALL_CMAKEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # What velt-host --help and the .pc files point to.
  foreach(doc api host profile porting)
    if(EXISTS ${PROJECT_SOURCE_DIR}/docs/${doc}.md)
      install(FILES ${PROJECT_SOURCE_DIR}/docs/${doc}.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    endif()
  endforeach()
endfunction()
