# Writes the part of the build identity that is found at build time, the
# source revision and the build date, as a source file (cmake -P).
#   OUTPUT         the file to write
#   SOURCE_DIR     the sources that are built
#   GIT_EXECUTABLE git, or empty when it was not found
#
# SOURCE_REVISION: the first eight hex digits of the commit checked out in
# SOURCE_DIR. When git is missing, the sources are not a git checkout, or
# no commit exists yet, the revision is not known and the text is "unknown":
# a made-up or remembered revision would name sources that were not built.
#
# BUILD_DATE: today's date in UTC as YYYY-MM-DD; string(TIMESTAMP) takes the
# time from SOURCE_DATE_EPOCH instead when that is set (reproducible builds).

foreach(_var OUTPUT SOURCE_DIR)
  if(NOT DEFINED ${_var} OR "${${_var}}" STREQUAL "")
    message(FATAL_ERROR "BuildInfoWrite.cmake needs -D${_var}=...")
  endif()
endforeach()

set(SOURCE_REVISION "unknown")
if(GIT_EXECUTABLE)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --verify --quiet "HEAD^{commit}"
    RESULT_VARIABLE _git_result
    OUTPUT_VARIABLE _git_commit
    ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(_git_result EQUAL 0 AND _git_commit MATCHES "^[0-9a-f]+$")
    string(LENGTH "${_git_commit}" _length)
    if(_length GREATER_EQUAL 8)
      string(SUBSTRING "${_git_commit}" 0 8 SOURCE_REVISION)
    endif()
  endif()
endif()

string(TIMESTAMP BUILD_DATE "%Y-%m-%d" UTC)

set(_text "// Generated at build time by cmake/BuildInfoWrite.cmake.
#include \"build_info/build_info.h\"

namespace tarvok {

constinit const std::string_view SOURCE_REVISION = \"${SOURCE_REVISION}\";
constinit const std::string_view BUILD_DATE = \"${BUILD_DATE}\";

}  // namespace tarvok
")

file(WRITE "${OUTPUT}.new" "${_text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
