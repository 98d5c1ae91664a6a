#pragma once
// A front end for rip runs without a window: it answers the two questions from a script and
// remembers what it was asked.
#include <optional>
#include <string>
#include <vector>

#include "ripper/RipRun.h"

namespace testing_support {

struct TNames {
  std::string Vendor, Name, Version;
  friend bool operator==(const TNames&, const TNames&) = default;
};

class TScriptedFrontEnd : public ripper::TRipFrontEnd {
public:
  // Answers: nullopt cancels; a value is what the user confirms or chooses.
  std::optional<TNames> Confirm;        // unset: confirm the strings as shown
  bool CancelNames = false;
  std::optional<std::string> ZipFile;   // unset: cancel the save dialog

  std::vector<TNames> Shown;            // what the names dialog showed, per call
  std::vector<std::string> SaveOffered; // the base names the save dialog started from

  bool ConfirmNames(std::string& Vendor, std::string& Name, std::string& Version) override {
    Shown.push_back({Vendor, Name, Version});
    if (CancelNames) return false;
    if (Confirm) {
      Vendor = Confirm->Vendor;
      Name = Confirm->Name;
      Version = Confirm->Version;
    }
    return true;
  }

  bool ChooseZipFile(const std::string& BaseName, std::string& FileName) override {
    SaveOffered.push_back(BaseName);
    if (!ZipFile) return false;
    FileName = *ZipFile;
    return true;
  }
};

}  // namespace testing_support
