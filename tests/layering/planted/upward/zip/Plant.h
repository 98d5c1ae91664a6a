#include "ripper/Scanner.h"
