# On Windows, gives a program the icon and file properties Explorer, the
# taskbar and the file's Properties dialog show. Elsewhere it does nothing.
#   quelmaro_windows_resources(<target> "<description, ASCII>")
# The icon is made at build time from the same picture the Linux menu and
# the window use, in the sizes Windows asks for.
function(quelmaro_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  find_program(QUELMARO_CONVERT convert REQUIRED)
  set(QUELMARO_ICO ${PROJECT_BINARY_DIR}/quelmaro.ico)
  if(NOT TARGET quelmaro_ico)
    add_custom_command(OUTPUT ${QUELMARO_ICO}
      COMMAND ${QUELMARO_CONVERT} ${PROJECT_SOURCE_DIR}/data/quelmaro-256.png
              -define icon:auto-resize=256,48,32,16 ${QUELMARO_ICO}
      DEPENDS ${PROJECT_SOURCE_DIR}/data/quelmaro-256.png
      COMMENT "Making quelmaro.ico")
    add_custom_target(quelmaro_ico DEPENDS ${QUELMARO_ICO})
  endif()
  set(QUELMARO_RC_NAME ${target})
  set(QUELMARO_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quelmaro.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${QUELMARO_ICO})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} quelmaro_ico)
endfunction()
