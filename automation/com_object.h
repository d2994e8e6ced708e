// IUnknown written once for every COM object of the project: a reference
// count and a QueryInterface that answers exactly the interfaces the object
// lists, each by the IID the toolchain's headers give its type.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace automation {

// An interface of an object that is also answered for interfaces it extends,
// which clients ask for by their own IIDs: Face<_Trawler, IDispatch>,
// Face<IPersistStreamInit, IPersist>, ... A plain interface answers its own.
template <class Interface, class... Extends>
struct Face {};

// What the last Release does.
enum class Lifetime {
  kDeleteOnLastRelease,  // made with new: the last Release deletes it
  kLivesElsewhere,       // a member, a static or a stack object: counted, never deleted
};

namespace detail {

template <class T>
struct FaceOf {
  using Interface = T;
  static bool Answers(REFIID riid) { return IsEqualIID(riid, __uuidof(T)); }
};

template <class I, class... Extends>
struct FaceOf<Face<I, Extends...>> {
  using Interface = I;
  static bool Answers(REFIID riid) {
    return IsEqualIID(riid, __uuidof(I)) || (IsEqualIID(riid, __uuidof(Extends)) || ...);
  }
};

template <class First, class...>
struct FirstOf {
  using Type = First;
};

}  // namespace detail

// Derive from ComObject<lifetime, interfaces...> and implement the interfaces'
// own methods. IID_IUnknown gives the first interface listed: the object's
// identity. The count starts at the creator's reference unless told.
template <Lifetime kLifetime, class... Faces>
class ComObject : public detail::FaceOf<Faces>::Interface... {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    void* found = nullptr;
    if (IsEqualIID(riid, IID_IUnknown))
      found = static_cast<IUnknown*>(
          static_cast<typename detail::FaceOf<typename detail::FirstOf<Faces...>::Type>::Interface*>(this));
    else
      (Find<Faces>(riid, found) || ...);
    *out = found;
    if (!found) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&refs_);
    if constexpr (kLifetime == Lifetime::kDeleteOnLastRelease)
      if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  // The references held now.
  ULONG Refs() const { return static_cast<ULONG>(refs_); }

 protected:
  explicit ComObject(LONG refs = 1) : refs_(refs) {}
  virtual ~ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

 private:
  template <class F>
  bool Find(REFIID riid, void*& found) {
    if (!detail::FaceOf<F>::Answers(riid)) return false;
    found = static_cast<typename detail::FaceOf<F>::Interface*>(this);
    return true;
  }

  LONG refs_;
};

}  // namespace automation
