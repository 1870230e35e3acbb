# The same as mingw-i686.cmake with the posix thread model's compilers, whose library has
# std::thread and std::mutex: for ecfsim.exe alone (sim/web/CMakeLists.txt), never for the DLL.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
