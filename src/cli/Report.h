#pragma once
// How the tool reports the entries that did not come out whole and right.
#include <iosfwd>
#include <string>
#include <vector>

#include "ripper/RipRun.h"

namespace cli {

// One line each on Err: archive, entry, reason. True when there was any.
bool ReportDamage(const std::string& Source, const std::vector<ripper::TEntryDamage>& Damaged, std::ostream& Err);
// [{"entry":...,"fault":"crc-mismatch","reason":...},...]
std::string JsonDamage(const std::vector<ripper::TEntryDamage>& Damaged);

}  // namespace cli
