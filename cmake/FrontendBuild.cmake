# The front end is built by Vite into this build folder's ui-dist whenever one
# of its sources changes; the stamp file is what the embedding step depends on.
# Each build folder has its own output, so a test build's pages never end up
# in another build's executable.
option(TN_TEST_PAGES "Carry the end-to-end tests' harness pages (/editor/harness/, /settings/harness/)" OFF)
set(TN_UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
set(TN_UI_STAMP ${CMAKE_BINARY_DIR}/ui-build.stamp)
if(TN_TEST_PAGES)
  set(tn_ui_test_pages 1)
else()
  set(tn_ui_test_pages 0)
endif()
# Rewritten only when the choice changes, so switching it rebuilds the pages.
set(tn_ui_options ${CMAKE_BINARY_DIR}/ui-build-options.txt)
# The chat sites' hosts (set on the command line for the end-to-end build) go
# into the pages too, which check a chat address before reopening it.
file(CONFIGURE OUTPUT ${tn_ui_options} CONTENT "test_pages=${tn_ui_test_pages}\nchat_sites=${TN_CHAT_SITES}\n")
# Every folder of ui/ except the installed packages, the build output and the
# end-to-end tests, at any depth (screens keep sub-folders and harness pages).
file(GLOB tn_ui_entries CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/ui/*)
set(tn_ui_sources "")
foreach(entry IN LISTS tn_ui_entries)
  get_filename_component(entry_name ${entry} NAME)
  if(IS_DIRECTORY ${entry} AND NOT entry_name MATCHES "^(node_modules|dist|dist-print|e2e)$")
    file(GLOB_RECURSE entry_sources CONFIGURE_DEPENDS
      ${entry}/*.ts ${entry}/*.tsx ${entry}/*.css ${entry}/*.html)
    list(APPEND tn_ui_sources ${entry_sources})
  endif()
endforeach()
# The Moodle site's hosts go into the pages too (src/moodle reads the same file).
set(TN_MOODLE_SITE "${CMAKE_SOURCE_DIR}/config/moodle_site.json" CACHE FILEPATH
  "The Moodle site's hosts and addresses (a JSON file like config/moodle_site.json)")
# npm runs through scripts/with-node, so the build uses the same node as the
# scripts: the project's own (.tools/node) when scripts/setup installed one.
set(tn_npm ${CMAKE_SOURCE_DIR}/scripts/with-node npm)
add_custom_command(
  OUTPUT ${TN_UI_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env TN_TEST_PAGES=${tn_ui_test_pages} "TN_CHAT_SITES=${TN_CHAT_SITES}" TN_MOODLE_SITE=${TN_MOODLE_SITE} ${tn_npm} run --silent build -- --outDir ${TN_UI_DIST}
  # The print page, a bundle of its own, in print/ beside the executable.
  COMMAND ${tn_npm} run --silent build:print -- --outDir ${CMAKE_BINARY_DIR}/print
  COMMAND ${CMAKE_COMMAND} -E touch ${TN_UI_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui
  DEPENDS ${tn_ui_sources} ${CMAKE_SOURCE_DIR}/ui/index.html ${CMAKE_SOURCE_DIR}/ui/package-lock.json
          ${CMAKE_SOURCE_DIR}/ui/vite.config.ts ${CMAKE_SOURCE_DIR}/ui/vite.config.print.ts
          ${CMAKE_SOURCE_DIR}/src/commands/catalogue.json
          ${tn_ui_options} ${TN_MOODLE_SITE}
  COMMENT "Building the front end"
  VERBATIM)
add_custom_target(tn_ui_build DEPENDS ${TN_UI_STAMP})
