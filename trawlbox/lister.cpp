#include "trawlbox/lister.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "trawlbox/folder_list.h"

namespace trawlbox {

namespace {
constexpr size_t kOneListing = size_t(1) << 20;
// A read is slow when it takes more than so many times the fastest read's
// time per entry; a decision is taken every so many reads, and a worker is
// added when at least so many of them were slow.
constexpr double kSlowFactor = 8;
constexpr int kReadsPerDecision = 8;
constexpr int kSlowForMore = 6;
// A folder's read costs about as much as this many entries besides its entries.
constexpr double kEntriesPerFolder = 8;
constexpr size_t kMostEntriesToTime = 1000;

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return double(t.QuadPart) / double(f.QuadPart);
}
}  // namespace

int MostListerWorkers() { return 8; }

int DefaultListerWorkers() {
  DWORD_PTR mine = 0, system = 0;
  int cpus = 0;
  // m &= m - 1 clears the lowest set bit, so binary 1011 takes three rounds and counts 3 CPUs. If
  // the call fails, cpus stays 0 and no workers are used.
  if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &system))
    for (DWORD_PTR m = mine; m; m &= m - 1) ++cpus;
  if (cpus <= 1) return 0;
  return cpus < 4 ? 2 : 3;
}

ListerAhead::ListerAhead(int workers, int maxWorkers, size_t windowCount, size_t windowBytes, const Pattern& pattern)
    : pattern_(pattern),
      windowCount_(std::max<size_t>(1, windowCount)),
      windowBytes_(windowBytes),
      maxWorkers_(std::max(workers, maxWorkers)) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < workers; ++i) {
    if (!StartWorker()) break;  // fewer workers, or none: the caller reads what they do not
  }
  started_ = static_cast<int>(threads_.size());
}

bool ListerAhead::StartWorker() {
  try {
    threads_.emplace_back(&ListerAhead::Run, this);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void ListerAhead::Observe(double seconds, size_t entries, bool counts) {
  const double perEntry = seconds / (double(entries) + kEntriesPerFolder);
  if (fastest_ == 0 || perEntry < fastest_) fastest_ = perEntry;
  if (!counts) return;
  if (perEntry > kSlowFactor * fastest_) ++slow_;
  if (++observed_ < kReadsPerDecision) return;
  const bool slow = slow_ >= kSlowForMore;
  observed_ = slow_ = 0;
  if (!slow || stop_ || static_cast<int>(threads_.size()) >= maxWorkers_) return;
  // Only while planned folders wait that the window would let a worker take.
  if (preparedCount_ >= windowCount_ || preparedBytes_ >= windowBytes_) return;
  size_t waiting = 0;
  for (const Node& n : plan_)
    if (n.state == kPlanned && !n.tooLarge && ++waiting > 1) break;
  if (waiting > 1 && StartWorker()) ++added_;
}

ListerAhead::~ListerAhead() {
  {
    // With the lock held, a worker cannot be between its test of stop_ and its wait, where it
    // would miss the wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void ListerAhead::PlanChildren(Plan::iterator pos, const FolderListing& listing,
                               const std::shared_ptr<const std::vector<FolderMark>>& ancestors) {
  const FolderMark& mark = listing.mark_;
  if (ancestors) {
    // Perhaps an ancestor met again: the caller tells, and shows it empty.
    for (const FolderMark& above : *ancestors)
      if (mark.MaybeSame(above)) return;
  }
  auto below = std::make_shared<std::vector<FolderMark>>();
  if (ancestors) *below = *ancestors;
  below->push_back(mark);
  const auto& subs = listing.Subfolders();
  for (size_t i = subs.size(); i-- > 0;) {
    // The walk refuses a path beyond the limit and ends that level there.
    if (subs[i].size() + 2 >= MAX_PATH) break;
    if (byPath_.count(subs[i])) continue;
    Node node;
    node.path = subs[i];
    node.listedId = listing.SubfolderIds()[i];
    node.ancestors = below;
    auto it = plan_.insert(pos, std::move(node));
    byPath_.emplace(it->path, it);
  }
}

void ListerAhead::PlanBelow(const FolderListing& listing) {
  if (started_ == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<const std::vector<FolderMark>> ancestors;
    if (listing.Path() == ownPath_) ancestors = ownAncestors_;
    ownPath_.clear();
    ownAncestors_.reset();
    PlanChildren(plan_.begin(), listing, ancestors);
  }
  work_.notify_all();
}

void ListerAhead::Erase(Plan::iterator it) {
  // A dropped node has left the index already, and its path may since belong to a newer node.
  if (!it->dropped) byPath_.erase(it->path);
  if (it->state == kReading) {
    it->dropped = true;  // its worker removes it when the read is done
    return;
  }
  if (it->state == kReady) {
    --preparedCount_;
    preparedBytes_ -= it->bytes;
  }
  plan_.erase(it);
}

std::shared_ptr<FolderListing> ListerAhead::Take(const std::wstring& fullPath) {
  if (started_ == 0) return nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  auto found = byPath_.find(fullPath);
  if (found == byPath_.end()) return nullptr;
  const Plan::iterator it = found->second;
  // Everything planned before it is what the walk has passed by.
  for (auto p = plan_.begin(); p != it;) {
    auto next = std::next(p);
    Erase(p);
    p = next;
  }
  if (it->state == kReading) {
    LARGE_INTEGER t0, t1, f;
    QueryPerformanceCounter(&t0);
    while (it->state == kReading) ready_.wait(lock);
    QueryPerformanceCounter(&t1);
    QueryPerformanceFrequency(&f);
    ++waits_;
    waited_ += double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart);
  }
  if (it->state == kPlanned) {
    ownPath_ = it->path;
    ownAncestors_ = it->ancestors;
    Erase(it);
    return nullptr;
  }
  std::shared_ptr<FolderListing> listing = std::move(it->listing);
  std::exception_ptr error = it->error;
  Erase(it);
  ++taken_;
  lock.unlock();
  work_.notify_all();
  if (error) std::rethrow_exception(error);
  return listing;
}

void ListerAhead::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stop_) return;
    Plan::iterator pick = plan_.end();
    if (preparedCount_ < windowCount_ && preparedBytes_ < windowBytes_) {
      for (auto p = plan_.begin(); p != plan_.end(); ++p) {
        if (p->state == kPlanned && !p->tooLarge) {
          pick = p;
          break;
        }
      }
    }
    if (pick == plan_.end()) {
      work_.wait(lock);
      continue;
    }
    pick->state = kReading;
    ++preparedCount_;
    const std::wstring path = pick->path;
    const uint64_t listedId = pick->listedId;
    lock.unlock();

    // The bytes this read holds in the window so far, grown as it goes.
    size_t reserved = 0;
    const ListingFits fits = [this, &reserved](size_t bytes) {
      std::lock_guard<std::mutex> guard(mutex_);
      if (stop_) return false;  // the walk is over: no need to read on
      preparedBytes_ += bytes - reserved;
      reserved = bytes;
      peakBytes_ = std::max(peakBytes_, preparedBytes_);
      // Alone in the window, one listing of up to 1 MB is held whatever the
      // window, so that a window set smaller still prepares folders.
      return preparedBytes_ <= windowBytes_ || (preparedBytes_ == bytes && bytes <= kOneListing);
    };
    std::shared_ptr<FolderListing> listing;
    std::exception_ptr error;
    bool tooLarge = false;
    size_t bytes = 0;
    const double started = Now();
    try {
      listing = std::make_shared<FolderListing>();
      listing->path_ = path;
      listing->listedId_ = listedId;
      ReadFolder(*listing, &pattern_, &fits);
      bytes = listing->Bytes();
    } catch (const ListingTooLarge&) {
      tooLarge = true;
      listing.reset();
    } catch (...) {
      error = std::current_exception();
      listing.reset();
    }

    const double seconds = Now() - started;
    // What a warm read takes: the first folder a worker read, read once more
    // (now in the cache), sets the measure the other reads are compared with.
    double warm = 0;
    // (A folder of many entries is left out: its second read would be held
    // beside the window.)
    if (listing && listing->subfolders_.size() + listing->files_.size() <= kMostEntriesToTime &&
        !calibrated_.exchange(true)) {
      try {
        FolderListing again;
        again.path_ = path;
        again.entered_ = false;
        const double t0 = Now();
        ReadFolder(again, nullptr);
        warm = Now() - t0;
      } catch (...) {
        warm = 0;  // no measure from this one
      }
    }
    lock.lock();
    if (listing) {
      const size_t entries = listing->subfolders_.size() + listing->files_.size();
      if (warm > 0) Observe(warm, entries, false);
      Observe(seconds, entries, true);
    }
    preparedBytes_ -= reserved;
    if (pick->dropped) {
      --preparedCount_;
      plan_.erase(pick);
      continue;
    }
    if (tooLarge) {
      --preparedCount_;
      ++givenUp_;
      pick->state = kPlanned;
      pick->tooLarge = true;
      ready_.notify_all();
      continue;
    }
    pick->state = kReady;
    pick->bytes = bytes;
    preparedBytes_ += bytes;
    peakBytes_ = std::max(peakBytes_, preparedBytes_);
    pick->error = error;
    if (listing && !stop_) {
      try {
        PlanChildren(std::next(pick), *listing, pick->ancestors);
      } catch (const std::exception&) {
        // Out of memory for the plan: the caller reads the rest itself.
      }
    }
    pick->listing = std::move(listing);
    ready_.notify_all();
    work_.notify_all();
  }
}

}  // namespace trawlbox
