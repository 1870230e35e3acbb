# Install rules and packages: on Linux the shared library with its soname, the header, a
# pkg-config file, a CMake package (find_package(Tamrisk)), the programs and the bindings, packed
# as a Debian package; on Windows the DLL, its .def files, the mingw and Microsoft import libraries,
# the header, the trace reader, the bindings and the documents, packed as a zip. The stand-in for the fiscal connection library is a
# test fixture and is never installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/package)

# Installs text files into dir with CR LF line ends (at install time, so edits need no
# reconfigure).
function(_tamrisk_install_crlf dir)
  install(CODE "set(TAMRISK_CRLF_FILES \"${ARGN}\")\nset(TAMRISK_CRLF_DEST \"${dir}\")\n\
include(\"${PROJECT_SOURCE_DIR}/cmake/package/crlf_install.cmake\")")
endfunction()

# Registry files that switch the stored trace on and off, one pair per registry view: a 32-bit
# Tamrisk.dll on 64-bit Windows reads HKLM\Software through WOW6432Node. The key and value names
# are taken from the driver's own constants.
function(_tamrisk_trace_switch_files out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/driver/core/registry_settings.h _group
       REGEX "kSettingsGroup = \"")
  file(STRINGS ${PROJECT_SOURCE_DIR}/driver/core/registry_settings.h _value
       REGEX "kTraceValueName = \"")
  file(STRINGS ${PROJECT_SOURCE_DIR}/driver/core/driver_state.h _product
       REGEX "kProductText = \"")
  file(STRINGS ${PROJECT_SOURCE_DIR}/driver/core/driver_state.h _version
       REGEX "kVersionText = \"")
  foreach(_v _group _value _product _version)
    string(REGEX REPLACE ".*= \"([^\"]*)\".*" "\\1" ${_v} "${${_v}}")
  endforeach()
  set(_files)
  foreach(_view native wow64)
    set(_root "HKEY_LOCAL_MACHINE\\SOFTWARE")
    set(_about "a Tamrisk.dll of the same width as Windows (32-bit on 32-bit Windows)")
    if(_view STREQUAL wow64)
      set(_root "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node")
      set(_about "the 32-bit Tamrisk.dll on 64-bit Windows")
    endif()
    foreach(_state on off)
      set(_switch 0)
      if(_state STREQUAL on)
        set(_switch 1)
      endif()
      set(_name trace-${_state}.reg)
      if(_view STREQUAL wow64)
        set(_name trace-${_state}-32bit-dll-on-64bit-windows.reg)
      endif()
      file(WRITE ${PROJECT_BINARY_DIR}/package/${_name}
"REGEDIT4

; Tamrisk: stores the trace switch ${_state} for ${_about}.
; The driver reads it at every ecf_InicializaDLL and writes the current switch back at every
; ecf_FinalizaDLL. Importing needs administrator rights.
[${_root}\\${_group}\\${_product}\\${_version}]
\"${_value}\"=\"${_switch}\"

")
      list(APPEND _files ${PROJECT_BINARY_DIR}/package/${_name})
    endforeach()
  endforeach()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# The rehearsal without a printer: a .reg that maps COM9 to the simulated printer on
# tcp://127.0.0.1:4001 (ecfsim.exe --fiscal --listen 4001), in both registry views, so that it
# serves the 32-bit Tamrisk.dll on 32-bit and on 64-bit Windows alike. The key is the driver's own.
function(_tamrisk_rehearsal_file out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/driver/net/port_map.h _key REGEX "kPortMapKey = \"")
  string(REGEX REPLACE ".*= \"([^\"]*)\".*" "\\1" _key "${_key}")
  string(REPLACE "\\\\" "\\" _key "${_key}")
  set(_name ${PROJECT_BINARY_DIR}/package/rehearsal-com9-to-ecfsim.reg)
  file(WRITE ${_name}
"REGEDIT4

; Tamrisk: the device name COM9 reaches the simulated printer, ecfsim.exe started as
;   ecfsim.exe --fiscal --listen 4001
; on this machine, instead of a serial port. A program opens the driver on \"COM9\" and prints
; its receipts on the simulated printer. Both registry views: 32-bit Windows reads the first key,
; the 32-bit Tamrisk.dll on 64-bit Windows the second. Importing needs administrator rights;
; delete the \"COM9\" value to give the name back to the serial port.
[HKEY_LOCAL_MACHINE\\SOFTWARE\\${_key}]
\"COM9\"=\"tcp://127.0.0.1:4001\"

[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\${_key}]
\"COM9\"=\"tcp://127.0.0.1:4001\"

")
  set(${out} ${_name} PARENT_SCOPE)
endfunction()

set(_tamrisk_bindings_dir ${CMAKE_INSTALL_DATADIR}/tamrisk/bindings)
set(_tamrisk_docs_dir ${CMAKE_INSTALL_DOCDIR})
if(WIN32)
  set(_tamrisk_bindings_dir bindings)
  set(_tamrisk_docs_dir docs)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/tamrisk.h ${PROJECT_SOURCE_DIR}/include/tamrisk_cp1252.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(EXISTS ${PROJECT_SOURCE_DIR}/bindings)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/ DESTINATION ${_tamrisk_bindings_dir}
          PATTERN __pycache__ EXCLUDE PATTERN "*.pyc" EXCLUDE PATTERN node_modules EXCLUDE)
endif()
if(WIN32)
  # The zip's documents are read in Notepad: CR LF line ends, the license beside them.
  file(GLOB _tamrisk_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
  _tamrisk_install_crlf(${_tamrisk_docs_dir} ${_tamrisk_docs})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${_tamrisk_docs_dir})
  _tamrisk_install_crlf(. ${PROJECT_SOURCE_DIR}/LICENSE)
  _tamrisk_trace_switch_files(_tamrisk_reg_files)
  _tamrisk_rehearsal_file(_tamrisk_rehearsal_reg)
  _tamrisk_install_crlf(registry ${_tamrisk_reg_files} ${_tamrisk_rehearsal_reg})
else()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${_tamrisk_docs_dir}
          PATTERN README.md EXCLUDE)
  # The documents' index links to the bindings beside docs/ in the sources; installed, the
  # bindings are in their own directory.
  file(READ ${PROJECT_SOURCE_DIR}/docs/README.md _readme)
  file(RELATIVE_PATH _to_bindings /prefix/${_tamrisk_docs_dir} /prefix/${_tamrisk_bindings_dir})
  string(REPLACE "](../bindings/" "](${_to_bindings}/" _readme "${_readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/package/README.md "${_readme}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/docs/README.md)
  install(FILES ${PROJECT_BINARY_DIR}/package/README.md DESTINATION ${_tamrisk_docs_dir})
  # Debian's machine-readable copyright file and the changelog a native package carries
  # (compressed as Debian wants it: gzip -9n, no name or time stamp).
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/package/copyright DESTINATION ${_tamrisk_docs_dir})
  execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/package/changelog
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/package/changelog.gz)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_CURRENT_LIST_DIR}/package/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz DESTINATION ${_tamrisk_docs_dir})
  # The Debian package's lintian overrides, each with its reason.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package/lintian-overrides
                 ${PROJECT_BINARY_DIR}/package/lintian-overrides @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tamrisk)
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
  # The trace reader, and the simulated printer with its frame decoder for rehearsals.
  foreach(_program tamrisk-trace ecfsim_cli ecfdecode)
    if(TARGET ${_program})
      install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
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

  # The pkg-config file names the prefix it is installed under (/usr in the Debian package, the
  # --prefix of `cmake --install`), written at install time.
  set(TAMRISK_PC_PREFIX "@TAMRISK_PC_PREFIX@")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package/tamrisk.pc.in
                 ${PROJECT_BINARY_DIR}/package/tamrisk.pc.in @ONLY)
  install(CODE "
    set(TAMRISK_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_BINARY_DIR}/package/tamrisk.pc.in\"
                   \"${PROJECT_BINARY_DIR}/package/install/tamrisk.pc\" @ONLY)
    file(INSTALL \"${PROJECT_BINARY_DIR}/package/install/tamrisk.pc\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")")

  # A manual page for every installed program, made at build time from its --help.
  set(_tamrisk_man_pages)
  set(_tamrisk_man_ecfsim_cli ecfsim "simulated Tamrisk fiscal receipt printer on a pseudo-terminal")
  set(_tamrisk_man_ecfdecode ecfdecode "decode the frames the simulated printer recorded")
  set(_tamrisk_man_tamrisk-trace tamrisk-trace "read the Tamrisk driver's trace")
  set(_tamrisk_man_velmora_cli velmora "the Tamrisk console: send printer commands")
  foreach(_program ecfsim_cli ecfdecode tamrisk-trace velmora_cli)
    if(TARGET ${_program})
      list(GET _tamrisk_man_${_program} 0 _name)
      list(GET _tamrisk_man_${_program} 1 _summary)
      set(_page ${PROJECT_BINARY_DIR}/package/man/${_name}.1.gz)
      add_custom_command(OUTPUT ${_page}
        COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:${_program}> -DNAME=${_name}
                "-DSUMMARY=${_summary}" -DVERSION=${PROJECT_VERSION} -DOUT=${_page}
                -P ${CMAKE_CURRENT_LIST_DIR}/package/manpage.cmake
        DEPENDS ${_program} ${CMAKE_CURRENT_LIST_DIR}/package/manpage.cmake
        COMMENT "Manual page of ${_name}" VERBATIM)
      list(APPEND _tamrisk_man_pages ${_page})
    endif()
  endforeach()
endif()

# The worked example: its source in both packages; on Linux also built, with tamrisk-demo, which
# runs it against the simulated printer.
set(_tamrisk_demo_sources ${PROJECT_SOURCE_DIR}/demo/demo_main.cpp
    ${PROJECT_SOURCE_DIR}/sim/fiscal/fiscal_status.h
    ${PROJECT_SOURCE_DIR}/sim/fiscal/fiscal_status.cpp)
set(_tamrisk_examples_dir ${_tamrisk_docs_dir}/examples/demo)
if(WIN32)
  set(_tamrisk_examples_dir examples/demo)
  install(FILES ${_tamrisk_demo_sources} DESTINATION ${_tamrisk_examples_dir})
  _tamrisk_install_crlf(${_tamrisk_examples_dir} ${PROJECT_SOURCE_DIR}/demo/README.md)
else()
  install(FILES ${_tamrisk_demo_sources} ${PROJECT_SOURCE_DIR}/demo/README.md
          DESTINATION ${_tamrisk_examples_dir})
  if(TARGET tamrisk_demo AND TARGET ecfsim_cli)
    set(_tamrisk_demo_dir ${CMAKE_INSTALL_LIBDIR}/tamrisk)
    install(TARGETS tamrisk_demo RUNTIME DESTINATION ${_tamrisk_demo_dir})
    file(RELATIVE_PATH BIN_TO_DEMO /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${_tamrisk_demo_dir})
    file(RELATIVE_PATH BIN_TO_LIB /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
    set(DEMO_SOURCE_DIR "${_tamrisk_examples_dir} below the installation prefix")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/package/tamrisk-demo.in
                   ${PROJECT_BINARY_DIR}/package/tamrisk-demo @ONLY)
    install(PROGRAMS ${PROJECT_BINARY_DIR}/package/tamrisk-demo
            DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(_page ${PROJECT_BINARY_DIR}/package/man/tamrisk-demo.1.gz)
    add_custom_command(OUTPUT ${_page}
      COMMAND ${CMAKE_COMMAND} "-DCOMMAND=sh;${PROJECT_BINARY_DIR}/package/tamrisk-demo"
              -DNAME=tamrisk-demo "-DSUMMARY=the worked example of the Tamrisk driver library"
              -DVERSION=${PROJECT_VERSION} -DOUT=${_page}
              -P ${CMAKE_CURRENT_LIST_DIR}/package/manpage.cmake
      DEPENDS ${PROJECT_BINARY_DIR}/package/tamrisk-demo
              ${CMAKE_CURRENT_LIST_DIR}/package/manpage.cmake
      COMMENT "Manual page of tamrisk-demo" VERBATIM)
    list(APPEND _tamrisk_man_pages ${_page})
  endif()
endif()

if(_tamrisk_man_pages)
  add_custom_target(tamrisk_man_pages ALL DEPENDS ${_tamrisk_man_pages})
  install(FILES ${_tamrisk_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
set(CPACK_PACKAGE_CONTACT "The Tamrisk developers <tamrisk@example.org>")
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
  # The Python binding is installed where the system's python3 finds it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3:any")
  # ldconfig runs through dpkg's trigger, as Debian's policy asks of a shared library; the
  # package's own postinst and postrm keep CPack from adding ldconfig calls of its own.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/package/triggers
      ${CMAKE_CURRENT_LIST_DIR}/package/postinst ${CMAKE_CURRENT_LIST_DIR}/package/postrm)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"libtamrisk.so with its header, pkg-config and CMake files; the bindings for
Python, Free Pascal and Delphi, C#, Java (JNA), Node.js (koffi) and Visual
Basic 6/VBA; the console velmora, the simulated printer ecfsim and its frame
decoder ecfdecode, the trace reader tamrisk-trace, the reference of every
export and the worked example tamrisk-demo.")
endif()
include(CPack)
