// The COM object template: which interfaces QueryInterface answers, one
// identity whatever the interface asked through, and when an object goes.
#include <gtest/gtest.h>

#include <ocidl.h>

#include "automation/com_object.h"

namespace {

using automation::ComObject;
using automation::Face;
using automation::Lifetime;

// Two interfaces, the second also answered for the interface it extends.
class TwoFaces : public ComObject<Lifetime::kDeleteOnLastRelease, IClassFactory,
                                  Face<IPersistStreamInit, IPersist>> {
 public:
  // The flag belongs to the test and must outlive the object, because it is read after the
  // destructor has set it.
  explicit TwoFaces(bool* gone) : gone_(gone) {}
  ~TwoFaces() override { *gone_ = true; }
  STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override {
    *out = nullptr;
    // These methods exist to make the class concrete; the tests look only at QueryInterface and
    // the count.
    return E_NOTIMPL;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
  STDMETHODIMP GetClassID(CLSID* id) override {
    *id = CLSID_NULL;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
  STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP InitNew() override { return S_OK; }

 private:
  bool* gone_;
};

// Returns a pointer for comparison only: its reference is given back at once, so the caller must
// hold one of its own. COM requires the same IUnknown pointer from every interface of an object.
IUnknown* IdentityOf(IUnknown* object) {
  IUnknown* identity = nullptr;
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  if (identity) identity->Release();
  return identity;
}

TEST(ComObject, AnswersWhatItListsWithOneIdentity) {
  bool gone = false;
  auto* object = new TwoFaces(&gone);
  IUnknown* identity = IdentityOf(static_cast<IClassFactory*>(object));
  ASSERT_NE(identity, nullptr);
  // The first interface listed is the identity.
  EXPECT_EQ(identity, static_cast<IUnknown*>(static_cast<IClassFactory*>(object)));
  struct Row {
    const IID* iid;
    void* expected;
  } rows[] = {
      {&IID_IClassFactory, static_cast<IClassFactory*>(object)},
      {&IID_IPersistStreamInit, static_cast<IPersistStreamInit*>(object)},
      {&IID_IPersist, static_cast<IPersist*>(static_cast<IPersistStreamInit*>(object))},
  };
  for (const Row& row : rows) {
    void* p = nullptr;
    ASSERT_EQ(object->QueryInterface(*row.iid, &p), S_OK);
    EXPECT_EQ(p, row.expected);
    // The object starts with one reference from its creation, and the query adds the second.
    EXPECT_EQ(object->Refs(), 2u) << "an answered interface holds a reference";
    IUnknown* face = static_cast<IUnknown*>(p);
    EXPECT_EQ(IdentityOf(face), identity);
    face->Release();
  }
  // Extending a listed interface is not enough: IClassFactory2 derives from IClassFactory and is
  // still refused.
  for (const IID* iid : {&IID_IDispatch, &IID_IPersistStream, &IID_IClassFactory2, &IID_NULL}) {
    // Starts as a non-null value to show that a refused query clears the output.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(*iid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
  }
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  // Back to the first reference: refused queries added none, and each answered one was released.
  EXPECT_EQ(object->Refs(), 1u);
  EXPECT_FALSE(gone);
  // The object is gone after this call, so only the flag may be looked at.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(gone) << "the last Release deletes an object made with new";
}

class Held : public ComObject<Lifetime::kLivesElsewhere, IPersist> {
 public:
  // The count starts at 0 because no creator holds a reference to give back.
  Held() : ComObject(0) {}
  STDMETHODIMP GetClassID(CLSID* id) override {
    *id = CLSID_NULL;
    return S_OK;
  }
};

TEST(ComObject, AnObjectThatLivesElsewhereOnlyCounts) {
  Held held;  // on the stack: a Release to zero must leave it be
  EXPECT_EQ(held.Refs(), 0u);
  EXPECT_EQ(held.AddRef(), 1u);
  EXPECT_EQ(held.AddRef(), 2u);
  EXPECT_EQ(held.Release(), 1u);
  EXPECT_EQ(held.Release(), 0u);
  IPersist* persist = nullptr;
  // The object is usable again after its count fell to zero; this query takes it from 0 to 1.
  ASSERT_EQ(held.QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
  EXPECT_EQ(held.Refs(), 1u);
  // Starts as something other than CLSID_NULL, so the comparison below proves that the call wrote
  // it.
  CLSID id = IID_IPersist;
  EXPECT_EQ(persist->GetClassID(&id), S_OK);
  EXPECT_EQ(id, CLSID_NULL);
  EXPECT_EQ(persist->Release(), 0u);
}

}  // namespace
