#pragma once
#include <cstdlib>
#include <memory>
#include <string>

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

// A path in the form the platform layer takes (backslashes).
inline std::string WindowsPath(std::string P) {
  for (char& c : P)
    if (c == '/') c = '\\';
  return P;
}

}  // namespace testing_support
