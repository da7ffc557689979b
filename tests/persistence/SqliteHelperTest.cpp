/*
 * Runs SqliteHelper against real database files and checks both the statement text it reports and
 * what ends up on disk. The statement tests start from HelperFixture's three rows, call a builder,
 * then compare LastSql() or read the file back by its path. The later tests build worlds over
 * folders of their own, because they look at what happens when the helper opens and closes its
 * file: a new file, one copied from the content, no connection, or a corrupt file set aside. There
 * the world's lifetime matters, since destroying the world closes the database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/persistence/SqliteHelper.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::LogCapture;
using testing_support::QueryFile;
using testing_support::ReadWhole;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;
namespace fs = std::filesystem;

namespace {

// Sorted, because a directory iterator gives its entries in no set order and the callers compare
// whole lists.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A helper on a fresh database holding table T: (1,'a',5) (2,'b',5) (3,'c',3).
struct HelperFixture {
  // CreateTable leaves out the first column's constraint, so ID is declared without NOT NULL and
  // nothing makes it unique. Rows 1 and 2 share LV 5 so that the ranking queries have a tie to
  // deal with.
  explicit HelperFixture(WorldOptions o = {}) : tw(o) {
    helper = tw->CreateNode("Systems")->AddComponent<SqliteHelper>();
    helper->CreateTable("T", {"ID", "NAME", "LV"}, {"KEY", "TEXT", "INT"}, {"NOT NULL", "NOT NULL", "NOT NULL"});
    helper->InsertInto("T", {"1", "'a'", "5"});
    helper->InsertInto("T", {"2", "'b'", "5"});
    helper->InsertInto("T", {"3", "'c'", "3"});
  }
  // Goes by the file's path instead of the helper's own readers, so a fault in those cannot hide a
  // wrong row. Each row comes back as one string with its columns joined by a bar, such as 1|z|9.
  std::vector<std::string> Rows(const std::string& sql) { return QueryFile(helper->DbPath(), sql); }
  TestWorld tw;
  // Not owned: the component dies with the world in tw, so the pointer is good only as long as tw
  // is.
  SqliteHelper* helper = nullptr;
};

}  // namespace

// Every builder writes exactly this text and the database accepts it.
// Debug logging on for one test.
struct DebugLogOn {
  // The switch is global. The destructor turns it off even when a failed ASSERT leaves the test
  // early, but it sets false and does not restore an earlier state, so two of these must not be
  // nested.
  DebugLogOn() { eng::SetDebugLogging(true); }
  ~DebugLogOn() { eng::SetDebugLogging(false); }
};

TEST(SqliteHelper, BuildersWriteTheirExactStatementText) {
  struct Case {
    const char* name;
    std::function<void(SqliteHelper&)> run;
    const char* sql;
  };
  const std::vector<Case> cases = {
      {"CreateTable leaves the first column's constraint out",
       [](SqliteHelper& h) { h.CreateTable("T2", {"A", "B"}, {"INT", "TEXT"}, {"NOT NULL", "NOT NULL"}); },
       "CREATE TABLE T2 (A INT, B TEXT NOT NULL)"},
      {"ExistTable", [](SqliteHelper& h) { h.ExistTable("T"); },
       "SELECT count(*) FROM sqlite_master WHERE type= 'table' AND name= 'T'"},
      {"InsertInto", [](SqliteHelper& h) { h.InsertInto("T", {"4", "'d'", "7"}); }, "INSERT INTO T VALUES (4, 'd', 7)"},
      {"InsertInto with a bound text",
       [](SqliteHelper& h) { h.InsertInto("T", {"5", SqlValue::Bound("e"), "1"}); }, "INSERT INTO T VALUES (5, ?, 1)"},
      {"InsertIntoSpecific", [](SqliteHelper& h) { h.InsertIntoSpecific("T", {"ID", "NAME", "LV"}, {"6", "'f'", "2"}); },
       "INSERT INTO T(ID, NAME, LV) VALUES (6, 'f', 2)"},
      {"ReadFullTable", [](SqliteHelper& h) { h.ReadFullTable("T"); }, "SELECT * FROM T"},
      {"ReadAllTables", [](SqliteHelper& h) { h.ReadAllTables(); },
       "SELECT name FROM sqlite_master where type='table' order by name"},
      {"ReadData", [](SqliteHelper& h) { h.ReadData("T", "1", "NAME"); }, "SELECT NAME FROM T where ID = 1"},
      {"ReadSpecificData ends with a space", [](SqliteHelper& h) { h.ReadSpecificData("T", "LV", "3"); },
       "SELECT * FROM T where LV = 3 "},
      {"ReadRankInfoDesc", [](SqliteHelper& h) { h.ReadRankInfoDesc("0", "T", "LV"); },
       "select * from T order by LV desc LIMIT 1 OFFSET 0"},
      {"ReadSpecificDataDesc", [](SqliteHelper& h) { h.ReadSpecificDataDesc("T", "LV", "ID", "1"); },
       "SELECT *,(SELECT COUNT(*) FROM T where LV >= t2.LV) AS rowNum FROM T AS t2 where t2.ID = 1"},
      {"ExistItem", [](SqliteHelper& h) { h.ExistItem("T", "ID", "1"); }, "select * from T where ID = 1"},
      {"UpdateInfo on an existing row: later pairs have no space after the equals sign",
       [](SqliteHelper& h) { h.UpdateInfo("T", "1", {"NAME", "LV"}, {"'z'", "9"}); },
       "UPDATE T SET NAME = 'z', LV =9 WHERE ID = 1"},
      {"UpdateInfo with a bound text",
       [](SqliteHelper& h) { h.UpdateInfo("T", "1", {"LV", "NAME"}, {"9", SqlValue::Bound("z")}); },
       "UPDATE T SET LV = 9, NAME =? WHERE ID = 1"},
      {"UpdateInfo on a missing row inserts it with its ID first",
       [](SqliteHelper& h) { h.UpdateInfo("T", "8", {"NAME", "LV"}, {"'h'", "0"}); },
       "INSERT INTO T(ID, NAME, LV) VALUES (8, 'h', 0)"},
      {"Delete rows", [](SqliteHelper& h) { h.Delete("T", {"ID", "ID"}, {"1", "2"}); },
       "DELETE FROM T WHERE ID = 1 or ID = 2"},
      {"Delete a table", [](SqliteHelper& h) { h.Delete("T"); }, "DROP TABLE T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new database for each case, since some cases add rows and the last one drops T. LastSql()
    // holds one statement, so for UpdateInfo it shows which way was taken: UPDATE for row 1, which
    // exists, and INSERT for row 8, which does not.
    HelperFixture f;
    ASSERT_NO_THROW(c.run(*f.helper));
    EXPECT_EQ(f.helper->LastSql(), c.sql);
  }
}

TEST(SqliteHelper, StatementsChangeAndReadTheRows) {
  HelperFixture f;
  f.helper->UpdateInfo("T", "1", {"NAME", "LV"}, {"'z'", "9"});
  f.helper->UpdateInfo("T", "8", {"NAME", "LV"}, {"'h'", "0"});
  EXPECT_EQ(f.Rows("SELECT * FROM T ORDER BY ID"), (std::vector<std::string>{"1|z|9", "2|b|5", "3|c|3", "8|h|0"}));
  EXPECT_TRUE(f.helper->ExistItem("T", "ID", "8"));
  EXPECT_FALSE(f.helper->ExistItem("T", "ID", "9"));

  // Highest first; beyond the last row there is none.
  auto r = f.helper->ReadRankInfoDesc("0", "T", "LV");
  ASSERT_TRUE(r && r->Read());
  EXPECT_EQ(r->GetString(0), "1");
  EXPECT_FALSE(r->Read());
  // The table holds four rows by now (1, 2, 3 and 8), so offsets 0 to 3 find a row and 4 is the
  // first that does not. The reader is still valid, only empty.
  r = f.helper->ReadRankInfoDesc("4", "T", "LV");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Read());

  // The column is named once for each value, and the pairs are joined with "or": ID = 2 or ID = 8.
  f.helper->Delete("T", {"ID", "ID"}, {"2", "8"});
  EXPECT_EQ(f.Rows("SELECT ID FROM T ORDER BY ID"), (std::vector<std::string>{"1", "3"}));

  f.helper->Delete("T");
  auto exists = f.helper->ExistTable("T");
  // A count gives one row even when it is zero, so Read() succeeds for a dropped table too and the
  // answer lies in the value.
  ASSERT_TRUE(exists && exists->Read());
  EXPECT_EQ(exists->GetInt64(0), 0);
}

TEST(SqliteHelper, RowNumCountsEveryRowTiedWithTheSelectedOne) {
  HelperFixture f;
  f.helper->InsertInto("T", {"4", "'d'", "5"});
  // rowNum counts the rows whose LV is at least the selected one's. Three rows have LV 5, so each
  // of them gets 3, not 1, 2 and 3. Row 3 with LV 3 has all four rows at or above it and gets 4.
  for (const char* id : {"1", "2", "4"}) {
    auto r = f.helper->ReadSpecificDataDesc("T", "LV", "ID", id);
    ASSERT_TRUE(r && r->Read());
    ASSERT_EQ(r->FieldCount(), 4);
    EXPECT_EQ(r->GetName(3), "rowNum");
    EXPECT_EQ(r->GetInt32(3), 3) << "row " << id;
  }
  auto last = f.helper->ReadSpecificDataDesc("T", "LV", "ID", "3");
  ASSERT_TRUE(last && last->Read());
  EXPECT_EQ(last->GetInt32(3), 4);
}

TEST(SqliteHelper, BadListsAndDatabaseErrorsReachTheCaller) {
  HelperFixture f;
  // Caught by hand instead of with EXPECT_THROW, because the message text is part of what is
  // checked.
  try {
    f.helper->CreateTable("U", {"A", "B"}, {"INT"}, {"", ""});
    FAIL() << "no error";
  } catch (const SqlError& e) {
    EXPECT_STREQ(e.what(), "columns.Length != colType.Length");
  }
  try {
    f.helper->InsertIntoSpecific("T", {"ID", "NAME"}, {"9"});
    FAIL() << "no error";
  } catch (const SqlError& e) {
    EXPECT_STREQ(e.what(), "columns.Length != values.Length");
  }
  EXPECT_TRUE(f.Rows("SELECT name FROM sqlite_master WHERE name = 'U'").empty());
  EXPECT_THROW(f.helper->InsertInto("Nowhere", {"1"}), SqlError);
  EXPECT_THROW(f.helper->InsertInto("T", {"1", "'dup'"}), SqlError);  // two values for three columns
  // A second statement smuggled into a literal is refused, not silently dropped.
  EXPECT_THROW(f.helper->ReadData("T", "1; DROP TABLE T", "NAME"), SqlError);
  // Still the fixture's three rows: none of the refused calls left anything behind.
  EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), std::vector<std::string>{"3"});
}

TEST(SqliteHelper, BoundTextIsStoredExactlyAndNeverRunAsSql) {
  HelperFixture f;
  const std::vector<std::string> names = {
      "O'Brien", "Robert'); DROP TABLE T; --", "a;b", "--", "100%", "_%_", "\"quoted\"", "名前 이름 👾", "", " x "};
  int id = 10;
  for (const auto& n : names) {
    f.helper->InsertInto("T", {std::to_string(id), SqlValue::Bound(n), "0"});
    // The row was inserted just above, so this takes the UPDATE path and each text passes through
    // both ways of writing before it is read.
    f.helper->UpdateInfo("T", std::to_string(id), {"NAME"}, {SqlValue::Bound(n)});
    auto r = f.helper->ReadData("T", std::to_string(id), "NAME");
    ASSERT_TRUE(r && r->Read());
    EXPECT_EQ(r->GetString(0), n);
    ++id;
  }
  // 3 fixture rows and 10 names make 13. An UpdateInfo that inserted again would raise the count,
  // and a DROP TABLE that ran would leave no table to count.
  EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), std::vector<std::string>{std::to_string(3 + names.size())});
}

// Values reach SQLite bound, never spliced: each literal is stored as SQLite itself reads that
// literal (so files stay as earlier builds wrote them), and a value that is not a literal is
// refused before anything runs.
TEST(SqliteHelper, LiteralsAreBoundAsTheValuesTheyStandFor) {
  HelperFixture f;
  f.helper->CreateTable("V", {"ID", "X"}, {"INT", ""}, {"", ""});  // X has no type: it keeps what it gets
  // 9223372036854775807 is the largest 64-bit integer; the longer number after it no longer fits,
  // and SQLite reads it as a real. '5' in quotes must stay text, unlike a bare 5.
  const char* literals[] = {"7", "-3", "+4", "0", "9223372036854775807", "99999999999999999999", "2.5", "1e3",
                            ".5", "5.", "-.5e-2", "+1E+2", "'flag (218)'", "'O''Brien'", "''", "'a;b'", "'5'", "NULL", "null"};
  int id = 0;
  for (const char* lit : literals) {
    SCOPED_TRACE(lit);
    f.helper->InsertInto("V", {std::to_string(++id), lit});
    // The reported text shows the literal as it was passed, although the value itself is bound.
    EXPECT_EQ(f.helper->LastSql(), "INSERT INTO V VALUES (" + std::to_string(id) + ", " + lit + ")");
    // SQLite is its own reference here: the type and the quoted form of the stored value must
    // equal those of the same literal written straight into a SELECT. quote() alone would show the
    // value, while typeof() names its storage class.
    EXPECT_EQ(f.Rows("SELECT typeof(X), quote(X) FROM V WHERE ID = " + std::to_string(id)),
              f.Rows(std::string("SELECT typeof(") + lit + "), quote(" + lit + ")"));
  }
  // Typed columns convert a bound value as they convert the literal.
  f.helper->InsertInto("T", {"'4'", "5", "'6'"});
  // The text '4' becomes an integer under ID's declared type KEY, which SQLite treats as numeric.
  // The number 5 becomes text in NAME, and '6' an integer in LV.
  EXPECT_EQ(f.Rows("SELECT typeof(ID), typeof(NAME), typeof(LV) FROM T WHERE ID = 4"),
            std::vector<std::string>{"integer|text|integer"});

  // Several of these are valid SQL, such as the column name ID, 'a'||'b' and 0x10, but they are
  // refused all the same: only a plain decimal number, a quoted text with its inner quotes
  // doubled, or NULL passes. A sign must touch its digits, and an exponent needs at least one
  // digit.
  const char* notValues[] = {"1 OR 1=1", "(SELECT 1)", "1; DROP TABLE T", "ID", "'a'||'b'", "'it's'", "'open", "",
                             "1e", "--1", "0x10", ".", "+", "1.2.3", "e5", "1e+", "- 1"};
  for (const char* v : notValues) {
    SCOPED_TRACE(v);
    EXPECT_THROW(f.helper->ExistItem("T", "ID", v), SqlError);
    EXPECT_THROW(f.helper->ReadRankInfoDesc(v, "T", "LV"), SqlError);
    EXPECT_THROW(f.helper->UpdateInfo("T", "1", {"LV"}, {v}), SqlError);
  }
  // ID < 4 leaves out the row added above for the type conversion.
  EXPECT_EQ(f.Rows("SELECT * FROM T WHERE ID < 4 ORDER BY ID"),
            (std::vector<std::string>{"1|a|5", "2|b|5", "3|c|3"}));
  // A table's name is a value too: a quote in it finds no table instead of breaking the statement.
  auto r = f.helper->ExistTable("T' OR '1'='1");
  ASSERT_TRUE(r && r->Read());
  EXPECT_EQ(r->GetInt64(0), 0);
  EXPECT_EQ(f.helper->LastSql(), "SELECT count(*) FROM sqlite_master WHERE type= 'table' AND name= 'T'' OR ''1''=''1'");
}

TEST(SqliteHelper, ConnectionLifecycleAndItsLogLines) {
  DebugLogOn debug;  // the routine lines looked at here are debug lines
  TempDir data;
  std::string file = data.path() + "/Fernlock.db";
  {
    LogCapture log;
    auto world = testing_support::MakeGameWorld(data.path(), false);
    auto* h = world->CreateNode("Systems")->AddComponent<SqliteHelper>();
    EXPECT_EQ(SqliteHelper::Instance(), h);
    EXPECT_TRUE(h->IsOpen());
    EXPECT_EQ(h->DbPath(), file);
    EXPECT_TRUE(log.Contains("sql db size 0"));  // no database ships with the game
    h->ReadAllTables();
    EXPECT_TRUE(log.Contains("sql connect status Open"));
    h->CreateTable("X", {"ID"}, {"KEY"}, {""});
    // Destroyed while the capture is still alive, otherwise the closing line would not be seen.
    world.reset();
    EXPECT_TRUE(log.Contains("Disconnected from db."));
  }
  {
    LogCapture log;
    auto world = testing_support::MakeGameWorld(data.path(), false);
    world->CreateNode("Systems")->AddComponent<SqliteHelper>();
    EXPECT_FALSE(log.Contains("sql db size"));  // the file exists: nothing is copied
    EXPECT_EQ(QueryFile(file, "SELECT name FROM sqlite_master"), std::vector<std::string>{"X"});
  }
}

TEST(SqliteHelper, AFreshInstallStartsFromThePackagedDatabase) {
  DebugLogOn debug;  // the routine lines looked at here are debug lines
  TempDir content;
  std::string packaged = content.path() + "/builtin/Fernlock.db";
  fs::create_directories(content.path() + "/builtin");
  {
    TestWorld maker;
    auto* h = maker->CreateNode("S")->AddComponent<SqliteHelper>();
    h->CreateTable("Shipped", {"ID"}, {"KEY"}, {""});
    std::string made = h->DbPath();
    // The world goes before the copy so that the database is closed and its file complete. The
    // path was taken first, because the helper is gone after this.
    maker.world.reset();
    fs::copy_file(made, packaged);
  }
  LogCapture log;
  TestWorld tw(WorldOptions{true, {content.path()}});
  auto* h = tw->CreateNode("S")->AddComponent<SqliteHelper>();
  EXPECT_TRUE(log.Contains("sql db size " + std::to_string(fs::file_size(packaged))));
  EXPECT_EQ(QueryFile(h->DbPath(), "SELECT name FROM sqlite_master"), std::vector<std::string>{"Shipped"});
}

TEST(SqliteHelper, WithoutAConnectionNothingRunsAndNothingThrows) {
  DebugLogOn debug;  // the routine lines looked at here are debug lines
  LogCapture log;
  auto world = testing_support::MakeGameWorld("/nonexistent-fernlock-dir/sub", false);
  auto* h = world->CreateNode("S")->AddComponent<SqliteHelper>();
  EXPECT_FALSE(h->IsOpen());
  EXPECT_TRUE(log.Contains("OpenSQLite Error "));
  // A null reader stands for "no connection", which is why the other tests check the pointer
  // before calling Read().
  EXPECT_EQ(h->ExecuteQuery("SELECT 1"), nullptr);
  EXPECT_EQ(h->ReadFullTable("T"), nullptr);
  EXPECT_FALSE(h->ExistItem("T", "ID", "1"));
  EXPECT_NO_THROW(h->InsertInto("T", {"1"}));
  EXPECT_NO_THROW(h->UpdateInfo("T", "1", {"A"}, {"2"}));
  EXPECT_NO_THROW(h->Delete("T"));
  EXPECT_TRUE(log.Contains("sql connect status Closed"));
}

// A file that is not a database is set aside with a time stamp, untouched, and a fresh database
// takes its place; a rollback journal of the old file goes with it.
TEST(SqliteHelper, AnUnreadableDatabaseIsSetAsideAndReplaced) {
  std::string realDb;
  {
    TempDir src;
    auto w = testing_support::MakeGameWorld(src.path(), true);
    w.reset();
    realDb = ReadWhole(src.path() + "/Fernlock.db");
  }
  // Makes sure the cut cases are what they claim: half of this is still more than 4096 bytes and
  // holds the whole 100-byte SQLite header, while the 60-byte case stops inside that header.
  ASSERT_GT(realDb.size(), 8192u);
  struct Case {
    const char* name;
    std::string bytes;
    bool journal;  // an old journal beside it, which must go aside with it
  };
  const std::vector<Case> cases = {
      {"garbage", std::string(3000, '\x5a'), false},
      {"garbage with a journal", std::string(3000, '\x5a'), true},
      {"a truncated database", realDb.substr(0, realDb.size() / 2), false},
      {"only the start of the header", realDb.substr(0, 60), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    data.Write("Fernlock.db", c.bytes);
    if (c.journal) data.Write("Fernlock.db-journal", "old journal");
    LogCapture log;
    auto world = testing_support::MakeGameWorld(data.path(), true);
    auto* h = SqliteHelper::Instance();
    ASSERT_TRUE(h && h->IsOpen());
    world.reset();
    const std::string kept = "Fernlock.db.corrupt-20260501-100000";
    std::vector<std::string> files{"Fernlock.db", kept};
    if (c.journal) files.push_back("Fernlock.db-journal.corrupt-20260501-100000");
    files.push_back("prefs.json");
    std::sort(files.begin(), files.end());
    // The whole folder is compared, so a stray file fails the test as well as a missing one. The
    // journal gets the same stamp after its own full name.
    EXPECT_EQ(FilesIn(data.path()), files);
    EXPECT_EQ(ReadWhole(data.path() + "/" + kept), c.bytes);
    // The replacement is a filled game database, not just an empty file that opens.
    EXPECT_EQ(QueryFile(data.path() + "/Fernlock.db", "SELECT count(*) FROM Robot"), std::vector<std::string>{"101"});
    int lines = 0;
    // Counts the lines that name the kept database. The journal's kept name has "-journal" before
    // ".corrupt", so a line naming only that would not match.
    for (auto& l : log.lines()) lines += l.find(kept) != std::string::npos;
    EXPECT_EQ(lines, 1);
  }
}

TEST(SqliteHelper, ASecondCorruptFileNeverOverwritesTheFirst) {
  TempDir data;
  data.Write("Fernlock.db.corrupt-20260501-100000", "first");
  data.Write("Fernlock.db", "second, also not a database, long enough to have a header.......................");
  auto world = testing_support::MakeGameWorld(data.path(), false);
  world->CreateNode("S")->AddComponent<SqliteHelper>();
  EXPECT_EQ(ReadWhole(data.path() + "/Fernlock.db.corrupt-20260501-100000"), "first");
  // The name with the plain stamp is already taken, so the second file gets "-2" at its end.
  EXPECT_TRUE(fs::exists(data.path() + "/Fernlock.db.corrupt-20260501-100000-2"));
}
