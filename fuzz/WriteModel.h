#pragma once
// What an archive should hold after a sequence of writing operations, kept as plainly as
// possible: the entries in directory order with their bytes, the comment bytes, and whether the
// component has the archive open. It knows the few names the operations use by heart.
#include <string>
#include <vector>

namespace fuzz {

// A name an add may use: as handed to the component, as the archive stores it (empty when the
// component must refuse it), and the folder entries it brings along, outermost first.
struct TModelName {
  std::string ItemName;
  std::string ArchiveName;
  std::vector<std::string> Folders;
};

const std::vector<TModelName>& ModelNames();

struct TModelEntry {
  std::string Name;
  std::string Data;
};

class TWriteModel {
public:
  bool Open = true;
  std::vector<TModelEntry> Entries;
  std::string Comment;

  // The first entry of that name, compared without regard to case; or -1.
  int IndexOf(const std::string& Name) const;
  // Missing folders first, then the entry itself last, in place of a same-named one.
  void Add(const TModelName& Name, const std::string& Data);
  void Remove(int Index) { Entries.erase(Entries.begin() + Index); }
};

}  // namespace fuzz
