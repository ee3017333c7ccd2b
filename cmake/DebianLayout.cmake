# Run by CPack on the staged files, before it packs them.
#
# Debian keeps the programs of games in /usr/games (on every player's PATH)
# rather than /usr/bin, so the game moves there; the tools stay in /usr/bin. The
# game finds its assets all the same: /usr/games/../share/brambleyard is
# /usr/share/brambleyard.
#
# CPack's strip leaves the compilers' version notes in .comment and .note; they
# go too, as Debian's own packaging strips them.
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT EXISTS ${stage}/bin/brambleyard)
  message(FATAL_ERROR "the staged files hold no ${stage}/bin/brambleyard")
endif()
file(MAKE_DIRECTORY ${stage}/games)
file(RENAME ${stage}/bin/brambleyard ${stage}/games/brambleyard)

find_program(objcopy objcopy REQUIRED)
foreach(program games/brambleyard bin/brambleyard-cipher bin/brambleyard-publisher)
  execute_process(COMMAND ${objcopy} --remove-section=.comment --remove-section=.note ${stage}/${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
