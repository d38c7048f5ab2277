// Leaks one allocation on purpose. The test leak_checking_is_on passes only when the sanitizer build
// reports it: leak checking cannot be switched off for the whole suite unnoticed.
#include <cstdio>

int main() {
    volatile int* lost = new int[4];
    lost[0] = 1;
    lost = nullptr;
    std::puts("leak_probe: 16 bytes left allocated");
    return 0;
}
