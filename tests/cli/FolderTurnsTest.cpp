#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/FolderTurns.h"

namespace {

using cli::TFolderTurns;

// The turns of archives whose folders are Folders, taken on one thread; Placed records the order
// they were placed in, with what their preparing threw.
struct TTurnsOf {
  explicit TTurnsOf(std::vector<std::string> Of, std::set<std::size_t> Failing = {})
      : Folders(std::move(Of)), Fails(std::move(Failing)) {}
  std::vector<std::string> Folders;
  std::set<std::size_t> Fails;
  std::vector<std::pair<std::size_t, std::string>> Placed;
  TFolderTurns Turns{Folders.size(), 2,
                     [this](std::size_t I) {
                       if (Fails.count(I)) throw std::runtime_error("bad " + std::to_string(I));
                     },
                     [this](std::size_t I, std::exception_ptr Failed) {
                       std::string what;
                       try {
                         if (Failed) std::rethrow_exception(Failed);
                       } catch (const std::exception& e) {
                         what = e.what();
                       }
                       Placed.emplace_back(I, what);
                       return Folders[I];
                     }};
  // The turn as "job" or "job after another", or "none".
  std::string Next(std::optional<std::size_t> Done = std::nullopt) {
    const auto turn = Turns.Next(Done);
    if (!turn) return "none";
    return std::to_string(turn->Job) + (turn->AfterAnother ? " after another" : "");
  }
  std::vector<std::size_t> PlacedOrder() const {
    std::vector<std::size_t> order;
    for (const auto& [i, what] : Placed) order.push_back(i);
    return order;
  }
};

TEST(FolderTurnsTest, ArchivesOfAFolderGoToItsWorkerInInputOrder) {
  TTurnsOf t({"a", "b", "a", "a", "c"});
  EXPECT_EQ(t.Next(), "0");
  EXPECT_EQ(t.Next(), "1");
  // 2 and 3 wait for the worker of a; the third worker goes on to c.
  EXPECT_EQ(t.Next(), "4");
  EXPECT_EQ(t.PlacedOrder(), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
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

TEST(FolderTurnsTest, AnArchiveWhosePreparingThrowsIsPlacedWithWhatItThrew) {
  const struct {
    std::size_t Count;
    std::set<std::size_t> Failing;
  } cases[] = {{0, {}}, {3, {}}, {3, {0}}, {3, {2}}, {3, {0, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Count << " archives, " << c.Failing.size() << " failing");
    std::vector<std::string> folders;
    std::vector<std::pair<std::size_t, std::string>> expected;
    for (std::size_t i = 0; i < c.Count; ++i) {
      folders.push_back(std::to_string(i));
      expected.emplace_back(i, c.Failing.count(i) ? "bad " + std::to_string(i) : "");
    }
    TTurnsOf t(folders, c.Failing);
    std::optional<std::size_t> last;
    std::vector<std::size_t> taken;
    while (const auto turn = t.Turns.Next(last)) taken.push_back(*(last = turn->Job));
    EXPECT_EQ(t.Placed, expected);
    EXPECT_EQ(taken, t.PlacedOrder());
  }
}

// Two workers: the first holds archive 0 in its preparing until the second has prepared all that
// it may meanwhile. Every preparing checks how far it runs ahead of the archives placed.
class TSlowFirst {
public:
  TSlowFirst(std::size_t Count, std::size_t Ahead)
      : FAhead(Ahead),
        FTurns(Count, Ahead, [this](std::size_t I) { Prepare(I); },
               [this](std::size_t I, std::exception_ptr) {
                 std::lock_guard<std::mutex> lock(FLock);
                 Placed.push_back(I);
                 return std::to_string(I);
               }) {}

  void Run(std::size_t MeanwhilePrepared) {
    std::thread first([this] { Work(); });
    Await([this] { return FSlowBegan; });
    std::thread second([this] { Work(); });
    Await([&] { return FPrepared.size() == MeanwhilePrepared; });
    {
      std::lock_guard<std::mutex> lock(FLock);
      FReleased = true;
    }
    FChanged.notify_all();
    first.join();
    second.join();
  }

  std::vector<std::size_t> Placed, Taken;
  std::size_t FurthestAhead = 0;  // archives placed after it, at most, when one was prepared

private:
  void Prepare(std::size_t I) {
    std::unique_lock<std::mutex> lock(FLock);
    EXPECT_LT(I - Placed.size(), FAhead) << "archive " << I;
    FurthestAhead = std::max(FurthestAhead, I - Placed.size());
    if (I == 0) {
      FSlowBegan = true;
      FChanged.notify_all();
      FChanged.wait(lock, [this] { return FReleased; });
    } else {
      FPrepared.insert(I);
      FChanged.notify_all();
    }
  }
  void Work() {
    std::optional<std::size_t> last;
    while (const auto turn = FTurns.Next(last)) {
      last = turn->Job;
      std::lock_guard<std::mutex> lock(FLock);
      Taken.push_back(turn->Job);
    }
  }
  template <typename F> void Await(F Done) {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, Done);
  }

  std::size_t FAhead;
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FSlowBegan = false, FReleased = false;
  std::set<std::size_t> FPrepared;  // besides archive 0
  TFolderTurns FTurns;              // last: it calls on everything above
};

TEST(FolderTurnsTest, ArchivesArePlacedInInputOrderAndPreparedNoFurtherAheadThanAllowed) {
  const struct {
    std::size_t Count, Ahead;
  } cases[] = {{6, 3}, {6, 1}, {2, 4}, {1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Count << " archives, " << c.Ahead << " ahead");
    TSlowFirst turns(c.Count, c.Ahead);
    // While 0 is held, the second worker prepares up to the window's edge, and then waits.
    const std::size_t edge = std::min(c.Count, c.Ahead);
    turns.Run(edge - 1);
    std::vector<std::size_t> all(c.Count);
    for (std::size_t i = 0; i < c.Count; ++i) all[i] = i;
    EXPECT_EQ(turns.Placed, all);
    std::sort(turns.Taken.begin(), turns.Taken.end());
    EXPECT_EQ(turns.Taken, all);
    EXPECT_EQ(turns.FurthestAhead, edge - 1);
  }
}

}  // namespace
