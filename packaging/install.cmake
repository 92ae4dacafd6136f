# Installation: the plug-in folder where Linux hosts look for VST 2 plug-ins
# and the lyrena tool on the PATH. Relative destinations are below
# CMAKE_INSTALL_PREFIX (/usr/local unless given). `make install` (Makefile)
# installs for the current user: ~/.lxvst/LYRENA/ and ~/.local/bin/.
include(GNUInstallDirs)

set(LYRENA_LXVST_DIR "lib/lxvst/LYRENA" CACHE STRING
    "Folder of the installed plug-in and its data: relative means below the prefix, absolute is taken as given")
option(LYRENA_PACKAGE_DOCS "Install the copyright file and changelog a Debian package carries" OFF)

set(LYRENA_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/lyrena)
set(LYRENA_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man1)

# First of all, before anything is copied: the DESTDIR and the folders this
# installation creates, which `make uninstall` removes again when empty.
set(LYRENA_NEW_FOLDERS ${CMAKE_INSTALL_BINDIR} ${LYRENA_LXVST_DIR}/Data ${LYRENA_MAN_DIR})
if(LYRENA_PACKAGE_DOCS)
  list(APPEND LYRENA_NEW_FOLDERS ${LYRENA_DOC_DIR})
endif()
install(CODE "set(LYRENA_NEW_FOLDERS \"${LYRENA_NEW_FOLDERS}\")
set(LYRENA_INSTALL_RECORD \"${CMAKE_BINARY_DIR}/install_record.txt\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/packaging/record_folders.cmake)

install(TARGETS lyrena RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A plug-in is loaded, never run: no execute bits.
install(TARGETS lyrena_plugin LIBRARY DESTINATION ${LYRENA_LXVST_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The file chooser the plug-in runs as a child process, found beside it.
install(TARGETS lyrena_portal_chooser RUNTIME DESTINATION ${LYRENA_LXVST_DIR})
# What the plug-in reads, named one by one: files it writes while it runs
# (Debug.txt, a recording) must not be taken along from the build.
foreach(file ${LYRENA_DATA_FILES})
  install(FILES ${LYRENA_INSTALL_DIR}/${file} DESTINATION ${LYRENA_LXVST_DIR})
endforeach()
install(FILES ${LYRENA_PHONEME_OUTPUTS} DESTINATION ${LYRENA_LXVST_DIR}/Data)
if(LYRENA_ABC2MIDI)
  install(FILES ${LYRENA_DEFAULT_PROJECT} DESTINATION ${LYRENA_LXVST_DIR})
endif()

# The manual page, compressed without a time stamp so that the package's
# bytes do not depend on the hour it was built.
configure_file(${CMAKE_SOURCE_DIR}/packaging/lyrena.1.in ${CMAKE_BINARY_DIR}/lyrena.1 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/lyrena.1.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/lyrena.1 > ${CMAKE_BINARY_DIR}/lyrena.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/lyrena.1
  COMMENT "Compressing the manual page")
add_custom_target(lyrena_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/lyrena.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/lyrena.1.gz DESTINATION ${LYRENA_MAN_DIR})

if(LYRENA_PACKAGE_DOCS)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(lyrena_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION ${LYRENA_DOC_DIR})
endif()

# Removes what the last installation from this build put in place.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DLYRENA_BUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/scripts/uninstall.cmake
  USES_TERMINAL)

# The Debian package of the /usr layout (`make deb`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lyrena)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "singing voice synthesizer plug-in (VST 2.4) and command-line tool")
set(CPACK_PACKAGE_DESCRIPTION "LYRENA sings lyrics: a VST 2.4 instrument for Linux hosts that turns the
syllables of up to eight parts, in American English or German, into
phonemes and sings them in time with the host. The package holds the
plug-in with its phoneme sets, dictionaries and default song in
/usr/lib/lxvst/LYRENA, where hosts look for VST plug-ins, and the lyrena
tool, which shows what a host sees of a plug-in, renders songs and MIDI
files with lyrics to WAV files and converts phoneme sets.")
# Whoever builds a package for others names themselves here.
set(LYRENA_DEB_MAINTAINER "LYRENA developers <lyrena@example.org>" CACHE STRING "Maintainer field of the package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LYRENA_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
