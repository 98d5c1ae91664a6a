#include "cli/Committer.h"

#include <exception>

namespace cli {

namespace {

constexpr auto Interval = std::chrono::milliseconds(200);
// Enough to spare most syncs, few enough that the temporary files stay few.
constexpr std::size_t ManyPieces = 4096;

}  // namespace

TCommitter::TCommitter(TSettle Settle) : FSettle(std::move(Settle)), FThread([this] { Run(); }) {}

TCommitter::~TCommitter() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TCommitter::Hand(std::size_t Job, std::unique_ptr<ripper::TDiskOutput> Output) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FUnnamed += Output->Unnamed();
    FHeld.push_back({Job, std::move(Output)});
    ++FHanded;
  }
  FChanged.notify_all();
}

void TCommitter::Wait() {
  std::unique_lock<std::mutex> lock(FLock);
  const std::size_t handed = FHanded;
  if (!FHeld.empty()) FUrgent = true;
  FChanged.notify_all();
  FChanged.wait(lock, [&] { return FSettled >= handed; });
}

void TCommitter::Run() {
  std::unique_lock<std::mutex> lock(FLock);
  std::chrono::steady_clock::time_point synced{};
  for (;;) {
    if (FHeld.empty()) {
      if (FStop) return;
      FChanged.wait(lock);
      continue;
    }
    if (!FUrgent && !FStop && FUnnamed < ManyPieces &&
        FChanged.wait_until(lock, synced + Interval) == std::cv_status::no_timeout)
      continue;
    std::vector<THeld> held = std::move(FHeld);
    FHeld.clear();
    FUnnamed = 0;
    FUrgent = false;
    lock.unlock();
    std::vector<ripper::TDiskOutput*> outputs;
    for (const THeld& h : held) outputs.push_back(h.Output.get());
    try {
      ripper::TDiskOutput::PutOnDisk(outputs);
    } catch (const std::exception&) {  // each rip's commit then syncs its own, and reports its own failure
    }
    synced = std::chrono::steady_clock::now();
    for (THeld& h : held) {
      FSettle(h.Job, *h.Output);
      h.Output.reset();  // a piece it could not name goes now
    }
    lock.lock();
    FSettled += held.size();
    FChanged.notify_all();
  }
}

}  // namespace cli
