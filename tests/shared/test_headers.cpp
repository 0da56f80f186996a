// Holds the test programs' precompiled header (see CMakeLists.txt); builds
// into a program that does nothing.
int main() { return 0; }
