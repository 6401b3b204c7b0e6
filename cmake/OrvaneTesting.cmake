# orvane_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [ENV K=V ...])
# One test program, run by CTest as one test. Label "qtfree" marks suites that
# the thread-sanitizer build runs (it builds without Qt).
function(orvane_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 300)
  if(T_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()

# What a GUI test needs for the web engine that the display's map pages start:
# the software scene graph (as root the renderer aborts without it) and no
# sandbox (the engine refuses to start as root with it).
set(ORVANE_WEBENGINE_TEST_ENV "QT_QUICK_BACKEND=software;QTWEBENGINE_DISABLE_SANDBOX=1")

# orvane_add_qtest(NAME SOURCES ... LIBS ... [LABELS ...] [ENV ...])
# A QtTest program, run headless on the offscreen platform.
function(orvane_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt5::Test Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  # LSAN_OPTIONS: Qt's platform plugins and the web engine keep their objects
  # until exit; the sanitizer build must not count those as leaks of ours.
  set_tests_properties(${name} PROPERTIES LABELS "qt;${T_LABELS}" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ORVANE_WEBENGINE_TEST_ENV};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/qt_platform.lsan.supp;${T_ENV}")
endfunction()
