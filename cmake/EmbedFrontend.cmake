# tn_embed_frontend(TARGET <lib> DIST <folder> [DEPENDS <stamp-or-target>...])
#
# Makes the static library <lib> that defines tn::config::embedded_frontend()
# from every file under <folder>, Brotli-compressed at
# TN_FRONTEND_BROTLI_QUALITY. DEPENDS names what produces <folder> (the front
# end's build step or its stamp file); the generator's depfile adds every file
# and folder it read, so changed, added or removed files rebuild the table.
function(tn_embed_frontend)
  cmake_parse_arguments(ARG "" "TARGET;DIST" "DEPENDS" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_DIST)
    message(FATAL_ERROR "tn_embed_frontend needs TARGET and DIST")
  endif()
  if(NOT DEFINED TN_FRONTEND_BROTLI_QUALITY)
    set(TN_FRONTEND_BROTLI_QUALITY 9)
  endif()
  get_filename_component(dist ${ARG_DIST} ABSOLUTE)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND tn-embed-frontend --dist ${dist} --out ${source} --depfile ${source}.d
            --quality ${TN_FRONTEND_BROTLI_QUALITY}
    DEPENDS tn-embed-frontend ${ARG_DEPENDS}
    DEPFILE ${source}.d
    COMMENT "Embedding the front end from ${dist}"
    VERBATIM)
  add_library(${ARG_TARGET} STATIC ${source})
  target_link_libraries(${ARG_TARGET} PUBLIC tn_config)
endfunction()

# tn_embed_page_scripts(<out-var> NAMESPACE <ns> INCLUDE <header> SCRIPTS <file:function>...)
#
# Compiles each page-scripts/<file>.js in as the text that <ns>::<function>()
# (declared in <header>) answers, and appends the generated sources to
# <out-var>.
function(tn_embed_page_scripts out_var)
  cmake_parse_arguments(ARG "" "NAMESPACE;INCLUDE" "SCRIPTS" ${ARGN})
  set(sources ${${out_var}})
  foreach(script ${ARG_SCRIPTS})
    string(REPLACE ":" ";" parts ${script})
    list(GET parts 0 file)
    list(GET parts 1 function)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND tn-embed-frontend --blob ${CMAKE_SOURCE_DIR}/page-scripts/${file}.js
              --name ${ARG_NAMESPACE}::${function} --include ${ARG_INCLUDE} --out ${out}
      DEPENDS tn-embed-frontend ${CMAKE_SOURCE_DIR}/page-scripts/${file}.js
      COMMENT "Compiling in page-scripts/${file}.js"
      VERBATIM)
    # Every generated text names its bytes alike; it compiles alone.
    set_source_files_properties(${out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    list(APPEND sources ${out})
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
