# Shared flags and helpers for every library, tool and test program.

function(qv_flags target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -fexec-charset=CP932>
        $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
    if(QV_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
    if(QV_TSAN)
        target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=thread)
    endif()

endfunction()

# qv_sources(<library> files...): a folder adds its sources to one of the libraries.
function(qv_sources lib)
    target_sources(${lib} PRIVATE ${ARGN})
endfunction()

# qv_tests(<name> files... [LIBS libs...] [LARGE filter] [HEAVY filter]): one GoogleTest program
# per folder, run headless by CTest. Memory decides how many run at once: tests matching the LARGE
# filter (near 0.6 GB each) count as three processors; tests matching the HEAVY filter (the data
# builder's own, each building a whole set, near 0.7 GB and minutes of work) count as four and hold
# the lock qv_heavy_memory, so a parallel run holds one of them; they start first, as they take
# minutes in turn. At -j15 the tests running together then stay well under 8 GB.
function(qv_tests name)
    cmake_parse_arguments(QT "" "LARGE;HEAVY" "LIBS" ${ARGN})
    add_executable(${name} ${QT_UNPARSED_ARGUMENTS})
    qv_flags(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    if(NOT QT_LIBS)
        set(QT_LIBS qv_game)
    endif()
    target_link_libraries(${name} PRIVATE ${QT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(light "")
    foreach(filter ${QT_LARGE} ${QT_HEAVY})
        string(APPEND light ":${filter}")
    endforeach()
    if(light)
        string(SUBSTRING "${light}" 1 -1 light)
        set(light TEST_FILTER "-${light}")
    endif()
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        ${light}
        TEST_LIST ${name}_TESTS
        PROPERTIES TIMEOUT 600
        DISCOVERY_TIMEOUT 60)
    if(QT_LARGE)
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_FILTER "${QT_LARGE}"
            TEST_LIST ${name}_LARGE_TESTS
            PROPERTIES TIMEOUT 600 PROCESSORS 3
            DISCOVERY_TIMEOUT 60)
    endif()
    if(QT_HEAVY)
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_FILTER "${QT_HEAVY}"
            TEST_LIST ${name}_HEAVY_TESTS
            PROPERTIES TIMEOUT 900 RESOURCE_LOCK qv_heavy_memory PROCESSORS 4 COST 1000
            DISCOVERY_TIMEOUT 60)
    endif()
    # The discovery passes its PROPERTIES on as one flat list, which keeps only the first variable of
    # a list-valued ENVIRONMENT. The environment is set on the discovered tests by a file CTest reads
    # after the discovery's own, each test with a documents and a settings folder of its own so that
    # parallel tests never share what they write.
    set(documents ${PROJECT_BINARY_DIR}/test_documents/${name})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${script}
        "foreach(qv_test IN LISTS ${name}_TESTS ${name}_LARGE_TESTS ${name}_HEAVY_TESTS)\n"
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
