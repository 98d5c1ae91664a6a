#pragma once
// Records archives in a catalogue on a thread of its own, in the order they are handed over, so
// that the threads that rip them go on meanwhile instead of waiting for SQLite.
#include <condition_variable>
#include <cstddef>
#include <deque>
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

  // Waits while many archives wait already: they stay few, whatever the collection. Name is what
  // a failure to record it names.
  void Hand(TArchiveRow Archive, std::string Name);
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
    TArchiveRow Archive;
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
