// The precompiled headers shared by the test executables are built with this empty file.
