#include "catalogue/Schema.h"

#include <string>

namespace catalogue {

namespace {

// Step N takes a catalogue of version N to N + 1. A released step never changes: add one.
constexpr const char* Steps[SchemaVersion] = {
    // 1: archives, their faults and their pieces.
    R"(
CREATE TABLE archives (
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL,
  size INTEGER NOT NULL,
  mtime REAL NOT NULL,
  sha256 TEXT NOT NULL,
  vendor TEXT NOT NULL,
  name TEXT NOT NULL,
  version TEXT NOT NULL,
  base_name TEXT NOT NULL,
  options TEXT NOT NULL,
  scan TEXT NOT NULL,
  output_mode TEXT NOT NULL,
  output_folder TEXT NOT NULL,
  program TEXT NOT NULL,
  ripped_at REAL NOT NULL,
  output_archive TEXT NOT NULL DEFAULT ''
);
CREATE INDEX archives_by_path ON archives(path);
CREATE INDEX archives_by_content ON archives(sha256, options);
CREATE TABLE faults (
  archive INTEGER NOT NULL REFERENCES archives(id) ON DELETE CASCADE,
  entry TEXT NOT NULL,
  fault TEXT NOT NULL,
  detail TEXT NOT NULL
);
CREATE INDEX faults_by_archive ON faults(archive);
CREATE TABLE pieces (
  id INTEGER PRIMARY KEY,
  archive INTEGER NOT NULL REFERENCES archives(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  size INTEGER NOT NULL,
  entry TEXT NOT NULL,
  offset INTEGER NOT NULL,
  width INTEGER,
  height INTEGER,
  duration_ms INTEGER,
  path TEXT NOT NULL,
  flags TEXT NOT NULL DEFAULT ''
);
CREATE INDEX pieces_by_archive ON pieces(archive);
CREATE INDEX pieces_by_content ON pieces(sha256);
)",
    // 2: pieces stored once, and titles with their variants.
    R"(
ALTER TABLE pieces ADD COLUMN first_copy INTEGER REFERENCES pieces(id) ON DELETE SET NULL;
CREATE VIEW titles AS
  SELECT vendor, name, COUNT(*) AS variants, group_concat(version, ', ') AS versions,
         (SELECT COUNT(*) FROM pieces p JOIN archives b ON b.id = p.archive
           WHERE b.vendor = a.vendor AND b.name = a.name) AS pieces,
         (SELECT COUNT(DISTINCT p.sha256) FROM pieces p JOIN archives b ON b.id = p.archive
           WHERE b.vendor = a.vendor AND b.name = a.name) AS distinct_pieces
  FROM archives a GROUP BY vendor, name;
CREATE VIEW variant_only_pieces AS
  SELECT a.vendor, a.name, a.version, a.path AS archive_path, p.*
  FROM pieces p JOIN archives a ON a.id = p.archive
  WHERE NOT EXISTS (SELECT 1 FROM pieces q JOIN archives b ON b.id = q.archive
                    WHERE q.sha256 = p.sha256 AND b.vendor = a.vendor AND b.name = a.name AND b.id <> a.id);
)",
    // 3: archives by size, so that an archive of a size never catalogued needs no hash to be new;
    // pieces by their first copy, so that replacing an archive's records finds what shares them.
    R"(
CREATE INDEX archives_by_size ON archives(size, options);
CREATE INDEX pieces_by_first_copy ON pieces(first_copy);
)",
    // 4: each piece's playable copy, as the rip wrote it, so that a page made again can keep it.
    R"(
ALTER TABLE pieces ADD COLUMN copy_path TEXT;
ALTER TABLE pieces ADD COLUMN copy_size INTEGER;
ALTER TABLE pieces ADD COLUMN copy_sha256 TEXT;
)",
    // 5: the indexes of contents keyed on the first 16 hex digits of the hash, a third of the whole
    // hash's size: a run rewrites most of their pages at each commit, for they take the pieces at
    // random. The archives of a size are few, whatever their options.
    R"(
DROP INDEX pieces_by_content;
CREATE INDEX pieces_by_content ON pieces(substr(sha256, 1, 16));
DROP INDEX archives_by_content;
CREATE INDEX archives_by_content ON archives(substr(sha256, 1, 16));
DROP INDEX archives_by_size;
CREATE INDEX archives_by_size ON archives(size);
DROP VIEW variant_only_pieces;
CREATE VIEW variant_only_pieces AS
  SELECT a.vendor, a.name, a.version, a.path AS archive_path, p.*
  FROM pieces p JOIN archives a ON a.id = p.archive
  WHERE NOT EXISTS (SELECT 1 FROM pieces q JOIN archives b ON b.id = q.archive
                    WHERE substr(q.sha256, 1, 16) = substr(p.sha256, 1, 16) AND q.sha256 = p.sha256
                      AND b.vendor = a.vendor AND b.name = a.name AND b.id <> a.id);
)",
    // 6: pieces by their first copy, only those that have one: a run without --dedupe records none,
    // and every piece it wrote was an entry more to write.
    R"(
DROP INDEX pieces_by_first_copy;
CREATE INDEX pieces_by_first_copy ON pieces(first_copy) WHERE first_copy IS NOT NULL;
)",
};

int UserVersion(TDatabase& Db) {
  TStatement query(Db, "PRAGMA user_version");
  return query.Step() ? static_cast<int>(query.Int(0)) : 0;
}

}  // namespace

void MigrateSchema(TDatabase& Db) {
  for (;;) {
    TTransaction transaction(Db);
    const int version = UserVersion(Db);
    if (version > SchemaVersion)
      throw ESqlite("the catalogue is of schema " + std::to_string(version) + ", newer than this program's " +
                    std::to_string(SchemaVersion));
    if (version == SchemaVersion) return;
    Db.Exec(Steps[version]);
    Db.Exec("PRAGMA user_version = " + std::to_string(version + 1));
    transaction.Commit();
  }
}

}  // namespace catalogue
