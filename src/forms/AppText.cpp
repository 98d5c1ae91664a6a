#include "forms/AppText.h"

#include "rtl/Text.h"

namespace forms {

std::string ApplicationTitle(const std::string& ExePath) {
  const size_t slash = ExePath.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? ExePath : ExePath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  if (name.size() > 1) name = name.substr(0, 1) + rtl::AnsiLowerCase(name.substr(1));
  return name;
}

std::string ErrorReportText(const std::string& Message) {
  // Compared as unsigned: accented letters (0x80 and up) are not punctuation.
  if (Message.empty() || static_cast<unsigned char>(Message.back()) <= '.') return Message;
  return Message + ".";
}

}  // namespace forms
