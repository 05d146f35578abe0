// The object the tests' precompiled headers are made with (the qzt_test_headers target in the
// top CMakeLists.txt); it holds nothing of its own.
