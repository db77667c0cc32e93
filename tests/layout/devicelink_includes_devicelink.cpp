// Builds: the device link sees its own headers, the generated unit table among
// them, in the same setup as devicelink_includes_adjust.cpp.
#include "devicelink/link.h"
