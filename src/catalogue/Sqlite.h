#pragma once
// A thin owner of an SQLite connection and its prepared statements. Every call's result is
// checked; a failure throws ESqlite with the library's message.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace catalogue {

class ESqlite : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TStatement;

// Used by one thread at a time: whoever shares a connection between threads locks around it.
class TDatabase {
public:
  explicit TDatabase(const std::string& FileName);  // UTF-8; created when missing
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;
  // Runs statements that take no parameters.
  void Exec(const std::string& Sql);
  std::int64_t LastInsertId() const;
  sqlite3* Handle() const noexcept { return FDb; }
  [[noreturn]] void Fail(const std::string& What) const;
  // The statement of this text, prepared on its first use and kept; Sql is a literal, known by
  // its address.
  TStatement& Prepared(const char* Sql);

private:
  sqlite3* FDb = nullptr;
  std::map<const char*, std::unique_ptr<TStatement>> FPrepared;
};

class TStatement {
public:
  TStatement(TDatabase& Db, const char* Sql);
  ~TStatement();
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  // Parameters count from 1. An empty optional binds NULL.
  TStatement& Bind(int Index, const std::string& Value);
  TStatement& Bind(int Index, std::int64_t Value);
  TStatement& Bind(int Index, double Value);
  TStatement& Bind(int Index, std::optional<std::int64_t> Value);
  TStatement& BindNull(int Index);
  // True while there is a row to read.
  bool Step();
  // Steps through a statement that gives no rows, then resets it for the next use.
  void Run();
  void Reset();
  std::string Text(int Column) const;
  std::int64_t Int(int Column) const;
  double Real(int Column) const;
  bool IsNull(int Column) const;

private:
  TDatabase& FDb;
  sqlite3_stmt* FStmt = nullptr;
};

// One use of a kept statement (TDatabase::Prepared), reset when it ends so that it holds no
// read of the database open.
class TQuery {
public:
  TQuery(TDatabase& Db, const char* Sql);
  ~TQuery();
  TQuery(const TQuery&) = delete;
  TQuery& operator=(const TQuery&) = delete;
  TStatement* operator->() const noexcept { return &FStatement; }
  TStatement& operator*() const noexcept { return FStatement; }

private:
  TStatement& FStatement;
};

// BEGIN IMMEDIATE ... COMMIT, or BEGIN for one that only reads; rolled back when left without
// Commit.
class TTransaction {
public:
  explicit TTransaction(TDatabase& Db, bool Writes = true);
  ~TTransaction();
  void Commit();

private:
  TDatabase& FDb;
  bool FOpen = true;
};

}  // namespace catalogue
