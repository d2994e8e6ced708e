// Trawler1: the one instance of the Trawlbox search control that Form1 hosts.
// It is created from its class id when Form1 loads, placed on the form as an
// invisible control (it gets a client site of ours but is never activated),
// and released when Form1 unloads. SearchFile is called late-bound through
// the control's dispatch interface by its dispatch id.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <string>

#include "automation/automation.h"

namespace dorvane {

class TrawlerHost {
 public:
  TrawlerHost() = default;
  ~TrawlerHost() { destroy(); }
  TrawlerHost(const TrawlerHost&) = delete;
  TrawlerHost& operator=(const TrawlerHost&) = delete;

  // Creates the control; false (with the failure kept in lastError()) when it
  // is not registered or its file cannot be loaded. The window opens anyway.
  bool create();
  void destroy();
  bool created() const { return control_ != nullptr; }
  HRESULT lastError() const { return lastError_; }

  // The class to create; Trawlkit.Trawler unless changed. Tests name a class
  // that is not registered to see the window without its control.
  static void setClassId(const CLSID& clsid);

  // SearchFile(List, StartDir, FilePattern, lbl), all four by reference. The
  // control walks StartDir, calling List.AddItem and setting lbl.Caption by
  // name. A failed call throws its error as automation::RunTimeError, with the
  // control's own number and text; without a control it fails at once with
  // the reason it could not be created.
  void searchFile(IDispatch* list, const std::wstring& startDir,
                  const std::wstring& pattern, IDispatch* progress);

 private:
  IDispatch* control_ = nullptr;
  IOleObject* oleObject_ = nullptr;
  IOleClientSite* site_ = nullptr;
  HRESULT lastError_ = S_OK;
};

}  // namespace dorvane
