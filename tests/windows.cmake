# Tests of the Windows build, run under Wine. The Win32 backend's own unit tests and the
# end-to-end tests of the program in a real window (Xvfb + Wine); scripts/windows-tests
# sets up the prefix, the display and the wineserver they share.
add_executable(win32_tests test_main.cpp support.cpp backends/win32/win32_device_test.cpp backends/win32/wheel_test.cpp
                           os/win32/wide_test.cpp os/win32/files_test.cpp)
target_include_directories(win32_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(win32_tests PRIVATE backend_win32 backend_offscreen credits_window os_win32 GTest::gtest)
set_property(TARGET win32_tests PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/lib/wine-test-run)
gtest_add_tests(TARGET win32_tests TEST_LIST win32_test_names)
set_tests_properties(${win32_test_names} PROPERTIES TIMEOUT 300)

# The credits file's 8-bit text is the system's ANSI code page: 1251 under a Russian locale.
add_test(NAME win32_code_page COMMAND win32_tests --gtest_filter=Win32CodePage.*)
set_tests_properties(win32_code_page PROPERTIES TIMEOUT 300 ENVIRONMENT "LANG=ru_RU.UTF-8;LC_ALL=ru_RU.UTF-8;CREDITS_EXPECT_ACP=1251")

# A screen reader's view through UI Automation's flat client API, which Wine implements:
# first, before the resolution test below unsettles the desktop.
add_executable(uia_reader e2e/uia_reader.cpp)
target_link_libraries(uia_reader PRIVATE ole32 oleaut32)
add_test(NAME e2e_wine_screen_reader_test
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_screen_reader_test.sh $<TARGET_FILE:credits>
                 ${CMAKE_BINARY_DIR}/xprobe $<TARGET_FILE:uia_reader>)
set_tests_properties(e2e_wine_screen_reader_test PROPERTIES TIMEOUT 600 LABELS e2e)

# End to end, under Wine on the run's one display, in this order: the resolution test comes
# last, since a change of Wine's LogPixels unsettles the desktop for a while after.
# The keys' test turns the desktop's animations off with this, as a user would.
add_executable(client_area_animation e2e/client_area_animation.cpp)
add_executable(move_window e2e/move_window.cpp)
foreach(script wine_window_test wine_fullscreen_test wine_transparent_test wine_keys_test wine_failure_test wine_msi_test
               wine_hidpi_test)
  add_test(NAME e2e_${script}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${script}.sh $<TARGET_FILE:credits> ${CMAKE_BINARY_DIR}/xprobe
                   $<TARGET_FILE:client_area_animation> $<TARGET_FILE:move_window>)
  set_tests_properties(e2e_${script} PROPERTIES TIMEOUT 600 LABELS e2e)
endforeach()

# The console companion, through which a prompt gets the command line's answers.
add_test(NAME e2e_wine_console_test
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_console_test.sh $<TARGET_FILE:credits> ${CMAKE_BINARY_DIR}/xprobe
                 $<TARGET_FILE:credits_console>)
set_tests_properties(e2e_wine_console_test PROPERTIES TIMEOUT 600 LABELS e2e)

# The program by Windows' rules: a marker DLL planted beside it under each name it loads.
add_library(planted_dll SHARED e2e/planted_dll.cpp)
target_link_options(planted_dll PRIVATE -static)
set_target_properties(planted_dll PROPERTIES PREFIX "" OUTPUT_NAME planted)
add_test(NAME e2e_wine_platform_test
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_platform_test.sh $<TARGET_FILE:credits>
                 ${CMAKE_BINARY_DIR}/xprobe $<TARGET_FILE:planted_dll>)
set_tests_properties(e2e_wine_platform_test PROPERTIES TIMEOUT 600 LABELS e2e)

# Not a test: the pace of a whole run in a real window, printed (bench/win32_pace.cpp).
add_executable(win32_pace ${CMAKE_SOURCE_DIR}/bench/win32_pace.cpp)
target_link_libraries(win32_pace PRIVATE backend_win32 credits_window)
# Not a test either: the floor of a tick that bench/win32_cpu.sh measures the program against.
add_executable(win32_floor WIN32 ${CMAKE_SOURCE_DIR}/bench/win32_floor.cpp)
target_link_options(win32_floor PRIVATE -municode)
target_link_libraries(win32_floor PRIVATE gdi32 user32)

# The program file itself: its icon, its version, its imports.
add_test(NAME program_file COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/program_file_test.sh $<TARGET_FILE:credits>)
