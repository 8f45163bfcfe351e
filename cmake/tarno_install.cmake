# Install rules of the native library, included once every target exists:
# the libraries in lib/tarno (each finds the others beside it), the bin
# directory in lib/tarno/bin, the headers of the exported classes and what
# they include in include/tarno, and the CMake package tarno in lib/cmake/tarno
# (the imported target tarno::tarno and tarno_BIN_DIR). The Python module's
# own rule is in src/python.
include(CMakePackageConfigHelpers)

# The exported classes' headers and every header of this tree they include;
# a test builds a program that includes them all from an install.
target_sources(tarno PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/src FILES
  ${PROJECT_SOURCE_DIR}/src/engine/tarno_engine.h
  ${PROJECT_SOURCE_DIR}/src/file_access/vobex_exception.h
  ${PROJECT_SOURCE_DIR}/src/file_access/vobex_file.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_block_arena.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_change_mark.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_component.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_copied_ptr.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_description.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_helper_functions.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_item.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_message.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_node.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_prop_template.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_property.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_property_store.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_property_types.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_sig_line.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_table.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_table_data.h
  ${PROJECT_SOURCE_DIR}/src/items/tarno_type.h
  ${PROJECT_SOURCE_DIR}/src/model/output_block.h
  ${PROJECT_SOURCE_DIR}/src/model/tabcol_meta_record.h
  ${PROJECT_SOURCE_DIR}/src/model/tarno_model.h
)
target_compile_features(tarno PUBLIC cxx_std_20)

set_target_properties(tarno vobex Zentik64 TarnoEngine_native64 PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS tarno EXPORT tarno-targets
        LIBRARY DESTINATION ${TARNO_LIB_INSTALL_DIR}
        FILE_SET HEADERS DESTINATION ${TARNO_INCLUDE_INSTALL_DIR})
# The libraries libtarno links, as targets of the package without headers.
install(TARGETS vobex Zentik64 TarnoEngine_native64 EXPORT tarno-targets
        LIBRARY DESTINATION ${TARNO_LIB_INSTALL_DIR})
install(EXPORT tarno-targets NAMESPACE tarno:: DESTINATION ${TARNO_CMAKE_INSTALL_DIR})

set(TARNO_BIN_INSTALL_DIR ${TARNO_LIB_INSTALL_DIR}/bin)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/tarno-config.cmake.in ${CMAKE_BINARY_DIR}/cmake/tarno-config.cmake
  INSTALL_DESTINATION ${TARNO_CMAKE_INSTALL_DIR} PATH_VARS TARNO_BIN_INSTALL_DIR)
# Before 1.0 a minor version may change the classes.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/tarno-config-version.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/tarno-config.cmake
              ${CMAKE_BINARY_DIR}/cmake/tarno-config-version.cmake
        DESTINATION ${TARNO_CMAKE_INSTALL_DIR})

install(DIRECTORY ${TARNO_BIN_DIR}/ DESTINATION ${TARNO_BIN_INSTALL_DIR}
        USE_SOURCE_PERMISSIONS PATTERN "*.exe" EXCLUDE)
# The computation programs as targets: a copied file would keep its run path
# into the build tree.
foreach(program lomar unlomar)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
    install(TARGETS ${program} RUNTIME DESTINATION ${TARNO_BIN_INSTALL_DIR})
  endif()
endforeach()
