# What `cmake --install` puts where, and the packages CPack makes of it: natively the Debian
# package of voxlet-cli, for Windows the zip of the program and the tool. The version is the
# project's.
set(VOXLET_MAINTAINER "The Voxlet developers <voxlet@voxlet.example>")
set(CPACK_PACKAGE_VENDOR "The Voxlet developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pull the sounds and pictures out of Java ME game archives")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # The zip: both executables, a short read-me and the licence, with Windows line ends.
  install(TARGETS voxlet voxlet_cli RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/docs/README-win32.txt.in ${PROJECT_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Voxlet-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

# The Debian package wants its documents under the package's own name, with the licence as a
# copyright file and the news as a changelog; a plain install keeps README and LICENSE.
option(VOXLET_DEBIAN_LAYOUT "Install as the Debian package of voxlet-cli lays it out" OFF)
install(TARGETS voxlet_cli RUNTIME DESTINATION bin)
if(VOXLET_MAN_PAGE)
  install(FILES ${VOXLET_MAN_PAGE} DESTINATION share/man/man1)
endif()
if(VOXLET_DEBIAN_LAYOUT)
  set(docdir share/doc/voxlet-cli)
  # The licence's text without its title (the copyright file names the licence), each line
  # indented and each blank line a lone dot.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^[^\n]*\n\n" "" licence "${licence}")
  string(STRIP "${licence}" licence)
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " licence "${licence}")
  set(VOXLET_LICENSE_BODY " ${licence}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(changelog ${PROJECT_BINARY_DIR}/debian/changelog)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/debian/news_to_changelog.py
            ${PROJECT_SOURCE_DIR}/NEWS.md voxlet-cli ${VOXLET_MAINTAINER} ${changelog}
    COMMAND gzip -9 -n -f ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/cmake/debian/news_to_changelog.py
    COMMENT "Making the Debian changelog from NEWS.md"
    VERBATIM)
  add_custom_target(voxlet_debian_changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/debian/copyright ${changelog}.gz
          DESTINATION ${docdir})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/voxlet)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voxlet-cli)
set(CPACK_PACKAGE_CONTACT ${VOXLET_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VOXLET_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION
  "voxlet-cli rips the sounds and pictures (MIDI, AMR, MP3, WAV, PNG, GIF,
JPEG, BMP and more) out of Java ME game archives, many games at once, into
category folders or new ZIP archives, naming each piece after the game's
vendor, name and version.")
include(CPack)
