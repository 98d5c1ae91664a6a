#include "cli/Report.h"

#include <ostream>

#include "cli/Json.h"
#include "cli/Unicode.h"

namespace cli {

namespace {

constexpr const char* FaultWords[] = {"crc-mismatch", "short-data", "local-header-missing", "unsupported-method",
                                      "bad-data"};

}  // namespace

bool ReportDamage(const std::string& Source, const std::vector<ripper::TEntryDamage>& Damaged, std::ostream& Err) {
  for (const ripper::TEntryDamage& d : Damaged)
    Err << Source << ": " << MessageText(d.Entry) << ": " << MessageText(ripper::DamageText(d)) << '\n';
  return !Damaged.empty();
}

std::string JsonDamage(const std::vector<ripper::TEntryDamage>& Damaged) {
  std::string s = "[";
  for (size_t i = 0; i < Damaged.size(); ++i)
    s += std::string(i ? "," : "") + "{\"entry\":" + JsonString(Damaged[i].Entry) + ",\"fault\":\"" +
         FaultWords[static_cast<int>(Damaged[i].Fault)] + "\",\"reason\":" + JsonString(ripper::DamageText(Damaged[i])) +
         "}";
  return s + "]";
}

}  // namespace cli
