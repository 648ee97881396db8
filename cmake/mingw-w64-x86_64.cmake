# Cross-builds the Windows programs (platform layer, simulator, window spy, Wine tests) with Debian's
# mingw-w64 compiler of the POSIX thread model:
#   cmake -S . -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPENDREL_PLATFORM_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PENDREL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PENDREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PENDREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PENDREL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PENDREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Static runtime libraries: the programs run under Wine, and are copied into server folders, without
# any mingw DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
