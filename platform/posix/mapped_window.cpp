// POSIX mapped windows: mmap, with a SIGBUS handler that stands in zeros for the pages a file
// lost while they were mapped.
//
// When another program truncates a mapped file, a touch of a page past the new end raises
// SIGBUS, which would end the run without a word. The handler looks the address up in the
// table of live windows; for one of ours it maps anonymous zero pages over the rest of that
// window (so the touch, run again, reads zeros) and marks the window as cut, which the reader
// sees in intact() before it trusts the bytes. Any other SIGBUS goes on as it would have
// without the handler.
#include "platform/mapped_window.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace platform {

namespace {

struct LiveWindow {
  std::atomic<bool> used{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
};

// The pages of a window are set up when it is mapped, not one fault at a time: a reader that
// writes a window out unread (a run of kept lines) would otherwise take the faults inside the
// write, which measured slower than reading the bytes.
#if defined(MAP_POPULATE)
constexpr int kPopulate = MAP_POPULATE;
#else
constexpr int kPopulate = 0;
#endif

// A program has a reader or two open at a time; a window beyond these is read instead.
constexpr int kLiveWindows = 8;
LiveWindow liveWindows[kLiveWindows];

std::uintptr_t pageSize = 4096;
struct sigaction previousBusAction {};
std::once_flag handlerInstalled;
bool handlerReady = false;

// For an address in one of our windows: zero pages over the rest of that window.
bool standInZeros(std::uintptr_t address) {
  for (LiveWindow& window : liveWindows) {
    if (!window.used.load())
      continue;
    std::uintptr_t begin = window.begin.load();
    std::uintptr_t end = window.end.load();
    if (address < begin || address >= end)
      continue;
    std::uintptr_t page = begin + (address - begin) / pageSize * pageSize;
    // mmap is a plain system call here: nothing in the program's state is touched.
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (zeros == MAP_FAILED)
      return false;
    window.cut.store(true);
    return true;
  }
  return false;
}

void onBusError(int signal, siginfo_t* info, void* context) {
  int savedErrno = errno;
  bool ours = standInZeros(reinterpret_cast<std::uintptr_t>(info->si_addr));
  errno = savedErrno;
  if (ours)
    return;
  if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction != nullptr) {
    previousBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
    return;
  }
  // Back to the default: the touch runs again and ends the program as it would have.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
}

void installHandler() {
  long page = ::sysconf(_SC_PAGESIZE);
  if (page > 0)
    pageSize = static_cast<std::uintptr_t>(page);
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  handlerReady = ::sigaction(SIGBUS, &action, &previousBusAction) == 0;
}

int claimLiveWindow() {
  for (int i = 0; i < kLiveWindows; ++i) {
    bool expected = false;
    if (liveWindows[i].used.compare_exchange_strong(expected, true))
      return i;
  }
  return -1;
}

void releaseLiveWindow(int slot) {
  liveWindows[slot].begin.store(0);
  liveWindows[slot].end.store(0);
  liveWindows[slot].cut.store(false);
  liveWindows[slot].used.store(false);
}

// True when file is a regular file that holds at least end bytes now.
bool holdsBytesTo(const File& file, std::int64_t end) {
  struct stat status {};
  if (::fstat(file.descriptor(), &status) != 0)
    return false;
  return S_ISREG(status.st_mode) && status.st_size >= end;
}

}  // namespace

bool MappedWindow::map(const File& file, std::int64_t offset, std::size_t length) {
  unmap();
  if (offset < 0 || offset % kMapAlignment != 0 || length == 0 ||
      !holdsBytesTo(file, offset + static_cast<std::int64_t>(length))) {
    errno = EINVAL;
    return false;
  }
  std::call_once(handlerInstalled, installHandler);
  if (!handlerReady)
    return false;
  int slot = claimLiveWindow();
  if (slot < 0) {
    errno = EBUSY;
    return false;
  }
  void* mapped =
      ::mmap(nullptr, length, PROT_READ, MAP_SHARED | kPopulate, file.descriptor(), offset);
  if (mapped == MAP_FAILED) {
    releaseLiveWindow(slot);
    return false;
  }
  auto begin = reinterpret_cast<std::uintptr_t>(mapped);
  liveWindows[slot].begin.store(begin);
  liveWindows[slot].end.store(begin + length);
  start_ = static_cast<const unsigned char*>(mapped);
  length_ = length;
  offset_ = offset;
  slot_ = slot;
  return true;
}

void MappedWindow::unmap() {
  if (slot_ < 0)
    return;
  ::munmap(const_cast<unsigned char*>(start_), length_);
  releaseLiveWindow(slot_);
  start_ = nullptr;
  length_ = 0;
  offset_ = 0;
  slot_ = -1;
}

bool MappedWindow::intact(const File& file) const {
  if (slot_ < 0)
    return true;
  if (liveWindows[slot_].cut.load())
    return false;
  return holdsBytesTo(file, offset_ + static_cast<std::int64_t>(length_));
}

}  // namespace platform
