// Trawlkit.Trawler as a COM client sees it: created by class id, called by
// dispatch id and by name with the argument forms of script engines and hosts.
#include <gtest/gtest.h>

#include "tests/trawlbox/test_support.h"

using namespace trawltest;

namespace {

// Each test gets a fresh control, made through COM's class lookup and held only by its IDispatch
// pointer. com is constructed with the fixture, before SetUp, and destroyed after TearDown, so the
// control is both created and released while the apartment object exists.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HRESULT hr = CoCreateInstance(CLSID_Trawler, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&control));
    ASSERT_EQ(hr, S_OK) << "Trawlkit.Trawler not creatable; is it registered?";
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, when control is still null.
    if (control) control->Release();
  }

  // Calls SearchFile through Invoke with the four arguments as given.
  HRESULT Call(DISPID id, VARIANT args[4], VARIANT* result, EXCEPINFO* excep) {
    // Invoke expects its arguments last to first, so {list, start, pattern, caption} goes out as
    // {caption, pattern, start, list}. These are plain struct copies that own nothing, so none of
    // them is cleared afterwards.
    VARIANT reversed[4] = {args[3], args[2], args[1], args[0]};
    DISPPARAMS params = {reversed, nullptr, 4, 0};
    UINT bad = 0;
    return control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, excep, &bad);
  }

  ComApartment com;
  IDispatch* control = nullptr;
};

// The variant borrows the pointer: no AddRef is done, so it must not be passed to VariantClear,
// which would release a reference nobody took. The tests that compare Refs() with 1 depend on
// this.
VARIANT ByValObject(IDispatch* d) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = d;
  return v;
}
// Borrows the string as well; whoever allocated it frees it once, after the last variant that
// points at it has been used.
VARIANT ByValText(BSTR b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = b;
  return v;
}
// Wraps a variant in a reference to it. Only the address is stored, so inner has to outlive the
// call.
VARIANT ByRef(VARIANT* inner) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = inner;
  return v;
}

}  // namespace

// The same small tree searched with every argument form, by id and by name.
TEST_F(ClientTest, EveryArgumentFormByIdAndByName) {
  TempTree tree(L"C:", L"trawlbox-forms", {L"A\\", L"A\\a.txt", L"top.txt", L"other.doc"});

  // The first two forms are run both by id and by name; the other two change only the argument
  // types, so the id alone is enough for them.
  enum Form { kVariantByRef, kByValue, kDirectByRef, kUnknownByValue };
  struct Case {
    const char* name;
    Form form;
    bool by_name;
  } cases[] = {
      {"variant by reference, by id", kVariantByRef, false},
      {"variant by reference, by name", kVariantByRef, true},
      {"by value, by id", kByValue, false},
      {"by value, by name", kByValue, true},
      {"VT_BYREF|VT_DISPATCH and VT_BYREF|VT_BSTR, by id", kDirectByRef, false},
      {"VT_UNKNOWN objects, by id", kUnknownByValue, false},
  };
  // Every case builds its own list and caption, so the recorded texts and reference counts start
  // afresh each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingList list;
    RecordingCaption caption;
    BSTR start = SysAllocString(tree.Root().c_str());
    BSTR pattern = SysAllocString(L"*.txt");
    IDispatch* list_ptr = &list;
    IDispatch* caption_ptr = &caption;

    // Call order is list, start folder, pattern, caption; the checks below rely on positions 1 and
    // 2 being the strings.
    VARIANT inner[4] = {ByValObject(&list), ByValText(start), ByValText(pattern), ByValObject(&caption)};
    VARIANT args[4];
    switch (c.form) {
      case kVariantByRef:
        for (int i = 0; i < 4; ++i) args[i] = ByRef(&inner[i]);
        break;
      case kByValue:
        for (int i = 0; i < 4; ++i) args[i] = inner[i];
        break;
      case kDirectByRef:
        // args is uninitialised here, so the type tag and the matching union member must both be
        // set. The references point at the local variables themselves, which gives the callee the
        // means to overwrite them; that is why they are compared again after the call.
        args[0].vt = VT_BYREF | VT_DISPATCH, args[0].ppdispVal = &list_ptr;
        args[1].vt = VT_BYREF | VT_BSTR, args[1].pbstrVal = &start;
        args[2].vt = VT_BYREF | VT_BSTR, args[2].pbstrVal = &pattern;
        args[3].vt = VT_BYREF | VT_DISPATCH, args[3].ppdispVal = &caption_ptr;
        break;
      case kUnknownByValue:
        for (int i = 0; i < 4; ++i) args[i] = inner[i];
        // Only the two objects change their type tag. The control receives a bare IUnknown and has
        // to query it for IDispatch before it can call AddItem or set the caption.
        args[0].vt = VT_UNKNOWN, args[0].punkVal = &list;
        args[3].vt = VT_UNKNOWN, args[3].punkVal = &caption;
        break;
    }
    DISPID id = TRAWLER_DISPID_SEARCHFILE;
    if (c.by_name) {
      // Spelled in lower case on purpose of the lookup: names are matched without regard to case.
      // The cast is needed because GetIDsOfNames takes a non-const string pointer.
      LPOLESTR name = const_cast<LPOLESTR>(L"searchfile");
      ASSERT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
      EXPECT_EQ(id, TRAWLER_DISPID_SEARCHFILE);
    }
    VARIANT result;
    // Starting with a number in the result makes the check for VT_EMPTY meaningful; a call that
    // ignored the result would leave VT_I4 behind.
    result.vt = VT_I4;  // the call must leave it empty
    result.lVal = 42;
    EXCEPINFO excep = {};
    ASSERT_EQ(Call(id, args, &result, &excep), S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);

    // The order is part of the expectation: the match inside subfolder A comes before the start
    // folder's own top.txt, and other.doc is filtered out by the pattern.
    std::vector<std::wstring> expected = {tree.Path(L"A\\a.txt"), tree.Path(L"top.txt")};
    EXPECT_EQ(list.texts, expected);
    // The caption names the start folder, then A on the way down, then the start folder again on
    // the way back up.
    std::vector<std::wstring> captions = {L"Searching " + tree.Root(), L"Searching " + tree.Path(L"A"),
                                          L"Searching " + tree.Root()};
    EXPECT_EQ(caption.texts, captions);
    // Arguments unchanged, no reference kept.
    EXPECT_EQ(Bstr(start), tree.Root());
    EXPECT_EQ(Bstr(pattern), L"*.txt");
    EXPECT_EQ(list_ptr, static_cast<IDispatch*>(&list));
    EXPECT_EQ(caption_ptr, static_cast<IDispatch*>(&caption));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(inner[i].vt, i == 1 || i == 2 ? VT_BSTR : VT_DISPATCH) << i;
    EXPECT_EQ(inner[1].bstrVal, start);
    // A count of 1 is the test's own hold on the object, so every reference taken during the
    // search has been given back.
    EXPECT_EQ(list.Refs(), 1u);
    EXPECT_EQ(caption.Refs(), 1u);
    SysFreeString(start);
    SysFreeString(pattern);
  }
}

TEST_F(ClientTest, VtableCallBehavesLikeDispatch) {
  TempTree tree(L"C:", L"trawlbox-vtable", {L"x.txt"});
  _Trawler* dual = nullptr;
  // The dual interface is called directly, without Invoke, so failures come back as the HRESULT
  // itself and details through the thread's error object.
  ASSERT_EQ(control->QueryInterface(IID__Trawler, reinterpret_cast<void**>(&dual)), S_OK);
  RecordingList list;
  RecordingCaption caption;
  IDispatch* l = &list;
  IDispatch* c = &caption;
  BSTR start = SysAllocString(tree.Root().c_str());
  // The upper-case pattern has to find the lower-case x.txt, so matching ignores case.
  BSTR pattern = SysAllocString(L"*.TXT");
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(dual->SearchFile(&l, &start, &pattern, &c, &result), S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
  EXPECT_EQ(list.texts, std::vector<std::wstring>{tree.Path(L"x.txt")});
  EXPECT_TRUE(caption.texts.empty()) << "a start folder without subfolders writes no caption";

  // A start folder that does not exist: a failing HRESULT and an error object.
  BSTR missing = SysAllocString(L"C:\\no such folder here");
  HRESULT hr = dual->SearchFile(&l, &missing, &pattern, &c, &result);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(HRESULT_FACILITY(hr), FACILITY_CONTROL);
  IErrorInfo* info = nullptr;
  // GetErrorInfo hands over the thread's error object and clears it there, so the test owns info
  // and releases it below.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR description = nullptr;
  info->GetDescription(&description);
  EXPECT_FALSE(Bstr(description).empty());
  SysFreeString(description);
  info->Release();
  // The one entry is from the first search; the failed call added nothing.
  EXPECT_EQ(list.texts.size(), 1u);
  EXPECT_EQ(list.Refs(), 1u);
  SysFreeString(missing);
  SysFreeString(start);
  SysFreeString(pattern);
  dual->Release();
}

TEST_F(ClientTest, MissingStartFolderIsTheCallsError) {
  RecordingList list;
  RecordingCaption caption;
  BSTR start = SysAllocString(L"C:\\trawlbox-missing-start");
  BSTR pattern = SysAllocString(L"*.*");
  VARIANT args[4] = {ByValObject(&list), ByValText(start), ByValText(pattern), ByValObject(&caption)};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO excep = {};
  // Lives across the call so that a message box, if one appeared, would be answered and recorded
  // instead of blocking the test.
  MessageBoxAnswerer answerer;
  EXPECT_EQ(Call(TRAWLER_DISPID_SEARCHFILE, args, &result, &excep), DISP_E_EXCEPTION);
  EXPECT_EQ(HRESULT_FACILITY(excep.scode), FACILITY_CONTROL);
  // EXCEPINFO carries its error in either wCode or scode, and the other must be zero; here scode
  // is the one in use.
  EXPECT_EQ(excep.wCode, 0);
  EXPECT_FALSE(Bstr(excep.bstrDescription).empty());
  EXPECT_FALSE(Bstr(excep.bstrSource).empty());
  EXPECT_TRUE(list.texts.empty());
  EXPECT_TRUE(caption.texts.empty());
  EXPECT_TRUE(answerer.Texts().empty()) << "the call's error is not shown as a message";
  // The caller of Invoke owns the strings returned in EXCEPINFO. SysFreeString accepts null, so
  // unset ones need no check.
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrHelpFile);
  SysFreeString(start);
  SysFreeString(pattern);
}

// Errors raised by the caller's list: number 7 ends the walk with its
// message; another error shows its own description.
TEST_F(ClientTest, ListErrorsBecomeTheWalksMessages) {
  TempTree tree(L"C:", L"trawlbox-full", {L"1.txt", L"2.txt", L"3.txt", L"4.txt"});
  struct Case {
    const char* name;
    long number;
    const wchar_t* description;
    const wchar_t* message;
  } cases[] = {
      {"list full (7)", 7, L"Out of memory", L"You've filled the list box. Abandoning search..."},
      {"other error (5)", 5, L"The list refused the entry", L"The list refused the entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingList list;
    // Two entries are accepted and the third AddItem fails. With four files in the tree, the list
    // staying at 1.txt and 2.txt shows that the walk stopped and did not go on to the fourth.
    list.fail_after = 2;
    list.fail_number = c.number;
    list.fail_text = c.description;
    RecordingCaption caption;
    BSTR start = SysAllocString(tree.Root().c_str());
    BSTR pattern = SysAllocString(L"*.txt");
    VARIANT args[4] = {ByValObject(&list), ByValText(start), ByValText(pattern), ByValObject(&caption)};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep = {};
    std::vector<std::wstring> messages;
    {
      // The inner block ends the answerer before the checks, so its texts are copied out first.
      MessageBoxAnswerer answerer;
      // The call still succeeds: an error met during the walk is reported in a message box, unlike
      // a missing start folder, which fails the call itself.
      EXPECT_EQ(Call(TRAWLER_DISPID_SEARCHFILE, args, &result, &excep), S_OK);
      messages = answerer.Texts();
    }
    EXPECT_EQ(messages, std::vector<std::wstring>{c.message});
    EXPECT_EQ(list.texts, (std::vector<std::wstring>{tree.Path(L"1.txt"), tree.Path(L"2.txt")}));
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(list.Refs(), 1u);
    SysFreeString(start);
    SysFreeString(pattern);
  }
}

// Folders beyond a 16-bit count (made by big_trees.sh): a list that takes
// everything gets all 33,000 matches in list order, 33,000 subfolders are
// all walked, and a list that takes 32,767 entries, as a list box does, ends
// the search with one full-list message after its 32,767th.
TEST_F(ClientTest, FoldersBeyondASixteenBitCountAreSearchedWhole) {
  const std::wstring many = L"C:\\trawlbox-big\\many", wide = L"C:\\trawlbox-big\\wide";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(many.c_str())) << "made by big_trees.sh";
  auto search = [&](RecordingList& list, RecordingCaption& caption, const std::wstring& folder,
                    std::vector<std::wstring>* messages) {
    BSTR start = SysAllocString(folder.c_str());
    BSTR pattern = SysAllocString(L"*.txt");
    VARIANT args[4] = {ByValObject(&list), ByValText(start), ByValText(pattern), ByValObject(&caption)};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep = {};
    HRESULT hr;
    {
      MessageBoxAnswerer answerer;
      hr = Call(TRAWLER_DISPID_SEARCHFILE, args, &result, &excep);
      *messages = answerer.Texts();
    }
    SysFreeString(start);
    SysFreeString(pattern);
    return hr;
  };
  auto name = [](const wchar_t* format, int i) {
    wchar_t text[16];
    swprintf(text, 16, format, i);
    return std::wstring(text);
  };
  std::vector<std::wstring> messages;
  {
    RecordingList list;
    RecordingCaption caption;
    ASSERT_EQ(S_OK, search(list, caption, many, &messages));
    ASSERT_EQ(33000u, list.texts.size());
    for (int i = 0; i < 33000; ++i)
      if (list.texts[i] != many + L"\\" + name(L"p%05d.txt", i)) {
        ADD_FAILURE() << "entry " << i << " out of order";
        break;
      }
    EXPECT_TRUE(caption.texts.empty()) << "a start folder without subfolders writes no caption";
    EXPECT_TRUE(messages.empty());
  }
  {
    RecordingList list;
    RecordingCaption caption;
    ASSERT_EQ(S_OK, search(list, caption, wide, &messages));
    EXPECT_EQ(list.texts, (std::vector<std::wstring>{wide + L"\\d32999\\a.txt", wide + L"\\d16500\\a.txt",
                                                     wide + L"\\d00000\\a.txt", wide + L"\\top.txt"}));
    ASSERT_EQ(3u * 33000, caption.texts.size());
    EXPECT_EQ(L"Searching " + wide + L"\\d32999", caption.texts[1]);
    EXPECT_EQ(L"Searching " + wide + L"\\d00000", caption.texts[3 * 33000 - 2]);
    EXPECT_TRUE(messages.empty());
  }
  {
    RecordingList list;
    list.fail_after = 32767;
    RecordingCaption caption;
    ASSERT_EQ(S_OK, search(list, caption, many, &messages));
    ASSERT_EQ(32767u, list.texts.size());
    EXPECT_EQ(many + L"\\p32766.txt", list.texts.back());
    EXPECT_EQ(messages, std::vector<std::wstring>{L"You've filled the list box. Abandoning search..."});
  }
}

TEST_F(ClientTest, BadCallsAreRefused) {
  RecordingList list;
  BSTR text = SysAllocString(L"C:\\");
  VARIANT obj = ByValObject(&list), str = ByValText(text), num;
  VariantInit(&num);
  num.vt = VT_I4;
  num.lVal = 3;
  VARIANT missing;
  VariantInit(&missing);
  // This pair, VT_ERROR with DISP_E_PARAMNOTFOUND, is how Automation passes an argument that the
  // caller left out.
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  struct Case {
    const char* name;
    DISPID id;
    WORD flags;
    std::vector<VARIANT> args;  // in call order
    HRESULT expected;
  } cases[] = {
      {"unknown member", 5, DISPATCH_METHOD, {obj, str, str, obj}, DISP_E_MEMBERNOTFOUND},
      {"property get", TRAWLER_DISPID_SEARCHFILE, DISPATCH_PROPERTYGET, {obj, str, str, obj}, DISP_E_MEMBERNOTFOUND},
      {"three arguments", TRAWLER_DISPID_SEARCHFILE, DISPATCH_METHOD, {obj, str, str}, DISP_E_BADPARAMCOUNT},
      {"number as list", TRAWLER_DISPID_SEARCHFILE, DISPATCH_METHOD, {num, str, str, obj}, DISP_E_TYPEMISMATCH},
      {"missing pattern", TRAWLER_DISPID_SEARCHFILE, DISPATCH_METHOD, {obj, str, missing, obj},
       DISP_E_PARAMNOTOPTIONAL},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases list arguments in call order for reading; they are turned round here as Invoke
    // requires.
    std::vector<VARIANT> reversed(c.args.rbegin(), c.args.rend());
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    UINT bad = 99;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(control->Invoke(c.id, IID_NULL, 0, c.flags, &params, &result, nullptr, &bad), c.expected);
    EXPECT_TRUE(list.texts.empty());
  }
  LPOLESTR name = const_cast<LPOLESTR>(L"AddItem");
  // Starts at 0 so that the check below sees DISPID_UNKNOWN being written on failure.
  DISPID id = 0;
  EXPECT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  SysFreeString(text);
}

// A second SearchFile on the same control from inside the walk (here from
// the list's AddItem) is refused with an error; the first walk goes on.
TEST_F(ClientTest, OverlappingCallIsRefused) {
  TempTree tree(L"C:", L"trawlbox-overlap", {L"a.txt", L"b.txt"});
  RecordingList list;
  RecordingCaption caption;
  BSTR start = SysAllocString(tree.Root().c_str());
  BSTR pattern = SysAllocString(L"*.txt");
  std::vector<HRESULT> inner;
  // Runs from within the outer Invoke each time an entry is added. It captures the locals by
  // reference, which is sound because they all outlive the outer call.
  list.on_call = [&](const std::wstring&) {
    VARIANT args[4] = {ByValObject(&list), ByValText(start), ByValText(pattern), ByValObject(&caption)};
    EXCEPINFO excep = {};
    inner.push_back(Call(TRAWLER_DISPID_SEARCHFILE, args, nullptr, &excep));
    EXPECT_FALSE(Bstr(excep.bstrDescription).empty());
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
  };
  VARIANT args[4] = {ByValObject(&list), ByValText(start), ByValText(pattern), ByValObject(&caption)};
  EXCEPINFO excep = {};
  EXPECT_EQ(Call(TRAWLER_DISPID_SEARCHFILE, args, nullptr, &excep), S_OK);
  // One refusal for each of the two files. The second shows that refusing a call does not clear
  // the state that marks the first search as running.
  EXPECT_EQ(inner, (std::vector<HRESULT>{DISP_E_EXCEPTION, DISP_E_EXCEPTION}));
  EXPECT_EQ(list.texts, (std::vector<std::wstring>{tree.Path(L"a.txt"), tree.Path(L"b.txt")}));
  SysFreeString(start);
  SysFreeString(pattern);
}

TEST_F(ClientTest, NewControlHasItsDesignSize) {
  IOleObject* ole = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
  SIZEL extent = {};
  EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  // An inch is 1440 twips or 2540 HIMETRIC units, so 4590 twips give 8096.25, rounded by MulDiv to
  // 8096, and 630 twips give 1111.
  EXPECT_EQ(extent.cx, MulDiv(4590, 2540, 1440));  // 4590 x 630 twips in HIMETRIC
  EXPECT_EQ(extent.cy, MulDiv(630, 2540, 1440));
  DWORD status = 0;
  EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  EXPECT_EQ(status, 0x20591u);
  ole->Release();
}

// The control keeps its extent in a stream; damaged streams are refused
// without touching the control's state.
TEST_F(ClientTest, PersistsItsExtentAndRefusesDamagedStreams) {
  IPersistStreamInit* persist = nullptr;
  IOleObject* ole = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
  ASSERT_EQ(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
  EXPECT_EQ(persist->InitNew(), S_OK);
  SIZEL wide = {9000, 2000};
  EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &wide), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
  // Passing TRUE to Save asks it to clear the dirty flag, so the control now reports itself
  // unchanged.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  EXPECT_EQ(persist->InitNew(), S_OK);
  LARGE_INTEGER zero = {};
  // Saving leaves the stream positioned at its end; without the rewind, Load would find nothing to
  // read.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(persist->Load(stream), S_OK);
  SIZEL back = {};
  ole->GetExtent(DVASPECT_CONTENT, &back);
  EXPECT_EQ(back.cx, 9000);
  EXPECT_EQ(back.cy, 2000);
  stream->Release();

  // A valid stream is three 32-bit words: format number 1, width, height. The cases break this in
  // turn: no data, 8 of the 12 bytes, format 2, and a width of 0xFFFFFFFF, which is -1 as a signed
  // number.
  struct Case {
    const char* name;
    std::vector<DWORD> words;
    size_t bytes;
    HRESULT expected;
  } cases[] = {
      {"empty stream", {}, 0, STG_E_READFAULT},
      {"cut short", {1, 9000}, 8, STG_E_READFAULT},
      {"unknown format", {2, 100, 100}, 12, E_FAIL},
      {"negative extent", {1, 0xFFFFFFFF, 100}, 12, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    if (c.bytes) stream->Write(c.words.data(), static_cast<ULONG>(c.bytes), nullptr);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(persist->Load(stream), c.expected);
    ole->GetExtent(DVASPECT_CONTENT, &back);
    // 9000 is the width from the good Load above, so a refused stream must not have replaced it
    // with its own value.
    EXPECT_EQ(back.cx, 9000) << "state kept";
    stream->Release();
  }
  SIZEL bad = {-5, 10};
  EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &bad), E_INVALIDARG);
  ole->Release();
  persist->Release();
}

// COM requires that asking any interface of an object for IUnknown gives the same pointer, since
// clients compare those pointers to tell whether two interfaces belong to one object.
TEST_F(ClientTest, QueryInterfaceKeepsOneIdentity) {
  IUnknown* identity = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  const IID* iids[] = {&IID_IDispatch, &IID__Trawler, &IID_IOleObject, &IID_IOleControl, &IID_IOleInPlaceObject,
                       &IID_IPersistStreamInit, &IID_IPersistPropertyBag, &IID_IViewObject2,
                       &IID_IProvideClassInfo2, &IID_IConnectionPointContainer};
  for (const IID* iid : iids) {
    IUnknown* p = nullptr;
    ASSERT_EQ(control->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
    IUnknown* back = nullptr;
    ASSERT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, identity);
    back->Release();
    p->Release();
  }
  // A non-null starting value shows that a failed query sets the output pointer to null.
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(control->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  identity->Release();
}

// The module answers DllCanUnloadNow from its live objects and locks.
TEST(ModuleTest, CanUnloadFollowsObjectsAndLocks) {
  ComApartment com;
  // Loads the module by path and calls its exports directly, so this test does not go through
  // class registration.
  HMODULE ocx = LoadLibraryW(OcxPath().c_str());
  ASSERT_NE(ocx, nullptr) << "cannot load TRAWLBOX_OCX";
  auto get_class = Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(ocx, "DllGetClassObject");
  auto can_unload = Export<HRESULT(WINAPI*)()>(ocx, "DllCanUnloadNow");
  ASSERT_TRUE(get_class && can_unload);
  IClassFactory* factory = nullptr;
  // An interface id stands in the class id's place here, giving a well-formed id that the module
  // does not serve.
  EXPECT_EQ(get_class(IID_IDispatch, IID_IClassFactory, reinterpret_cast<void**>(&factory)), CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(get_class(CLSID_Trawler, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // The factory is held at this point and the module still says it can unload: only created
  // objects and server locks count, not a reference to the factory.
  EXPECT_EQ(can_unload(), S_OK);
  IUnknown* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  EXPECT_EQ(can_unload(), S_FALSE) << "an object lives";
  IUnknown* aggregate = nullptr;
  // A non-null outer object asks for aggregation, which the factory refuses.
  EXPECT_EQ(factory->CreateInstance(object, IID_IUnknown, reinterpret_cast<void**>(&aggregate)), CLASS_E_NOAGGREGATION);
  object->Release();
  // Releasing the single object is enough to reach S_OK again, so the refused aggregation left
  // nothing counted.
  EXPECT_EQ(can_unload(), S_OK);
  factory->LockServer(TRUE);
  EXPECT_EQ(can_unload(), S_FALSE) << "the server is locked";
  factory->LockServer(FALSE);
  EXPECT_EQ(can_unload(), S_OK);
  // The factory's code lives in the module, so it has to be released before FreeLibrary can unmap
  // it.
  factory->Release();
  FreeLibrary(ocx);
}
