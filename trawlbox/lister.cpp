#include "trawlbox/lister.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "trawlbox/folder_list.h"

namespace trawlbox {

namespace {
constexpr size_t kOneListing = size_t(1) << 20;
}  // namespace

int DefaultListerWorkers() {
  DWORD_PTR mine = 0, system = 0;
  int cpus = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &system))
    for (DWORD_PTR m = mine; m; m &= m - 1) ++cpus;
  if (cpus <= 1) return 0;
  return cpus < 4 ? 2 : 3;
}

ListerAhead::ListerAhead(int workers, size_t windowCount, size_t windowBytes, const Pattern& pattern)
    : pattern_(pattern), windowCount_(std::max<size_t>(1, windowCount)), windowBytes_(windowBytes) {
  for (int i = 0; i < workers; ++i) {
    try {
      threads_.emplace_back(&ListerAhead::Run, this);
    } catch (const std::exception&) {
      break;  // fewer workers, or none: the caller reads what they do not
    }
  }
}

ListerAhead::~ListerAhead() {
  {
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
  if (threads_.empty()) return;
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
  if (threads_.empty()) return nullptr;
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

    lock.lock();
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
