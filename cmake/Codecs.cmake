# zlib, libbz2 and liblzma, as installed on this system (native) or for the cross compiler
# (Windows). They end up as the targets ZLIB::ZLIB, BZip2::BZip2 and LibLZMA::LibLZMA. For Windows
# also SQLite as SQLite::SQLite3 and the renderer's sound libraries, built from Debian's sources as
# libbz2 is.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  include(Bzip2FromDebianSource)
  include(LzmaFromDebianSource)
  include(SqliteFromDebianSource)
  include(AudioFromDebianSource)
else()
  find_package(ZLIB REQUIRED)
  find_package(BZip2 REQUIRED)
  find_package(LibLZMA REQUIRED)
  find_package(SQLite3 REQUIRED)
endif()
