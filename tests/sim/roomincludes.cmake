# Fails when a file of the given rooms includes a header of one of the rooms above them (the simulation's below game
# control and the view, game control's below the view and start-up). Run as
# cmake -DROOT=<tree> -DROOMS=<room;...> -DABOVE=<room;...> -DWHAT=<what the rooms are> -P roomincludes.cmake.
list(JOIN ABOVE "|" above_alternatives)
set(found 0)
foreach(room IN LISTS ROOMS)
  file(GLOB_RECURSE files "${ROOT}/src/${room}/*.h" "${ROOT}/src/${room}/*.cpp" "${ROOT}/src/${room}/*.c")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      # "hci/x.h", "src/hci/x.h", "../hci/x.h" and <hci/x.h> all name a header of a room above.
      if(line MATCHES "[\"<](\\.\\./)*(src/)?(${above_alternatives})/")
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        string(STRIP "${line}" line)
        message("${shown}: ${line}")
        math(EXPR found "${found} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
message("${found} includes of the rooms above in ${WHAT}")
if(found GREATER 0)
  message(FATAL_ERROR "${WHAT} include what stands above them")
endif()
