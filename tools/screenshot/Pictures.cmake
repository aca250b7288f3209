# The pictures in docs/, each made by quelmaro-screenshot: this table is the
# one list of them. Run as a script:
#   MODE=make     makes each into DOCS (the build's "docs" target)
#   MODE=compare  makes each into OUT and fails on any that differs from the
#                 one in DOCS (the test tst_pictures), so that the pictures
#                 the README shows cannot go stale
# with TOOL the screenshot tool. Each row: file, the tool's options, and its
# environment (a density of its own), separated by "|".
set(pictures
  "window.png|--troubleshooting|"
  "window-after-read.png|--after-read|"
  "after-write.png|--after-write|"
  "failed-read.png|--failed-read|"
  "log-larger.png|--after-write --size 960x640|"
  "backups.png|--backups|"
  "ports.png|--ports|"
  "after-write-144dpi.png|--after-write|QT_FONT_DPI=144"
  "after-write-scale2.png|--after-write|QT_SCALE_FACTOR=2"
)

foreach(required TOOL DOCS MODE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "Pictures.cmake needs -D ${required}=...")
  endif()
endforeach()
if(MODE STREQUAL "compare")
  if(NOT DEFINED OUT)
    message(FATAL_ERROR "Pictures.cmake needs -D OUT=... to compare")
  endif()
  set(into "${OUT}")
else()
  set(into "${DOCS}")
endif()
file(MAKE_DIRECTORY "${into}")
# No user's settings or backups: a picture is the same on every machine with
# the same fonts.
set(home "${into}/.picture-home")
file(REMOVE_RECURSE "${home}")

set(stale "")
foreach(row IN LISTS pictures)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 options)
  list(LENGTH fields count)
  set(environment "")
  if(count GREATER 2)
    list(GET fields 2 environment)
  endif()
  separate_arguments(options UNIX_COMMAND "${options}")
  separate_arguments(environment UNIX_COMMAND "${environment}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "XDG_DATA_HOME=${home}/data"
            "XDG_CONFIG_HOME=${home}/config" ${environment} "${TOOL}" "${into}/${name}" ${options}
    RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "quelmaro-screenshot could not make ${name} (${made})")
  endif()
  if(MODE STREQUAL "compare")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${into}/${name}" "${DOCS}/${name}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      list(APPEND stale "${name}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${home}")
if(stale)
  string(REPLACE ";" ", " stale "${stale}")
  message(FATAL_ERROR "docs/ does not show the window as it is now: ${stale} differ from the "
                      "tool's fresh pictures in ${into}. Look at them, then make them again: "
                      "cmake --build build --target docs")
endif()
