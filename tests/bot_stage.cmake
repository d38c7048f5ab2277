# The bot boots the game, swipes the main screen and plays the first stage to its end.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${BIN}" --headless --bot --stages 1 --seconds 600 --seed 3 --data-dir "${OUT}" --quiet
                OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "haultown failed (${rc}): ${err}")
endif()
string(JSON ended GET "${out}" stages_ended)
string(JSON next GET "${out}" next_stage)
if(ended LESS 1)
  message(FATAL_ERROR "the bot finished no stage in 10 minutes of game time: ${out}")
endif()
message(STATUS "bot run: ${out}")
