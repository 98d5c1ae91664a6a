#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "rtl/Sha256.h"
#include "rtl/Streams.h"
#include "TestFiles.h"
#include "TestStreams.h"

using rtl::Sha256Hex;
using rtl::TSha256Engine;

std::string Digest(TSha256Engine Engine, const void* Data, size_t Size) {
  rtl::TSha256 h(Engine);
  h.Update(Data, Size);
  return h.HexDigest();
}

// The FIPS 180-2 examples, and lengths on both sides of the padding's block boundary, by either
// engine (on a processor without SHA instructions both are the portable one).
TEST(Sha256, GivesTheStandardsDigests) {
  const struct {
    std::string Message, Digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (TSha256Engine engine : {TSha256Engine::seFastest, TSha256Engine::sePortable})
    for (const auto& c : cases)
      EXPECT_EQ(Digest(engine, c.Message.data(), c.Message.size()), c.Digest)
          << c.Message.size() << " engine " << static_cast<int>(engine);
}

// Every length of a few blocks, and a long run of varied bytes, in uneven parts.
TEST(Sha256, EnginesAgree) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(100000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (size_t n = 0; n <= 300; ++n)
    ASSERT_EQ(Digest(TSha256Engine::seFastest, bytes.data(), n), Digest(TSha256Engine::sePortable, bytes.data(), n)) << n;
  rtl::TSha256 fast(TSha256Engine::seFastest), portable(TSha256Engine::sePortable);
  for (size_t at = 0, part = 1; at < bytes.size(); at += part, part = part * 7 % 1000 + 1) {
    const size_t n = std::min(part, bytes.size() - at);
    fast.Update(bytes.data() + at, n);
    portable.Update(bytes.data() + at, n);
  }
  EXPECT_EQ(fast.HexDigest(), portable.HexDigest());
}

TEST(Sha256, PiecewiseEqualsWhole) {
  const std::string million(1000000, 'a');
  rtl::TSha256 h;
  for (size_t at = 0; at < million.size(); at += 997) h.Update(million.data() + at, std::min<size_t>(997, million.size() - at));
  EXPECT_EQ(h.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, OfAFileIsOfItsBytes) {
  testing_support::TTempFolder dir;
  const std::string bytes(70000, '\x5A');
  {
    rtl::TFileStream f(dir.File("x.bin"), rtl::fmCreate);
    f.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  EXPECT_EQ(rtl::Sha256OfFile(dir.File("x.bin")), Sha256Hex(bytes.data(), bytes.size()));
  EXPECT_THROW(rtl::Sha256OfFile(dir.File("missing.bin")), std::exception);
}

// Only a regular file of the size asked for is hashed: a link is not followed, and a FIFO is not
// opened (the test would wait for a writer).
TEST(Sha256, OfARegularFileOfItsSizeOnly) {
  testing_support::TTempFolder dir;
  const std::string bytes(70000, '\x5A');
  {
    rtl::TFileStream f(dir.File("copy.ogg"), rtl::fmCreate);
    f.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  std::filesystem::create_directory(testing_support::NativePath(dir.File("folder")));
#ifndef _WIN32
  std::filesystem::create_symlink(testing_support::NativePath(dir.File("copy.ogg")), testing_support::NativePath(dir.File("link.ogg")));
  ASSERT_EQ(mkfifo(testing_support::NativePath(dir.File("fifo.ogg")).c_str(), 0600), 0);
#endif
  const auto size = static_cast<std::int64_t>(bytes.size());
  const struct {
    const char* Name;
    std::int64_t Size;
    bool Hashed;
  } cases[] = {
      {"copy.ogg", size, true},      {"copy.ogg", size - 1, false}, {"copy.ogg", size + 1, false},
      {"copy.ogg", 0, false},        {"missing.ogg", 0, false},     {"folder", 0, false},
#ifndef _WIN32
      {"link.ogg", size, false},     {"fifo.ogg", 0, false},
#endif
  };
  for (const auto& c : cases) {
    const std::optional<std::string> digest = rtl::Sha256OfRegularFile(dir.File(c.Name), c.Size);
    EXPECT_EQ(digest, c.Hashed ? std::optional(Sha256Hex(bytes.data(), bytes.size())) : std::nullopt)
        << c.Name << " of " << c.Size << " bytes";
  }
}
