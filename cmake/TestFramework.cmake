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

# voxlet_add_test(name SOURCES ... LIBS ... [FIXTURES ...] [ENVIRONMENT ...])
# Natively every case is its own CTest test; under Wine one process per executable keeps the run short.
# FIXTURES names set-up steps that the test needs beside the interop archives; ENVIRONMENT adds
# NAME=VALUE settings.
function(voxlet_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(env "VOXLET_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${T_ENVIRONMENT})
  set(fixtures interop ${T_FIXTURES})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 FIXTURES_REQUIRED "${fixtures}")
  else()
    gtest_discover_tests(${name} PROPERTIES TIMEOUT 300 DISCOVERY_TIMEOUT 60)
    # The discovery hands its PROPERTIES on through a script that splits every list value in two:
    # the lists are set afterwards, on the names of the tests it found.
    set(lists "${CMAKE_CURRENT_BINARY_DIR}/${name}_lists.cmake")
    file(WRITE "${lists}"
         "if(${name}_TESTS)\n"
         "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==]\n"
         "                      FIXTURES_REQUIRED [==[${fixtures}]==])\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${lists}")
  endif()
endfunction()
