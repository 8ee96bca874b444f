# Run by CPack on its staging directory before it makes the package. CPACK_STRIP_FILES strips
# the programs but leaves the compiler's .comment section and the .note section, which
# Debian's own packages drop too.
file(GLOB programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_TARVIQUE_OBJCOPY} --remove-section=.comment --remove-section=.note
                          ${program}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${program}")
  endif()
endforeach()
