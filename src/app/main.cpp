#include <cstdio>

int main()
{
    std::printf("Tavren %s\n", TAVREN_VERSION);
    return 0;
}
