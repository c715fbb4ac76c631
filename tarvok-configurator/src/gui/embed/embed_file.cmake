# Writes a C++ source that holds the bytes of one file as a constant array.
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<identifier> -P embed_file.cmake
# The source defines, in namespace tarvok::embedded,
#   extern const std::uint8_t <SYMBOL>[];  and  extern const std::size_t <SYMBOL>_size;
# It runs with CMake alone, so it works the same when cross-compiling.
foreach(var INPUT OUTPUT SYMBOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_file.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "embed_file.cmake: ${INPUT} is empty")
endif()
math(EXPR size "${hex_length} / 2")

# 0x.. for every byte, 24 bytes to a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")

get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${name} by embed_file.cmake. Do not edit.
#include <cstddef>
#include <cstdint>

namespace tarvok::embedded {

extern const std::uint8_t ${SYMBOL}[];
extern const std::size_t ${SYMBOL}_size;

alignas(16) const std::uint8_t ${SYMBOL}[] = {
    ${bytes}
};
const std::size_t ${SYMBOL}_size = ${size};

}  // namespace tarvok::embedded
")
# Only touch the output when it changes, so that dependents are not rebuilt.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
