#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace cli {

// Hands a run's archives to its workers in input order, planning each as it is taken, so that
// nothing is kept of an archive before its turn. Archives whose pieces go into one folder are
// ripped one after another, in input order, each once the one before is named, so that their
// numbers come out the same for any number of workers. Only the folders in use are known.
class TFolderTurns {
public:
  // Plans archive I and gives the key of its folder; called in input order, one at a time.
  using TPlan = std::function<std::string(std::size_t I)>;
  TFolderTurns(std::size_t Count, TPlan Plan) : FCount(Count), FPlan(std::move(Plan)) {}

  struct TTurn {
    std::size_t Job;
    bool AfterAnother;  // the rip before it into its folder is to be named first
  };
  // The next archive for a worker that has just handed Done over (none at its start); none when
  // every archive is taken.
  std::optional<TTurn> Next(std::optional<std::size_t> Done);
  // Archive I is named (or failed): its folder is free once its worker has left it.
  void Settled(std::size_t I);

private:
  struct TFolder {
    std::deque<std::size_t> Waiting;  // taken by other workers, in input order
    std::size_t Unsettled = 0;        // taken and not yet settled
    bool Owned = false;               // a worker rips its archives
  };
  using TFolders = std::map<std::string, TFolder>;
  void Forget(TFolders::iterator Folder);

  std::size_t FCount, FNext = 0;
  TPlan FPlan;
  std::mutex FLock;
  TFolders FFolders;
  std::map<std::size_t, TFolders::iterator> FUnsettled;  // the archives taken and not yet settled
  std::map<std::size_t, TFolders::iterator> FRipping;    // each worker's archive, until it asks again
};

}  // namespace cli
