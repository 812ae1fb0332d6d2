// talvo-device: the emulated Pocket PC, in an SDL window or headless with a script.
#include <cstdio>

int main() {
    std::puts("talvo-device: the platform layer is being built; the device, its screen and the "
              "SDL window are not built yet.");
    return 0;
}
