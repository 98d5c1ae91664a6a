#pragma once
// The folder that a test of the tool works in, with its files named as the tool takes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "TestStreams.h"

namespace testing_support {

struct TCliFixture : ::testing::Test {
  TTempFolder Dir;
  // A file or folder below the test's folder, Name with / or \, as a path of this system.
  std::string Path(const std::string& Name) const { return NativePath(Dir.File(Name)); }
  // Bytes written to Name, its folders made; its path.
  std::string Put(const std::string& Name, const std::string& Bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Path(Name)).parent_path());
    WriteFileBytes(Dir.File(Name), Bytes);
    return Path(Name);
  }
  std::string Read(const std::string& Name) const { return ReadFileBytes(Dir.File(Name)); }
};

}  // namespace testing_support
