# How the options go together, and the compiler flags they ask for. The
# sanitizer build covers everything, the window and its tests included
# (FLTK's and X11's own libraries are not instrumented); tools/test.sh makes
# it with clang, so that both compilers check the code.
if(MORDAVEL_WEB)
  set(MORDAVEL_WINDOW OFF)
  set(MORDAVEL_TESTS OFF)
  set(MORDAVEL_BENCH OFF)
  # Optimized whole at link time: a smaller .wasm, and fewer functions for
  # the browser to compile as the game first calls them.
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
if(MORDAVEL_TESTS AND NOT GTest_FOUND)
  message(FATAL_ERROR "MORDAVEL_TESTS is ON but GoogleTest was not found: "
                      "run tools/install-deps.sh, or configure with -DMORDAVEL_TESTS=OFF")
endif()
if(MORDAVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MORDAVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MORDAVEL_FUZZ needs clang: configure with CXX=clang++-14")
  endif()
  if(NOT MORDAVEL_TESTS)
    message(FATAL_ERROR "MORDAVEL_FUZZ builds its targets beside the tests: needs MORDAVEL_TESTS")
  endif()
  set(MORDAVEL_WINDOW OFF)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra -Wshadow)
if(MORDAVEL_WERROR)
  add_compile_options(-Werror)
endif()
