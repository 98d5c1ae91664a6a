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
// few pieces it puts there, so one serves every rip handed over meanwhile. The committer's own
// thread settles them all (sync, then each rip in the order handed over) a fifth of a second after
// the last sync began, at once when many pieces wait or someone waits for them, so that no rip
// waits for a sync.
class TCommitter {
public:
  // Settle names a rip's pieces and does what waited for them; it raises nothing.
  using TSettle = std::function<void(std::size_t Job, ripper::TDiskOutput& Output)>;
  explicit TCommitter(TSettle Settle);
  // Settles what is left.
  ~TCommitter();
  TCommitter(const TCommitter&) = delete;
  TCommitter& operator=(const TCommitter&) = delete;

  // Waits only while too many pieces are held and the committer is busy with earlier ones.
  void Hand(std::size_t Job, std::unique_ptr<ripper::TDiskOutput> Output);
  // Returns once every rip handed over until now is settled.
  void Wait();

private:
  using TClock = std::chrono::steady_clock;
  struct THeld {
    std::size_t Job;
    std::unique_ptr<ripper::TDiskOutput> Output;
  };
  // Settles every rip held; FLock is held by Lock, and again on return.
  void SettleAll(std::unique_lock<std::mutex>& Lock);
  bool Due() const;
  void Watch();

  TSettle FSettle;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<THeld> FHeld;
  std::size_t FUnnamed = 0;  // the pieces of FHeld
  std::size_t FHanded = 0, FSettled = 0, FWanted = 0;  // rips handed over, settled, waited for
  TClock::time_point FSynced = TClock::now();           // when the last sync began
  bool FStop = false;
  std::thread FWatcher;  // last: it starts on everything above
};

}  // namespace cli
