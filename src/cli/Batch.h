#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/Options.h"

namespace cli {

// The archives named by the inputs: files as given, folders searched recursively for *.jar
// (letter case ignored), each folder's finds in name order.
std::vector<std::string> CollectArchives(const std::vector<std::string>& Inputs);

// rip: every archive ripped, in parallel where their outputs cannot meet. 0 when all were
// ripped, 1 when one or more failed.
int RipBatch(const TRipOptions& Options, std::ostream& Out, std::ostream& Err, bool Progress);

}  // namespace cli
