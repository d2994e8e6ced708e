// The platform calls a module makes, behind an interface, with a test's own
// calls standing in for them while a StandIn<Interface>::Use lives.
#pragma once

namespace dorvane::sysinfo {

template <class Interface>
class StandIn {
 public:
  // The calls in force: platform, unless a Use holds others.
  static Interface& current(Interface& platform) { return standIn_ ? *standIn_ : platform; }

  // While it exists, calls stands in for the platform (scoped, nestable).
  class Use {
   public:
    explicit Use(Interface& calls) : previous_(standIn_) { standIn_ = &calls; }
    ~Use() { standIn_ = previous_; }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    Interface* previous_;
  };

 private:
  static inline Interface* standIn_ = nullptr;
};

}  // namespace dorvane::sysinfo
