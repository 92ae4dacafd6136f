# The editor's layout: data/layout/layout.txt, one control per line, built
# into lyrena_core as it is (platform/resources.cpp answers it as the text
# resource 1605). make_layout.py writes it; the build does not run it.
lyrena_embed(lyrena_core lyrena_layout_text ${CMAKE_SOURCE_DIR}/data/layout/layout.txt)
