# Install rules and packages: on Linux the shared library with its soname, the header, a
# pkg-config file, a CMake package (find_package(Tamrisk)), the programs and the bindings, packed
# as a Debian package; on Windows the DLL, its .def files, the mingw and Microsoft import libraries,
# the header, the trace reader, the bindings and the documents, packed as a zip. The stand-in for the fiscal connection library is a
# test fixture and is never installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(_tamrisk_bindings_dir ${CMAKE_INSTALL_DATADIR}/tamrisk/bindings)
set(_tamrisk_docs_dir ${CMAKE_INSTALL_DOCDIR})
if(WIN32)
  set(_tamrisk_bindings_dir bindings)
  set(_tamrisk_docs_dir docs)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/tamrisk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(EXISTS ${PROJECT_SOURCE_DIR}/bindings)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/ DESTINATION ${_tamrisk_bindings_dir}
          PATTERN __pycache__ EXCLUDE PATTERN "*.pyc" EXCLUDE)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${_tamrisk_docs_dir})
endif()

# The console under whichever target name it is built.
foreach(_program velmora_window velmora_cli velmora)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Relative path from a directory below the prefix back to the prefix, for relocatable files.
function(_tamrisk_path_to_prefix out dir)
  file(RELATIVE_PATH rel "/prefix/${dir}" "/prefix")
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

set(_tamrisk_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tamrisk)
_tamrisk_path_to_prefix(TAMRISK_CONFIG_TO_PREFIX ${_tamrisk_cmake_dir})
set(TAMRISK_CONFIG_SONAME "")
set(TAMRISK_CONFIG_IMPLIB "")

if(WIN32)
  install(TARGETS tamrisk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/driver/platform/win32/Tamrisk.def
          DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${TAMRISK_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # Microsoft tools: Tamrisk.lib, and on i686 the .def of the decorated stdcall names it is made of.
  foreach(_file ${TAMRISK_MSVC_IMPORT_LIBRARY} ${TAMRISK_STDCALL_DEF})
    install(FILES ${_file} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endforeach()
  if(TARGET tamrisk-trace)
    install(TARGETS tamrisk-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  if(TAMRISK_DEBUG_FILE)
    install(FILES ${TAMRISK_DEBUG_FILE} DESTINATION debug)
  endif()
  set(TAMRISK_CONFIG_LOCATION ${CMAKE_INSTALL_BINDIR}/Tamrisk.dll)
  get_filename_component(_implib_name ${TAMRISK_IMPORT_LIBRARY} NAME)
  set(TAMRISK_CONFIG_IMPLIB ${CMAKE_INSTALL_LIBDIR}/${_implib_name})
else()
  install(TARGETS tamrisk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  foreach(_program ecfsim_cli ecfdecode tamrisk-trace)
    if(TARGET ${_program})
      install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  # The Python module also where the system's Python finds it (with the /usr prefix of the
  # Debian package).
  if(EXISTS ${PROJECT_SOURCE_DIR}/bindings/python/tamrisk.py)
    install(FILES ${PROJECT_SOURCE_DIR}/bindings/python/tamrisk.py
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/python3/dist-packages)
  endif()
  set(TAMRISK_CONFIG_LOCATION
      ${CMAKE_INSTALL_LIBDIR}/libtamrisk.so.${PROJECT_VERSION_MAJOR})
  set(TAMRISK_CONFIG_SONAME libtamrisk.so.${PROJECT_VERSION_MAJOR})

  _tamrisk_path_to_prefix(TAMRISK_PC_TO_PREFIX ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package/tamrisk.pc.in
                 ${PROJECT_BINARY_DIR}/package/tamrisk.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/tamrisk.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/package/TamriskConfig.cmake.in
               ${PROJECT_BINARY_DIR}/package/TamriskConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/TamriskConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/TamriskConfig.cmake
              ${PROJECT_BINARY_DIR}/package/TamriskConfigVersion.cmake
        DESTINATION ${_tamrisk_cmake_dir})

set(CPACK_PACKAGE_NAME tamrisk)
set(CPACK_PACKAGE_VENDOR "Tamrisk")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Driver library for Brazilian fiscal receipt printers (ECF)")
set(CPACK_PACKAGE_CONTACT "Tamrisk maintainers <tamrisk@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tamrisk-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The shlibs file, and the ldconfig trigger that comes with it, for libtamrisk.so.4.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"libtamrisk.so with its header, pkg-config and CMake files, the bindings for C, Pascal, C# and
Python, the console velmora, the simulated printer ecfsim and the trace reader tamrisk-trace.")
endif()
include(CPack)
