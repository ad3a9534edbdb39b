// Placeholder entry point until the platform layer lands.
#include <cstdio>

int main() {
    std::puts("pelmora");
    return 0;
}
