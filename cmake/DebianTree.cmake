# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) over the staged tree of the Debian package, before
# it is packed: the manual pages gzipped, Debian's copyright and changelog added, and each
# file and folder given Debian's mode and the last commit's time (SOURCE_DATE_EPOCH, which
# tools/make-packages.sh sets).
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(prefix ${root}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set: make the packages with make package")
endif()

# gzip -9n: the best compression, and no name or time inside.
function(gzip_file file)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(GLOB_RECURSE manual_pages ${prefix}/share/man/*)
foreach(page IN LISTS manual_pages)
  if(NOT page MATCHES "\\.gz$")
    gzip_file(${page})
  endif()
endforeach()

set(doc ${prefix}/share/doc/${CPACK_PACKAGE_NAME})
file(COPY_FILE ${CPACK_TOLVEK_PACKAGING_DIR}/copyright ${doc}/copyright)
file(COPY_FILE ${CPACK_TOLVEK_PACKAGING_DIR}/changelog ${doc}/changelog.Debian)
gzip_file(${doc}/changelog.Debian)

# Folders and programs 0755, every other file 0644 (a shared library too, as Debian wants).
execute_process(COMMAND find ${root} -type d -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${root} -type f -exec chmod 0644 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${prefix}/bin -type f -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${root} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
                COMMAND_ERROR_IS_FATAL ANY)
