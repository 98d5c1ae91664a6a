#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "catalogue/Sqlite.h"
#include "catalogue/Writer.h"
#include "rtl/Console.h"
#include "TestFiles.h"

using namespace catalogue;

namespace {

TArchiveRow Archive(const std::string& Path, const std::string& Sha, int Pieces) {
  TArchiveRow a;
  a.File = {Path, 100, 45000.5};
  a.Sha256 = Sha;
  a.Options = "exact";
  for (int i = 0; i < Pieces; ++i) {
    TPieceRow p;
    p.Kind = "png";
    p.Sha256 = Sha + std::to_string(i);
    p.Path = Path + ".piece" + std::to_string(i);
    a.Pieces.push_back(p);
  }
  return a;
}

class WriterTest : public ::testing::Test {
protected:
  // What another connection sees: only what is committed.
  std::string Committed(const char* Sql) {
    TDatabase db(FFile);
    TStatement q(db, Sql);
    std::string rows;
    while (q.Step()) rows += q.Text(0) + ";";
    return rows;
  }

  testing_support::TTempFolder FDir;
  std::string FFile = rtl::SystemPath(FDir.File("c.db"));
};

}  // namespace

TEST_F(WriterTest, RecordsInTheOrderHandedAndCommitsWhenFlushedOrLeftIdle) {
  TCatalogue c(FFile);
  std::mutex lock;
  TWriter w(c, lock);
  w.Hand([] { return Archive("/g/a.jar", "aa", 2); }, "a");
  w.Hand([] { return Archive("/g/a.jar", "ab", 1); }, "a again");  // a later rip of the same archive replaces it
  EXPECT_TRUE(w.Flush().empty());
  EXPECT_EQ(Committed("SELECT sha256 FROM archives"), "ab;");
  EXPECT_EQ(Committed("SELECT sha256 FROM pieces"), "ab0;");

  // A run that hands nothing over for a while (a long rip) has what it recorded committed.
  w.Hand([] { return Archive("/g/b.jar", "bb", 0); }, "b");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Committed("SELECT COUNT(*) FROM archives") != "2;" && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Committed("SELECT path FROM archives ORDER BY path"), "/g/a.jar;/g/b.jar;");
}

TEST_F(WriterTest, NamesTheArchivesItCouldNotRecordOnceAndRecordsTheOthers) {
  { TCatalogue made(FFile); }
  TDatabase(FFile).Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON archives WHEN NEW.path = '/g/bad.jar' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  TCatalogue c(FFile);
  std::mutex lock;
  TWriter w(c, lock);
  w.Hand([] { return Archive("/g/a.jar", "aa", 1); }, "a");
  w.Hand([] { return Archive("/g/bad.jar", "bb", 1); }, "bad");
  // Records that cannot even be made (a file gone meanwhile) are that archive's failure alone.
  w.Hand([]() -> TArchiveRow { throw std::runtime_error("unmade"); }, "unmade");
  w.Hand([] { return Archive("/g/c.jar", "cc", 1); }, "c");
  const std::vector<TWriteFailure> failures = w.Flush();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].Name, "bad");
  EXPECT_NE(failures[0].Reason.find("refused"), std::string::npos) << failures[0].Reason;
  EXPECT_EQ(failures[1].Name, "unmade");
  EXPECT_EQ(failures[1].Reason, "unmade");
  EXPECT_TRUE(w.Flush().empty());
  EXPECT_EQ(Committed("SELECT path FROM pieces ORDER BY path"), "/g/a.jar.piece0;/g/c.jar.piece0;");
}
