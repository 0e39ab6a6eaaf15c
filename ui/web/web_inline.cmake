# Writes the site's index.html: web_index.html with the page's style and
# scripts written into it, so that a visit asks for the page and the .wasm
# (preloaded from the head) and nothing else before it can be played. The
# page's script (PAGE_JS) is its modules bundled into one; the fixed
# buttons, their letters, their boxes and the column's measures come from
# KEYS (written by web_keys_table); a new game's first screen, its story,
# its buttons and their labels, from OPENING (written by web_opening).
#
# The .wasm goes into the site under a name made from its bytes, so that a
# page only ever runs with its own build's; the service worker (WORKER, a
# template) is written as sw.js with the build's name, made from the page
# and every file it caches (SITE_FILES, names in the site, copied there
# before).
#   cmake -DPAGE=... -DSTYLE=... -DKEYS=... -DOPENING=... -DPAGE_JS=... -DGAME_JS=... -DWASM=...
#         -DWORKER=... "-DSITE_FILES=a;b" -DSITE=... -P web_inline.cmake
include("${KEYS}")
include("${OPENING}")
file(READ "${PAGE}" page)
file(READ "${STYLE}" style)
file(READ "${PAGE_JS}" page_js)
file(READ "${GAME_JS}" game_js)
foreach(script page_js game_js)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds </script and cannot be written into the page")
  endif()
endforeach()
# Puts text in the place of tag in the variable named var, read from the
# file named where, which must have the tag.
function(put_in var where tag text)
  string(FIND "${${var}}" "${tag}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${where} has no ${tag}")
  endif()
  string(REPLACE "${tag}" "${text}" replaced "${${var}}")
  set(${var} "${replaced}" PARENT_SCOPE)
endfunction()

put_in(style web_page.css "/* the fixed buttons' boxes */" "${FIXED_BOXES}")
put_in(style web_page.css "/* the column's measures */" "${COLUMN}")
put_in(page web_index.html "<link rel=\"stylesheet\" href=\"web_page.css\">" "<style>\n${style}</style>")
put_in(page web_index.html "<!-- the fixed buttons -->" "${FIXED_BUTTONS}")
put_in(page web_index.html "<!-- their letters -->" "${KEY_HINTS}")
put_in(page web_index.html "<div class=\"line\"></div>" "${OPENING_STORY}")
put_in(page web_index.html "aria-label=\"Actions\"></div>"
       "aria-label=\"Actions\" data-rows=\"${OPENING_ROWS}\">${OPENING_ACTIONS}\n    </div>")
# The fixed buttons with the game's labels, those it hides hidden.
foreach(id IN LISTS OPENING_FIXED)
  set(hidden "")
  if(NOT OPENING_SHOWN_${id})
    set(hidden " hidden")
  endif()
  set(before "${page}")
  string(REGEX REPLACE "(data-id=\"${id}\" data-key=\"[a-z]\") hidden></button>"
         "\\1${hidden}>${OPENING_LABEL_${id}}</button>" page "${page}")
  if(page STREQUAL before)
    message(FATAL_ERROR "web_index.html has no fixed button ${id}")
  endif()
endforeach()
string(FIND "${page}" "src=\"${OPENING_PICTURE}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "web_index.html does not show the game's first picture, ${OPENING_PICTURE}")
endif()
put_in(page web_index.html "<script src=\"web_main.js\"></script>" "<script>\n${page_js}</script>")
put_in(page web_index.html "<script src=\"mordavel.js\"></script>" "<script>\n${game_js}</script>")

file(SHA256 "${WASM}" wasm_hash)
string(SUBSTRING "${wasm_hash}" 0 16 wasm_hash)
set(wasm "mordavel-${wasm_hash}.wasm")
file(GLOB older "${SITE}/mordavel*.wasm")
if(older)
  file(REMOVE ${older})
endif()
configure_file("${WASM}" "${SITE}/${wasm}" COPYONLY)
string(REPLACE "mordavel.wasm" "${wasm}" page "${page}")
file(WRITE "${SITE}/index.html" "${page}")

set(build "${page}")
set(files "[\"./\", \"${wasm}\"")
foreach(name IN LISTS SITE_FILES)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND build "${name} ${hash}\n")
  string(APPEND files ", \"${name}\"")
endforeach()
string(APPEND files "]")
string(SHA256 build "${build}")
string(SUBSTRING "${build}" 0 16 BUILD)
set(FILES "${files}")
configure_file("${WORKER}" "${SITE}/sw.js" @ONLY)
