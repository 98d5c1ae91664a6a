#pragma once
#include "catalogue/Sqlite.h"

namespace catalogue {

// The schema this program writes, as PRAGMA user_version gives it.
inline constexpr int SchemaVersion = 6;

// Brings the database to SchemaVersion: a new one gets the whole schema, an older one the
// steps it lacks, each step with its version in one transaction. A newer one is refused.
void MigrateSchema(TDatabase& Db);

}  // namespace catalogue
