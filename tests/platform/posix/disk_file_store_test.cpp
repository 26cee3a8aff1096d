#include "platform/posix/disk_file_store.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/disk_files.hpp"
#include "savegame/save_format.hpp"

namespace {

// The store's careful writer, as a save calls it.
std::string WriteSaveFile(const std::string& path, std::string_view bytes) {
  DiskFileStore store;
  return store.WriteFile(path, bytes);
}

const std::string kOld = SaveFileText({"Old", "Ship", 1, 2, 3, 4, 5, 6, 7, "OLD!!"});
const std::string kNew = SaveFileText({"New", "Ship", 9, 8, 7, 6, 5, 4, 3, "NEW!!"});

struct stat StatusOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

unsigned ModeOf(const std::filesystem::path& path) {
  return StatusOf(path).st_mode & 07777U;
}

struct WriteSaveFileTest : InTemporaryFolder {};

// The file a symbolic link names is replaced, and the link stays a link.
TEST_F(WriteSaveFileTest, ASymbolicLinkIsFollowedAndStaysALink) {
  std::filesystem::create_directories("sub/deeper");
  const struct {
    std::string Link;
    std::string LinkText;  // what the link holds
    std::string Target;    // the file it names, from the test's folder
  } cases[] = {
      {"here.OXL", "target.OXL", "target.OXL"},
      {"into.OXL", "sub/real.OXL", "sub/real.OXL"},
      {"sub/up.OXL", "../upper.OXL", "upper.OXL"},
      {"absolute.OXL", (Folder() / "sub/abs.OXL").string(), "sub/abs.OXL"},
      {"chain.OXL", "here.OXL", "target.OXL"},  // a link to a link
      {"sub/deeper/far.OXL", "../../sub/far.OXL", "sub/far.OXL"},
  };
  for (const auto& c : cases) WriteBytes(c.Target, kOld);
  for (const auto& c : cases) std::filesystem::create_symlink(c.LinkText, c.Link);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Link);
    WriteBytes(c.Target, kOld);
    EXPECT_EQ(WriteSaveFile(c.Link, kNew), "");
    EXPECT_TRUE(std::filesystem::is_symlink(c.Link));
    EXPECT_EQ(std::filesystem::read_symlink(c.Link).string(), c.LinkText);
    EXPECT_EQ(FileBytes(c.Target), kNew);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"absolute.OXL", "chain.OXL", "here.OXL",
                                                 "into.OXL", "sub", "target.OXL", "upper.OXL"}));
  EXPECT_EQ(Entries("sub"),
            (std::vector<std::string>{"abs.OXL", "deeper", "far.OXL", "real.OXL", "up.OXL"}));
}

// A link to a file not yet there makes the file, as a plain create would; a loop is refused.
TEST_F(WriteSaveFileTest, ADanglingLinkMakesItsFileAndALoopIsRefused) {
  std::filesystem::create_symlink("made.OXL", "link.OXL");
  EXPECT_EQ(WriteSaveFile("link.OXL", kNew), "");
  EXPECT_TRUE(std::filesystem::is_symlink("link.OXL"));
  EXPECT_EQ(FileBytes("made.OXL"), kNew);

  std::filesystem::create_symlink("b.OXL", "a.OXL");
  std::filesystem::create_symlink("a.OXL", "b.OXL");
  EXPECT_EQ(WriteSaveFile("a.OXL", kNew), "Too many levels of symbolic links");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.OXL", "b.OXL", "link.OXL", "made.OXL"}));
}

TEST_F(WriteSaveFileTest, TheNewFileKeepsTheOldOnesPermissions) {
  for (const unsigned mode : {0600U, 0640U, 0604U, 0444U, 0755U, 0666U}) {
    SCOPED_TRACE(mode);
    WriteBytes("kept.OXL", kOld);
    std::filesystem::permissions("kept.OXL", std::filesystem::perms(mode));
    std::filesystem::create_symlink("kept.OXL", "link.OXL");
    if (mode == 0444U && geteuid() != 0) {
      EXPECT_EQ(WriteSaveFile("link.OXL", kNew), "Permission denied");
    } else {
      EXPECT_EQ(WriteSaveFile("link.OXL", kNew), "");
      EXPECT_EQ(FileBytes("kept.OXL"), kNew);
    }
    EXPECT_EQ(ModeOf("kept.OXL"), mode);
    std::filesystem::remove("link.OXL");
    std::filesystem::remove("kept.OXL");
  }
  // A new file has the mode a plain create gives it.
  const mode_t mask = umask(022);
  EXPECT_EQ(WriteSaveFile("fresh.OXL", kNew), "");
  umask(mask);
  EXPECT_EQ(ModeOf("fresh.OXL"), 0644U);
  EXPECT_EQ(Entries(), std::vector<std::string>{"fresh.OXL"});
}

TEST_F(WriteSaveFileTest, RootKeepsTheOldFilesOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  WriteBytes("theirs.OXL", kOld);
  ASSERT_EQ(chown("theirs.OXL", nobody->pw_uid, nobody->pw_gid), 0);
  std::filesystem::permissions("theirs.OXL", std::filesystem::perms(0640));
  EXPECT_EQ(WriteSaveFile("theirs.OXL", kNew), "");
  EXPECT_EQ(FileBytes("theirs.OXL"), kNew);
  EXPECT_EQ(StatusOf("theirs.OXL").st_uid, nobody->pw_uid);
  EXPECT_EQ(StatusOf("theirs.OXL").st_gid, nobody->pw_gid);
  EXPECT_EQ(ModeOf("theirs.OXL"), 0640U);
}

// A file with other names is rewritten where it is, so every name shows the new save.
TEST_F(WriteSaveFileTest, AFileWithHardLinksIsRewrittenInPlace) {
  WriteBytes("first.OXL", kOld + std::string(500, 'z'));  // longer than the new save
  std::filesystem::create_hard_link("first.OXL", "second.OXL");
  const ino_t inode = StatusOf("first.OXL").st_ino;
  EXPECT_EQ(WriteSaveFile("first.OXL", kNew), "");
  EXPECT_EQ(FileBytes("first.OXL"), kNew);
  EXPECT_EQ(FileBytes("second.OXL"), kNew);
  EXPECT_EQ(StatusOf("first.OXL").st_ino, inode);
  EXPECT_EQ(StatusOf("first.OXL").st_nlink, 2U);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"first.OXL", "second.OXL"}));
}

TEST_F(WriteSaveFileTest, WhatIsNoRegularFileIsRefused) {
  ASSERT_EQ(mkfifo("pipe.OXL", 0600), 0);
  std::filesystem::create_symlink("/dev/null", "null.OXL");
  std::filesystem::create_directory("dir.OXL");
  std::filesystem::create_symlink("dir.OXL", "dirlink.OXL");
  const struct {
    std::string Name;
    std::string Reason;
  } cases[] = {{"pipe.OXL", "Not a regular file"},
               {"null.OXL", "Not a regular file"},
               {"dir.OXL", "Is a directory"},
               {"dirlink.OXL", "Is a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(WriteSaveFile(c.Name, kNew), c.Reason);
  }
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.OXL"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"dir.OXL", "dirlink.OXL", "null.OXL", "pipe.OXL"}));
}

using WriteSaveFileDeathTest = WriteSaveFileTest;

// In a child without root's rights: saves `name` and says on stderr what came of it; exit status
// 0 when the folder `folder` holds just `entries` and `file` holds `bytes`.
[[noreturn]] void SaveAsPlayer(const std::string& name, const std::string& folder,
                               const std::vector<std::string>& entries, const std::string& file,
                               const std::string& bytes) {
  DropRootInChild();
  const std::string reason = WriteSaveFile(name, kNew);
  std::fprintf(stderr, "reason: %s\n", reason.c_str());
  std::fflush(stderr);
  _exit(Entries(folder) == entries && FileBytes(file) == bytes ? 0 : 1);
}

// A folder where no new file can be made: a save file the player may write is rewritten in
// place, as a plain create-or-truncate would; a new one cannot be made.
TEST_F(WriteSaveFileDeathTest, AFolderThatTakesNoNewFileStillLetsAWritableFileBeSaved) {
  std::filesystem::permissions(Folder(), std::filesystem::perms(0755));
  std::filesystem::create_directory("shut");
  WriteBytes("shut/mine.OXL", kOld);
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(chown("shut/mine.OXL", nobody->pw_uid, nobody->pw_gid), 0);
  }
  std::filesystem::permissions("shut/mine.OXL", std::filesystem::perms(0640));
  std::filesystem::permissions("shut", std::filesystem::perms(0555));
  EXPECT_EXIT(SaveAsPlayer("shut/mine.OXL", "shut", {"mine.OXL"}, "shut/mine.OXL", kNew),
              ::testing::ExitedWithCode(0), "reason: \n");
  EXPECT_EQ(ModeOf("shut/mine.OXL"), 0640U);
  EXPECT_EXIT(SaveAsPlayer("shut/new.OXL", "shut", {"mine.OXL"}, "shut/mine.OXL", kNew),
              ::testing::ExitedWithCode(0), "reason: Permission denied\n");
}

// A save the player may write but not read is still rewritten in place, as a plain open would.
TEST_F(WriteSaveFileDeathTest, AWriteOnlyFileWithHardLinksIsStillRewritten) {
  std::filesystem::permissions(Folder(), std::filesystem::perms(0755));
  WriteBytes("first.OXL", kOld);
  std::filesystem::create_hard_link("first.OXL", "second.OXL");
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(chown("first.OXL", nobody->pw_uid, nobody->pw_gid), 0);
  }
  std::filesystem::permissions("first.OXL", std::filesystem::perms(0200));
  const auto saveAsPlayer = [] {
    DropRootInChild();
    const std::string reason = WriteSaveFile("second.OXL", kNew);
    std::fprintf(stderr, "reason: %s\n", reason.c_str());
    _exit(0);
  };
  EXPECT_EXIT(saveAsPlayer(), ::testing::ExitedWithCode(0), "reason: \n");
  EXPECT_EQ(FileBytes("first.OXL"), kNew);
  EXPECT_EQ(ModeOf("first.OXL"), 0200U);
}

// Another player's save that this player may not write, in a folder both may write: refused
// as a plain open would refuse it, never replaced through the folder's rights.
TEST_F(WriteSaveFileDeathTest, AFileThePlayerMayNotWriteIsRefused) {
  std::filesystem::permissions(Folder(), std::filesystem::perms(0777));
  WriteBytes("theirs.OXL", kOld);
  std::filesystem::permissions("theirs.OXL", std::filesystem::perms(0444));
  std::filesystem::create_symlink("theirs.OXL", "link.OXL");
  for (const std::string name : {"theirs.OXL", "link.OXL"}) {
    SCOPED_TRACE(name);
    EXPECT_EXIT(SaveAsPlayer(name, ".", {"link.OXL", "theirs.OXL"}, "theirs.OXL", kOld),
                ::testing::ExitedWithCode(0), "reason: Permission denied\n");
  }
}

// A save that reports failure leaves the older file as it was, byte for byte: a rewrite in place
// makes room before it changes an old byte, or puts the old bytes back.
struct FailedRewrite {
  const char* Name;
  std::size_t OldLength;
  std::size_t NewLength;
  rlim_t Limit;         // the file-size limit the save meets
  bool ShutFolder;      // no hard link, but a folder that takes no new file
  bool NothingWritten;  // the room was not there, so not a byte of the file was touched
};

// Bytes of a given length that differ from every other such text at every place.
std::string Text(std::size_t length, char letter) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text.push_back(static_cast<char>(letter + static_cast<int>(i % 7)));
  return text;
}

// Watches a file for writes and cuts (inotify's IN_MODIFY, which the system raises within the
// call itself, so nothing is late); a failed reservation of room is neither.
class WriteWatch {
 public:
  explicit WriteWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_MODIFY) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~WriteWatch() {
    if (fd_ >= 0) close(fd_);
  }
  WriteWatch(const WriteWatch&) = delete;
  WriteWatch& operator=(const WriteWatch&) = delete;
  // True when the file was written or cut since the watch began, or cannot be watched.
  bool Written() const {
    std::array<char, 4096> events{};
    return fd_ < 0 || read(fd_, events.data(), events.size()) > 0;
  }

 private:
  int fd_;
};

// In a child: the save under the case's file-size limit; exit status 0 when the save was refused
// with the limit's reason and every name of the file holds the old bytes.
[[noreturn]] void RewriteUnderALimit(const FailedRewrite& c, const std::string& oldBytes) {
  std::signal(SIGXFSZ, SIG_IGN);  // as the game sets it
  if (c.ShutFolder) DropRootInChild();
  const rlimit limit{c.Limit, RLIM_INFINITY};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
  const WriteWatch watch("shut/first.OXL");
  const std::string reason = WriteSaveFile("shut/first.OXL", Text(c.NewLength, 'a'));
  std::fprintf(stderr, "reason: %s\n", reason.c_str());
  std::fflush(stderr);
  const std::vector<std::string> names = c.ShutFolder
                                             ? std::vector<std::string>{"first.OXL"}
                                             : std::vector<std::string>{"first.OXL", "second.OXL"};
  bool held = Entries("shut") == names;
  for (const auto& name : names) held = held && FileBytes("shut/" + name) == oldBytes;
  if (c.NothingWritten && watch.Written()) {
    std::fputs("the old bytes were changed and put back\n", stderr);
    held = false;
  }
  _exit(held ? 0 : 1);
}

TEST_F(WriteSaveFileDeathTest, ARewriteInPlaceThatMeetsAFileSizeLimitLeavesTheOldBytes) {
  const FailedRewrite cases[] = {
      {"longer save, limit between the two", 200, 1000, 500, false, true},
      {"longer save, limit at the old length", 200, 1000, 200, false, true},
      {"shorter save over a file beyond the limit", 3000, 2000, 1000, false, false},
      {"longer save over a file beyond the limit", 3000, 5000, 1000, false, true},
      {"folder that takes no new file", 200, 1000, 500, true, true},
  };
  std::filesystem::permissions(Folder(), std::filesystem::perms(0755));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all("shut");
    std::filesystem::create_directory("shut");
    const std::string oldBytes = Text(c.OldLength, 'A');
    WriteBytes("shut/first.OXL", oldBytes);
    if (c.ShutFolder) {
      if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(chown("shut/first.OXL", nobody->pw_uid, nobody->pw_gid), 0);
      }
      std::filesystem::permissions("shut", std::filesystem::perms(0555));
    } else {
      std::filesystem::create_hard_link("shut/first.OXL", "shut/second.OXL");
    }
    EXPECT_EXIT(RewriteUnderALimit(c, oldBytes), ::testing::ExitedWithCode(0),
                "reason: File too large\n");
    std::filesystem::permissions("shut", std::filesystem::perms(0755));
  }
}

// A small file system of its own, in a child's own mount namespace (as root, or through a user
// namespace); false when this machine allows neither.
bool MountSmallFileSystem(const std::string& where, const char* size) {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t user = geteuid();
    const gid_t group = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteBytes("/proc/self/setgroups", "deny");
    WriteBytes("/proc/self/uid_map", "0 " + std::to_string(user) + " 1");
    WriteBytes("/proc/self/gid_map", "0 " + std::to_string(group) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = std::string("size=") + size;
  return mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// In a child: fills a small file system beside a hard-linked save, then saves a longer one
// over it; exit status 0 when both names still hold the old bytes, 77 when nothing can be
// mounted here.
[[noreturn]] void RewriteOnAFullFileSystem(const std::string& oldBytes) {
  if (!MountSmallFileSystem(std::filesystem::absolute("small").string(), "64k")) _exit(77);
  WriteBytes("small/first.OXL", oldBytes);
  std::filesystem::create_hard_link("small/first.OXL", "small/second.OXL");
  {
    std::ofstream filler("small/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      filler.flush();
    }
  }
  const WriteWatch watch("small/first.OXL");
  const std::string reason = WriteSaveFile("small/first.OXL", Text(std::size_t{3} * 4096, 'a'));
  std::fprintf(stderr, "reason: %s\n", reason.c_str());
  std::fflush(stderr);
  const bool held =
      !watch.Written() && FileBytes("small/first.OXL") == oldBytes &&
      FileBytes("small/second.OXL") == oldBytes &&
      Entries("small") == std::vector<std::string>{"filler", "first.OXL", "second.OXL"};
  _exit(held ? 0 : 1);
}

TEST_F(WriteSaveFileDeathTest, ARewriteInPlaceOnAFullFileSystemLeavesTheOldBytes) {
  std::filesystem::create_directory("small");
  const pid_t probe = fork();
  ASSERT_GE(probe, 0);
  if (probe == 0)
    _exit(MountSmallFileSystem(std::filesystem::absolute("small").string(), "64k") ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(probe, &status, 0), probe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    GTEST_SKIP() << "no small file system can be mounted here (it takes root's CAP_SYS_ADMIN "
                    "or user namespaces)";
  }
  EXPECT_EXIT(RewriteOnAFullFileSystem(Text(3000, 'A')), ::testing::ExitedWithCode(0),
              "reason: No space left on device\n");
}

// A file that another game holds for good (hung, or hostile) does not hold the save: it gives up
// with a reason, and the file is as it was.
TEST_F(WriteSaveFileTest, ARewriteInPlaceGivesUpOnAFileHeldForGood) {
  WriteBytes("first.OXL", kOld);
  std::filesystem::create_hard_link("first.OXL", "second.OXL");
  const int held = open("first.OXL", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  DiskFileStore store(std::chrono::milliseconds(200));
  EXPECT_EQ(store.WriteFile("second.OXL", kNew), "Resource temporarily unavailable");
  EXPECT_EQ(FileBytes("first.OXL"), kOld);
  close(held);
  EXPECT_EQ(store.WriteFile("second.OXL", kNew), "");
  EXPECT_EQ(FileBytes("first.OXL"), kNew);
}

// Where two savers' writes overlap most: a file system in memory, where a flush costs nothing.
std::filesystem::path FastFolder() {
  const std::filesystem::path memory = "/dev/shm";
  return std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
}

// Two games that save at once over a file with two names: one whole version wins, never a mix.
TEST(WriteSaveFileAtOnce, TwoSavesInPlaceLeaveOneWholeVersion) {
  const InFreshFolder here(FastFolder());
  const std::string longer = Text(std::size_t{256} * 1024, 'a');
  const std::string shorter = Text(std::size_t{128} * 1024, 'A');
  WriteBytes("first.OXL", kOld);
  std::filesystem::create_hard_link("first.OXL", "second.OXL");
  constexpr int kRounds = 50;
  int torn = 0;
  for (int round = 0; round < kRounds; ++round) {
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t savers[2];
    for (int which = 0; which < 2; ++which) {
      savers[which] = fork();
      ASSERT_GE(savers[which], 0);
      if (savers[which] == 0) {
        close(start[1]);
        char ignored = 0;
        const ssize_t none = read(start[0], &ignored, 1);  // both go when the parent closes it
        (void)none;
        _exit(WriteSaveFile("second.OXL", which == 0 ? longer : shorter).empty() ? 0 : 1);
      }
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t saver : savers) {
      int status = 0;
      ASSERT_EQ(waitpid(saver, &status, 0), saver);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string saved = FileBytes("first.OXL");
    if (saved != longer && saved != shorter) ++torn;
  }
  EXPECT_EQ(torn, 0) << "of " << kRounds << " rounds";
  EXPECT_EQ(StatusOf("first.OXL").st_nlink, 2U);
}

// The rewrite waits for the file's lock, as another game's save holds it, and then saves.
TEST_F(WriteSaveFileTest, ARewriteInPlaceWaitsWhileAnotherSaveHoldsTheFile) {
  WriteBytes("first.OXL", kOld);
  std::filesystem::create_hard_link("first.OXL", "second.OXL");
  const int held = open("first.OXL", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const pid_t saver = fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    close(held);  // the lock stays the parent's alone
    _exit(WriteSaveFile("second.OXL", kNew).empty() ? 0 : 1);
  }
  usleep(300'000);
  int status = 0;
  const pid_t early = waitpid(saver, &status, WNOHANG);
  EXPECT_EQ(early, 0) << "the save did not wait";
  EXPECT_EQ(FileBytes("first.OXL"), kOld);
  close(held);
  if (early == 0) {
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FileBytes("first.OXL"), kNew);
}

}  // namespace
