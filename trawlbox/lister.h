// Worker threads that read the folders the walk will enter next, in the
// walk's own order, into a bounded window of prepared listings.
//
// The plan is the walk's order: the start folder's subfolders last to first,
// each followed at once by its own subtree, planned in the same way when its
// listing arrives. Workers take the first planned folders that are not read
// yet, as long as the prepared ones stay within the window (a count and a
// number of bytes). The caller takes a prepared listing when it enters that
// folder, waits for one a worker is reading, or reads the folder itself when
// no worker got there first; folders the walk passes by (after an error, say)
// are dropped. Nothing is read twice.
//
// Reads that take far longer than a warm read (a cold disk, where a read
// waits for the device) add workers, one at a time, up to a bound, so that
// more reads wait side by side; the window stays the same. The measure of a
// warm read is the first folder a worker read, read once more at once (then
// in the cache), or any faster read since. On a warm cache the reads keep
// close to it and the count stays as started.
//
// A folder whose listing outgrows what is left of the window is given up by
// its worker, which takes the next one; the caller reads it itself when it
// gets there. So the prepared listings never take more than the window's
// bytes (give or take the entries a read takes between two looks at it).
//
// No folder is planned below one that may be an ancestor met again through a
// link (the same entries and the same file id, or no file id to tell; the
// caller's loop check decides), nor below a path the walk will refuse as too long, nor below a folder that
// could not be read. Folders that merely repeat an ancestor's names are
// planned below like any other.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "trawlbox/pattern.h"

namespace trawlbox {

class FolderListing;
struct FolderMark;

// Whether a listing that has grown to so many bytes may go on growing; a
// worker's read asks its window now and then, and gives up when told no.
using ListingFits = std::function<bool(size_t bytes)>;
struct ListingTooLarge {};

// Reads one folder into a listing: entries filtered, sorted and folded, and
// its matches of `pattern` (if given) found. Throws WalkError when the folder
// cannot be read, ListingTooLarge when `fits` said no. Safe to run on any
// thread.
void ReadFolder(FolderListing& listing, const Pattern* pattern, const ListingFits* fits = nullptr);

// Number of workers for this process: none on one CPU, 2 on two or three,
// 3 from four on (Wine lists a folder under one process-wide lock, so more
// gain nothing; bench/walk/run.sh --listers=N compares other counts).
int DefaultListerWorkers();

// The most workers slow reads may grow a walk's lister to.
int MostListerWorkers();

class ListerAhead {
 public:
  // `workers` start at once; slow reads may add more, up to `maxWorkers`.
  ListerAhead(int workers, int maxWorkers, size_t windowCount, size_t windowBytes, const Pattern& pattern);
  ~ListerAhead();  // cancels the workers and joins them
  ListerAhead(const ListerAhead&) = delete;
  ListerAhead& operator=(const ListerAhead&) = delete;

  // Plans the subfolders of a listing the caller read itself (the start
  // folder, or one no worker had reached), in walk order, ahead of the rest.
  void PlanBelow(const FolderListing& listing);

  // The listing of `fullPath` if a worker has it or is reading it (then it
  // waits); null when the caller is to read it. Rethrows the error of a
  // failed read. Drops planned folders the walk has passed by.
  std::shared_ptr<FolderListing> Take(const std::wstring& fullPath);

  int Workers() const { return started_; }    // workers started at once
  int AddedWorkers() const { return added_; }  // and added for slow reads
  long Prepared() const { return taken_; }  // listings the caller took from workers
  long Waits() const { return waits_; }       // takes that waited for a read under way
  double WaitedSeconds() const { return waited_; }
  size_t PeakBytes() const { return peakBytes_; }  // most the window held at once
  long GivenUp() const { return givenUp_; }        // reads given up as too large for it

 private:
  enum State { kPlanned, kReading, kReady };
  struct Node {
    std::wstring path;
    uint64_t listedId = 0;  // the file id its parent's listing gave
    State state = kPlanned;
    bool tooLarge = false;  // given up by a worker: the caller reads it
    bool dropped = false;  // passed by while a worker read it; the worker removes it
    std::shared_ptr<FolderListing> listing;
    std::exception_ptr error;
    size_t bytes = 0;
    std::shared_ptr<const std::vector<FolderMark>> ancestors;  // the folders above it
  };
  using Plan = std::list<Node>;

  void Run();
  // Plans the subfolders of `listing` in walk order before `pos`.
  void PlanChildren(Plan::iterator pos, const FolderListing& listing,
                    const std::shared_ptr<const std::vector<FolderMark>>& ancestors);
  void Erase(Plan::iterator it);
  // Counts one read of `entries` entries that took `seconds`, and adds a
  // worker when most recent reads were slow and planned folders wait
  // (`counts` false: a read that only sets the measure of a fast one).
  void Observe(double seconds, size_t entries, bool counts);
  bool StartWorker();

  const Pattern pattern_;
  const size_t windowCount_, windowBytes_;
  std::mutex mutex_;
  std::condition_variable work_, ready_;
  Plan plan_;
  std::unordered_map<std::wstring, Plan::iterator> byPath_;
  size_t preparedCount_ = 0, preparedBytes_ = 0;  // nodes being read or ready
  bool stop_ = false;
  // What the plan knew of the folder the caller was last told to read itself.
  std::wstring ownPath_;
  std::shared_ptr<const std::vector<FolderMark>> ownAncestors_;
  long taken_ = 0;
  long givenUp_ = 0;
  size_t peakBytes_ = 0;
  long waits_ = 0;
  double waited_ = 0;
  std::vector<std::thread> threads_;  // grows under the mutex as workers are added
  int started_ = 0;  // set once in the constructor, so read without the mutex
  const int maxWorkers_;
  std::atomic<int> added_{0};
  double fastest_ = 0;  // the least seconds per entry of any read so far
  int observed_ = 0, slow_ = 0;  // reads since the last decision, and the slow ones
  std::atomic<bool> calibrated_{false};  // a warm read has been timed
};

}  // namespace trawlbox
