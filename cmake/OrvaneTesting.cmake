# A test program is run by CTest as one entry named after it or, with PARTS n,
# as n entries "name:1ofn" ... "name:nofn" that each run a part of its cases,
# so that a long program keeps every entry well inside the time limit, which
# still ends a hang. The parts are chosen when they run, from what the built
# program lists, so no case can be left out of them. Each entry carries the
# program's labels and time limit.
set(ORVANE_TEST_TIMEOUT 300)
find_program(ORVANE_BASH bash)

# The names of the entries of program NAME in PARTS parts, into OUT.
function(orvane_test_entry_names name parts out)
  if(parts GREATER 1)
    set(names "")
    foreach(k RANGE 1 ${parts})
      list(APPEND names "${name}:${k}of${parts}")
    endforeach()
  else()
    set(names ${name})
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# orvane_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [ENV K=V ...] [PARTS n])
# A GoogleTest program. Its parts are GoogleTest's own shards. Label "qtfree"
# marks suites that the thread-sanitizer build runs (it builds without Qt).
function(orvane_add_gtest name)
  cmake_parse_arguments(T "" "PARTS" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(NOT T_PARTS)
    set(T_PARTS 1)
  endif()
  orvane_test_entry_names(${name} ${T_PARTS} entries)
  set(index 0)
  foreach(entry ${entries})
    add_test(NAME ${entry} COMMAND ${name})
    set(env ${T_ENV})
    if(T_PARTS GREATER 1)
      list(APPEND env GTEST_TOTAL_SHARDS=${T_PARTS} GTEST_SHARD_INDEX=${index})
    endif()
    set_tests_properties(${entry} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${ORVANE_TEST_TIMEOUT})
    if(env)
      set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${env}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# What a GUI test needs for the web engine that the display's map pages start:
# the software scene graph (as root the renderer aborts without it) and no
# sandbox (the engine refuses to start as root with it).
set(ORVANE_WEBENGINE_TEST_ENV "QT_QUICK_BACKEND=software;QTWEBENGINE_DISABLE_SANDBOX=1")

# orvane_add_qtest(NAME SOURCES ... LIBS ... [LABELS ...] [ENV ...] [PARTS n] [OWN_FOLDER])
# A QtTest program, run headless on the offscreen platform. Part k of n runs
# the test functions at places k, k+n, k+2n, ... of the program's -functions
# list (cmake/QtTestPart.sh).
# OWN_FOLDER: the program is built into bin/NAME/ and runs from there, so the
# files it reads and writes beside itself are its own. Each part of a split
# program runs from a folder of its own below that, bin/NAME/part<k>/, with a
# hard link of the program (a program finds "beside itself" through the link it
# was started by), so parts run at once share none of those files. The target
# property ORVANE_TEST_FOLDERS lists the folders.
function(orvane_add_qtest name)
  cmake_parse_arguments(T "OWN_FOLDER" "PARTS" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt5::Test Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(NOT T_PARTS)
    set(T_PARTS 1)
  endif()
  set(home ${CMAKE_BINARY_DIR}/bin/${name})
  if(T_OWN_FOLDER)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${home})
  endif()
  orvane_test_entry_names(${name} ${T_PARTS} entries)
  set(folders "")
  set(k 0)
  foreach(entry ${entries})
    math(EXPR k "${k} + 1")
    set(program $<TARGET_FILE:${name}>)
    set(folder "")
    if(T_OWN_FOLDER)
      set(folder ${home})
      if(T_PARTS GREATER 1)
        set(folder ${home}/part${k})
        set(program ${folder}/${name})
        add_custom_command(TARGET ${name} POST_BUILD
          COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
          COMMAND ${CMAKE_COMMAND} -E create_hardlink $<TARGET_FILE:${name}> ${program})
        # A link that fails removes the program but not its links, which would
        # run the old program; without them the part fails.
        add_custom_command(TARGET ${name} PRE_LINK
          COMMAND ${CMAKE_COMMAND} -E rm -f ${program})
      endif()
      list(APPEND folders ${folder})
    endif()
    if(T_PARTS GREATER 1)
      add_test(NAME ${entry} COMMAND ${ORVANE_BASH} ${CMAKE_SOURCE_DIR}/cmake/QtTestPart.sh ${k} ${T_PARTS} ${program})
    else()
      add_test(NAME ${entry} COMMAND ${name})
    endif()
    # LSAN_OPTIONS: Qt's platform plugins and the web engine keep their objects
    # until exit; the sanitizer build must not count those as leaks of ours.
    set_tests_properties(${entry} PROPERTIES LABELS "qt;${T_LABELS}" TIMEOUT ${ORVANE_TEST_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ORVANE_WEBENGINE_TEST_ENV};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/qt_platform.lsan.supp;${T_ENV}")
    if(folder)
      set_tests_properties(${entry} PROPERTIES WORKING_DIRECTORY ${folder})
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES ORVANE_TEST_FOLDERS "${folders}")
endfunction()
