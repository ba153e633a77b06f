# The front end is built by Vite into ui/dist whenever one of its sources
# changes; the stamp file is what the embedding step depends on.
set(TN_UI_STAMP ${CMAKE_BINARY_DIR}/ui-build.stamp)
file(GLOB_RECURSE tn_ui_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/ui/app/*.ts ${CMAKE_SOURCE_DIR}/ui/app/*.tsx ${CMAKE_SOURCE_DIR}/ui/app/*.css
  ${CMAKE_SOURCE_DIR}/ui/*/*.ts ${CMAKE_SOURCE_DIR}/ui/*/*.tsx ${CMAKE_SOURCE_DIR}/ui/*/*.css)
list(FILTER tn_ui_sources EXCLUDE REGEX "/node_modules/|/dist/|/e2e/")
find_program(TN_NPM npm REQUIRED)
add_custom_command(
  OUTPUT ${TN_UI_STAMP}
  COMMAND ${TN_NPM} run --silent build
  COMMAND ${CMAKE_COMMAND} -E touch ${TN_UI_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui
  DEPENDS ${tn_ui_sources} ${CMAKE_SOURCE_DIR}/ui/index.html ${CMAKE_SOURCE_DIR}/ui/package-lock.json
          ${CMAKE_SOURCE_DIR}/ui/vite.config.ts ${CMAKE_SOURCE_DIR}/src/commands/catalogue.json
  COMMENT "Building the front end"
  VERBATIM)
add_custom_target(tn_ui_build DEPENDS ${TN_UI_STAMP})
