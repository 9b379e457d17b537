// The source the precompiled header sets are compiled with (cmake/DuzozarPrecompiledHeaders.cmake); it holds nothing.
