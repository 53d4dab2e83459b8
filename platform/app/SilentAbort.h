#pragma once
// The silent-abort exception lives with the module's ordinary error.
#include "platform/app/Error.h"
