# Included by ctest after every test program has listed its tests (tests/CMakeLists.txt adds it
# last). A fresh tree has no measured times, and ctest then starts the tests by their cost, highest
# first: whole-program runs 100, GL suites 10, unit groups 1. The tests below take far longer than
# others of their kind, so each gets about ten times the seconds it takes on two cores: they start
# first, and the many short tests fill both cores up to the end. A name no longer listed is passed
# over (a group of unit suites is named after its first and last suite).
set(kavra_long_tests
    "Road.from_the_login_form_through_every_window_to_the_quit" 870
    "gltest_app_frame/GameWindows/HoverSweep" 560
    "HostileServerRun.a_server_that_stops_in_the_middle_of_its_first_frame_meets_the_first_reply_time_out" 340
    "gltest_app_frame/GameWindows/TextFieldSweep" 310
    "gltest_app_frame/KeyRouting" 200
    "HotkeysKept.a_hotkey_typed_into_the_window_is_on_disk_after_logout_and_shown_and_said_after_login" 150
    "KeyBindingRun.binding_l_to_walk_east_through_options_moves_the_walk_from_d_to_l" 140
    "gltest_app_hud/Windows/SteadyNearLeastSize" 250
    "gltest_app_hud/Windows/SteadyAtFirstSize" 140
    "gltest_app_hud/CommonScreens/WindowPlaces" 115
    "AutoOpenRun.HintwindowShowsTheDemonstrationHintsInTheHintsWindowAndHintAloneDoesNot" 110
    "test_core/LogFacade..ParseUnsigned" 90
    "test_update/ResolveAddress..ParseManifest" 90
    "gltest_app_shell/WindowSetupGl" 90
    "test_render/AtlasGridDeathTest..BuiltinImages" 60)
while(kavra_long_tests)
  list(POP_FRONT kavra_long_tests name cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endwhile()
