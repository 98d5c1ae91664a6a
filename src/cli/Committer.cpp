#include "cli/Committer.h"

#include <exception>

namespace cli {

namespace {

constexpr auto Interval = std::chrono::milliseconds(200);
// Enough to spare most syncs, few enough that the temporary files stay few.
constexpr std::size_t ManyPieces = 4096;

}  // namespace

TCommitter::TCommitter(TSettle Settle) : FSettle(std::move(Settle)), FWatcher([this] { Watch(); }) {}

TCommitter::~TCommitter() {
  Wait();
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  FWatcher.join();
}

void TCommitter::Hand(std::size_t Job, std::unique_ptr<ripper::TDiskOutput> Output) {
  std::unique_lock<std::mutex> lock(FLock);
  if (FHeld.empty()) FFirstHeld = TClock::now();
  FUnnamed += Output->Unnamed();
  FHeld.push_back({Job, std::move(Output)});
  if (FUnnamed >= ManyPieces || TClock::now() - FSynced >= Interval)
    SettleAll(lock);
  else
    FChanged.notify_all();
}

void TCommitter::Wait() {
  std::unique_lock<std::mutex> lock(FLock);
  SettleAll(lock);
  // A rip handed over earlier may be in another thread's hands.
  FChanged.wait(lock, [this] { return FSettling == 0; });
}

void TCommitter::SettleAll(std::unique_lock<std::mutex>& Lock) {
  if (FHeld.empty()) return;
  std::vector<THeld> held = std::move(FHeld);
  FHeld.clear();
  FUnnamed = 0;
  ++FSettling;
  Lock.unlock();
  std::vector<ripper::TDiskOutput*> outputs;
  for (const THeld& h : held) outputs.push_back(h.Output.get());
  try {
    ripper::TDiskOutput::PutOnDisk(outputs);
  } catch (const std::exception&) {  // each rip's commit then syncs its own, and reports its own failure
  }
  const TClock::time_point synced = TClock::now();
  for (THeld& h : held) {
    FSettle(h.Job, *h.Output);
    h.Output.reset();  // a piece it could not name goes now
  }
  Lock.lock();
  FSynced = synced;
  --FSettling;
  FChanged.notify_all();
}

void TCommitter::Watch() {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FStop) {
    if (FHeld.empty())
      FChanged.wait(lock);
    else if (FChanged.wait_until(lock, FFirstHeld + Interval) == std::cv_status::timeout)
      SettleAll(lock);
  }
}

}  // namespace cli
