// Windows: the loader's attach and detach calls run under the loader lock,
// where nothing may start Qt, take locks or wait for threads. The module
// starts at its first entry point and LibExit ends it (EntryBoundaryWindows.cpp).
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}
