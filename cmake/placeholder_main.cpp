// Stand-in entry point while the game's windows are still being built.
#include <cstdio>

int main()
{
    std::puts("Torvane Mardle Vextil: the rules are built; the windows are not there yet.");
    return 0;
}
