# Tamrisk.dll: undecorated stdcall exports from Tamrisk.def, the version resource, and a static
# compiler runtime so that the DLL imports nothing but Windows system DLLs.
# Included from driver/CMakeLists.txt for the tamrisk target when building for Windows.
set(_tamrisk_win32_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(tamrisk PRIVATE
  ${_tamrisk_win32_dir}/Tamrisk.def
  ${_tamrisk_win32_dir}/Tamrisk.rc)
set_target_properties(tamrisk PROPERTIES
  OUTPUT_NAME Tamrisk
  PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# --kill-at: the i686 stdcall names would otherwise leave as ecf_Name@N; --enable-stdcall-fixup
# lets the undecorated names of the .def bind to the decorated symbols without a warning each.
target_link_options(tamrisk PRIVATE
  -Wl,--kill-at,--enable-stdcall-fixup -static -static-libgcc -static-libstdc++)

# The program that drives the DLL under Wine in the end-to-end tests (built with the DLL, run
# from the Linux build's ctest).
option(TAMRISK_WINE_TEST_PROGRAM "Build the Windows program of the Wine tests" ON)
if(TAMRISK_WINE_TEST_PROGRAM AND EXISTS ${PROJECT_SOURCE_DIR}/tests/wine/program/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/wine/program
                   ${CMAKE_BINARY_DIR}/tests/wine/program)
endif()
# The profile reader's check under Wine: the Win32 reader against the shared table of cases.
if(TAMRISK_WINE_TEST_PROGRAM AND EXISTS ${PROJECT_SOURCE_DIR}/tests/wine/profile/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/wine/profile
                   ${CMAKE_BINARY_DIR}/tests/wine/profile)
endif()
# The program of the Wine check of the registry store.
if(TAMRISK_WINE_TEST_PROGRAM AND EXISTS ${PROJECT_SOURCE_DIR}/tests/wine/settings/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/wine/settings
                   ${CMAKE_BINARY_DIR}/tests/wine/settings)
endif()
# The check layout cases, run under Wine through the Windows profile reader.
if(TAMRISK_WINE_TEST_PROGRAM AND EXISTS ${PROJECT_SOURCE_DIR}/tests/wine/checks/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/wine/checks
                   ${CMAKE_BINARY_DIR}/tests/wine/checks)
endif()
