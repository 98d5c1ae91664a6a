#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace cli {

// Hands a run's archives to its workers in input order. Each archive is first prepared (what
// of it depends on no other archive, done by the workers several at once) and then placed, one
// at a time in input order (numbered among those before it), which gives its folder. Archives
// whose pieces go into one folder are ripped one after another, in input order, each once the
// one before is named, so that their numbers come out the same for any number of workers.
// Only the folders in use are known, and only Ahead archives past the next to place are
// prepared: a slow one holds the others back that far, no further.
class TFolderTurns {
public:
  // Prepares archive I; called without the turns' lock, on several workers at once.
  using TPrepare = std::function<void(std::size_t I)>;
  // Places archive I once it is prepared, Failed being what its preparing threw (if it did),
  // and gives the key of its folder; called in input order, one at a time.
  using TPlace = std::function<std::string(std::size_t I, std::exception_ptr Failed)>;
  // Archive I is prepared only while fewer than Ahead archives before it wait to be placed, so
  // a caller may keep it in slot I % Ahead until it is placed.
  TFolderTurns(std::size_t Count, std::size_t Ahead, TPrepare Prepare, TPlace Place);

  struct TTurn {
    std::size_t Job;
    bool AfterAnother;  // the rip before it into its folder is to be named first
  };
  // The next archive for a worker that has just handed Done over (none at its start); none when
  // every archive is taken. A worker prepares archives meanwhile.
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
  // Prepares the next archive not yet begun, without Lock while it does.
  void PrepareOne(std::unique_lock<std::mutex>& Lock);

  std::size_t FCount, FAhead;
  std::size_t FNext = 0;       // the next archive to place
  std::size_t FPreparing = 0;  // the next archive to prepare
  TPrepare FPrepare;
  TPlace FPlace;
  std::mutex FLock;
  std::condition_variable FChanged;  // an archive is prepared, or placed
  std::map<std::size_t, std::exception_ptr> FPrepared;  // prepared and not yet placed
  TFolders FFolders;
  std::map<std::size_t, TFolders::iterator> FUnsettled;  // the archives taken and not yet settled
  std::map<std::size_t, TFolders::iterator> FRipping;    // each worker's archive, until it asks again
};

}  // namespace cli
