# mordavel_embed_icons(OUT SIZE...) writes OUT, a C++ source holding
# data/icons/window/mordavel-SIZE.rgba for each SIZE as raw RGBA, listed in
# kWindowIcons. Made at configure time, and again when an icon changes.
function(mordavel_embed_icons out)
  set(code "// Made by CMake from data/icons/window.\nnamespace mordavel {\n")
  set(icons "")
  foreach(size IN LISTS ARGN)
    set(rgba "${PROJECT_SOURCE_DIR}/data/icons/window/mordavel-${size}.rgba")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${rgba}")
    file(READ "${rgba}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND code "static const unsigned char icon${size}[] = {${bytes}};\n")
    string(APPEND icons "{icon${size}, ${size}}, ")
  endforeach()
  string(APPEND code "struct EmbeddedIcon { const unsigned char* rgba; int side; };\n"
         "extern const EmbeddedIcon kWindowIcons[] = {${icons}};\n"
         "extern const int kWindowIconCount = sizeof kWindowIcons / sizeof kWindowIcons[0];\n}\n")
  # Written through configure_file so an unchanged file keeps its time stamp.
  file(WRITE "${out}.new" "${code}")
  configure_file("${out}.new" "${out}" COPYONLY)
endfunction()
