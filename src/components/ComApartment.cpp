#include "components/ComApartment.h"

#include <objbase.h>

namespace components {

// S_FALSE (already initialised on this thread) is a success to be balanced too.
TComApartment::TComApartment() : FInitialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

TComApartment::~TComApartment() {
  if (FInitialised) CoUninitialize();
}

}  // namespace components
