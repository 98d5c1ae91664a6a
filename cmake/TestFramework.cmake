# GoogleTest: the installed library natively; for Windows, built from the sources that Debian's
# googletest package installs.
if(CMAKE_CROSSCOMPILING)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# voxlet_add_test(name SOURCES ... LIBS ... [FIXTURE name])
# Natively every case is its own CTest test; under Wine one process per executable keeps the run short.
# The tests need the files that the FIXTURE's set-up makes: the interop archives unless another is named.
function(voxlet_add_test name)
  cmake_parse_arguments(T "" "FIXTURE" "SOURCES;LIBS" ${ARGN})
  if(NOT T_FIXTURE)
    set(T_FIXTURE interop)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(env "VOXLET_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 FIXTURES_REQUIRED ${T_FIXTURE})
  else()
    gtest_discover_tests(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 FIXTURES_REQUIRED ${T_FIXTURE}
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
