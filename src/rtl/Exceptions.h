#pragma once
#include <exception>
#include <string>

namespace rtl {

// Root of every error the program raises. The message is 8-bit ANSI text, shown as it stands.
class Exception : public std::exception {
public:
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

class EOutOfMemory : public Exception {
public:
  EOutOfMemory();
};

class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFileStreamError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EFileStreamError { using EFileStreamError::EFileStreamError; };
class EFCreateError : public EFileStreamError { using EFileStreamError::EFileStreamError; };
class EListError : public Exception { using Exception::Exception; };
class EStringListError : public EListError { using EListError::EListError; };
class EConvertError : public Exception { using Exception::Exception; };
class EMaskException : public Exception { using Exception::Exception; };

// printf-style formatting of a message template (ANSI text in, ANSI text out). The compiler
// checks the arguments against the template (the C library's own printf rules).
[[gnu::format(printf, 1, 2)]] std::string Format(const char* Template, ...);

[[noreturn]] void OutOfMemoryError();

}  // namespace rtl
