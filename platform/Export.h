#pragma once
// What the host sees of the module.
//
// R08_EXPORT marks the C entry points and, on Linux, the exception classes
// that leave them (their type information must be one across the boundary for
// the host's catch). R08_CALL is the entry points' calling convention: the
// ERP's stdcall on 32-bit Windows, where the module's .def file names the
// exports and no exception leaves them; the platform's own elsewhere.
#if defined(_WIN32)
#define R08_EXPORT
#define R08_CALL __stdcall
#else
#define R08_EXPORT __attribute__((visibility("default")))
#define R08_CALL
#endif
