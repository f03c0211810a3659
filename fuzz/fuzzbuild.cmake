# The fuzz build (scripts/fuzz-build.sh, a build folder of its own): only the
# readers of outside bytes and their libFuzzer targets, compiled by clang
# with AddressSanitizer and UndefinedBehaviorSanitizer.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz build needs clang: configure it with CXX=clang++.")
endif()
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui)
set(ZMO_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(${ZMO_SANITIZERS} -fsanitize=fuzzer-no-link)
add_link_options(${ZMO_SANITIZERS})
enable_testing()
add_subdirectory(formats)
add_subdirectory(fuzz)
