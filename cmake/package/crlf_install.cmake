# Installs text files with CR LF line ends, for the Windows zip: Notepad on older Windows shows a
# file of bare LF line ends as one long line. Run at install time (install(SCRIPT) with the
# variables set by install(CODE)): TAMRISK_CRLF_FILES, a list of source files, and
# TAMRISK_CRLF_DEST, a directory below the install prefix. A file without an extension gets
# ".txt" (LICENSE becomes LICENSE.txt), so that Windows opens it in Notepad.
foreach(_src IN LISTS TAMRISK_CRLF_FILES)
  get_filename_component(_name ${_src} NAME)
  if(NOT _name MATCHES "\\.")
    set(_name ${_name}.txt)
  endif()
  file(READ ${_src} _text)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  string(REPLACE "\n" "\r\n" _text "${_text}")
  set(_dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TAMRISK_CRLF_DEST}")
  file(MAKE_DIRECTORY ${_dest})
  message(STATUS "Installing (CR LF): ${_dest}/${_name}")
  file(WRITE ${_dest}/${_name} "${_text}")
endforeach()
