#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/persistence/SimpleStorage.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"
#include "engine/platform/PrefStore.h"

using namespace Varnok;
using testing_support::LogCapture;
using testing_support::TempDir;
namespace fs = std::filesystem;

using testing_support::ReadWhole;

TEST(PrefStore, ValuesSurviveAReopenWithTheirTypes) {
  TempDir dir;
  std::string file = dir.path() + "/prefs.json";
  {
    eng::PrefStore s(file);
    EXPECT_TRUE(s.SetInt("drawTimes", 3));
    EXPECT_TRUE(s.SetFloat("bgmVolume", 0.1f));
    EXPECT_TRUE(s.SetString("country", "'flag (218)'"));
    EXPECT_TRUE(s.SetString("名前", "青石 行者 \"x\"\n\\"));
    EXPECT_TRUE(s.SetInt("min", INT32_MIN));
  }
  eng::PrefStore s(file);
  EXPECT_EQ(s.GetInt("drawTimes"), 3);
  EXPECT_EQ(s.GetFloat("bgmVolume"), 0.1f);  // exactly the float that was stored
  EXPECT_EQ(s.GetString("country"), "'flag (218)'");
  EXPECT_EQ(s.GetString("名前"), "青石 行者 \"x\"\n\\");
  EXPECT_EQ(s.GetInt("min"), INT32_MIN);
  // A key read as another type than it holds, or absent, gives that type's default.
  EXPECT_EQ(s.GetInt("bgmVolume"), 0);
  EXPECT_EQ(s.GetString("drawTimes"), "");
  EXPECT_EQ(s.GetFloat("absent"), 0.0f);
  // A write of another type replaces the value.
  s.SetString("drawTimes", "x");
  EXPECT_EQ(s.GetInt("drawTimes"), 0);
  EXPECT_EQ(eng::PrefStore(file).GetString("drawTimes"), "x");
  EXPECT_TRUE(s.ClearAll());
  EXPECT_TRUE(eng::PrefStore(file).Keys().empty());
}

// Writes in a batch show at once and reach the file together, in one save at the end of the
// outermost batch; the same value again is no save.
TEST(PrefStore, ABatchSavesOnceAtItsEnd) {
  TempDir dir;
  std::string file = dir.path() + "/prefs.json";
  eng::PrefStore s(file);
  {
    eng::PrefStore::Batch outer(s);
    s.SetString("curLevel", "2");
    {
      eng::PrefStore::Batch inner(s);
      s.SetInt("drawTimes", 3);
    }
    s.SetFloat("bgmVolume", 2.0f);
    EXPECT_EQ(s.GetInt("drawTimes"), 3);
    EXPECT_EQ(s.saves(), 0);
    EXPECT_FALSE(fs::exists(file));
  }
  EXPECT_EQ(s.saves(), 1);
  s.SetString("curLevel", "2");
  { eng::PrefStore::Batch unchanged(s); }
  EXPECT_EQ(s.saves(), 1);
  eng::PrefStore again(file);
  EXPECT_EQ(again.GetString("curLevel"), "2");
  EXPECT_EQ(again.GetInt("drawTimes"), 3);
  EXPECT_EQ(again.GetFloat("bgmVolume"), 2.0f);
}

TEST(PrefStore, RefusedValuesChangeNothing) {
  TempDir dir;
  std::string file = dir.path() + "/prefs.json";
  eng::PrefStore s(file);
  s.SetString("k", "kept");
  LogCapture log;
  EXPECT_FALSE(s.SetString("k", std::string("\xff\xfe", 2)));
  EXPECT_FALSE(s.SetFloat("f", std::numeric_limits<float>::infinity()));
  EXPECT_EQ(s.GetString("k"), "kept");
  EXPECT_FALSE(s.HasKey("f"));
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(eng::PrefStore(file).GetString("k"), "kept");
}

TEST(PrefStore, AFailedSaveIsLoggedAndTheValueLivesOnInMemory) {
  TempDir dir;
  std::string folder = dir.path() + "/gone";
  fs::create_directories(folder);
  eng::PrefStore s(folder + "/prefs.json");
  fs::remove_all(folder);
  LogCapture log;
  EXPECT_FALSE(s.SetInt("drawTimes", 2));
  EXPECT_EQ(s.GetInt("drawTimes"), 2);
  EXPECT_TRUE(log.Contains("preference store not saved"));
}

// With a failure handler (the game's), a run of failed saves is told once, through it alone: a
// full disk does not fill the log with a line per save. A save that works ends the run.
TEST(PrefStore, ARunOfFailedSavesIsToldOnce) {
  TempDir dir;
  std::string folder = dir.path() + "/gone";
  fs::create_directories(folder);
  eng::PrefStore s(folder + "/prefs.json");
  int told = 0;
  s.SetSaveFailureHandler([&told](const std::string&) { ++told; });
  fs::remove_all(folder);
  LogCapture log;
  EXPECT_FALSE(s.SetInt("a", 1));
  EXPECT_FALSE(s.SetInt("b", 2));
  EXPECT_FALSE(s.SetInt("c", 3));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(log.lines().empty());
  fs::create_directories(folder);
  EXPECT_TRUE(s.SetInt("d", 4));
  fs::remove_all(folder);
  EXPECT_FALSE(s.SetInt("e", 5));
  EXPECT_EQ(told, 2);
}

// An unreadable store is kept under another name, one line says so, and the game starts with
// defaults; a stray temporary file from an interrupted write changes nothing.
TEST(PrefStore, AnUnreadableStoreIsSetAsideAndDefaultsUsed) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"truncated", "{\"format\": \"fernlock-prefs\", \"version\": 1, \"values\": {\"drawTimes\": {\"in"},
      {"garbage", std::string("\x00\x01\x02 not a store", 16)},
      {"another JSON file", "{\"hello\": 1}"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::string file = dir.Write("prefs.json", bytes);
    LogCapture log;
    eng::PrefStore s(file, [] { return std::string("20260501-100000"); });
    EXPECT_TRUE(s.Keys().empty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(s.setAsidePath(), file + ".corrupt-20260501-100000");
    EXPECT_EQ(ReadWhole(s.setAsidePath()), bytes);
    EXPECT_FALSE(fs::exists(file));
    s.SetInt("drawTimes", 3);
    EXPECT_EQ(eng::PrefStore(file).GetInt("drawTimes"), 3);
  }
  TempDir dir;
  std::string file = dir.path() + "/prefs.json";
  eng::PrefStore(file).SetInt("a", 1);
  dir.Write("prefs.json.tmp", "half a wri");
  LogCapture log;
  EXPECT_EQ(eng::PrefStore(file).GetInt("a"), 1);
  EXPECT_TRUE(log.lines().empty());
}

// A store file that is no store by its kind or size is set aside without being read: a reader
// that read on would wait for ever on a FIFO and fill the memory from /dev/zero.
TEST(PrefStore, AFileTooLargeOrNoRegularFileIsSetAsideUnread) {
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
      {"a link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
      {"a file of zeros past the limit",
       [](const std::string& f) {
         std::ofstream(f).close();
         fs::resize_file(f, eng::PrefStore::kMaxFileBytes + 1);
       }},
      {"a folder", [](const std::string& f) { fs::create_directory(f); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::string file = dir.path() + "/prefs.json";
    make(file);
    LogCapture log;
    eng::PrefStore s(file, [] { return std::string("20260501-100000"); });
    EXPECT_TRUE(s.Keys().empty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("set aside") || log.Contains("kept as")) << log.lines().front();
    EXPECT_EQ(s.setAsidePath(), file + ".corrupt-20260501-100000");
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_TRUE(s.SetInt("drawTimes", 3));
    EXPECT_EQ(eng::PrefStore(file).GetInt("drawTimes"), 3);
  }
  // Whatever lies at the temporary name (a FIFO would make the write wait for a reader) is the
  // store's own leftover: a save goes through.
  {
    TempDir dir;
    std::string file = dir.path() + "/prefs.json";
    ASSERT_EQ(::mkfifo((file + ".tmp").c_str(), 0644), 0);
    eng::PrefStore s(file);
    EXPECT_TRUE(s.SetInt("drawTimes", 2));
    EXPECT_EQ(eng::PrefStore(file).GetInt("drawTimes"), 2);
  }
  // A store padded to well past its usual size but within the limit is read.
  TempDir dir;
  std::string file = dir.Write("prefs.json", R"({"format": "fernlock-prefs", "version": 1, "values": {"a": {"int": 1}}})" +
                                                 std::string(100000, ' '));
  EXPECT_EQ(eng::PrefStore(file).GetInt("a"), 1);
}

// One entry the reader refuses costs that entry alone: the others load, the file as it was is kept
// beside the store, and what is written next reads back without a word.
TEST(PrefStore, AnUnreadableEntryCostsOnlyThatEntry) {
  TempDir dir;
  std::string bytes = R"({"format": "fernlock-prefs", "version": 1, "values": {
    "drawTimes": {"int": 2}, "country": {"text": "'flag (1)'"},
    "bgmVolume": {"float": 1e300}, "fragment1": {"int": 99999999999}, "a": {"int": "3"}, "b": {"colour": 1}}})";
  std::string file = dir.Write("prefs.json", bytes);
  LogCapture log;
  eng::PrefStore s(file, [] { return std::string("20260501-100000"); });
  EXPECT_EQ(s.Keys(), (std::vector<std::string>{"country", "drawTimes"}));
  EXPECT_EQ(log.lines().size(), 4u);
  EXPECT_TRUE(log.Contains("bgmVolume: the float is beyond the float range"));
  EXPECT_EQ(ReadWhole(s.setAsidePath()), bytes);
  EXPECT_TRUE(fs::exists(file));
  s.SetInt("drawTimes", 3);
  LogCapture again;
  eng::PrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("drawTimes"), 3);
  EXPECT_EQ(reopened.GetString("country"), "'flag (1)'");
  EXPECT_TRUE(again.lines().empty()) << again.lines()[0];
}

// A key written with another type than it holds: the old value is kept aside before it goes.
TEST(PrefStore, AValueOfAnotherTypeIsKeptAsideBeforeItIsReplaced) {
  TempDir dir;
  std::string bytes = R"({"format": "fernlock-prefs", "version": 1, "values": {"curLevel": {"int": 9}}})";
  std::string file = dir.Write("prefs.json", bytes);
  eng::PrefStore s(file, [] { return std::string("20260501-100000"); });
  EXPECT_EQ(s.GetString("curLevel"), "");
  s.SetString("curLevel", "1");
  EXPECT_EQ(ReadWhole(file + ".corrupt-20260501-100000"), bytes);
  EXPECT_EQ(eng::PrefStore(file).GetString("curLevel"), "1");
  s.SetString("curLevel", "2");  // the same type again: nothing more is kept
  EXPECT_FALSE(fs::exists(file + ".corrupt-20260501-100000-2"));
}

// Killing the process at any moment of a stream of writes leaves a store that reads, holding at
// least every value whose write had finished. The writer reports each finished write through a
// pipe; the kill comes after a chosen number of them and a little later each round, so that it
// lands at different moments of a write however fast or slow the machine runs.
TEST(PrefStore, AKillDuringWritesNeverLeavesABrokenStore) {
  TempDir dir;
  std::string file = dir.path() + "/prefs.json";
  for (int round = 0; round < 12; ++round) {
    int before = eng::PrefStore(file).GetInt("counter");
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(done[0]);
      eng::PrefStore s(file);
      for (int i = 1;; ++i) {
        s.SetInt("counter", before + i);
        s.SetString("text", std::string(static_cast<size_t>(200 + i % 700), 'x'));
        char one = 1;
        if (write(done[1], &one, 1) != 1) _exit(1);
      }
    }
    close(done[1]);
    int wanted = 1 + round % 3, finished = 0;
    while (finished < wanted) {
      pollfd p{done[0], POLLIN, 0};
      char one = 0;
      if (poll(&p, 1, 60000) != 1 || read(done[0], &one, 1) != 1) break;
      ++finished;
    }
    usleep(static_cast<useconds_t>(round * 400));  // into the writes that follow
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(done[0]);
    ASSERT_EQ(finished, wanted) << "round " << round << ": the writer stopped or took over a minute";
    LogCapture log;
    eng::PrefStore after(file);
    EXPECT_TRUE(log.lines().empty()) << "round " << round << ": " << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_GE(after.GetInt("counter"), before + finished) << "round " << round;
  }
}

TEST(SimpleStorage, KeysDefaultsAndClearAll) {
  TempDir data;
  {
    auto world = testing_support::MakeGameWorld(data.path(), false);
    auto& s = SimpleStorage::Instance();
    // A fresh install reads every default: sound and vibration on (0.0 is not 1.0).
    EXPECT_EQ(s.GetString(prefName::curLevel), "");
    EXPECT_EQ(s.GetFloat(prefName::bgmVolume), 0.0f);
    EXPECT_EQ(s.GetFloat(prefName::vibrate), 0.0f);
    EXPECT_EQ(s.GetInt(prefName::crossDay), 0);
    EXPECT_EQ(s.GetString(prefName::country), "");
    s.SetFloat(prefName::bgmVolume, 1.0f);
    s.SetInt("dressStateskin12", 1);
    EXPECT_EQ(s.GetInt("dressStateface12"), 0);
  }
  {
    auto world = testing_support::MakeGameWorld(data.path(), false);
    auto& s = SimpleStorage::Instance();
    EXPECT_EQ(s.GetFloat("bgmVolume"), 1.0f);
    EXPECT_EQ(s.GetInt("dressStateskin12"), 1);
    s.ClearAll();
  }
  auto world = testing_support::MakeGameWorld(data.path(), false);
  EXPECT_EQ(SimpleStorage::Instance().GetFloat(prefName::bgmVolume), 0.0f);
  EXPECT_EQ(SimpleStorage::Instance().GetInt("dressStateskin12"), 0);
}
