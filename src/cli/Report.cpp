#include "cli/Report.h"

#include <new>
#include <ostream>

#include "cli/Json.h"
#include "cli/Kinds.h"
#include "cli/Options.h"
#include "cli/Unicode.h"
#include "rtl/SystemError.h"

namespace cli {

namespace {

constexpr const char* FaultWords[] = {"crc-mismatch", "short-data", "local-header-missing", "unsupported-method",
                                      "bad-data", "local-header-shared",
                                      "local-header-differs"};

// The reason of a fault with no system error code behind it.
std::string PlainReason(rtl::TFileOperation Operation) {
  switch (Operation) {
    case rtl::TFileOperation::foRead: return "it ends early";
    case rtl::TFileOperation::foReplace: return "it is not a regular file";
    default: return "the system gave no reason";
  }
}

}  // namespace

std::string ErrorText(const std::exception& Error) {
  const auto* e = dynamic_cast<const rtl::Exception*>(&Error);
  if (dynamic_cast<const std::bad_alloc*>(&Error) || dynamic_cast<const rtl::EOutOfMemory*>(&Error))
    return "out of memory";
  if (!e) return MessageText(Error.what());
  const rtl::TSystemFault& f = e->Fault();
  if (f.Operation == rtl::TFileOperation::foNone) {
    // The platform's stream errors without a file are those of data in memory.
    if (dynamic_cast<const rtl::EReadError*>(e)) return "cannot read the data: it ends early";
    if (dynamic_cast<const rtl::EWriteError*>(e)) return "cannot write the data";
    return MessageText(e->Message());
  }
  return FaultText(f);
}

std::string FaultText(const rtl::TSystemFault& Fault) {
  static constexpr const char* Verbs[] = {"", "open", "create", "read", "write", "replace"};
  std::string reason;
  if (Fault.Code == 0 || Fault.Operation == rtl::TFileOperation::foReplace)
    reason = PlainReason(Fault.Operation);
  else if (rtl::ErrorKind(Fault.Code) == rtl::TErrorKind::ekIsFolder)
    reason = "it is a folder";
  else
    reason = MessageText(rtl::SystemErrorText(Fault.Code));
  return std::string("cannot ") + Verbs[static_cast<int>(Fault.Operation)] + " '" +
         PathText(SystemPath(Fault.Path)) + "': " + reason;
}

std::string StructureText(zip::TStructureFault Fault) {
  switch (Fault) {
    case zip::TStructureFault::sfNone: break;
    case zip::TStructureFault::sfNoEndRecord:
      return "no end record (cut short?): the entries were found by their local headers";
    case zip::TStructureFault::sfDirectoryBroken:
      return "the end record's directory cannot be read: the entries were found by their local headers";
    case zip::TStructureFault::sfDirectoryMisplaced:
      return "the directory does not end where the end record starts";
  }
  return {};
}

bool ReportDamage(const std::string& Source, const std::vector<ripper::TEntryDamage>& Damaged, std::ostream& Err) {
  for (const ripper::TEntryDamage& d : Damaged)
    Err << ShownPath(Source) << ": " << ShownName(d.Entry) << ": " << ShownText(ripper::DamageText(d)) << '\n';
  return !Damaged.empty();
}

std::string JsonDamage(const std::vector<ripper::TEntryDamage>& Damaged) {
  std::string s = "[";
  for (size_t i = 0; i < Damaged.size(); ++i)
    s += std::string(i ? "," : "") + "{" + JsonName("entry", Damaged[i].Entry) + ",\"fault\":\"" +
         FaultWords[static_cast<int>(Damaged[i].Fault)] + "\",\"reason\":" + JsonString(ripper::DamageText(Damaged[i])) +
         "}";
  return s + "]";
}

std::string JsonCandidates(const std::vector<ripper::TCandidateRecord>& Candidates) {
  std::string s = "[";
  for (size_t i = 0; i < Candidates.size(); ++i) {
    const ripper::TCandidateRecord& c = Candidates[i];
    s += std::string(i ? "," : "") + "{\"kind\":\"" + KindWord(c.Kind) + "\"," + JsonName("entry", c.Entry) +
         ",\"offset\":" + std::to_string(c.Offset) + ",\"verdict\":\"" + (c.Truncated ? "truncated" : "rejected") +
         "\",\"reason\":" + JsonString(c.Reason) + "}";
  }
  return s + "]";
}

}  // namespace cli
