# The editor's skin: drawn at build time by make_skin (cairo, FreeType) from
# data/skin/skin.txt and the DejaVu fonts, written as one compressed archive
# and linked into lyrena_core, so the plug-in file alone draws its editor.
# make_skin is a build tool only; nothing of it is linked into the plug-in.
find_package(ZLIB REQUIRED)
if(WIN32)
  # Cross-built: the Linux build has drawn the same skin already.
  lyrena_embed(lyrena_core lyrena_skin_archive ${LYRENA_HOST_BUILD}/skin/skin.lysk)
  target_link_libraries(lyrena_core PUBLIC ZLIB::ZLIB)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(LYRENA_SKIN_LIBS REQUIRED IMPORTED_TARGET cairo freetype2)

set(LYRENA_SKIN_FONTS /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the DejaVu fonts the skin is drawn with")
set(LYRENA_SKIN_DIR ${CMAKE_SOURCE_DIR}/data/skin)
file(GLOB LYRENA_SKIN_TOOL_SOURCES CONFIGURE_DEPENDS ${LYRENA_SKIN_DIR}/*.cpp)
add_executable(make_skin ${LYRENA_SKIN_TOOL_SOURCES})
target_include_directories(make_skin PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(make_skin PRIVATE PkgConfig::LYRENA_SKIN_LIBS ZLIB::ZLIB)

set(LYRENA_SKIN_ARCHIVE ${CMAKE_BINARY_DIR}/skin/skin.lysk)
add_custom_command(
  OUTPUT ${LYRENA_SKIN_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skin
  # Under the sanitizers the libraries' own start-up allocations are not ours to report.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:make_skin> ${LYRENA_SKIN_DIR}/skin.txt ${LYRENA_SKIN_FONTS} ${LYRENA_SKIN_ARCHIVE}
  DEPENDS make_skin ${LYRENA_SKIN_DIR}/skin.txt
  COMMENT "Drawing the skin")

# The archive goes into the library as read-only data; the generated
# archive is a source of its own so that it is drawn before the library links.
lyrena_embed(lyrena_core lyrena_skin_archive ${LYRENA_SKIN_ARCHIVE})
target_sources(lyrena_core PRIVATE ${LYRENA_SKIN_ARCHIVE})
target_link_libraries(lyrena_core PUBLIC ZLIB::ZLIB)

# make skin-sheet: a PNG of every bitmap, for looking at the skin.
add_custom_target(skin_sheet
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:make_skin> ${LYRENA_SKIN_DIR}/skin.txt ${LYRENA_SKIN_FONTS} ${CMAKE_BINARY_DIR}/skin/sheet.lysk
          --sheet ${CMAKE_BINARY_DIR}/skin/sheet.png
  DEPENDS make_skin
  COMMENT "Drawing the skin's contact sheet into skin/sheet.png")
