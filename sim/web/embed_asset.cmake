# Writes a file's bytes as a C++ array: cmake -DIN=page.html -DOUT=page_asset.cpp -P embed_asset.cmake
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _digits)
math(EXPR _size "${_digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," _bytes "${_hex}")
# Lines of 16 bytes, so that compilers and diffs of the generated file stay comfortable.
string(REGEX REPLACE "(('[^']+',){16})" "\\1\n" _bytes "${_bytes}")
file(WRITE "${OUT}.new" "// Generated from ${IN} by embed_asset.cmake; do not edit.\n"
  "#include \"web/page_asset.h\"\n\nnamespace ecfsim::web {\n\n"
  "const char kPageHtml[] = {\n${_bytes}'\\0'};\n"
  "const size_t kPageHtmlSize = ${_size};\n\n}  // namespace ecfsim::web\n")
file(RENAME "${OUT}.new" "${OUT}")
