# Run by `cmake --install` before any file is copied. Writes to
# LYRENA_INSTALL_RECORD, for scripts/uninstall.cmake, the DESTDIR of this
# installation (install_manifest.txt lists the files without it) and the
# folders it is about to create, with DESTDIR. Folders an earlier
# installation from this build created and that still exist stay recorded.
set(created)
if(EXISTS "${LYRENA_INSTALL_RECORD}")
  file(STRINGS "${LYRENA_INSTALL_RECORD}" earlier REGEX "^FOLDER=")
  foreach(line IN LISTS earlier)
    string(SUBSTRING "${line}" 7 -1 folder)
    if(IS_DIRECTORY "${folder}")
      list(APPEND created "${folder}")
    endif()
  endforeach()
endif()
foreach(folder IN LISTS LYRENA_NEW_FOLDERS)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  set(folder "$ENV{DESTDIR}${folder}")
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "/+$" "" folder "${folder}")
  # The folder and each missing parent up to the first that exists.
  while(folder AND NOT EXISTS "${folder}")
    list(APPEND created "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
set(text "DESTDIR=$ENV{DESTDIR}\n")
foreach(folder IN LISTS created)
  string(APPEND text "FOLDER=${folder}\n")
endforeach()
file(WRITE "${LYRENA_INSTALL_RECORD}" "${text}")
