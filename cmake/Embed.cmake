# tolvek_embed(TARGET NAMESPACE ns HEADER header FILES name file [name file ...]): adds to
# TARGET a C++ source that defines, in namespace ns, each `name` as a
# `const char* const` holding the text of `file` (relative to the calling folder) byte for
# byte, as a raw string; `header` (from the top of the tree) declares them. The build
# writes the source (cmake/EmbedFiles.cmake) and writes it anew whenever a file changes; it
# fails, naming the file, when a file holds the end of the raw string. The source is built
# in a library of objects of its own, which links nothing: a command of TARGET itself would
# wait for every library TARGET links, and TARGET's sources for that command, so that each
# library embedding files would start only once those below it were built.
function(tolvek_embed target)
  cmake_parse_arguments(PARSE_ARGV 1 embed "" "NAMESPACE;HEADER" "FILES")
  list(LENGTH embed_FILES count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "tolvek_embed(${target}): FILES takes a name and a file for each")
  endif()
  set(entries "")
  set(files "")
  math(EXPR last "${count} - 1")
  foreach(at RANGE 0 ${last} 2)
    math(EXPR next "${at} + 1")
    list(GET embed_FILES ${at} name)
    list(GET embed_FILES ${next} file)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${file})
    list(APPEND entries ${name} ${file})
  endforeach()
  # A list would become several arguments of the command.
  string(REPLACE ";" "|" entries "${entries}")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp)
  set(script ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DROOT=${PROJECT_SOURCE_DIR}
            -DNAMESPACE=${embed_NAMESPACE} -DHEADER=${embed_HEADER} -DENTRIES=${entries}
            -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Embedding the files of ${target}"
    VERBATIM)
  add_library(${target}_embedded OBJECT ${output})
  target_include_directories(${target}_embedded PRIVATE ${PROJECT_SOURCE_DIR})
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_embedded>)
endfunction()
