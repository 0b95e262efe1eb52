#include <cstdio>

int main()
{
    std::fprintf(stderr, "zeltora: the kitchen monitor is not built yet\n");
    return 1;
}
