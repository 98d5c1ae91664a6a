#include "catalogue/Writer.h"

#include <chrono>
#include <exception>

namespace catalogue {

namespace {

// Few enough that a run's memory stays flat over a collection (some KiB each), enough that the
// rips seldom wait while the writer is held up by a checkpoint.
constexpr std::size_t MostWaiting = 512;
// A pause this long commits what is recorded: the next run need not rip it again.
constexpr auto Idle = std::chrono::milliseconds(200);

}  // namespace

TWriter::TWriter(TCatalogue& Catalogue, std::mutex& Lock)
    : FCatalogue(Catalogue), FCatalogueLock(Lock), FThread([this] { Write(); }) {}

TWriter::~TWriter() {
  Flush();
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TWriter::Hand(TMake Make, std::string Name) {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [this] { return FWaiting.size() < MostWaiting; });
  FWaiting.push_back({std::move(Make), std::move(Name)});
  FChanged.notify_all();
}

std::vector<TWriteFailure> TWriter::Flush() {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [this] { return FWaiting.empty() && !FWriting; });
  if (FUncommitted) {
    std::lock_guard<std::mutex> catalogueLock(FCatalogueLock);
    try {
      FCatalogue.Commit();
    } catch (const std::exception& e) {
      FFailures.push_back({"", e.what()});
    }
    FUncommitted = false;
  }
  std::vector<TWriteFailure> failures = std::move(FFailures);
  FFailures.clear();
  return failures;
}

void TWriter::Write() {
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    const auto handed = [this] { return !FWaiting.empty() || FStop; };
    if (FWaiting.empty()) {
      if (FStop) return;
      if (!FUncommitted) {
        FChanged.wait(lock, handed);
        continue;
      }
      if (FChanged.wait_for(lock, Idle, handed)) continue;
    }
    std::deque<THanded> archives = std::move(FWaiting);
    FWaiting.clear();
    FWriting = true;
    FChanged.notify_all();  // room for the rips that wait
    lock.unlock();
    const bool recording = !archives.empty();
    std::vector<TWriteFailure> failures;
    if (!recording) {
      try {
        // Nothing handed over for a while: what is recorded is committed now, not with the next.
        std::lock_guard<std::mutex> catalogueLock(FCatalogueLock);
        FCatalogue.Commit();
      } catch (const std::exception& e) {
        failures.push_back({"", e.what()});
      }
    }
    for (THanded& a : archives) {
      try {
        TArchiveRow row = a.Make();
        // One at a time: those who ask the catalogue meanwhile wait for one archive's records only.
        std::lock_guard<std::mutex> catalogueLock(FCatalogueLock);
        FCatalogue.Record(row);
      } catch (const std::exception& e) {
        failures.push_back({a.Name, e.what()});
      }
    }
    archives.clear();
    lock.lock();
    FWriting = false;
    FUncommitted = recording;
    FFailures.insert(FFailures.end(), failures.begin(), failures.end());
    FChanged.notify_all();
  }
}

}  // namespace catalogue
