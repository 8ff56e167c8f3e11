// The safe rewrite: locks, writers, links, permissions, work files, appends taken back.
#include "platform/safe_rewrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "platform/system.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using platform::GuardedFile;
using platform::GuardError;
using platform::GuardOptions;
using platform::GuardUse;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The tests below show what the three sets lead to. With kLog a missing file is an error and a
// program writing to the file is reported. With kList a missing file is accepted and made by the
// commit. With kArchive a missing file is created by guardFile itself.
constexpr GuardOptions kLog{GuardUse::Replace, true, false};
constexpr GuardOptions kList{GuardUse::Replace, false, true};
constexpr GuardOptions kArchive{GuardUse::Append, false, false};

using checks::namesIn;

// Runs a whole replacement and returns the first error, from the beginning or from the commit, so
// a test can check the outcome with one comparison. The guard must already be held, and it stays
// with the caller afterwards.
GuardError replaceWith(GuardedFile& guard, const std::string& text) {
  platform::Replacement replacement;
  if (GuardError error = platform::beginReplacement(replacement, guard, "_WORK.DAT");
      error != GuardError::none)
    return error;
  EXPECT_TRUE(replacement.file.writeAll(text));
  return platform::commitReplacement(replacement, guard);
}

void setOld(const std::string& path, int secondsAgo) {
  struct timespec times[2];
  // Both access and modification time are moved back. The flags of 0 passed to utimensat make it
  // follow a symbolic link, so a link's target would be aged and not the link.
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - secondsAgo;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Uses lstat, so a symbolic link reports itself and not its target. The value holds the file type
// as well, which is why callers mask it with 07777 when they want only the permissions.
std::uint32_t modeOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mode;
}

// Runs body in a child process and returns its exit status.
template <typename Body>
int inChild(Body body) {
  // The child leaves through _exit, so it runs no exit handlers of the test program and does not
  // flush copied output buffers a second time. Its result travels as an exit status, which keeps
  // only the low 8 bits.
  pid_t child = ::fork();
  if (child == 0)
    ::_exit(body());
  int status = 0;
  // A signal can interrupt the wait, so it is repeated until the child has really been collected.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status of its own and is reported as 128.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(SafeRewrite, ReplacesInOneStepKeepingModeAndLeavingNoWorkFile) {
  TempDir dir;
  writeFile(dir.file("MES00.LOG"), "old");
  ::chmod(dir.file("MES00.LOG").c_str(), 0600);
  GuardedFile guard;
  ASSERT_EQ(platform::guardFile(guard, dir.file("MES00.LOG"), kLog), GuardError::none);
  ASSERT_EQ(replaceWith(guard, "new"), GuardError::none);
  EXPECT_EQ(readFile(dir.file("MES00.LOG")), "new");
  // 0600 differs from the 0644 a new file usually gets, so a replacement that did not take over
  // the old mode would show here.
  EXPECT_EQ(modeOf(dir.file("MES00.LOG")) & 07777, 0600u);
  // The replaced file is the only name left, so the work file has neither stayed behind nor been
  // written under another name.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"MES00.LOG"});
}

TEST(SafeRewrite, ReplacesTheFileBehindALinkAndKeepsTheLink) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
  writeFile(dir.file("real/MES00.LOG"), "old");
  // The link's target is relative to the directory that holds the link, and the guard must turn it
  // into the full path checked below.
  ASSERT_EQ(::symlink("real/MES00.LOG", dir.file("MES00.LOG").c_str()), 0);
  GuardedFile guard;
  ASSERT_EQ(platform::guardFile(guard, dir.file("MES00.LOG"), kLog), GuardError::none);
  EXPECT_EQ(guard.realPath, dir.file("real/MES00.LOG"));
  ASSERT_EQ(replaceWith(guard, "new"), GuardError::none);
  // A rename onto the link's own name would put a regular file in its place and leave the old text
  // in "real".
  EXPECT_TRUE(S_ISLNK(modeOf(dir.file("MES00.LOG"))));
  EXPECT_EQ(readFile(dir.file("real/MES00.LOG")), "new");
  EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"MES00.LOG"});
}

TEST(SafeRewrite, RefusesWhatCannotBeReplacedSafely) {
  TempDir dir;
  writeFile(dir.file("linked"), "x");
  // One file now has two names. Replacing it under one of them would leave the other with the old
  // text, hence the refusal for kLog.
  ASSERT_EQ(::link(dir.file("linked").c_str(), dir.file("other").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
  struct Case {
    std::string path;
    GuardOptions options;
    GuardError expected;
  } cases[] = {
      {dir.file("linked"), kLog, GuardError::hardLinked},
      {dir.file("fifo"), kLog, GuardError::notRegular},
      {dir.file("fifo"), kArchive, GuardError::notRegular},
      {"/dev/full", kList, GuardError::notRegular},
      {dir.file("folder"), kList, GuardError::notRegular},
      {dir.file("missing"), kLog, GuardError::missing},
  };
  for (const Case& c : cases) {
    GuardedFile guard;
    EXPECT_EQ(platform::guardFile(guard, c.path, c.options), c.expected) << c.path;
    // A refused guard must not keep a handle, or the caller would hold a file it was told it may
    // not use.
    EXPECT_FALSE(guard.handle.isOpen()) << c.path;
  }
  // An appended file may have other names: they all see the new text.
  GuardedFile archive;
  EXPECT_EQ(platform::guardFile(archive, dir.file("linked"), kArchive), GuardError::none);
  // Still a character device: the refusal left the device node in place, which matters when the
  // tests run as root and could replace it.
  EXPECT_TRUE(S_ISCHR(modeOf("/dev/full")));
}

TEST(SafeRewrite, AFileMadeReadOnlyIsNotReplaced) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("own").c_str(), 0755), 0);
  writeFile(dir.file("own/MES00.LST"), "marks");
  ::chmod(dir.file("own/MES00.LST").c_str(), 0444);
  // As root every file is writable: the check runs as an ordinary user instead.
  constexpr uid_t kNobody = 65534;
  bool root = ::geteuid() == 0;
  // The directory and the file both go to the ordinary user, so that user may create and rename
  // files there. The read-only mode of the file is then the one thing left to stop the
  // replacement.
  if (root) {
    ASSERT_EQ(::chown(dir.file("own").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(dir.file("own/MES00.LST").c_str(), kNobody, kNobody), 0);
    ::chmod(dir.path().c_str(), 0755);
  }
  int status = inChild([&] {
    // The group has to change first, because after setuid the process no longer has the right to
    // change it. 99 reports that the switch itself failed.
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      return 99;
    GuardedFile guard;
    return static_cast<int>(platform::guardFile(guard, dir.file("own/MES00.LST"), kList));
  });
  // A rename needs write permission on the directory only and would succeed over a file of mode
  // 0444, so the guard itself has to refuse.
  EXPECT_EQ(status, static_cast<int>(GuardError::cannotOpen));
  EXPECT_EQ(readFile(dir.file("own/MES00.LST")), "marks");
}

TEST(SafeRewrite, ASecondRunWaitsThenGivesUpWhileTheFileIsHeld) {
  TempDir dir;
  writeFile(dir.file("MES00.LOG"), "text");
  GuardedFile first;
  ASSERT_EQ(platform::guardFile(first, dir.file("MES00.LOG"), kLog), GuardError::none);
  // The first guard stays held in the parent while the child tries, and inChild waits for the
  // child, so the second attempt has to give up by itself for the test to go on.
  int status = inChild([&] {
    GuardedFile second;
    return static_cast<int>(platform::guardFile(second, dir.file("MES00.LOG"), kLog));
  });
  EXPECT_EQ(status, static_cast<int>(GuardError::busy));
  platform::releaseGuard(first);
  GuardedFile third;
  EXPECT_EQ(platform::guardFile(third, dir.file("MES00.LOG"), kLog), GuardError::none);
}

TEST(SafeRewrite, ARunThatWaitedForTheLockGuardsTheNewVersionNotTheOldOne) {
  TempDir dir;
  writeFile(dir.file("MES00.LOG"), "old");
  GuardedFile first;
  ASSERT_EQ(platform::guardFile(first, dir.file("MES00.LOG"), kLog), GuardError::none);
  // Forked directly and not through inChild, because the parent has to replace the file while the
  // child is still waiting.
  pid_t child = ::fork();
  if (child == 0) {
    // The inherited descriptor shares the parent's lock; this process must not keep it.
    ::close(first.handle.descriptor());
    // Once the parent has committed, the path names another file than the one the child first met.
    // A guard on the old file would be refused as changed, so the child's successful replacement
    // shows that it took up the new one.
    GuardedFile second;
    bool ok = platform::guardFile(second, dir.file("MES00.LOG"), kLog) == GuardError::none &&
              second.stamp.size == 3 && replaceWith(second, "newest") == GuardError::none;
    ::_exit(ok ? 0 : 1);
  }
  ::usleep(200'000);  // the child now waits for the lock
  // The commit comes before the release. The other way round, the child could get the lock while
  // the old version is still in place.
  ASSERT_EQ(replaceWith(first, "new"), GuardError::none);
  platform::releaseGuard(first);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(dir.file("MES00.LOG")), "newest");
}

TEST(SafeRewrite, ALogOpenForWritingIsNotTouched) {
  TempDir dir;
  writeFile(dir.file("MES00.LOG"), "text");
  // The writer never writes a byte: a descriptor open for writing is enough to refuse the guard.
  int writer = ::open(dir.file("MES00.LOG").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  GuardedFile guard;
  EXPECT_EQ(platform::guardFile(guard, dir.file("MES00.LOG"), kLog), GuardError::beingWritten);
  ::close(writer);
}

TEST(SafeRewrite, ACaptureThatAppendsDuringTheRunStopsTheCommit) {
  TempDir dir;
  writeFile(dir.file("MES00.LOG"), "text");
  GuardedFile guard;
  ASSERT_EQ(platform::guardFile(guard, dir.file("MES00.LOG"), kLog), GuardError::none);
  platform::Replacement replacement;
  ASSERT_EQ(platform::beginReplacement(replacement, guard, "_WORK.DAT"), GuardError::none);
  ASSERT_TRUE(replacement.file.writeAll(std::string_view("rewritten")));
  // The capture opens, appends 5 bytes and closes again before the parent goes on. No writer is
  // open at the time of the check, so the guard has to notice one that has come and gone.
  int status = inChild([&] {
    int capture = ::open(dir.file("MES00.LOG").c_str(), O_WRONLY | O_APPEND);
    bool ok = capture >= 0 && ::write(capture, " more", 5) == 5;
    ::close(capture);
    return ok ? 0 : 1;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(platform::checkUnchanged(guard), GuardError::beingWritten);
  // The commit must refuse by itself, without relying on the caller to have asked checkUnchanged
  // first. Otherwise the rewritten text would replace the file and " more" would be lost.
  EXPECT_EQ(platform::commitReplacement(replacement, guard), GuardError::beingWritten);
  EXPECT_EQ(readFile(dir.file("MES00.LOG")), "text more");
  // The failed commit has also removed its work file.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"MES00.LOG"});
}

TEST(SafeRewrite, AChangeOfSizeOrFileIsSeenWithoutWatchingWriters) {
  TempDir dir;
  writeFile(dir.file("LIST"), "old");
  GuardedFile guard;
  ASSERT_EQ(platform::guardFile(guard, dir.file("LIST"), kList), GuardError::none);
  writeFile(dir.file("LIST.new"), "edited");
  // The rename puts a different file under the guarded name, and its length is 6 instead of 3. The
  // guard still refers to the old file.
  ASSERT_EQ(::rename(dir.file("LIST.new").c_str(), dir.file("LIST").c_str()), 0);
  EXPECT_EQ(platform::checkUnchanged(guard), GuardError::changed);
  EXPECT_EQ(replaceWith(guard, "ours"), GuardError::changed);
  EXPECT_EQ(readFile(dir.file("LIST")), "edited");
}

TEST(SafeRewrite, AMissingOutputIsCreatedWithTheUsualMode) {
  TempDir dir;
  GuardedFile guard;
  ASSERT_EQ(platform::guardFile(guard, dir.file("NEW.LST"), kList), GuardError::none);
  // For a list the guard only notes that the file is missing; the file appears with the commit.
  EXPECT_FALSE(guard.exists);
  // The expected 0644 is 0666 without the bits of 022, so the mask is fixed here. It belongs to
  // the whole process and is put back below; the check in between is an EXPECT so that a failure
  // cannot skip that.
  mode_t mask = ::umask(022);
  EXPECT_EQ(replaceWith(guard, "list"), GuardError::none);
  ::umask(mask);
  EXPECT_EQ(readFile(dir.file("NEW.LST")), "list");
  EXPECT_EQ(modeOf(dir.file("NEW.LST")) & 07777, 0644u);
}

TEST(SafeRewrite, TwoRunsMakingOneNewFileNeverOverwriteEachOtherUnseen) {
  TempDir dir;
  GuardedFile first;
  GuardedFile second;
  ASSERT_EQ(platform::guardFile(first, dir.file("logfold.CFG"), kList), GuardError::none);
  // Both guards succeed because there is no file yet that the first could keep from the second.
  // The conflict can come out only at the commit.
  ASSERT_EQ(platform::guardFile(second, dir.file("logfold.CFG"), kList), GuardError::none);
  EXPECT_EQ(replaceWith(first, "A=C1"), GuardError::none);
  // The second run saw no file when it began and now finds one, which counts as a change. "A=C1"
  // survives, and the second work file is gone as well.
  EXPECT_EQ(replaceWith(second, "B=C2"), GuardError::changed);
  EXPECT_EQ(readFile(dir.file("logfold.CFG")), "A=C1");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"logfold.CFG"});
}

TEST(SafeRewrite, AnAppendIsTakenBackExactlyWithTheBytesItOverwrote) {
  TempDir dir;
  writeFile(dir.file("MES00.ALL"), std::string("old\r\n\x1A", 6));
  GuardedFile guard;
  ASSERT_EQ(platform::guardFile(guard, dir.file("MES00.ALL"), kArchive), GuardError::none);
  platform::AppendSession session;
  // The text is 6 bytes long with its 0x1A at offset 5. Starting there makes the append overwrite
  // that byte, so the new text follows "old\r\n" directly and no mark is left in the middle.
  ASSERT_EQ(platform::beginAppend(session, guard, 5), GuardError::none);
  ASSERT_TRUE(session.file.writeAll(std::string_view("moved\r\n")));
  ASSERT_EQ(platform::finishAppend(session), GuardError::none);
  EXPECT_EQ(readFile(dir.file("MES00.ALL")), "old\r\nmoved\r\n");
  // Taking back works even after the append was finished. Cutting to 6 bytes alone would leave
  // "old\r\nm", so the overwritten 0x1A has to be put back too.
  ASSERT_EQ(platform::cutBackAppend(session), GuardError::none);
  EXPECT_EQ(readFile(dir.file("MES00.ALL")), std::string("old\r\n\x1A", 6));
}

TEST(SafeRewrite, AnArchiveCreatedByAFailedRunIsRemovedAgain) {
  TempDir dir;
  {
    GuardedFile guard;
    ASSERT_EQ(platform::guardFile(guard, dir.file("MES00.ALL"), kArchive), GuardError::none);
    // Remembers that this run made the file. Taking the append back then has to end with no file
    // at all, not with an empty one.
    EXPECT_TRUE(guard.created);
    platform::AppendSession session;
    ASSERT_EQ(platform::beginAppend(session, guard), GuardError::none);
    ASSERT_TRUE(session.file.writeAll(std::string_view("moved")));
    ASSERT_EQ(platform::cutBackAppend(session), GuardError::none);
  }
  // Checked after the inner block, when the session and the guard have been destroyed and can no
  // longer hold or remove anything.
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(SafeRewrite, RemovingALogThatNobodyWritesAndOneThatSomebodyDoes) {
  TempDir dir;
  writeFile(dir.file("A.LOG"), "a");
  writeFile(dir.file("B.LOG"), "b");
  GuardedFile quiet;
  ASSERT_EQ(platform::guardFile(quiet, dir.file("A.LOG"), kLog), GuardError::none);
  EXPECT_EQ(platform::removeGuardedFile(quiet), GuardError::none);
  GuardedFile busy;
  ASSERT_EQ(platform::guardFile(busy, dir.file("B.LOG"), kLog), GuardError::none);
  // The child's result is not looked at here; the "b+" read below proves that the write took
  // place.
  inChild([&] {
    int capture = ::open(dir.file("B.LOG").c_str(), O_WRONLY | O_APPEND);
    bool ok = ::write(capture, "+", 1) == 1;
    ::close(capture);
    return ok ? 0 : 1;
  });
  // Removing would throw away the byte the capture has just added, so the file has to stay.
  EXPECT_EQ(platform::removeGuardedFile(busy), GuardError::beingWritten);
  EXPECT_EQ(readFile(dir.file("B.LOG")), "b+");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"B.LOG"});
}

TEST(SafeRewrite, WorkFilesOfKilledRunsAreSweptAndNothingElse) {
  TempDir dir;
  // A work file's name is a base name, a dot, 16 small hex digits and ".work~". The last two user
  // names come close but have capital digits or only four digits, and they must survive.
  const std::string stale = "_LOGFOLD.DAT.0123456789abcdef.work~";
  const std::string held = "MES00.TMP.fedcba9876543210.work~";
  const std::string young = "MES01.TMP.00112233445566aa.work~";
  const std::string linked = "X.aaaaaaaaaaaaaaaa.work~";
  const std::vector<std::string> users = {"_LOGFOLD.DAT", "MES00.TMP", "MES00.LOG.mescopy~",
                                          "A.0123456789ABCDEF.work~", "B.0123.work~"};
  for (const std::string& name : users) writeFile(dir.file(name), "user's");
  for (const std::string& name : {stale, held, young}) writeFile(dir.file(name), "work");
  ASSERT_EQ(::symlink("_LOGFOLD.DAT", dir.file(linked).c_str()), 0);
  // The user files are made just as old as the stale one, so it has to be their names, not their
  // age, that save them.
  for (const std::string& name : users) setOld(dir.file(name), 60);
  // "young" is left out on purpose and keeps its fresh time. "held" is aged, so its lock alone
  // protects it.
  for (const std::string& name : {stale, held}) setOld(dir.file(name), 60);
  int holder = ::open(dir.file(held).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  // The sweep runs in another process, as the next run would.
  inChild([&] {
    platform::sweepStaleWorkFiles(dir.path());
    return 0;
  });
  ::close(holder);
  std::vector<std::string> expected = users;
  // "stale" is the one name missing from the expected list, since it alone is old, unlocked, a
  // regular file and named like a work file.
  expected.insert(expected.end(), {held, young, linked});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir.path()), expected);
}

TEST(SafeRewrite, ScratchFilesLeaveNoName) {
  TempDir dir;
  platform::File scratch;
  ASSERT_EQ(platform::createScratchFile(scratch, dir.path()), GuardError::none);
  EXPECT_TRUE(scratch.writeAll(std::string_view("records")));
  // The file can be written although its directory shows no entry, so a run that is killed leaves
  // nothing to sweep.
  EXPECT_TRUE(namesIn(dir.path()).empty());
  EXPECT_EQ(platform::createScratchFile(scratch, dir.file("missing")), GuardError::missing);
}

TEST(SafeRewrite, InputsThatAreNoRegularFilesAreRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  writeFile(dir.file("log"), "x");
  platform::File file;
  // Opening a FIFO for reading normally blocks until a writer comes, and here none ever does. A
  // wrong way of opening it would show as a test that hangs. /dev/zero is refused because its data
  // never ends.
  EXPECT_EQ(platform::openRegularInput(file, dir.file("fifo")), GuardError::notRegular);
  EXPECT_EQ(platform::openRegularInput(file, "/dev/zero"), GuardError::notRegular);
  EXPECT_EQ(platform::openRegularInput(file, dir.file("none")), GuardError::missing);
  EXPECT_EQ(platform::openRegularInput(file, dir.file("log")), GuardError::none);
  unsigned char byte = 0;
  // Reading one byte shows that the accepted file is left open and usable, not merely checked.
  EXPECT_EQ(file.read(std::span(&byte, 1)), 1);
}

TEST(SafeRewrite, ClosedStandardDescriptorsAreReopenedBeforeAnyFile) {
  // Run in a child because closing descriptors 1 and 2 here would cut off the test program's own
  // output.
  int status = inChild([] {
    ::close(1);
    ::close(2);
    platform::ensureStandardDescriptors();
    // open returns the lowest free number, so a result above 2 shows that 0 to 2 are all taken.
    // Otherwise a data file could get number 1 or 2 and receive the program's messages.
    int next = ::open("/dev/null", O_RDONLY);
    return ::fcntl(1, F_GETFD) >= 0 && ::fcntl(2, F_GETFD) >= 0 && next > 2 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(SafeRewrite, MessagesNameTheFileAndTheReason) {
  EXPECT_EQ(platform::describeGuardError(GuardError::beingWritten, "MES00.LOG"),
            "MES00.LOG: being written by another program; run again when the capture has ended");
  // With an error number the system's own words for it are added to the reason. The expected text
  // is the English one, so the check depends on the language of the system messages.
  EXPECT_EQ(platform::describeGuardError(GuardError::writeFailed, "L", ENOSPC),
            "L: could not be written: No space left on device; the file is as it was");
}

}  // namespace
