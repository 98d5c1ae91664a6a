#include <gtest/gtest.h>

#include <string>

#include "ScriptedFrontEnd.h"
#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "ripper/GameDescriptor.h"
#include "ripper/RipRun.h"
#include "zip/LumZip.h"

using namespace ripper;
using namespace testing_support;

namespace {

struct TDescriptor {
  bool Ok;
  std::string Name, Vendor, Version;
};

TDescriptor Read(zip::TLumZip& Engine, const std::string& Path) {
  TDescriptor d{false, "", "", ""};
  d.Ok = ReadGameDescriptor(Engine, Path, d.Name, d.Vendor, d.Version);
  return d;
}

}  // namespace

TEST(GameDescriptor, PicksTheKeysOutOfTheManifest) {
  struct Case {
    const char* What;
    std::string Manifest;
    std::string Name, Vendor, Version;
  } cases[] = {
      {"the usual manifest",
       "Manifest-Version: 1.0\r\nMIDlet-Name: Space Run\r\nMIDlet-Vendor: Acme\r\nMIDlet-Version: 1.0.2\r\n",
       "Space Run", "Acme", "1.0.2"},
      {"lone LF and lone CR line ends", "Manifest-Version: 1.0\nMIDlet-Name: A\rMIDlet-Vendor: B\nMIDlet-Version: C",
       "A", "B", "C"},
      {"the first line is never examined", "MIDlet-Name: Space Run\r\nMIDlet-Vendor: Acme\r\n", "Untitled game",
       "Acme", "Unknown version"},
      {"no space after the colon, or lower case: no match",
       "x\nMIDlet-Name:Space Run\nmidlet-name: Space Run\n", "Untitled game", "Unknown vendor", "Unknown version"},
      {"a key inside a longer key: taken from the line's own 14th character", "x\nExtra-MIDlet-Name: Foo\n",
       "Name: Foo", "Unknown vendor", "Unknown version"},
      {"empty value, and trailing spaces kept", "x\nMIDlet-Name: \nMIDlet-Vendor: Acme  \n", "", "Acme  ",
       "Unknown version"},
      {"a later line wins", "x\nMIDlet-Vendor: First\nMIDlet-Vendor: Second\n", "Untitled game", "Second",
       "Unknown version"},
      {"raw UTF-8 bytes", "x\nMIDlet-Name: Caf\xC3\xA9\n", "Caf\xC3\xA9", "Unknown vendor", "Unknown version"},
      {"an empty manifest", "", "Untitled game", "Unknown vendor", "Unknown version"},
  };
  TTempFolder dir;
  zip::TLumZip engine;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string path = dir.File("game.jar");
    WriteFileBytes(path, BuildJar(c.Manifest));
    const TDescriptor d = Read(engine, path);
    EXPECT_TRUE(d.Ok);
    EXPECT_EQ(d.Name, c.Name);
    EXPECT_EQ(d.Vendor, c.Vendor);
    EXPECT_EQ(d.Version, c.Version);
    EXPECT_FALSE(engine.Active());  // closed again after success
  }
}

// The reader keeps a value's padding; a rip offers the names without it, since they become the
// folder and file names of every piece.
TEST(GameDescriptor, ARipOffersPaddedValuesTrimmed) {
  TTempFolder dir;
  const std::string path = dir.File("game.jar");
  WriteFileBytes(path, BuildJar("Manifest-Version: 1.0\r\nMIDlet-Name:   Space Run \t\r\n"
                                "MIDlet-Vendor: \tAcme  \r\nMIDlet-Version: 1.0.2   \r\n"));
  zip::TLumZip engine;
  TScriptedFrontEnd frontEnd;
  frontEnd.CancelNames = true;
  TRipRequest request;
  request.SourcePath = path;
  request.Mode = TOutputMode::omZipFile;
  RipRun(request, engine, frontEnd);
  EXPECT_EQ(frontEnd.Shown, (std::vector<TNames>{{"Acme", "Space Run", "1.0.2"}}));
}

TEST(GameDescriptor, FindsAManifestStoredInLowerCase) {
  TTempFolder dir;
  TFixtureArchive a;
  a.Entries.push_back({.Name = "meta-inf/manifest.mf", .Data = "x\r\nMIDlet-Name: Low\r\n"});
  const std::string path = dir.File("low.jar");
  WriteFileBytes(path, BuildZip(a));
  zip::TLumZip engine;
  EXPECT_EQ(Read(engine, path).Name, "Low");
}

// Every failure is trapped: false, and the outputs untouched.
TEST(GameDescriptor, FailuresLeaveTheOutputsAsTheyWere) {
  TTempFolder dir;
  const std::string notZip = dir.File("text.jar");
  WriteFileBytes(notZip, "just text");
  TFixtureArchive noManifest;
  noManifest.Entries.push_back({.Name = "Game.class", .Data = "code"});
  const std::string bare = dir.File("bare.jar");
  WriteFileBytes(bare, BuildZip(noManifest));
  TFixtureArchive unreadable;
  unreadable.Entries.push_back({.Name = "META-INF/MANIFEST.MF", .Data = "x", .Method = 14});
  const std::string odd = dir.File("odd.jar");
  WriteFileBytes(odd, BuildZip(unreadable));

  struct Case {
    const char* What;
    std::string Path;
    bool LeftOpen;
  } cases[] = {
      {"missing file", dir.File("missing.jar"), false},
      {"not a ZIP", notZip, false},
      {"no manifest", bare, true},
      {"manifest that cannot be extracted", odd, true},
  };
  zip::TLumZip engine;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::string name = "n", vendor = "v", version = "r";
    EXPECT_FALSE(ReadGameDescriptor(engine, c.Path, name, vendor, version));
    EXPECT_EQ(name + vendor + version, "nvr");
    EXPECT_EQ(engine.Active(), c.LeftOpen);
  }
}
