# There is no libbz2 package for the cross compiler, so it is compiled here from Debian's own
# bzip2 source package, fetched with `apt-get source` into the build tree on first configure.
set(BZIP2_SOURCE_ROOT ${CMAKE_BINARY_DIR}/_deps/bzip2-source)

function(voxlet_find_bzip2_dir out)
  file(GLOB hits ${BZIP2_SOURCE_ROOT}/bzip2-*/bzlib.c)
  if(hits)
    list(GET hits 0 first)
    get_filename_component(dir ${first} DIRECTORY)
    set(${out} ${dir} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

voxlet_find_bzip2_dir(BZIP2_SOURCE_DIR)
if(NOT BZIP2_SOURCE_DIR)
  file(MAKE_DIRECTORY ${BZIP2_SOURCE_ROOT})
  message(STATUS "Fetching Debian's bzip2 source package")
  execute_process(COMMAND apt-get source --only-source bzip2
                  WORKING_DIRECTORY ${BZIP2_SOURCE_ROOT}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  voxlet_find_bzip2_dir(BZIP2_SOURCE_DIR)
  if(NOT BZIP2_SOURCE_DIR)
    message(FATAL_ERROR "apt-get source bzip2 failed (${rc}): ${err}\n"
                        "It needs dpkg-dev and a deb-src line in the APT sources; scripts/test adds both.")
  endif()
endif()

add_library(bz2_static STATIC
  ${BZIP2_SOURCE_DIR}/blocksort.c ${BZIP2_SOURCE_DIR}/huffman.c ${BZIP2_SOURCE_DIR}/crctable.c
  ${BZIP2_SOURCE_DIR}/randtable.c ${BZIP2_SOURCE_DIR}/compress.c ${BZIP2_SOURCE_DIR}/decompress.c
  ${BZIP2_SOURCE_DIR}/bzlib.c)
target_include_directories(bz2_static SYSTEM PUBLIC ${BZIP2_SOURCE_DIR})
target_compile_options(bz2_static PRIVATE -w -O2)
add_library(BZip2::BZip2 ALIAS bz2_static)
