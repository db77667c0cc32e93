// Must not build: the device link sits below the windows, and a header of
// theirs is out of its sight (tests/layout/CMakeLists.txt).
#include "adjust/windows.h"
