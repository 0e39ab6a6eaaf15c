# cmake -DIN=FILE -DOUT=SOURCE -DNAME=FUNCTION -P embed_text.cmake writes
# SOURCE, a C++ source whose mordavel::FUNCTION() returns the text of FILE,
# whatever bytes it holds.
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}.new"
     "// Made by CMake from ${IN}.\n#include <string_view>\nnamespace mordavel {\n"
     "namespace {\nconst unsigned char kText[] = {${bytes} 0};\n}\n"
     "std::string_view ${NAME}() {\n"
     "  return {reinterpret_cast<const char*>(kText), sizeof kText - 1};\n}\n}\n")
# An unchanged text keeps the source's time stamp: nothing is compiled again.
configure_file("${OUT}.new" "${OUT}" COPYONLY)
