// The settings store of the POSIX platform: keys and values in settings.ini of the state directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix/posix_platform.h"
#include "test_support.h"

namespace tamrisk {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Each test has its own state directory, named by TAMRISK_HOME, which the store reads whenever
// "Software" is opened.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.path().empty());
    const char* old = std::getenv("TAMRISK_HOME");
    had_home_ = old != nullptr;
    if (had_home_) old_home_ = old;
    UseHome(home_.path());
  }
  void TearDown() override {
    if (had_home_) {
      setenv("TAMRISK_HOME", old_home_.c_str(), 1);
    } else {
      unsetenv("TAMRISK_HOME");
    }
  }

  static void UseHome(const std::string& path) { setenv("TAMRISK_HOME", path.c_str(), 1); }
  std::string SettingsFile() const { return home_.path() + "/settings.ini"; }

  // Opens Software and the keys of path below it; fills keys with Software first.
  void OpenPath(const std::vector<std::string>& path, std::vector<SettingsKey>* keys,
                std::vector<bool>* created) {
    SettingsKey key = 0;
    ASSERT_EQ(0, store_->OpenSoftware(&key));
    ASSERT_NE(0, key);
    keys->push_back(key);
    for (const std::string& name : path) {
      SettingsKey child = 0;
      bool was_created = false;
      ASSERT_EQ(0, store_->CreateKey(keys->back(), name.c_str(), &child, &was_created)) << name;
      ASSERT_NE(0, child);
      keys->push_back(child);
      created->push_back(was_created);
    }
  }

  void CloseAll(const std::vector<SettingsKey>& keys) {
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) EXPECT_EQ(0, store_->CloseKey(*it));
    EXPECT_EQ(0, store_->CloseRoot());
  }

  SettingsStore* store_ = PosixSettingsStore();
  TempDir home_;

 private:
  bool had_home_ = false;
  std::string old_home_;
};

const std::vector<std::string> kDriverPath = {"Corvantis", "Ferrolux 32 bits", "V4.00"};

TEST_F(SettingsTest, FirstRunCreatesTheKeysAndLaterRunsFindKeysAndValue) {
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(kDriverPath, &keys, &created);
  EXPECT_EQ(std::vector<bool>({true, true, true}), created);
  // The keys exist from their creation on, before any value is stored.
  EXPECT_EQ("[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n",
            Contents(SettingsFile()));

  char buffer[10];
  uint32_t size = sizeof(buffer);
  EXPECT_EQ(kSettingsNotFound, store_->QueryValue(keys.back(), "Gerar Log", buffer, &size));
  EXPECT_EQ(0, store_->SetValue(keys.back(), "Gerar Log", "0"));
  CloseAll(keys);

  struct stat info;
  ASSERT_EQ(0, stat(SettingsFile().c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 07777);
  EXPECT_EQ("[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
            "Gerar Log=0\n",
            Contents(SettingsFile()));
  // Only the settings file and its lock file: no temporary file left behind.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(std::set<std::string>({"settings.ini", "settings.ini.lock"}), names);

  keys.clear();
  created.clear();
  OpenPath(kDriverPath, &keys, &created);
  EXPECT_EQ(std::vector<bool>({false, false, false}), created);
  size = sizeof(buffer);
  ASSERT_EQ(0, store_->QueryValue(keys.back(), "Gerar Log", buffer, &size));
  EXPECT_STREQ("0", buffer);
  EXPECT_EQ(2u, size);
  CloseAll(keys);
}

TEST_F(SettingsTest, ReadsTheValueOnlyWhenTextAndZeroFitTheBuffer) {
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(kDriverPath, &keys, &created);
  const SettingsKey key = keys.back();
  ASSERT_EQ(0, store_->SetValue(key, "Gerar Log", "0123456789"));
  ASSERT_EQ(0, store_->SetValue(key, "Empty", ""));

  struct Case {
    const char* name;
    uint32_t size;
    long code;
    uint32_t size_after;
    const char* stored;  // null: the buffer is left as it was
  };
  const Case cases[] = {
      {"Gerar Log", 10, kSettingsMoreData, 11, nullptr},
      {"Gerar Log", 0, kSettingsMoreData, 11, nullptr},
      {"Gerar Log", 11, 0, 11, "0123456789"},
      {"Gerar Log", 64, 0, 11, "0123456789"},
      {"Empty", 1, 0, 1, ""},
      {"Empty", 0, kSettingsMoreData, 1, nullptr},
      {"Missing", 64, kSettingsNotFound, 64, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " into " + std::to_string(c.size) + " bytes");
    char buffer[64];
    std::memset(buffer, '#', sizeof(buffer));
    uint32_t size = c.size;
    EXPECT_EQ(c.code, store_->QueryValue(key, c.name, buffer, &size));
    EXPECT_EQ(c.size_after, size);
    if (c.stored != nullptr) {
      EXPECT_EQ(std::string(c.stored, std::strlen(c.stored) + 1), std::string(buffer, size));
    } else {
      EXPECT_EQ(std::string(sizeof(buffer), '#'), std::string(buffer, sizeof(buffer)));
    }
  }

  // Without a buffer the size needed comes back, as from the registry.
  uint32_t size = 0;
  EXPECT_EQ(0, store_->QueryValue(key, "Gerar Log", nullptr, &size));
  EXPECT_EQ(11u, size);
  CloseAll(keys);
}

TEST_F(SettingsTest, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(kDriverPath, &keys, &created);
  ASSERT_EQ(0, store_->SetValue(keys.back(), "Gerar Log", "1"));
  CloseAll(keys);

  keys.clear();
  created.clear();
  OpenPath({"CORVANTIS", "ferrolux 32 BITS", "v4.00"}, &keys, &created);
  EXPECT_EQ(std::vector<bool>({false, false, false}), created);
  ASSERT_EQ(0, store_->SetValue(keys.back(), "gerar log", "0"));
  CloseAll(keys);
  EXPECT_EQ("[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
            "Gerar Log=0\n",
            Contents(SettingsFile()));
}

TEST_F(SettingsTest, KeepsAnyNameAndTextTheFileCanHoldAndRefusesTheOthers) {
  // Characters that mean something in the file's syntax but not where they stand here.
  const std::vector<std::string> odd_keys = {"[x]", "a]b", "k=v", " padded ", "#;"};
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(odd_keys, &keys, &created);
  EXPECT_EQ(std::vector<bool>(odd_keys.size(), true), created);
  const SettingsKey key = keys.back();
  struct Value {
    const char* name;
    const char* text;
  };
  const Value values[] = {{"", "default value"}, {"a]", "x=y"}, {" sp ", " [z] "}, {"n", "\\"}};
  for (const Value& v : values) EXPECT_EQ(0, store_->SetValue(key, v.name, v.text)) << v.name;
  CloseAll(keys);

  keys.clear();
  created.clear();
  OpenPath(odd_keys, &keys, &created);
  EXPECT_EQ(std::vector<bool>(odd_keys.size(), false), created);
  for (const Value& v : values) {
    char buffer[32];
    uint32_t size = sizeof(buffer);
    ASSERT_EQ(0, store_->QueryValue(keys.back(), v.name, buffer, &size)) << v.name;
    EXPECT_STREQ(v.text, buffer);
  }

  const std::string before = Contents(SettingsFile());
  for (const char* name : {"a\\b", "line\nend", "line\rend"}) {
    SettingsKey child = 0;
    bool was_created = true;
    EXPECT_EQ(87, store_->CreateKey(keys.back(), name, &child, &was_created)) << name;
    EXPECT_EQ(0, child);
    EXPECT_FALSE(was_created);
  }
  const Value refused[] = {
      {"a=b", "x"}, {"[name", "x"}, {"line\nend", "x"}, {"n", "two\nlines"}, {"n", "cr\r"}};
  for (const Value& v : refused) EXPECT_EQ(87, store_->SetValue(keys.back(), v.name, v.text));
  EXPECT_EQ(before, Contents(SettingsFile()));
  CloseAll(keys);
}

TEST_F(SettingsTest, KeepsLinesItDoesNotWriteItself) {
  WriteFile(SettingsFile(), "; written by hand\r\n[Corvantis]\r\nnot a value\r\nOther=kept\r\n");
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath({"Corvantis"}, &keys, &created);
  EXPECT_EQ(std::vector<bool>({false}), created);
  char buffer[16];
  uint32_t size = sizeof(buffer);
  ASSERT_EQ(0, store_->QueryValue(keys.back(), "Other", buffer, &size));
  EXPECT_STREQ("kept", buffer);
  ASSERT_EQ(0, store_->SetValue(keys.back(), "New", "1"));
  CloseAll(keys);
  EXPECT_EQ("; written by hand\n\n[Corvantis]\nnot a value\nOther=kept\nNew=1\n",
            Contents(SettingsFile()));
}

TEST_F(SettingsTest, RefusesKeysThatAreNotOpen) {
  SettingsKey root = 0;
  ASSERT_EQ(0, store_->OpenSoftware(&root));
  SettingsKey key = 0;
  bool created = false;
  ASSERT_EQ(0, store_->CreateKey(root, "Corvantis", &key, &created));
  ASSERT_EQ(0, store_->CloseKey(key));

  char buffer[8];
  uint32_t size = sizeof(buffer);
  for (SettingsKey bad : {key, SettingsKey{0}, SettingsKey{-1}, SettingsKey{100000}}) {
    SCOPED_TRACE(bad);
    SettingsKey child = 0;
    EXPECT_EQ(6, store_->CreateKey(bad, "X", &child, &created));
    EXPECT_EQ(6, store_->QueryValue(bad, "X", buffer, &size));
    EXPECT_EQ(6, store_->SetValue(bad, "X", "1"));
    EXPECT_EQ(6, store_->CloseKey(bad));
  }
  EXPECT_EQ(0, store_->CloseKey(root));
}

// The store reports a state directory it cannot use with an error code, whoever runs the test
// (root passes permission checks, so the directories are made unusable by a file in the way).
TEST_F(SettingsTest, ReportsAnUnusableStateDirectory) {
  const std::string blocker = home_.path() + "/blocker";
  WriteFile(blocker, "a file, not a directory");
  UseHome(blocker + "/state");
  SettingsKey key = 1234;
  EXPECT_EQ(kSettingsAccessDenied, store_->OpenSoftware(&key));
  EXPECT_EQ(0, key);

  // A directory that goes away under open keys: the calls fail and nothing is written.
  const std::string state = home_.path() + "/state";
  UseHome(state);
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath({"Corvantis"}, &keys, &created);
  std::filesystem::remove_all(state);
  WriteFile(state, "now a file");
  SettingsKey child = 0;
  EXPECT_EQ(3, store_->CreateKey(keys.back(), "Ferrolux", &child, nullptr));
  EXPECT_EQ(3, store_->SetValue(keys.back(), "Gerar Log", "0"));
  char buffer[8];
  uint32_t size = sizeof(buffer);
  EXPECT_EQ(3, store_->QueryValue(keys.back(), "Gerar Log", buffer, &size));
  EXPECT_EQ("now a file", Contents(state));
  CloseAll(keys);
}

// Processes that store values at the same time each keep every value they stored.
TEST_F(SettingsTest, ConcurrentWritersKeepEachOthersValues) {
  constexpr int kWriters = 4;
  constexpr int kValues = 25;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      SettingsStore* store = PosixSettingsStore();
      for (int i = 0; i < kValues; ++i) {
        // Every writer opens the keys afresh, as each driver open and close does.
        SettingsKey root = 0, key = 0;
        bool created = false;
        const std::string name = "w" + std::to_string(writer) + "v" + std::to_string(i);
        failures += store->OpenSoftware(&root) != 0;
        failures += store->CreateKey(root, "Concurrent", &key, &created) != 0;
        failures += store->SetValue(key, name.c_str(), name.c_str()) != 0;
        store->CloseKey(key);
        store->CloseKey(root);
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath({"Concurrent"}, &keys, &created);
  int found = 0;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kValues; ++i) {
      const std::string name = "w" + std::to_string(writer) + "v" + std::to_string(i);
      char buffer[16];
      uint32_t size = sizeof(buffer);
      if (store_->QueryValue(keys.back(), name.c_str(), buffer, &size) == 0 && name == buffer) {
        ++found;
      }
    }
  }
  EXPECT_EQ(kWriters * kValues, found);
  // One section, however many writers created the key.
  const std::string file = Contents(SettingsFile());
  EXPECT_EQ(file.find("[Concurrent]"), file.rfind("[Concurrent]"));
  CloseAll(keys);
}

// Files edited by hand the way any INI reader takes them: the value is found under its name, and a
// change rewrites that line instead of adding a second one.
TEST_F(SettingsTest, ReadsHandEditsThatEveryIniReaderAccepts) {
  const struct {
    const char* what;
    const char* file;
  } cases[] = {
      {"blanks around =", "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n[Corvantis\\Ferrolux 32 "
                          "bits\\V4.00]\nGerar Log = 1\n"},
      {"tabs and blanks", "  [Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\t[Corvantis\\Ferrolux 32 "
                          "bits\\V4.00]  \n\tGerar Log\t=\t1 \n"},
      {"byte-order mark", "\xef\xbb\xbf[Corvantis]\r\n[Corvantis\\Ferrolux 32 "
                          "bits]\r\n[Corvantis\\Ferrolux 32 bits\\V4.00]\r\nGerar Log=1\r\n"},
      {"lone CR", "[Corvantis]\r[Corvantis\\Ferrolux 32 bits]\r[Corvantis\\Ferrolux 32 "
                  "bits\\V4.00]\rGerar Log=1\r"},
      {"quoted text", "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n[Corvantis\\Ferrolux 32 "
                      "bits\\V4.00]\nGerar Log = \"1\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(SettingsFile(), c.file);
    std::vector<SettingsKey> keys;
    std::vector<bool> created;
    OpenPath(kDriverPath, &keys, &created);
    EXPECT_EQ(std::vector<bool>({false, false, false}), created);
    char buffer[10];
    uint32_t size = sizeof(buffer);
    ASSERT_EQ(0, store_->QueryValue(keys.back(), "Gerar Log", buffer, &size));
    EXPECT_STREQ("1", buffer);
    ASSERT_EQ(0, store_->SetValue(keys.back(), "gerar log", "0"));
    const std::string after = Contents(SettingsFile());
    EXPECT_NE(after.find("Gerar Log=0\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("Gerar Log", after.find("Gerar Log") + 1), std::string::npos) << after;
    CloseAll(keys);
  }
}

// Names and texts with blanks at their ends or a leading quote are written so that they read back
// as they were stored.
TEST_F(SettingsTest, QuotesWhatWouldOtherwiseReadBackOtherwise) {
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath({"k"}, &keys, &created);
  const char* texts[] = {" lead", "trail\t", "\"", "\"\"", "\"x\"", "x\"", ""};
  for (const char* text : texts) {
    ASSERT_EQ(0, store_->SetValue(keys.back(), text, text)) << text;
  }
  for (const char* text : texts) {
    char buffer[16];
    uint32_t size = sizeof(buffer);
    ASSERT_EQ(0, store_->QueryValue(keys.back(), text, buffer, &size)) << text;
    EXPECT_STREQ(text, buffer);
  }
  CloseAll(keys);
}

// A settings file that is a symbolic link: the link stays, its target gets the change.
TEST_F(SettingsTest, ChangeReplacesTheTargetOfALinkedSettingsFile) {
  TempDir elsewhere;
  const std::string target = elsewhere.path() + "/shared.ini";
  WriteFile(target, "[Corvantis]\n");
  ASSERT_EQ(0, symlink(target.c_str(), SettingsFile().c_str()));
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(kDriverPath, &keys, &created);
  EXPECT_EQ(std::vector<bool>({false, true, true}), created);
  ASSERT_EQ(0, store_->SetValue(keys.back(), "Gerar Log", "1"));
  CloseAll(keys);
  struct stat info;
  ASSERT_EQ(0, lstat(SettingsFile().c_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_NE(Contents(target).find("Gerar Log=1\n"), std::string::npos);
  EXPECT_EQ(std::set<std::string>({"shared.ini"}), [&] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(elsewhere.path())) {
      names.insert(e.path().filename().string());
    }
    return names;
  }());
  // A link that leads nowhere is not replaced by a file of its own.
  ASSERT_EQ(0, unlink(target.c_str()));
  SettingsKey key = 0;
  ASSERT_EQ(0, store_->OpenSoftware(&key));
  SettingsKey child = 0;
  EXPECT_NE(0, store_->CreateKey(key, "Corvantis", &child, nullptr));
  ASSERT_EQ(0, lstat(SettingsFile().c_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(0, store_->CloseKey(key));
}

// A planted link, in a state directory that other users may write to: a link of another user, or
// one that leads to a file of another user, is neither read nor followed by a change (681), and
// the file it leads to stays as it was. Only root can make files of another user here.
TEST_F(SettingsTest, LinkOrTargetOfAnotherUserIsNeitherReadNorWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  constexpr uid_t kOther = 4242;
  const std::string target = home_.path() + "/other.conf";
  const std::string text = "[Corvantis]\nkept=1\n";
  for (bool foreign_link : {true, false}) {
    WriteFile(target, text);
    ASSERT_EQ(0, chmod(target.c_str(), 0644));
    ASSERT_EQ(0, chown(target.c_str(), foreign_link ? 0 : kOther, foreign_link ? 0 : kOther));
    unlink(SettingsFile().c_str());
    ASSERT_EQ(0, symlink(target.c_str(), SettingsFile().c_str()));
    if (foreign_link) ASSERT_EQ(0, lchown(SettingsFile().c_str(), kOther, kOther));
    struct stat before;
    ASSERT_EQ(0, stat(target.c_str(), &before));
    SettingsKey key = 0;
    EXPECT_EQ(681, store_->OpenSoftware(&key)) << foreign_link;
    EXPECT_EQ(681, store_->OpenKeyForReading("Corvantis", &key)) << foreign_link;
    char message[128];
    ASSERT_TRUE(store_->MessageText(681, message, sizeof(message)));
    EXPECT_STREQ("The create operation stopped after reaching a symbolic link.\r\n", message);
    struct stat after;
    ASSERT_EQ(0, stat(target.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino) << foreign_link;
    EXPECT_EQ(0644u, after.st_mode & 07777) << foreign_link;
    EXPECT_EQ(text, Contents(target)) << foreign_link;
  }
}

// A change keeps the mode of the file it replaces, through a link or not: a user who made the
// settings readable for others keeps it so. A new file is owner-only.
TEST_F(SettingsTest, ChangeKeepsTheModeOfTheFileItReplaces) {
  TempDir elsewhere;
  const std::string target = elsewhere.path() + "/shared.ini";
  for (bool linked : {false, true}) {
    const std::string file = linked ? target : SettingsFile();
    unlink(SettingsFile().c_str());
    WriteFile(file, "[Corvantis]\n");
    ASSERT_EQ(0, chmod(file.c_str(), linked ? 0644 : 0640));
    if (linked) ASSERT_EQ(0, symlink(target.c_str(), SettingsFile().c_str()));
    std::vector<SettingsKey> keys;
    std::vector<bool> created;
    OpenPath(kDriverPath, &keys, &created);
    ASSERT_EQ(0, store_->SetValue(keys.back(), "Gerar Log", "1"));
    CloseAll(keys);
    struct stat info;
    ASSERT_EQ(0, stat(file.c_str(), &info));
    EXPECT_EQ(linked ? 0644u : 0640u, info.st_mode & 07777) << linked;
    EXPECT_NE(Contents(file).find("Gerar Log=1"), std::string::npos) << linked;
  }
  unlink(SettingsFile().c_str());
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(kDriverPath, &keys, &created);
  CloseAll(keys);
  struct stat info;
  ASSERT_EQ(0, stat(SettingsFile().c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 07777);
}

// settings.ini.lock held by another program that hangs: a change waits two seconds at most, then
// changes nothing and gives 33; opening keys that are there, and reading, need no lock at all.
TEST_F(SettingsTest, HeldLockIsWaitedForTwoSecondsAtMost) {
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(kDriverPath, &keys, &created);
  ASSERT_EQ(0, store_->SetValue(keys.back(), "Gerar Log", "1"));
  CloseAll(keys);
  const std::string before = Contents(SettingsFile());
  const int held = open((SettingsFile() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(0, flock(held, LOCK_EX));
  // Let go after 8 s at the latest, so that a store that waits without limit ends too.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread holder([&] {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait_for(lock, std::chrono::seconds(8), [&] { return finished; });
    close(held);
  });
  keys.clear();
  created.clear();
  OpenPath(kDriverPath, &keys, &created);
  EXPECT_EQ(std::vector<bool>({false, false, false}), created);
  char text[10];
  uint32_t size = sizeof(text);
  EXPECT_EQ(0, store_->QueryValue(keys.back(), "Gerar Log", text, &size));
  EXPECT_STREQ("1", text);
  EXPECT_EQ(33, store_->SetValue(keys.back(), "Gerar Log", "0"));
  SettingsKey child = 0;
  EXPECT_EQ(33, store_->CreateKey(keys.back(), "Portas", &child, nullptr));
  CloseAll(keys);
  {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  done.notify_all();
  holder.join();
  EXPECT_EQ(before, Contents(SettingsFile()));
  char message[160];
  ASSERT_TRUE(store_->MessageText(33, message, sizeof(message)));
  EXPECT_STREQ(
      "The process cannot access the file because another process has locked a portion of the "
      "file.\r\n",
      message);
}

// A read-only settings file is refused a change (5, as the registry refuses a key its caller may
// only read) and stays as it was; reading it and opening its existing keys still work.
TEST_F(SettingsTest, ReadOnlySettingsFileIsNotChanged) {
  const std::string file =
      "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
      "Gerar Log=1\n";
  WriteFile(SettingsFile(), file);
  ASSERT_EQ(0, chmod(SettingsFile().c_str(), 0444));
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(kDriverPath, &keys, &created);
  char buffer[10];
  uint32_t size = sizeof(buffer);
  EXPECT_EQ(0, store_->QueryValue(keys.back(), "Gerar Log", buffer, &size));
  EXPECT_EQ(kSettingsAccessDenied, store_->SetValue(keys.back(), "Gerar Log", "0"));
  SettingsKey child = 0;
  EXPECT_EQ(kSettingsAccessDenied, store_->CreateKey(keys.back(), "new", &child, nullptr));
  CloseAll(keys);
  EXPECT_EQ(file, Contents(SettingsFile()));
  struct stat info;
  ASSERT_EQ(0, stat(SettingsFile().c_str(), &info));
  EXPECT_EQ(0444u, info.st_mode & 07777);
}

// A link planted in place of the settings file's lock is not followed: the file it points to is
// neither created nor locked nor written, and the change is refused instead of going on unlocked.
TEST_F(SettingsTest, LockIsNotTakenThroughASymbolicLink) {
  const std::string target = home_.path() + "/precious.txt";
  const std::string dangling_target = home_.path() + "/nowhere";
  WriteFile(target, "keep me");
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath(kDriverPath, &keys, &created);
  for (const std::string& to : {target, dangling_target}) {
    unlink((SettingsFile() + ".lock").c_str());
    ASSERT_EQ(0, symlink(to.c_str(), (SettingsFile() + ".lock").c_str()));
    EXPECT_NE(0, store_->SetValue(keys.back(), "Gerar Log", "1")) << to;
  }
  CloseAll(keys);
  EXPECT_EQ("keep me", Contents(target));
  struct stat info;
  EXPECT_NE(0, stat(dangling_target.c_str(), &info));
}

// Temporary files of changes killed before their rename are removed by the next change, and only
// they: other names that look alike stay.
TEST_F(SettingsTest, NextChangeRemovesTemporariesOfKilledChanges) {
  for (int round = 0; round < 10; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SettingsStore* store = PosixSettingsStore();
      SettingsKey key = 0, sub = 0;
      if (store->OpenSoftware(&key) != 0 || store->CreateKey(key, "k", &sub, nullptr) != 0)
        _exit(1);
      for (int i = 0;; ++i) store->SetValue(sub, "v", std::to_string(i).c_str());
    }
    usleep(5000 + round * 3000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  const std::vector<std::string> kept = {"settings.ini.lock",    "settings.ini.abc12",
                                         "settings.ini.abcdefg", "settings.ini.ab-123",
                                         "settings.ini.Dir123",  "other.ini.AbC123"};
  for (const std::string& name : kept) {
    if (name == "settings.ini.Dir123") {
      ASSERT_EQ(0, mkdir((home_.path() + "/" + name).c_str(), 0700));
    } else if (name != "settings.ini.lock") {
      WriteFile(home_.path() + "/" + name, "x");
    }
  }
  WriteFile(home_.path() + "/settings.ini.AbC123", "left by a killed change");
  std::vector<SettingsKey> keys;
  std::vector<bool> created;
  OpenPath({"k"}, &keys, &created);
  ASSERT_EQ(0, store_->SetValue(keys.back(), "v", "last"));
  CloseAll(keys);
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(home_.path())) {
    names.insert(e.path().filename().string());
  }
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert("settings.ini");
  EXPECT_EQ(expected, names);
}

TEST_F(SettingsTest, MessageTextsEndInTheWindowsLineEnd) {
  struct Case {
    long code;
    const char* text;
  };
  const Case cases[] = {
      {2, "The system cannot find the file specified.\r\n"},
      {3, "The system cannot find the path specified.\r\n"},
      {5, "Access is denied.\r\n"},
      {6, "The handle is invalid.\r\n"},
      {87, "The parameter is incorrect.\r\n"},
      {234, "More data is available.\r\n"},
  };
  for (const Case& c : cases) {
    char out[128];
    ASSERT_TRUE(store_->MessageText(c.code, out, sizeof(out))) << c.code;
    EXPECT_STREQ(c.text, out);
  }
  char out[5];
  ASSERT_TRUE(store_->MessageText(2, out, sizeof(out)));
  EXPECT_STREQ("The ", out);
  for (long code : {0L, 1L, 9999L, -1L}) {
    char unused[64];
    EXPECT_FALSE(store_->MessageText(code, unused, sizeof(unused))) << code;
  }
}

}  // namespace
}  // namespace tamrisk
