// A test seam: what a module uses from outside it (platform calls behind an
// interface, a hook, a folder), and a test's own in its place while a
// Replaceable<Seam>::Use lives. Header-only, so that any library can offer a
// seam without linking another. Each seam is a type of its own: the type
// names the seam. The seam in force may be read from any thread (a walk's
// workers); a Use is made and ended on one.
#pragma once

#include <atomic>

namespace automation {

template <class Seam>
class Replaceable {
 public:
  // The seam in force: standard, unless a Use holds another.
  static Seam& current(Seam& standard) {
    Seam* const replacement = replacement_.load();
    return replacement ? *replacement : standard;
  }

  // While it exists, the module uses `seam` instead (scoped, nestable).
  class Use {
   public:
    explicit Use(Seam& seam) : previous_(replacement_.exchange(&seam)) {}
    ~Use() { replacement_.store(previous_); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    Seam* previous_;
  };

 private:
  static inline std::atomic<Seam*> replacement_{nullptr};
};

}  // namespace automation
