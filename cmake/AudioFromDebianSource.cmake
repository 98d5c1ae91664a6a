# The sound libraries of the renderer for the Windows build, from Debian's source packages, each
# built static by its own build system into one prefix in the build tree: libogg, libvorbis,
# libsndfile on those two (its only external libraries: enough to write Ogg Vorbis), and the
# opencore-amr decoders. The synthesizer needs GLib and stays out.
include(DebianSource)
include(ExternalProject)

set(AUDIO_PREFIX ${CMAKE_BINARY_DIR}/_deps/audio)
file(MAKE_DIRECTORY ${AUDIO_PREFIX}/include)
set(audio_cmake_args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=${AUDIO_PREFIX} -DCMAKE_STAGING_PREFIX=${AUDIO_PREFIX} -DCMAKE_INSTALL_LIBDIR=lib
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DCMAKE_C_FLAGS=-w)

voxlet_debian_source(libogg src/framing.c OGG_SOURCE_DIR)
ExternalProject_Add(ogg_build SOURCE_DIR ${OGG_SOURCE_DIR} CMAKE_ARGS ${audio_cmake_args} -DINSTALL_DOCS=OFF
                    BUILD_BYPRODUCTS ${AUDIO_PREFIX}/lib/libogg.a)

voxlet_debian_source(libvorbis lib/vorbisenc.c VORBIS_SOURCE_DIR)
ExternalProject_Add(vorbis_build SOURCE_DIR ${VORBIS_SOURCE_DIR} DEPENDS ogg_build CMAKE_ARGS ${audio_cmake_args}
                    BUILD_BYPRODUCTS ${AUDIO_PREFIX}/lib/libvorbis.a ${AUDIO_PREFIX}/lib/libvorbisenc.a)

# libsndfile takes Ogg and Vorbis only together with FLAC and Opus; its fetched tree is told to
# take them alone, the FLAC and Opus parts answering as in a build without external libraries.
voxlet_debian_source(libsndfile src/sndfile.c SNDFILE_SOURCE_DIR)
function(voxlet_edit_source file from to)
  file(READ ${file} text)
  string(REPLACE "${from}" "${to}" edited "${text}")
  # Written only when it changes, so that a new configure does not rebuild the library.
  if(NOT edited STREQUAL text)
    file(WRITE ${file} "${edited}")
  endif()
endfunction()
voxlet_edit_source(${SNDFILE_SOURCE_DIR}/cmake/SndFileChecks.cmake
                   "if (Vorbis_FOUND AND FLAC_FOUND AND Opus_FOUND)" "if (Vorbis_FOUND)")
voxlet_edit_source(${SNDFILE_SOURCE_DIR}/CMakeLists.txt "$<$<BOOL:\${HAVE_EXTERNAL_XIPH_LIBS}>:FLAC::FLAC>" "")
voxlet_edit_source(${SNDFILE_SOURCE_DIR}/CMakeLists.txt "$<$<BOOL:\${HAVE_EXTERNAL_XIPH_LIBS}>:Opus::opus>" "")
foreach(part flac.c ogg_opus.c)
  voxlet_edit_source(${SNDFILE_SOURCE_DIR}/src/${part} "#if HAVE_EXTERNAL_XIPH_LIBS" "#if 0")
endforeach()
set(sndfile_off)
foreach(p FLAC Opus Speex mp3lame Mpg123 SQLite3)
  list(APPEND sndfile_off -DCMAKE_DISABLE_FIND_PACKAGE_${p}=ON)
endforeach()
ExternalProject_Add(sndfile_build SOURCE_DIR ${SNDFILE_SOURCE_DIR} DEPENDS vorbis_build
                    CMAKE_ARGS ${audio_cmake_args} ${sndfile_off} -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF
                      -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF
                      -DENABLE_PACKAGE_CONFIG=OFF -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=ON
                      # for the processors the rest of the program runs on
                      -DENABLE_SSE2=OFF
                    BUILD_BYPRODUCTS ${AUDIO_PREFIX}/lib/libsndfile.a)

# The Opus encoder, for the copies at the rates it takes; without the stack protector, which would
# need the toolchain's libssp DLL, and without the fortified functions (its configure adds them
# unless told a level), which that DLL holds too. Its SSE code is chosen by the processor at run time.
voxlet_debian_source(opus src/opus_encoder.c OPUS_SOURCE_DIR)
# Its source package lacks a file that its CMake build includes: autotools, as opencore-amr.
ExternalProject_Add(opus_build SOURCE_DIR ${OPUS_SOURCE_DIR}
                    CONFIGURE_COMMAND ${OPUS_SOURCE_DIR}/configure --host=i686-w64-mingw32 --prefix=${AUDIO_PREFIX}
                      --disable-shared --enable-static --disable-stack-protector --disable-doc --disable-extra-programs
                      CC=${CMAKE_C_COMPILER} CFLAGS=-O2\ -w\ -D_FORTIFY_SOURCE=0
                    BUILD_COMMAND make -j4
                    INSTALL_COMMAND make install
                    BUILD_BYPRODUCTS ${AUDIO_PREFIX}/lib/libopus.a)

voxlet_debian_source(opencore-amr amrnb/wrapper.cpp AMR_SOURCE_DIR)
ExternalProject_Add(amr_build SOURCE_DIR ${AMR_SOURCE_DIR}
                    CONFIGURE_COMMAND ${AMR_SOURCE_DIR}/configure --host=i686-w64-mingw32 --prefix=${AUDIO_PREFIX}
                      --disable-shared --enable-static --disable-amrnb-encoder
                      CC=${CMAKE_C_COMPILER} CXX=${CMAKE_CXX_COMPILER} CFLAGS=-O2\ -w CXXFLAGS=-O2\ -w
                    BUILD_COMMAND make -j4
                    INSTALL_COMMAND make install
                    BUILD_BYPRODUCTS ${AUDIO_PREFIX}/lib/libopencore-amrnb.a ${AUDIO_PREFIX}/lib/libopencore-amrwb.a)

# The libraries as one target, in link order.
add_library(voxlet_audio_libs INTERFACE)
target_include_directories(voxlet_audio_libs SYSTEM INTERFACE ${AUDIO_PREFIX}/include)
target_link_libraries(voxlet_audio_libs INTERFACE
  ${AUDIO_PREFIX}/lib/libsndfile.a ${AUDIO_PREFIX}/lib/libvorbisenc.a ${AUDIO_PREFIX}/lib/libvorbis.a
  ${AUDIO_PREFIX}/lib/libopus.a ${AUDIO_PREFIX}/lib/libogg.a ${AUDIO_PREFIX}/lib/libopencore-amrnb.a ${AUDIO_PREFIX}/lib/libopencore-amrwb.a)
add_dependencies(voxlet_audio_libs sndfile_build opus_build amr_build)
