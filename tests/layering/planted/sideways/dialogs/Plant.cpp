#include "components/Bitmap.h"
