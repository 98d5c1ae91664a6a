#pragma once
// Text for web pages: the program's 8-bit names as HTML text and as links.
#include <string>

namespace cli {

// The name as HTML text (element content or a quoted attribute), all in ASCII: markup
// characters and quotes escaped, every other character as a character reference. The bytes are
// read as UTF-8 where they form it and as Windows-1252 otherwise (always so on Windows, whose
// names are in the ANSI code page).
std::string HtmlText(const std::string& Name);

// A relative link to the file at Path (segments split at backslashes), each segment
// percent-encoded so that no character of a name means anything in a URL. The escapes stand for
// the bytes as the file system holds them: the name's own on Linux, UTF-8 on Windows.
std::string HtmlLink(const std::string& Path);

}  // namespace cli
