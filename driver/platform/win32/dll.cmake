# Tamrisk.dll: undecorated stdcall exports from Tamrisk.def, the version resource, and a static
# compiler runtime so that the DLL imports nothing but Windows system DLLs.
# Included from driver/CMakeLists.txt for the tamrisk target when building for Windows.
set(_tamrisk_win32_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(tamrisk PRIVATE
  ${_tamrisk_win32_dir}/Tamrisk.def
  ${_tamrisk_win32_dir}/Tamrisk.rc)
# The version resource's numbers, from the project's version.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/driver/version/tamrisk_version.h CONTENT
"#define TAMRISK_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}
#define TAMRISK_VERSION_MINOR ${PROJECT_VERSION_MINOR}
#define TAMRISK_VERSION_PATCH ${PROJECT_VERSION_PATCH}
#define TAMRISK_VERSION_TEXT \"${PROJECT_VERSION}.0\"
")
target_include_directories(tamrisk PRIVATE ${CMAKE_BINARY_DIR}/driver/version)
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
# Two threads of one program sharing the DLL, run under Wine.
if(TAMRISK_WINE_TEST_PROGRAM AND EXISTS ${PROJECT_SOURCE_DIR}/tests/wine/threads/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/wine/threads
                   ${CMAKE_BINARY_DIR}/tests/wine/threads)
endif()
# The check layout cases, run under Wine through the Windows profile reader.
if(TAMRISK_WINE_TEST_PROGRAM AND EXISTS ${PROJECT_SOURCE_DIR}/tests/wine/checks/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/wine/checks
                   ${CMAKE_BINARY_DIR}/tests/wine/checks)
endif()

# The shipped DLL carries no debug sections: they go to Tamrisk.dll.debug beside it (shipped in
# the zip's debug folder), which a debugger finds through the DLL's debug link. The objects are
# compiled with -g so that file is worth keeping.
target_compile_options(tamrisk_portable PRIVATE -g)
target_compile_options(tamrisk_os PRIVATE -g)
add_custom_command(TARGET tamrisk POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug Tamrisk.dll Tamrisk.dll.debug
  COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=Tamrisk.dll.debug Tamrisk.dll
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Tamrisk.dll: debug sections moved to Tamrisk.dll.debug"
  VERBATIM)
set(TAMRISK_DEBUG_FILE ${CMAKE_BINARY_DIR}/Tamrisk.dll.debug CACHE INTERNAL "")
set(TAMRISK_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/libTamrisk.dll.a CACHE INTERNAL "")

# The import library for mingw callers. On i686 the linker's own one would name the undecorated
# symbols, while a caller compiled against the header asks for _ecf_Name@N (stdcall); so it is made
# from a .def of the decorated names, which --kill-at binds to the DLL's undecorated exports. The
# argument sizes come from the header: every parameter is a pointer or a 32-bit integer.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  if(NOT CMAKE_DLLTOOL)
    find_program(CMAKE_DLLTOOL NAMES i686-w64-mingw32-dlltool dlltool REQUIRED)
  endif()
  file(READ ${PROJECT_SOURCE_DIR}/include/tamrisk.h _tamrisk_header)
  string(REGEX REPLACE "[ \t\r\n]+" " " _tamrisk_header "${_tamrisk_header}")
  string(REGEX MATCHALL "TAMRISK_CALL ecf_[A-Za-z0-9_]+\\([^)]*\\)" _tamrisk_decls
         "${_tamrisk_header}")
  set(_tamrisk_def "LIBRARY Tamrisk.dll\nEXPORTS\n")
  foreach(_decl IN LISTS _tamrisk_decls)
    string(REGEX REPLACE "TAMRISK_CALL (ecf_[A-Za-z0-9_]+)\\((.*)\\)" "\\1" _name "${_decl}")
    string(REGEX REPLACE "TAMRISK_CALL (ecf_[A-Za-z0-9_]+)\\((.*)\\)" "\\2" _params "${_decl}")
    if(_params STREQUAL "void")
      set(_bytes 0)
    else()
      string(REGEX REPLACE "[^,]" "" _commas "${_params}")
      string(LENGTH "${_commas}" _count)
      math(EXPR _bytes "(${_count} + 1) * 4")
    endif()
    string(APPEND _tamrisk_def "  ${_name}@${_bytes}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/Tamrisk-stdcall.def "${_tamrisk_def}")
  add_custom_command(TARGET tamrisk POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --input-def Tamrisk-stdcall.def --dllname Tamrisk.dll --kill-at
            --output-lib libTamrisk.dll.a
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "libTamrisk.dll.a: import library of the stdcall names"
    VERBATIM)
endif()

# The import library for Microsoft tools (Tamrisk.lib, in the short import format of their own
# linkers). On i686 it comes from the same decorated .def: a caller compiled against the header asks
# for _ecf_Name@N, and -k makes the DLL's undecorated name the one looked up at load time. On
# x86_64 nothing is decorated and Tamrisk.def serves as it is.
find_program(TAMRISK_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
if(TAMRISK_LLVM_DLLTOOL)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_tamrisk_lib_args -m i386 -k -d Tamrisk-stdcall.def)
    set(TAMRISK_STDCALL_DEF ${CMAKE_BINARY_DIR}/Tamrisk-stdcall.def CACHE INTERNAL "")
  else()
    set(_tamrisk_lib_args -m i386:x86-64 -d ${_tamrisk_win32_dir}/Tamrisk.def)
    set(TAMRISK_STDCALL_DEF "" CACHE INTERNAL "")
  endif()
  add_custom_command(TARGET tamrisk POST_BUILD
    COMMAND ${TAMRISK_LLVM_DLLTOOL} ${_tamrisk_lib_args} -D Tamrisk.dll -l Tamrisk.lib
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Tamrisk.lib: import library for Microsoft tools"
    VERBATIM)
  set(TAMRISK_MSVC_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/Tamrisk.lib CACHE INTERNAL "")
else()
  message(WARNING "llvm-dlltool not found: no Tamrisk.lib (scripts/install-deps.sh installs it)")
  set(TAMRISK_MSVC_IMPORT_LIBRARY "" CACHE INTERNAL "")
  set(TAMRISK_STDCALL_DEF "" CACHE INTERNAL "")
endif()
