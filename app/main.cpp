// Placeholder entry point until the game screen lands.
#include <cstdio>

int main() {
    std::puts("chess: the game screen is not built yet");
    return 0;
}
