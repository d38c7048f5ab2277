# Runs the game headless twice with one seed, from the same save, the bot swiping from the main screen
# into the saved stage and playing it, and requires what makes the comparison mean something: both runs
# end well, with no warning or error, in play in that stage with money picked up, and print the same
# summary (but for the machine's own figures).
file(REMOVE_RECURSE "${OUT}")
foreach(run a b)
  file(MAKE_DIRECTORY "${OUT}/${run}")
  # A save to start from, so that a fresh start's "no save file" line is not among the errors.
  execute_process(COMMAND "${BIN}" save write "${OUT}/${run}/playInfo.fun" openStage=2 diamond=40
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "haultown save write failed (${rc}): ${err}")
  endif()
  execute_process(COMMAND "${BIN}" --headless --bot --seconds 10 --seed 5 --data-dir "${OUT}/${run}" --quiet
                  OUTPUT_VARIABLE out_${run} RESULT_VARIABLE rc_${run} ERROR_VARIABLE err_${run})
  if(NOT rc_${run} EQUAL 0)
    message(FATAL_ERROR "haultown run ${run} failed (${rc_${run}}): ${err_${run}}")
  endif()
  string(STRIP "${out_${run}}" out_${run})
  string(JSON type ERROR_VARIABLE bad TYPE "${out_${run}}")
  if(bad OR NOT type STREQUAL "OBJECT")
    message(FATAL_ERROR "run ${run} printed no summary line: ${out_${run}}")
  endif()
  foreach(key warnings errors)
    string(JSON n GET "${out_${run}}" ${key})
    if(NOT n EQUAL 0)
      message(FATAL_ERROR "run ${run} logged ${n} ${key}: ${err_${run}}")
    endif()
  endforeach()
  string(JSON frames GET "${out_${run}}" frames)
  if(NOT frames EQUAL 600)
    message(FATAL_ERROR "run ${run}: expected 600 frames, got ${frames}")
  endif()
  string(JSON scenes GET "${out_${run}}" scenes)
  string(JSON state GET "${out_${run}}" game_state)
  string(JSON money GET "${out_${run}}" player_money)
  # game_state 2 is Play.
  if(NOT scenes STREQUAL "[ \"Game\", \"Stage2\" ]" OR NOT state EQUAL 2 OR NOT money GREATER 0)
    message(FATAL_ERROR "run ${run} is not playing the saved stage with money in hand: ${out_${run}}")
  endif()
  # The machine's own figures differ from run to run.
  string(JSON same_${run} REMOVE "${out_${run}}" wall_ms)
  string(JSON same_${run} REMOVE "${same_${run}}" peak_rss_kb)
endforeach()
if(NOT same_a STREQUAL same_b)
  message(FATAL_ERROR "the runs differ:\n${same_a}\n${same_b}")
endif()
message(STATUS "replay ok: ${out_a}")
