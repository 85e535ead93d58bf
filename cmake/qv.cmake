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
# headless by CTest. Tests matching the HEAVY filter build the whole default data set (about 3 GB
# of memory each): they count as three processors so that a parallel run does not hold too many.
function(qv_tests name)
    cmake_parse_arguments(QT "" "HEAVY" "LIBS" ${ARGN})
    add_executable(${name} ${QT_UNPARSED_ARGUMENTS})
    qv_flags(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    if(NOT QT_LIBS)
        set(QT_LIBS qv_game)
    endif()
    target_link_libraries(${name} PRIVATE ${QT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(env "QORVU_HOST=headless\\;QORVU_DOCUMENTS=${PROJECT_BINARY_DIR}/test_documents\\;QORVU_SOURCE_DIR=${PROJECT_SOURCE_DIR}\\;QORVU_BUILD_DIR=${PROJECT_BINARY_DIR}\\;QORVU_CONFIG_DIR=${PROJECT_BINARY_DIR}/test_documents/config")
    if(QT_HEAVY)
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_FILTER "-${QT_HEAVY}"
            PROPERTIES TIMEOUT 600 ENVIRONMENT "${env}"
            DISCOVERY_TIMEOUT 60)
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            TEST_FILTER "${QT_HEAVY}"
            PROPERTIES TIMEOUT 900 PROCESSORS 3 ENVIRONMENT "${env}"
            DISCOVERY_TIMEOUT 60)
    else()
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            PROPERTIES TIMEOUT 600 ENVIRONMENT "${env}"
            DISCOVERY_TIMEOUT 60)
    endif()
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
