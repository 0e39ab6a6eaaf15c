# Installs the web tests' checkers (axe-core, html-validate, Lighthouse,
# ESLint) from npm, as package-lock.json pins them, into a folder of the
# build tree (INTO), never the source tree. Lighthouse's added audits go
# beside them, where their own imports find Lighthouse.
#   cmake -DFROM=tests/web -DINTO=build/web-checkers -P checkers.cmake
file(MAKE_DIRECTORY "${INTO}")
file(COPY "${FROM}/package.json" "${FROM}/package-lock.json" "${FROM}/lighthouse"
     DESTINATION "${INTO}")
execute_process(COMMAND npm ci --no-audit --no-fund WORKING_DIRECTORY "${INTO}"
                COMMAND_ERROR_IS_FATAL ANY)
