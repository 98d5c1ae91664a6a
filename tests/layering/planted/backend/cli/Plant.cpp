#include "rtl/posix/Native.h"
