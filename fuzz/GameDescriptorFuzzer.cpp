// The game descriptor reader over an archive made of the input. The reader opens by file name,
// so the input goes to one file in a folder of this process's own under the temporary folder
// (scripts/fuzz points TMPDIR into the build tree), rewritten for every input.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzInput.h"
#include "ripper/GameDescriptor.h"
#include "zip/LumZip.h"

namespace {

class TInputFile {
public:
  TInputFile()
      : FFolder(std::filesystem::temp_directory_path() / ("voxlet-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(FFolder);
    FPath = (FFolder / "game.jar").string();
  }
  ~TInputFile() {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  const std::string& Write(const std::uint8_t* Data, std::size_t Size) {
    rtl::TFileStream file(FPath, rtl::fmCreate);
    if (Size > 0) file.WriteBuffer(Data, static_cast<std::int64_t>(Size));
    return FPath;
  }

private:
  std::filesystem::path FFolder;
  std::string FPath;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TInputFile input;
  const std::string& path = input.Write(Data, Size);
  zip::TLumZip engine;
  std::string name, vendor, version;
  // Never throws; a manifest that was read leaves the component closed again.
  if (ripper::ReadGameDescriptor(engine, path, name, vendor, version) && engine.Active()) std::abort();
  return 0;
}
