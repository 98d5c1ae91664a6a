#pragma once
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/Streams.h"

namespace testing_support {

inline void Fill(rtl::TMemoryStream& S, const std::string& Bytes) {
  S.Clear();
  if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  S.SetPosition(0);
}

inline std::string Contents(rtl::TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

inline void WriteFileBytes(const std::string& Path, const std::string& Bytes) {
  rtl::TFileStream f(Path, rtl::fmCreate);
  if (!Bytes.empty()) f.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
}

inline std::string ReadFileBytes(const std::string& Path) {
  rtl::TMemoryStream m;
  m.LoadFromFile(Path);
  return Contents(m);
}

// A folder named by an environment variable (a POSIX path, as the build passes it), usable with
// std::filesystem: under Wine the Unix root is drive Z:.
inline std::string EnvFolder(const char* Variable) {
  const char* v = std::getenv(Variable);
  if (!v || !*v) return {};
  std::string p = v;
#ifdef _WIN32
  if (p[0] == '/') p = "Z:" + p;
#endif
  return p;
}

// A read-only stream over bytes that misbehaves on request: reads hand out at most Step bytes,
// nothing past Limit (a stream that runs dry early), and throw once they would go past
// FailAfter (a failing disk).
class TScriptedStream : public rtl::TStream {
public:
  explicit TScriptedStream(std::string Bytes, std::int32_t Step = std::numeric_limits<std::int32_t>::max(),
                           std::int64_t Limit = -1, std::int64_t FailAfter = -1)
      : FBytes(std::move(Bytes)), FStep(Step),
        FLimit(Limit < 0 ? static_cast<std::int64_t>(FBytes.size()) : Limit), FFailAfter(FailAfter) {}
  std::int32_t Read(void* Buffer, std::int32_t Count) override {
    if (FFailAfter >= 0 && FPos + Count > FFailAfter) throw rtl::EReadError("disk gone");
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>({Count, FStep, FLimit - FPos}));
    if (n > 0) std::memcpy(Buffer, FBytes.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return static_cast<std::int32_t>(n);
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, rtl::TSeekOrigin Origin) override {
    FPos = Origin == rtl::TSeekOrigin::soBeginning ? Offset
           : Origin == rtl::TSeekOrigin::soCurrent ? FPos + Offset
                                                   : static_cast<std::int64_t>(FBytes.size()) + Offset;
    return FPos;
  }

private:
  std::string FBytes;
  std::int64_t FStep, FLimit, FFailAfter;
  std::int64_t FPos = 0;
};

// A test folder path in the system's own form, for std::filesystem.
inline std::string NativePath(std::string P) {
#ifndef _WIN32
  for (char& c : P)
    if (c == '\\') c = '/';
#endif
  return P;
}

// A path in the form the platform layer takes (backslashes).
inline std::string WindowsPath(std::string P) {
  for (char& c : P)
    if (c == '/') c = '\\';
  return P;
}

}  // namespace testing_support
