# The recorded play must be what the played game plays today: the benchmarks
# replay it command by command, and a rule change that makes the player send
# something else leaves them timing a game nobody plays. Records the play
# anew and compares it with the file; when they differ, record it again:
#   tolvash-bench-trace --record > bench/played_taps.jsonl
# Usage: cmake -DTRACE=<tolvash-bench-trace> -DPLAY=<played_taps.jsonl> -DOUT=<file> -P CheckRecordedPlay.cmake
execute_process(COMMAND "${TRACE}" --record OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolvash-bench-trace --record failed (${rc})")
endif()
file(READ "${PLAY}" recorded)
file(READ "${OUT}" played)
if(NOT recorded STREQUAL played)
  string(REPLACE "\n" ";" recorded_lines "${recorded}")
  string(REPLACE "\n" ";" played_lines "${played}")
  list(LENGTH recorded_lines n_recorded)
  list(LENGTH played_lines n_played)
  set(at 0)
  while(at LESS n_recorded AND at LESS n_played)
    list(GET recorded_lines ${at} a)
    list(GET played_lines ${at} b)
    if(NOT a STREQUAL b)
      break()
    endif()
    math(EXPR at "${at} + 1")
  endwhile()
  math(EXPR line "${at} + 1")
  message(FATAL_ERROR "the recorded play (${n_recorded} lines) is not what the game plays now (${n_played} lines): "
                      "they part at line ${line}; record it again with tolvash-bench-trace --record > ${PLAY}")
endif()
