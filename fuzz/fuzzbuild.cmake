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
# The steel catalogue with its label library, and the ordinances' texts with
# the act forms: Qt Core libraries that text targets read through.
add_subdirectory(resources/steel)
add_subdirectory(domains/kol/steel)
add_subdirectory(resources/naredbi)
add_subdirectory(fuzz)
