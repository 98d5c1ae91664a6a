#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/FileHandle.h"

namespace rtl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a position. Read and Write move what they can and say how much;
// ReadBuffer and WriteBuffer insist on the whole count and raise the stream errors otherwise.
class TStream {
public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  virtual std::int32_t Read(void* Buffer, std::int32_t Count) = 0;
  virtual std::int32_t Write(const void* Buffer, std::int32_t Count) = 0;
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t NewSize);

  void ReadBuffer(void* Buffer, std::int64_t Count);
  void WriteBuffer(const void* Buffer, std::int64_t Count);
  // Copies Count bytes from Source's position; a Count of 0 copies all of Source from its start.
  // Returns the number of bytes copied.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);

protected:
  // What the errors of ReadBuffer and WriteBuffer say of the system's side: nothing for a stream
  // in memory; a file stream names its file and the system's reason.
  virtual TSystemFault Fault(TFileOperation) const { return {}; }
};

// A stream in one growable block of memory.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return FSize; }
  void SetSize(std::int64_t NewSize) override;

  uint8_t* Memory() noexcept { return FMemory; }
  const uint8_t* Memory() const noexcept { return FMemory; }
  void Clear();
  void LoadFromStream(TStream& Source);
  void SaveToStream(TStream& Target);
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);

  // For producers that write in place: Reserve makes room for at least Count bytes behind the
  // end and returns where they go; Commit then appends the Count bytes written there and moves
  // the position behind them.
  uint8_t* Reserve(std::int64_t Count);
  void Commit(std::int64_t Count);

private:
  void SetCapacity(std::int64_t NewCapacity);
  void GrowCapacity(std::int64_t NeededSize);

  uint8_t* FMemory = nullptr;
  std::int64_t FSize = 0;
  std::int64_t FCapacity = 0;
  std::int64_t FPosition = 0;
};

// File open modes: one access mode or'ed with one share mode, or fmCreate or fmCreateNew alone.
enum : std::uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
  fmCreateNew = 0xFE00,  // a new file only, exclusive; fails if the name exists
};

// A stream over an operating-system file, which it opens and closes itself.
class TFileStream : public TStream {
public:
  TFileStream(const std::string& FileName, std::uint16_t Mode);
  // Takes an open handle over; FileName is what its errors name.
  TFileStream(sys::THandle Handle, std::string FileName) noexcept : FFileName(std::move(FileName)), FHandle(Handle) {}
  ~TFileStream() override;

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(std::int64_t NewSize) override;
  const std::string& FileName() const noexcept { return FFileName; }
  sys::THandle Handle() const noexcept { return FHandle; }
  // Puts what was written on the disk itself; raises the write error when the system cannot.
  void Flush();
  // The system's reason for the last read or write that fell short (0: none).
  int LastError() const noexcept { return FLastError; }

protected:
  TSystemFault Fault(TFileOperation Operation) const override { return {Operation, FFileName, FLastError}; }

private:
  std::string FFileName;
  sys::THandle FHandle = sys::InvalidHandle;
  int FLastError = 0;
};

}  // namespace rtl
