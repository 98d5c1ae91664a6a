#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/FolderTurns.h"

namespace {

using cli::TFolderTurns;

// The turns of archives whose folders are Folders; Planned records the order they were planned in.
struct TTurnsOf {
  explicit TTurnsOf(std::vector<std::string> Of) : Folders(std::move(Of)) {}
  std::vector<std::string> Folders;
  std::vector<std::size_t> Planned;
  TFolderTurns Turns{Folders.size(), [this](std::size_t I) {
                       Planned.push_back(I);
                       return Folders[I];
                     }};
  // The turn as "job" or "job after another", or "none".
  std::string Next(std::optional<std::size_t> Done = std::nullopt) {
    const auto turn = Turns.Next(Done);
    if (!turn) return "none";
    return std::to_string(turn->Job) + (turn->AfterAnother ? " after another" : "");
  }
};

TEST(FolderTurnsTest, ArchivesOfAFolderGoToItsWorkerInInputOrder) {
  TTurnsOf t({"a", "b", "a", "a", "c"});
  EXPECT_EQ(t.Next(), "0");
  EXPECT_EQ(t.Next(), "1");
  // 2 and 3 wait for the worker of a; the third worker goes on to c.
  EXPECT_EQ(t.Next(), "4");
  EXPECT_EQ(t.Planned, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(t.Next(0), "2 after another");
  t.Turns.Settled(0);
  EXPECT_EQ(t.Next(2), "3 after another");
  EXPECT_EQ(t.Next(1), "none");
  EXPECT_EQ(t.Next(3), "none");
}

TEST(FolderTurnsTest, AFolderLeftWithARipNotYetNamedIsWaitedFor) {
  TTurnsOf t({"a", "a", "a"});
  EXPECT_EQ(t.Next(), "0");
  // Its worker left a with 0 not yet settled: the next rip of a names it first.
  EXPECT_EQ(t.Next(0), "1 after another");
  t.Turns.Settled(0);
  t.Turns.Settled(1);
  // Settled before its worker asks again: a is free.
  EXPECT_EQ(t.Next(1), "2");
}

}  // namespace
