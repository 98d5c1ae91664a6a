#pragma once
// The tool's text is UTF-8 on every system: manifest values and the platform's 8-bit messages
// are brought to it here.
#include <string>

namespace cli {

// A name from an archive (an entry's, or a manifest value) as it stands when it is valid UTF-8;
// otherwise every byte read as Windows-1252, as the tool reads its other 8-bit text. Valid UTF-8
// comes back unchanged, so a name converted once may be passed again.
std::string NameText(const std::string& Name);
// An entry's name with a member of an archive inside an entry ("outer.jar!/inner.png") read part
// by part as NameText reads a name: each archive's names have their own encoding.
std::string EntryText(const std::string& Entry);
// A path of the system's read folder by folder as NameText reads a name: the user's folders, the
// names from a manifest and a folder's archives may each be in another encoding.
std::string PathText(const std::string& Path);
// Each valid UTF-8 sequence kept and every other byte read as Windows-1252: for text that mixes
// the platform's messages with names in UTF-8.
std::string MessageText(const std::string& Text);
// Text for a report line: MessageText's, with each control character escaped (\r, \x1B, \x9B), so
// that a name from an archive can neither split a line nor reach the terminal.
std::string ShownText(const std::string& Text);
// Lines of text as ShownText shows each, their line breaks kept.
std::string ShownLines(const std::string& Text);
// An entry's name for a report line: EntryText's, escaped as ShownText escapes.
std::string ShownName(const std::string& Entry);
// A path for a report line: PathText's, escaped as ShownText escapes.
std::string ShownPath(const std::string& Path);
// The code points of Text, read as MessageText reads it.
std::u32string CodePoints(const std::string& Text);

}  // namespace cli
