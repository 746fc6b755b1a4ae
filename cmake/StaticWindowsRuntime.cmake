# perchlet_link_static_runtime(TARGET): the executable carries the C and C++
# runtimes and winpthreads itself, so that it runs without any DLL beside it.
function(perchlet_link_static_runtime target)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()
