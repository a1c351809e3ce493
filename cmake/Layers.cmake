# tolvek_layer(TARGET FOLDER [PRIVATE_HEADERS] [MAY_INCLUDE entry...]): the build of TARGET
# fails when a source in FOLDER (from the top of the tree) includes a header of the project
# that the folder may not use (cmake/CheckIncludes.cmake says how entries read). Together with
# each folder's library linking only the folders below it, this keeps the layers of the
# README's Layout: an include that runs upward fails the build. PRIVATE_HEADERS: the folder's
# headers may include the libraries that take long to compile, which makes them its own
# sources' alone.
function(tolvek_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "PRIVATE_HEADERS" "" "MAY_INCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.in)
  string(MAKE_C_IDENTIFIER "${folder}" name)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
  set(script ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  # A list would become several arguments of the command.
  string(REPLACE ";" "|" may "${layer_MAY_INCLUDE}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${folder}
            -DMAY_INCLUDE=${may} -DPRIVATE_HEADERS=${layer_PRIVATE_HEADERS} -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${script}
    COMMENT "Checking what ${folder}/ includes"
    VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${name}_includes)
endfunction()
