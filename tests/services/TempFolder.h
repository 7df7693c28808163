#pragma once
// The temporary folder moved to tests/support; this name stays for the tests that include it here.
#include "tests/support/TempFolder.h"
