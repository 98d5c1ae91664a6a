# libFuzzer targets. The libraries are built with coverage for the fuzzer (-fsanitize=fuzzer-no-link,
# set in the top-level file); each target adds libFuzzer's own main.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VOXLET_FUZZ needs clang (libFuzzer); use the fuzz preset")
endif()

set(VOXLET_FUZZ_TARGETS_FILE ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
file(WRITE ${VOXLET_FUZZ_TARGETS_FILE} "")

# voxlet_add_fuzzer(name SOURCES ... LIBS ... [SEEDS set...])
# Builds bin/fuzz_<name> and lists it in fuzz-targets.txt ("name set set ...", one target a line),
# from which scripts/fuzz learns the targets and the seed sets that each one starts from.
function(voxlet_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  list(JOIN F_SEEDS " " seeds)
  file(APPEND ${VOXLET_FUZZ_TARGETS_FILE} "${name} ${seeds}\n")
endfunction()
