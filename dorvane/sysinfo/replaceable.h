// The platform calls a module makes, behind an interface, and a test's own
// calls in their place while a Replaceable<Interface>::Use lives.
#pragma once

namespace dorvane::sysinfo {

template <class Interface>
class Replaceable {
 public:
  // The calls in force: platform, unless a Use holds others.
  static Interface& current(Interface& platform) { return replacement_ ? *replacement_ : platform; }

  // While it exists, the module makes `calls` instead (scoped, nestable).
  class Use {
   public:
    explicit Use(Interface& calls) : previous_(replacement_) { replacement_ = &calls; }
    ~Use() { replacement_ = previous_; }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    Interface* previous_;
  };

 private:
  static inline Interface* replacement_ = nullptr;
};

}  // namespace dorvane::sysinfo
