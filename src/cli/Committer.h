#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ripper/DiskOutput.h"

namespace cli {

// Names the pieces of finished rips once they are on the disk. A sync costs milliseconds however
// few pieces it puts there, so one serves every rip handed over meanwhile: it comes when a fifth
// of a second has passed since the last (at once after a quiet while), when many pieces wait, or
// when asked for. Then each rip is settled, in the order handed over, on the committer's thread.
class TCommitter {
public:
  // Settle names a rip's pieces and does what waited for them; it raises nothing.
  using TSettle = std::function<void(std::size_t Job, ripper::TDiskOutput& Output)>;
  explicit TCommitter(TSettle Settle);
  // Settles what is left.
  ~TCommitter();
  TCommitter(const TCommitter&) = delete;
  TCommitter& operator=(const TCommitter&) = delete;

  void Hand(std::size_t Job, std::unique_ptr<ripper::TDiskOutput> Output);
  // Returns once every rip handed over until now is settled.
  void Wait();

private:
  struct THeld {
    std::size_t Job;
    std::unique_ptr<ripper::TDiskOutput> Output;
  };
  void Run();

  TSettle FSettle;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<THeld> FHeld;
  std::size_t FUnnamed = 0;  // the pieces of FHeld
  std::size_t FHanded = 0, FSettled = 0;
  bool FUrgent = false, FStop = false;
  std::thread FThread;  // last: it starts on everything above
};

}  // namespace cli
