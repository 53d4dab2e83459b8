#pragma once
// The module is built with hidden symbols; what the host must see carries this
// mark: the C entry points and the exception classes that leave them (their
// type information must be one across the boundary for the host's catch).
#define R08_EXPORT __attribute__((visibility("default")))
