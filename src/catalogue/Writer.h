#pragma once
// Records archives in a catalogue on a thread of its own, in the order they are handed over, so
// that the threads that rip them go on meanwhile instead of waiting for SQLite.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/Catalogue.h"

namespace catalogue {

struct TWriteFailure {
  std::string Name;  // as Hand was given it; empty when a commit failed
  std::string Reason;
};

class TWriter {
public:
  // Lock guards Catalogue, which others may use meanwhile.
  TWriter(TCatalogue& Catalogue, std::mutex& Lock);
  // Flushes what is left.
  ~TWriter();
  TWriter(const TWriter&) = delete;
  TWriter& operator=(const TWriter&) = delete;

  // Waits while many archives wait already: they stay few, whatever the collection. The records
  // are made by Make, on the writer's thread, so that the hand that gives them need not wait for
  // that either. Name is what a failure to make or record them names.
  using TMake = std::function<TArchiveRow()>;
  void Hand(TMake Make, std::string Name);
  // Returns once every archive handed over is recorded and committed, with the archives that
  // could not be recorded since the last call.
  std::vector<TWriteFailure> Flush();

private:
  void Write();

  TCatalogue& FCatalogue;
  std::mutex& FCatalogueLock;
  std::mutex FLock;
  std::condition_variable FChanged;
  struct THanded {
    TMake Make;
    std::string Name;
  };
  std::deque<THanded> FWaiting;
  bool FWriting = false;      // the thread has taken archives from FWaiting
  bool FUncommitted = false;  // recorded since the last commit
  bool FStop = false;
  std::vector<TWriteFailure> FFailures;
  std::thread FThread;  // last: it starts on everything above
};

}  // namespace catalogue
