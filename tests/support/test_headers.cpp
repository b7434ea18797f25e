// The program that compiles the test programs' shared precompiled header
// (tests/CMakeLists.txt); it runs no test.
int main()
{
    return 0;
}
