# zlib and libbz2, as installed on this system (native) or for the cross compiler (Windows).
# Both end up as the targets ZLIB::ZLIB and BZip2::BZip2.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  include(Bzip2FromDebianSource)
else()
  find_package(ZLIB REQUIRED)
  find_package(BZip2 REQUIRED)
endif()
