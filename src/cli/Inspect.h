#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/Options.h"

namespace cli {

// info: the descriptor, size and entry count of each archive. 1 when a descriptor was not read.
int Info(const std::vector<std::string>& Archives, std::ostream& Out);
// list: the pieces a rip would write, one line each. 1 when an archive could not be read.
int List(const std::vector<std::string>& Archives, ripper::TKindSet Kinds, ripper::TScanMode Scan,
         const TNameOverrides& Names, std::ostream& Out, std::ostream& Err);

}  // namespace cli
