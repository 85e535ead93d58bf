# Shared flags and helpers for every library, tool and test program.

function(qv_flags target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -fexec-charset=CP932>
        $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
    if(QV_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
endfunction()

# qv_sources(<library> files...): a folder adds its sources to one of the libraries.
function(qv_sources lib)
    target_sources(${lib} PRIVATE ${ARGN})
endfunction()

# qv_tests(<name> files... [LIBS libs...] [HEAVY filter]): one GoogleTest program per folder, run
# headless by CTest. Tests matching the HEAVY filter need a lot of memory: they hold the lock
# qv_heavy_memory, so that a parallel run holds only one of them at a time.
function(qv_tests name)
    cmake_parse_arguments(QT "" "HEAVY" "LIBS" ${ARGN})
    add_executable(${name} ${QT_UNPARSED_ARGUMENTS})
    qv_flags(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    if(NOT QT_LIBS)
        set(QT_LIBS qv_game)
    endif()
    target_link_libraries(${name} PRIVATE ${QT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(QT_HEAVY)
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_FILTER "-${QT_HEAVY}"
            TEST_LIST ${name}_TESTS
            PROPERTIES TIMEOUT 600
            DISCOVERY_TIMEOUT 60)
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_FILTER "${QT_HEAVY}"
            TEST_LIST ${name}_HEAVY_TESTS
            PROPERTIES TIMEOUT 900 RESOURCE_LOCK qv_heavy_memory
            DISCOVERY_TIMEOUT 60)
    else()
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_LIST ${name}_TESTS
            PROPERTIES TIMEOUT 600
            DISCOVERY_TIMEOUT 60)
    endif()
    # The discovery passes its PROPERTIES on as one flat list, which keeps only the first variable of
    # a list-valued ENVIRONMENT. The environment is set on the discovered tests by a file CTest reads
    # after the discovery's own, each test with a documents and a settings folder of its own so that
    # parallel tests never share what they write.
    set(documents ${PROJECT_BINARY_DIR}/test_documents/${name})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${script}
        "foreach(qv_test IN LISTS ${name}_TESTS ${name}_HEAVY_TESTS)\n"
        "    string(MAKE_C_IDENTIFIER \"\${qv_test}\" qv_folder)\n"
        "    set_tests_properties(\"\${qv_test}\" PROPERTIES ENVIRONMENT\n"
        "        \"QORVU_HOST=headless;QORVU_DOCUMENTS=${documents}/\${qv_folder};QORVU_SOURCE_DIR=${PROJECT_SOURCE_DIR};"
        "QORVU_BUILD_DIR=${PROJECT_BINARY_DIR};QORVU_CONFIG_DIR=${documents}/\${qv_folder}/config\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# qv_bench(<name> files... [LIBS libs...]): a Google Benchmark program, built but never run by CTest.
function(qv_bench name)
    cmake_parse_arguments(QB "" "" "LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${QB_UNPARSED_ARGUMENTS})
    qv_flags(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${QB_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
