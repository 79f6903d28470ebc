# Every folder builds one static library from all its sources, so adding a
# file never means editing a build file.
include(GoogleTest)

function(kt_library name)
    cmake_parse_arguments(KT "" "" "DIRS;DEPS" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS KT_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${KT_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${KT_DEPS})
    endif()
endfunction()

# Every test has a time limit, so that one that hangs (a modal loop, a
# server that never answers) fails with its output instead of holding up the
# run.  Beside other work on two cores the longest ran 8 s (52 s under the
# sanitizers), one on a display server up to 45 s; a failing wait takes up to
# a minute to say what it saw.  Tests on a real display server (an X server
# under a window manager, a Wayland compositor) start servers and tools by
# the dozen: they are known by their suite's name and have a limit of their
# own.  A sanitizer makes everything several times slower.
set(KT_TEST_TIMEOUT 300)
set(KT_DISPLAY_TEST_TIMEOUT 600)
set(KT_DISPLAY_TESTS "^[A-Za-z]*(OnXServer|ByWindowManager|Wayland|PlatformChoice)[A-Za-z]*[.]")
if(KT_SANITIZE)
    math(EXPR KT_TEST_TIMEOUT "${KT_TEST_TIMEOUT} * 3")
    math(EXPR KT_DISPLAY_TEST_TIMEOUT "${KT_DISPLAY_TEST_TIMEOUT} * 3")
endif()

# One test program per folder of tests/.  Tests whose name (suite or test)
# contains "Threaded" are the ones the ThreadSanitizer run picks; with
# KT_THREADED_TESTS_ONLY a program holds only the sources that name one and
# those without tests (fixtures, main), and none is made without any.
function(kt_test_suite name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(KT_THREADED_TESTS_ONLY)
        set(kept "")
        set(threaded FALSE)
        foreach(source IN LISTS sources)
            # Which suites a file defines decides whether it is built, so an
            # edit of it configures again.
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
            file(STRINGS ${source} tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
            # ctest picks by the whole name, suite or test: any mention keeps a file.
            file(STRINGS ${source} threadedTests REGEX "Threaded")
            if(threadedTests)
                set(threaded TRUE)
            endif()
            if(threadedTests OR NOT tests)
                list(APPEND kept ${source})
            endif()
        endforeach()
        if(NOT threaded)
            return()
        endif()
        set(sources ${kept})
    endif()
    if(NOT sources)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY KT_TEST_PROGRAMS ${name})
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    # Tests find their data through compiled-in paths, so they pass from any
    # build folder and without any environment.
    target_compile_definitions(${name} PRIVATE
        KT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        KT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Listing the tests starts the program, which a busy machine or a
    # sanitizer slows far beyond CMake's 5 s.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${KT_TEST_TIMEOUT})
    # The tests on a display server get theirs once ctest has listed them.
    set(limits "${CMAKE_CURRENT_BINARY_DIR}/${name}_display_limits.cmake")
    file(WRITE ${limits}
        "foreach(test IN LISTS ${name}_TESTS)\n"
        "    if(test MATCHES \"${KT_DISPLAY_TESTS}\")\n"
        "        set_tests_properties(\"\${test}\" PROPERTIES TIMEOUT ${KT_DISPLAY_TEST_TIMEOUT})\n"
        "    endif()\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${limits})
endfunction()
