// Compiles the test programs' shared precompiled header (see by_test_pch).
