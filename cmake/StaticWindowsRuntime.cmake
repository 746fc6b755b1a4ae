# perchlet_link_static_runtime(TARGET): the executable carries the C and C++
# runtimes and winpthreads itself, so that it runs without any DLL beside it.
# With a shared Qt (an official Qt kit) the program uses the runtime DLLs
# that Qt's own DLLs use, which windeployqt copies beside it.
function(perchlet_link_static_runtime target)
    if(TARGET Qt6::Core)
        get_target_property(qt_type Qt6::Core TYPE)
        if(NOT qt_type STREQUAL "STATIC_LIBRARY")
            return()
        endif()
    endif()
    # MSVC picks its runtime for the whole build (CMAKE_MSVC_RUNTIME_LIBRARY).
    if(NOT MSVC)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
endfunction()
