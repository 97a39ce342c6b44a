# Script mode: turns one of our GLSL shaders into SPIR-V for the Vulkan backend.
#   cmake -DSOURCE=<file.vert|file.frag> -DEXPANDED=<work file> -DOUTPUT=<file.spv> -DGLSLANG=<path>
#         -DSPIRV_VAL=<path or empty> -P VxSpirvShader.cmake
# The text is the one the OpenGL backend reads, with its includes expanded the same way (relative to the
# including file, at most five levels), after a Vulkan version line and the VX_VULKAN define.
cmake_minimum_required(VERSION 3.25)

function(vx_expand_includes file depth out)
  if(depth GREATER 5)
    message(FATAL_ERROR "Nested includes depth > 5 - not loading: ${file}")
  endif()
  file(READ "${file}" text)
  get_filename_component(dir "${file}" DIRECTORY)
  set(result "")
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      math(EXPR next "${depth} + 1")
      vx_expand_includes("${dir}/${CMAKE_MATCH_1}" ${next} included)
      string(APPEND result "${included}\n")
    else()
      string(APPEND result "${line}\n")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

vx_expand_includes("${SOURCE}" 0 body)
file(WRITE "${EXPANDED}" "#version 450\n#define VX_VULKAN 1\n#line 1\n${body}")
get_filename_component(ext "${SOURCE}" LAST_EXT)
string(SUBSTRING "${ext}" 1 -1 stage)
execute_process(
  COMMAND "${GLSLANG}" -V --target-env vulkan1.0 --aml -S ${stage} -o "${OUTPUT}" "${EXPANDED}"
  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "glslangValidator failed on ${SOURCE}:\n${log}")
endif()
if(SPIRV_VAL)
  execute_process(COMMAND "${SPIRV_VAL}" --target-env vulkan1.0 "${OUTPUT}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "spirv-val rejected ${OUTPUT}:\n${log}")
  endif()
endif()
