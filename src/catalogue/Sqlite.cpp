/*
 * Opens an SQLite connection and runs SQL on it, turning the error codes of opening, preparing,
 * binding and stepping into ESqlite. A query borrows a kept statement from the connection through
 * TQuery, binds its parameters, steps through the rows and reads their columns. Transactions are
 * plain SQL on the same connection, so they span whatever statements run on it meanwhile.
 */
#include "catalogue/Sqlite.h"

#include <sqlite3.h>

namespace catalogue {

TDatabase::TDatabase(const std::string& FileName) {
  // A connection is used by one thread at a time, under its owner's lock: SQLite need not take
  // its own on every call as well.
  if (sqlite3_open_v2(FileName.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
    // SQLite may give a handle even when opening fails, and the destructor does not run after a
    // throwing constructor.
    sqlite3_close(FDb);
    FDb = nullptr;
    throw ESqlite("cannot open the catalogue '" + FileName + "': " + message);
  }
  // Another process's writer holds the lock only for one archive's records.
  sqlite3_busy_timeout(FDb, 60000);
}

TDatabase::~TDatabase() {
  FPrepared.clear();  // a connection with statements left does not close
  sqlite3_close(FDb);
}

TStatement& TDatabase::Prepared(const char* Sql) {
  std::unique_ptr<TStatement>& kept = FPrepared[Sql];
  // If preparing throws, the map keeps an empty pointer and the next call tries again.
  if (!kept) kept = std::make_unique<TStatement>(*this, Sql);
  return *kept;
}

void TDatabase::Fail(const std::string& What) const {
  throw ESqlite("catalogue: " + What + ": " + sqlite3_errmsg(FDb));
}

void TDatabase::Exec(const std::string& Sql) {
  char* error = nullptr;
  if (sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(FDb);
    sqlite3_free(error);
    throw ESqlite("catalogue: " + message);
  }
}

std::int64_t TDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(FDb); }

TStatement::TStatement(TDatabase& Db, const char* Sql) : FDb(Db) {
  if (sqlite3_prepare_v2(Db.Handle(), Sql, -1, &FStmt, nullptr) != SQLITE_OK) Db.Fail("cannot prepare a query");
}

TStatement::~TStatement() { sqlite3_finalize(FStmt); }

TStatement& TStatement::Bind(int Index, const std::string& Value) {
  // SQLITE_TRANSIENT has SQLite copy the bytes, so Value may be a temporary gone before Step.
  if (sqlite3_bind_text(FStmt, Index, Value.data(), static_cast<int>(Value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    FDb.Fail("cannot bind a value");
  return *this;
}

TStatement& TStatement::Bind(int Index, std::int64_t Value) {
  if (sqlite3_bind_int64(FStmt, Index, Value) != SQLITE_OK) FDb.Fail("cannot bind a value");
  return *this;
}

TStatement& TStatement::Bind(int Index, double Value) {
  if (sqlite3_bind_double(FStmt, Index, Value) != SQLITE_OK) FDb.Fail("cannot bind a value");
  return *this;
}

TStatement& TStatement::Bind(int Index, std::optional<std::int64_t> Value) {
  return Value ? Bind(Index, *Value) : BindNull(Index);
}

TStatement& TStatement::BindNull(int Index) {
  if (sqlite3_bind_null(FStmt, Index) != SQLITE_OK) FDb.Fail("cannot bind a value");
  return *this;
}

bool TStatement::Step() {
  const int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Copied before the reset, since later calls on the connection may overwrite the library's text.
  const std::string message = sqlite3_errmsg(FDb.Handle());
  sqlite3_reset(FStmt);
  throw ESqlite("catalogue: " + message);
}

void TStatement::Run() {
  while (Step()) {
  }
  Reset();
}

void TStatement::Reset() {
  sqlite3_reset(FStmt);
  // A reset alone keeps the bound values, and a parameter the next use leaves unbound would take
  // the old one.
  sqlite3_clear_bindings(FStmt);
}

std::string TStatement::Text(int Column) const {
  // Text is fetched before its byte count, which then measures the UTF-8 form. NULL reads as an
  // empty string; IsNull tells them apart.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(FStmt, Column))) : std::string();
}

std::int64_t TStatement::Int(int Column) const { return sqlite3_column_int64(FStmt, Column); }
double TStatement::Real(int Column) const { return sqlite3_column_double(FStmt, Column); }
bool TStatement::IsNull(int Column) const { return sqlite3_column_type(FStmt, Column) == SQLITE_NULL; }

// Two alive at once on the same literal would share one statement and its position.
TQuery::TQuery(TDatabase& Db, const char* Sql) : FStatement(Db.Prepared(Sql)) {}

TQuery::~TQuery() { FStatement.Reset(); }

// IMMEDIATE takes the write lock here, so waiting for another writer happens before anything is
// read.
TTransaction::TTransaction(TDatabase& Db, bool Writes) : FDb(Db) { FDb.Exec(Writes ? "BEGIN IMMEDIATE" : "BEGIN"); }

TTransaction::~TTransaction() {
  // Called directly because Exec throws, which a destructor must not.
  if (FOpen) sqlite3_exec(FDb.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TTransaction::Commit() {
  FDb.Exec("COMMIT");
  // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
  FOpen = false;
}

}  // namespace catalogue
