# Writes OUT, a source file defining this build's identity: the version and,
# in a git checkout, the commit (with "+changes" when the tree differs from
# it). Run at every build; the file is rewritten only when the text changes.
set(id "${VERSION}")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND commit)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE rc2 ERROR_QUIET)
    set(id "${id}+${commit}")
    if(rc2 EQUAL 0 AND changes)
      set(id "${id}+changes")
    endif()
  endif()
endif()
set(text "// Written by cmake/BuildId.cmake at build time.\n#include \"replay/replay.h\"\nstd::string fs::replay::BuildIdentity() { return \"${id}\"; }\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
