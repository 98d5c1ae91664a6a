// A file that appears under its name only whole, on both file-system back ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestStreams.h"
#include "rtl/FileSystem.h"
#include "rtl/SystemError.h"
#include "rtl/WholeFile.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

using namespace rtl;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The names in the folder, hidden ones too.
std::vector<std::string> Names(const std::string& Folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(NativePath(Folder))) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void Put(TStream& S, const std::string& Bytes) { S.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size())); }

// Only hidden temporary files, if any: a file without a name shows none at all.
bool OnlyTemporaries(const std::string& Folder) {
  const std::vector<std::string> names = Names(Folder);
  return std::all_of(names.begin(), names.end(), [](const std::string& n) { return n.rfind(".voxlet-", 0) == 0; });
}

// Files with a Pending are made without a name where the system can; the others, and the rest
// where it cannot, under a temporary name.
struct TWays : ::testing::TestWithParam<bool> {
  TPendingFiles FPending;
  TPendingFiles* Pending() { return GetParam() ? &FPending : nullptr; }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(WholeFile, TWays, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Pending" : "Alone"; });

TEST_P(TWays, NothingStandsUnderTheNameUntilItIsCommitted) {
  TTempFolder dir;
  {
    TWholeFile file(dir.File("a.png"), Pending());
    Put(file, "half");
    EXPECT_TRUE(OnlyTemporaries(dir.Path()));
    EXPECT_FALSE(FileExists(dir.File("a.png")));
  }
  EXPECT_TRUE(Names(dir.Path()).empty());  // gone with the object
}

TEST_P(TWays, ANewNameNeverReplacesWhatStandsThere) {
  TTempFolder dir;
  WriteFileBytes(dir.File("01.png"), "earlier run");
  fs::create_directory(NativePath(dir.File("02.png")));
  TWholeFile file(dir.File("01.png"), Pending());
  Put(file, "piece");
  EXPECT_FALSE(file.CommitNew(dir.File("01.png")));
  EXPECT_FALSE(file.CommitNew(dir.File("02.png")));
  EXPECT_TRUE(file.CommitNew(dir.File("03.png")));
  EXPECT_EQ(ReadFileBytes(dir.File("01.png")), "earlier run");
  EXPECT_EQ(ReadFileBytes(dir.File("03.png")), "piece");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"01.png", "02.png", "03.png"}));
}

TEST_P(TWays, ReplacingTakesOnlyARegularFile) {
  TTempFolder dir;
  WriteFileBytes(dir.File("out.zip"), "old");
  {
    TWholeFile file(dir.File("out.zip"), Pending());
    Put(file, "new");
    file.CommitReplacing();
  }
  EXPECT_EQ(ReadFileBytes(dir.File("out.zip")), "new");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"out.zip"}));

  fs::create_directory(NativePath(dir.File("folder.zip")));
  {
    TWholeFile file(dir.File("folder.zip"), Pending());
    Put(file, "new");
    try {
      file.CommitReplacing();
      FAIL() << "replaced a folder";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Fault().Operation, TFileOperation::foReplace);
      EXPECT_EQ(e.Fault().Path, dir.File("folder.zip"));
    }
  }
  EXPECT_TRUE(DirectoryExists(dir.File("folder.zip")));
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder.zip", "out.zip"}));
}

TEST_P(TWays, ErrorsNameTheTargetNotTheTemporaryFile) {
  TTempFolder dir;
  const std::string target = dir.File("gone\\a.png");
  try {
    TWholeFile file(target, Pending());
    FAIL() << "made a file in a missing folder";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Fault().Operation, TFileOperation::foCreate);
    EXPECT_EQ(e.Fault().Path, target);
    EXPECT_EQ(ErrorKind(e.Fault().Code), TErrorKind::ekNotFound);
  }
}

TEST_P(TWays, BatchFilesAreNamedOnlyAfterTheCommitAndTheRestGoWithTheBatch) {
  TTempFolder dir;
  {
    TWholeBatch batch(Pending());
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      TWholeFile file(dir.File(name), Pending());
      Put(file, name);
      batch.Add(file);
    }
    // Not removed with their objects, and still temporary.
    EXPECT_TRUE(OnlyTemporaries(dir.Path()));
    EXPECT_EQ(batch.Size(), 3u);
    batch.Commit();
    WriteFileBytes(dir.File("b.png"), "another writer's");
    EXPECT_TRUE(batch.Name(0, dir.File("a.png")));
    EXPECT_FALSE(batch.Name(1, dir.File("b.png")));
    EXPECT_EQ(batch.Size(), 2u);
  }
  // The two files never named went with the batch; the named one and the other writer's stay.
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(ReadFileBytes(dir.File("a.png")), "a.png");
  EXPECT_EQ(ReadFileBytes(dir.File("b.png")), "another writer's");
}

#ifndef _WIN32
// More files in a batch than the process may hold open: those over its share take temporary
// names, and every one is named in the end.
TEST(WholeBatch, HoldsNoMoreFilesOpenThanTheProcessMay) {
  struct TLowLimit {
    rlimit Saved{};
    TLowLimit() {
      getrlimit(RLIMIT_NOFILE, &Saved);
      rlimit low = Saved;
      low.rlim_cur = 64;
      setrlimit(RLIMIT_NOFILE, &low);
    }
    ~TLowLimit() { setrlimit(RLIMIT_NOFILE, &Saved); }
  } limit;
  TTempFolder dir;
  {
    TPendingFiles pending;
    TWholeBatch batch(&pending);
    for (int i = 0; i < 100; ++i) {
      TWholeFile file(dir.File(std::to_string(i)), &pending);
      Put(file, std::to_string(i));
      batch.Add(file);
    }
    batch.Commit();
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(batch.Name(i, dir.File(std::to_string(i))));
  }
  EXPECT_EQ(Names(dir.Path()).size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ReadFileBytes(dir.File(std::to_string(i))), std::to_string(i));
}
#endif
