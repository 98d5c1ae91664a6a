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
  FChanged.wait(lock, [this] { return FUnnamed < ManyPieces; });
  FUnnamed += Output->Unnamed();
  FHeld.push_back({Job, std::move(Output)});
  ++FHanded;
  FChanged.notify_all();
}

void TCommitter::Wait() {
  std::unique_lock<std::mutex> lock(FLock);
  FWanted = FHanded;
  FChanged.notify_all();
  FChanged.wait(lock, [this] { return FSettled >= FWanted; });
}

bool TCommitter::Due() const {
  return !FHeld.empty() && (FSettled < FWanted || FUnnamed >= ManyPieces || TClock::now() - FSynced >= Interval);
}

void TCommitter::SettleAll(std::unique_lock<std::mutex>& Lock) {
  std::vector<THeld> held = std::move(FHeld);
  FHeld.clear();
  FUnnamed = 0;
  FSynced = TClock::now();
  FChanged.notify_all();  // room for more
  Lock.unlock();
  std::vector<ripper::TDiskOutput*> outputs;
  for (const THeld& h : held) outputs.push_back(h.Output.get());
  try {
    ripper::TDiskOutput::PutOnDisk(outputs);
  } catch (const std::exception&) {  // each rip's commit then syncs its own, and reports its own failure
  }
  for (THeld& h : held) {
    FSettle(h.Job, *h.Output);
    h.Output.reset();  // a piece it could not name goes now
  }
  Lock.lock();
  FSettled += held.size();
  FChanged.notify_all();
}

void TCommitter::Watch() {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FStop) {
    if (Due())
      SettleAll(lock);
    else if (FHeld.empty())
      FChanged.wait(lock);
    else
      FChanged.wait_until(lock, FSynced + Interval);
  }
}

}  // namespace cli
