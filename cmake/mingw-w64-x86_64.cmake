# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads:
# Qt 6 needs std::mutex and friends, which the win32 thread model lacks).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<Qt for Windows> -DQT_HOST_PATH=/usr ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUELMARO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUELMARO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELMARO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELMARO_MINGW_TRIPLE}-windres)

# Libraries and headers come only from the MinGW sysroot and the prefixes
# given (the Windows Qt), never from the host's /usr; programs (moc, rcc) do
# come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUELMARO_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
