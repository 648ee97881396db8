# One target that carries the settings every Pendrel target shares.
add_library(pendrel_settings INTERFACE)
target_compile_features(pendrel_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

target_compile_options(pendrel_settings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wpedantic)
target_compile_definitions(pendrel_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# Warnings are errors on CI, so nothing lands with a warning in it.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "0")
  set(PENDREL_WERROR_DEFAULT ON)
else()
  set(PENDREL_WERROR_DEFAULT OFF)
endif()
option(PENDREL_WERROR "Treat warnings as errors" ${PENDREL_WERROR_DEFAULT})
if(PENDREL_WERROR)
  target_compile_options(pendrel_settings INTERFACE -Werror)
endif()

if(PENDREL_SANITIZE)
  # Converting a real number that does not fit into an integer is undefined too, but not part of
  # "undefined" in every compiler.
  set(_sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow
                  -fno-omit-frame-pointer)
  target_compile_options(pendrel_settings INTERFACE ${_sanitizers})
  target_link_options(pendrel_settings INTERFACE ${_sanitizers})
  # Bounds-checked standard containers: an index out of range stops the test instead of reading on.
  target_compile_definitions(pendrel_settings INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# The fuzz build instruments everything for libFuzzer's coverage and checks with the sanitizers; the
# fuzz programs alone link the engine (fuzz/CMakeLists.txt).
if(PENDREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PENDREL_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                  -fno-omit-frame-pointer -g)
  target_compile_options(pendrel_settings INTERFACE ${_fuzz_flags})
  target_link_options(pendrel_settings INTERFACE -fsanitize=address,undefined)
endif()
