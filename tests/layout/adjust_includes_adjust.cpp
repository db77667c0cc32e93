// Builds: the header devicelink_includes_adjust.cpp reaches for is there, and
// includable where the layout allows it.
#include "adjust/windows.h"
