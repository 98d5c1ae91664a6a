#include "catalogue/Catalogue.h"

#include <map>

#include "catalogue/Schema.h"
#include "catalogue/Sqlite.h"

// A column's hash equal to ?1, found through the index of contents, which holds its first 16 hex
// digits: the + keeps SQLite from putting ?1 in the column's place there, where no index has it.
#define SameContent(Column) "substr(" Column ", 1, 16) = substr(?1, 1, 16) AND +" Column " = ?1"

namespace catalogue {

namespace {

// How long a batch stays open. A commit writes every page that its archives changed, and the
// index of contents takes each piece to a page of its own, at random: a batch of a second
// writes most of those pages once where five of a fifth would write them five times. Lookups
// see what was committed before their batch began.
std::chrono::milliseconds BatchLength(TCatalogue::TUse Use) {
  return std::chrono::milliseconds(Use == TCatalogue::TUse::Write ? 1000 : 200);
}

}  // namespace

TCatalogue::TCatalogue(const std::string& FileName, TUse Use)
    : FDb(std::make_unique<TDatabase>(FileName)), FUse(Use) {
  if (Use == TUse::Look) {
    // The writer made the catalogue what it is. Lookups go through the indexes of paths and sizes:
    // a small cache serves them, and the run's memory stays the same over a larger collection.
    FDb->Exec("PRAGMA cache_size = -256");
    return;
  }
  // Workers write through one connection; readers (the sqlite3 command) may look on meanwhile.
  FDb->Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
  // Each archive's records are a savepoint in the batch, which keeps the pages it changes for a
  // rollback: in memory, not in temporary files that the rip's syncs would write out.
  FDb->Exec("PRAGMA temp_store = MEMORY");
  MigrateSchema(*FDb);
}

TCatalogue::~TCatalogue() {
  try {
    Commit();
  } catch (const ESqlite&) {  // what was not committed is ripped again by the next run
  }
}

void TCatalogue::OpenBatch() {
  // One commit for many archives spares rewriting the same index pages for each.
  if (FBatch && std::chrono::steady_clock::now() - FBatchBegan >= BatchLength(FUse)) Commit();
  if (!FBatch) {
    FBatch = std::make_unique<TTransaction>(*FDb, FUse == TUse::Write);
    FBatchBegan = std::chrono::steady_clock::now();
  }
}

template <typename F> void TCatalogue::InBatch(F Change) {
  OpenBatch();
  FDb->Exec("SAVEPOINT archive");
  try {
    Change();
    FDb->Exec("RELEASE archive");
  } catch (...) {
    try {
      FDb->Exec("ROLLBACK TO archive; RELEASE archive");  // the batch's other archives stay
    } catch (const ESqlite&) {
    }
    throw;
  }
  if (std::chrono::steady_clock::now() - FBatchBegan >= BatchLength(FUse)) Commit();
}

void TCatalogue::Commit() {
  if (!FBatch) return;
  const std::unique_ptr<TTransaction> batch = std::move(FBatch);
  batch->Commit();
}

std::optional<std::int64_t> TCatalogue::FindUnchanged(const TArchiveFile& File, const std::string& Options) {
  // The lookups of the archives that follow share a transaction: one each costs more than they do.
  OpenBatch();
  // By the path's index: the planner would take the size's, which archives of one size share.
  TQuery q(*FDb, "SELECT id FROM archives WHERE path = ?1 AND +size = ?2 AND mtime = ?3 AND options = ?4");
  q->Bind(1, File.Path).Bind(2, File.Size).Bind(3, File.Time).Bind(4, Options);
  if (!q->Step()) return std::nullopt;
  return q->Int(0);
}

bool TCatalogue::HasArchives(const std::string& Options) {
  TQuery q(*FDb, "SELECT 1 FROM archives WHERE options = ?1 LIMIT 1");
  return q->Bind(1, Options).Step();
}

bool TCatalogue::HasSize(std::int64_t Size, const std::string& Options) {
  TQuery q(*FDb, "SELECT 1 FROM archives WHERE size = ?1 AND options = ?2 LIMIT 1");
  return q->Bind(1, Size).Bind(2, Options).Step();
}

std::optional<TCataloguedArchive> TCatalogue::FindByContent(const std::string& Sha256, const std::string& Options) {
  TQuery q(*FDb, "SELECT id, path FROM archives WHERE " SameContent("sha256") " AND options = ?2 ORDER BY id LIMIT 1");
  q->Bind(1, Sha256).Bind(2, Options);
  if (!q->Step()) return std::nullopt;
  return TCataloguedArchive{q->Int(0), q->Text(1)};
}

void TCatalogue::Moved(std::int64_t Id, const TArchiveFile& File) {
  InBatch([&] {
    TQuery(*FDb, "DELETE FROM archives WHERE path = ?1 AND id <> ?2")->Bind(1, File.Path).Bind(2, Id).Run();
    TQuery(*FDb, "UPDATE archives SET path = ?1, size = ?2, mtime = ?3 WHERE id = ?4")
        ->Bind(1, File.Path).Bind(2, File.Size).Bind(3, File.Time).Bind(4, Id).Run();
  });
}

std::optional<TFirstCopy> TCatalogue::FirstCopy(const std::string& Sha256, const std::string& ArchivePath) {
  TQuery q(*FDb,
           "SELECT p.id, p.path FROM pieces p JOIN archives a ON a.id = p.archive "
           "WHERE " SameContent("p.sha256") " AND p.first_copy IS NULL AND a.path <> ?2 AND a.output_archive = '' "
           "ORDER BY p.id LIMIT 1");
  q->Bind(1, Sha256).Bind(2, ArchivePath);
  if (!q->Step()) return std::nullopt;
  return TFirstCopy{q->Int(0), q->Text(1)};
}

void TCatalogue::Record(TArchiveRow& A) {
  InBatch([&] {
    TQuery(*FDb,
           "INSERT INTO archives (path, size, mtime, sha256, vendor, name, version, base_name, options, program, "
           "ripped_at, output_archive, scan, output_mode, output_folder) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)")
        ->Bind(1, A.File.Path).Bind(2, A.File.Size).Bind(3, A.File.Time).Bind(4, A.Sha256).Bind(5, A.Vendor)
        .Bind(6, A.Name).Bind(7, A.Version).Bind(8, A.BaseName).Bind(9, A.Options).Bind(10, A.Program)
        .Bind(11, A.RippedAt).Bind(12, A.OutputArchive).Bind(13, A.Scan).Bind(14, A.OutputMode)
        .Bind(15, A.OutputFolder).Run();
    A.Id = FDb->LastInsertId();
    TQuery fault(*FDb, "INSERT INTO faults (archive, entry, fault, detail) VALUES (?1, ?2, ?3, ?4)");
    for (const TFaultRow& f : A.Faults) fault->Bind(1, A.Id).Bind(2, f.Entry).Bind(3, f.Fault).Bind(4, f.Detail).Run();
    TQuery piece(*FDb,
                 "INSERT INTO pieces (archive, kind, sha256, size, entry, offset, width, height, duration_ms, path, "
                 "flags, first_copy, copy_path, copy_size, copy_sha256) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    for (TPieceRow& p : A.Pieces) {
      piece->Bind(1, A.Id).Bind(2, p.Kind).Bind(3, p.Sha256).Bind(4, p.Size).Bind(5, p.Entry).Bind(6, p.Offset)
          .Bind(7, p.Width).Bind(8, p.Height).Bind(9, p.DurationMs).Bind(10, p.Path).Bind(11, p.Flags)
          .Bind(12, p.FirstCopy);
      if (p.Copy)
        piece->Bind(13, p.Copy->Path).Bind(14, p.Copy->Size).Bind(15, p.Copy->Sha256);
      else
        piece->BindNull(13).BindNull(14).BindNull(15);
      piece->Run();
      p.Id = FDb->LastInsertId();
    }
    // The pieces that shared the old records' bytes share the new ones'; then the old records go.
    TQuery old(*FDb, "SELECT id FROM archives WHERE path = ?1 AND id <> ?2");
    if (old->Bind(1, A.File.Path).Bind(2, A.Id).Step()) {
      old->Reset();
      TQuery(*FDb,
             "UPDATE pieces SET first_copy = (SELECT n.id FROM pieces n WHERE n.archive = ?1 AND n.sha256 = "
             "pieces.sha256 AND n.first_copy IS NULL ORDER BY n.id LIMIT 1) WHERE first_copy IN (SELECT o.id FROM "
             "pieces o JOIN archives a ON a.id = o.archive WHERE a.path = ?2 AND a.id <> ?1)")
          ->Bind(1, A.Id).Bind(2, A.File.Path).Run();
      TQuery(*FDb, "DELETE FROM archives WHERE path = ?1 AND id <> ?2")->Bind(1, A.File.Path).Bind(2, A.Id).Run();
    }
  });
}

#define ArchiveColumns                                                                                            \
  "id, path, size, mtime, sha256, vendor, name, version, base_name, options, program, ripped_at, output_archive, " \
  "scan, output_mode, output_folder"
#define FaultColumns "archive, entry, fault, detail"
#define PieceColumns \
  "archive, id, kind, sha256, size, entry, offset, width, height, duration_ms, path, flags, first_copy, copy_path, " \
  "copy_size, copy_sha256"

std::vector<TArchiveRow> TCatalogue::Archives(std::optional<std::int64_t> Only, bool WithPieces) {
  std::vector<TArchiveRow> archives;
  std::map<std::int64_t, size_t> byId;
  // One archive's records are found by their indexes; "?1 IS NULL OR" would read every row.
  TQuery a(*FDb, Only ? "SELECT " ArchiveColumns " FROM archives WHERE id = ?1"
                      : "SELECT " ArchiveColumns " FROM archives ORDER BY path, id");
  if (Only) a->Bind(1, *Only);
  while (a->Step()) {
    TArchiveRow r;
    r.Id = a->Int(0);
    r.File = {a->Text(1), a->Int(2), a->Real(3)};
    r.Sha256 = a->Text(4);
    r.Vendor = a->Text(5);
    r.Name = a->Text(6);
    r.Version = a->Text(7);
    r.BaseName = a->Text(8);
    r.Options = a->Text(9);
    r.Program = a->Text(10);
    r.RippedAt = a->Real(11);
    r.OutputArchive = a->Text(12);
    r.Scan = a->Text(13);
    r.OutputMode = a->Text(14);
    r.OutputFolder = a->Text(15);
    byId[r.Id] = archives.size();
    archives.push_back(std::move(r));
  }
  TQuery f(*FDb, Only ? "SELECT " FaultColumns " FROM faults WHERE archive = ?1 ORDER BY rowid"
                      : "SELECT " FaultColumns " FROM faults ORDER BY rowid");
  if (Only) f->Bind(1, *Only);
  while (f->Step()) archives[byId.at(f->Int(0))].Faults.push_back({f->Text(1), f->Text(2), f->Text(3)});
  if (!WithPieces) return archives;
  TQuery p(*FDb, Only ? "SELECT " PieceColumns " FROM pieces WHERE archive = ?1 ORDER BY id"
                      : "SELECT " PieceColumns " FROM pieces ORDER BY id");
  if (Only) p->Bind(1, *Only);
  const auto optional = [&](int Column) {
    return p->IsNull(Column) ? std::nullopt : std::optional<std::int64_t>(p->Int(Column));
  };
  while (p->Step()) {
    TPieceRow r;
    r.Id = p->Int(1);
    r.Kind = p->Text(2);
    r.Sha256 = p->Text(3);
    r.Size = p->Int(4);
    r.Entry = p->Text(5);
    r.Offset = p->Int(6);
    r.Width = optional(7);
    r.Height = optional(8);
    r.DurationMs = optional(9);
    r.Path = p->Text(10);
    r.Flags = p->Text(11);
    r.FirstCopy = optional(12);
    if (!p->IsNull(13)) r.Copy = TCopyRow{p->Text(13), p->Int(14), p->Text(15)};
    archives[byId.at(p->Int(0))].Pieces.push_back(std::move(r));
  }
  return archives;
}

std::map<std::string, std::int64_t> TCatalogue::PieceCounts(std::int64_t Archive) {
  std::map<std::string, std::int64_t> counts;
  // Counted here: grouping in the query sorts the few pieces of each archive in a temporary tree.
  TQuery q(*FDb, "SELECT kind FROM pieces WHERE archive = ?1");
  q->Bind(1, Archive);
  while (q->Step()) ++counts[q->Text(0)];
  return counts;
}

}  // namespace catalogue
