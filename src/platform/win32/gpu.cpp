// Laptops with two GPUs run a program on the integrated one unless the executable exports these
// two variables, which the discrete GPUs' drivers look up in its export table when it starts.
// This file is linked whole into veld.exe, like every object of the library. Windows only: no
// export of a Linux executable picks the GPU.
#include <windows.h>

extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 1;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}
