// Lists: combo boxes, list boxes and the drive list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace tk {

// Items of list and combo boxes hold at most this many entries (16-bit index).
constexpr int kListCapacity = 32767;

// Combo box: editable with a drop-down list, or the drop-down list kind.
class ComboBox : public Control {
 public:
  using Control::Control;
  std::wstring Text();
  void SetText(const std::wstring& text);
  void AddItem(const std::wstring& item, int index = -1);  // error 7 when full, 5 bad index
  void Clear();
  int ListCount();
  int ListIndex();
  void SetListIndex(int index);  // raises Click; -1 clears; error 380 out of range
  std::wstring List(int index);  // empty text outside the list
  std::function<void()> Change;

  void CreateWindowNow(HWND parentWindow) override;
  void DestroyWindowNow() override;
  void ResetDesign() override;
  HWND FocusWindow() const override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;

 protected:
  int WindowHeightPixels() const override;  // with room for the drop-down

 private:
  HWND edit_ = nullptr;  // the edit field of the editable kind
  HWND list_ = nullptr;  // the drop-down list
};

// List box: a standard LISTBOX holding its strings, so other processes can
// read it with LB_GETTEXT. Redraw is suspended while additions arrive and
// restored, with a repaint, at the next repaint moment (a turn of the message
// pump; during a long burst at most every kRepaintInterval ms, and less often
// when its repaint is slow). Restoring redraw draws the scroll bar; the rows
// shown are painted again when the burst changed them.
class ListBox : public Control, private detail::Deferred {
 public:
  ListBox(Form& form, const ControlSpec& design);
  ~ListBox() override;
  void AddItem(const std::wstring& item, int index = -1);  // error 7 when full, 5 bad index
  void RemoveItem(int index);
  void Clear();
  int ListCount();
  int ListIndex();
  void SetListIndex(int index);  // raises Click; -1 clears; error 380 out of range
  std::wstring List(int index);  // empty text outside the list
  std::wstring Text();           // the selected entry
  // Entries it holds at most: kListCapacity unless its design sets another
  // (a report list that may hold more than a 16-bit index counts).
  int Capacity() const { return spec_.settings.capacity > 0 ? spec_.settings.capacity : kListCapacity; }

  // The COM face: IDispatch answering AddItem (one text argument), Clear and
  // ListCount by name. AddItem on a full list fails with DISP_E_EXCEPTION,
  // EXCEPINFO scode 0x800A0007 "Out of memory". Borrowed pointer: the object
  // lives as long as the list; AddRef/Release count but never free it.
  IDispatch* Dispatch();
  ULONG DispatchRefCount() const;  // for tests of reference counting

  void CreateWindowNow(HWND parentWindow) override;
  void DestroyWindowNow() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  void FlushRedraw();          // restore redraw and invalidate after a burst
  bool RedrawSuspended() const { return suspended_; }
  // How far a single-column list scrolls sideways (pixels): as wide as its
  // widest entry once that is wider than the list (0 while every entry
  // fits), brought up to date at the next repaint moment.
  int HorizontalExtent();

 protected:

 private:
  void CatchUp() override { FlushRedraw(); }
  void SuspendRedraw();
  void NoteChangeAt(int index);  // a change of entry index (or -1: of the whole list) while suspended
  void NoteEntryWidth(const std::wstring& item);
  void UpdateExtent();

  class DispatchFace;
  std::unique_ptr<DispatchFace> face_;
  bool suspended_ = false;
  bool rowsChanged_ = false;          // a change touched the rows shown since redraw was suspended
  int shownTop_ = 0, shownRows_ = 0;  // first row shown and rows that fit, when suspended
  // The sideways extent follows the widest entry without asking the system
  // to measure every entry as it arrives, which under Wine a report of a
  // hundred thousand lines would feel (bench/database_panel): an
  // entry of plain ASCII is the sum of its characters' widths, from a table
  // read once from the font; only an entry with other characters, which
  // could pass the extent, is kept and measured by the system at the next
  // repaint moment. A removal works out every entry again then.
  int EntryWidth(const std::wstring& item);  // -1: needs the system's measure
  void LoadFontWidths();
  int extent_ = 0;           // the widest entry known, margin included
  int shownExtent_ = 0;      // what the list box was last told (0: all fit)
  int widestChar_ = 0;       // the font's widest character; 0 until known
  std::vector<int> asciiWidths_;
  std::vector<std::wstring> unmeasured_;
  bool remeasureAll_ = false;
};

// Drive list: a drop-down of the drives, each "c: [label]" ("c:" without a
// label; network drives show their share). Change fires when Drive changes.
class DriveList : public Control {
 public:
  using Control::Control;
  std::wstring Drive();  // the chosen entry's text
  // Chooses the drive of the text's first letter ("d:", "D:\x", "d: [x]").
  // Error 68 "Device unavailable" when no such drive is listed.
  void SetDrive(const std::wstring& text);
  int ListCount();
  int ListIndex();
  void SetListIndex(int index);
  std::wstring List(int index);
  void RefreshDrives();  // re-reads the system's drives
  std::function<void()> Change;

  void CreateWindowNow(HWND parentWindow) override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  // The entries the list shows for the drives present now.
  static std::vector<std::wstring> DriveEntries();

 protected:
  int WindowHeightPixels() const override;  // with room for the drop-down

 private:
  int current_ = -1;
};

}  // namespace tk
