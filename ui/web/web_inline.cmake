# Writes the site's index.html: web_index.html with the page's style and
# scripts written into it, so that a visit asks for the page and the .wasm
# (preloaded from the head) and nothing else before it can be played. The
# page's script files (PAGE_JS, a list) make one script, in their order.
#   cmake -DPAGE=... -DSTYLE=... "-DPAGE_JS=a.js;b.js" -DGAME_JS=... -DOUT=... -P web_inline.cmake
file(READ "${PAGE}" page)
file(READ "${STYLE}" style)
set(page_js "")
foreach(script IN LISTS PAGE_JS)
  file(READ "${script}" text)
  string(APPEND page_js "${text}")
endforeach()
file(READ "${GAME_JS}" game_js)
foreach(script page_js game_js)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds </script and cannot be written into the page")
  endif()
endforeach()
foreach(pair "<link rel=\"stylesheet\" href=\"web_page.css\">|<style>\n${style}</style>"
             "<script src=\"web_page.js\"></script>|<script>\n${page_js}</script>"
             "<script src=\"mordavel.js\"></script>|<script>\n${game_js}</script>")
  string(FIND "${pair}" "|" bar)
  string(SUBSTRING "${pair}" 0 ${bar} tag)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${pair}" ${from} -1 inline)
  string(FIND "${page}" "${tag}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "web_index.html has no ${tag}")
  endif()
  string(REPLACE "${tag}" "${inline}" page "${page}")
endforeach()
file(WRITE "${OUT}" "${page}")
