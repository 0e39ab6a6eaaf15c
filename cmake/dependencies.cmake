# The libraries and tools the chosen options need: FLTK, X11 and fontconfig
# for the window; libjpeg for the picture loader and gzip for the manual
# pages and the changelog, on the desktop only (the browser decodes the
# picture, and the web page is never packaged).
if(MORDAVEL_WINDOW)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  find_library(FLTK_LIB fltk REQUIRED)
  find_library(X11_LIB X11 REQUIRED)
endif()
if(NOT MORDAVEL_WEB)
  find_package(JPEG REQUIRED)
  find_program(GZIP_PROGRAM gzip REQUIRED)
endif()
