// kvTerms, the agreement form. On a first start (no first-use record) it
// writes the record and stands with the end-user agreement until the user
// accepts or exits; on every later start it computes the usage text from the
// record and hands over to the main window inside its own load (vimble), so
// that it is never seen.
#pragma once
#include "toolkit/toolkit.h"

namespace dorvane::startup {

class KvTerms : public tk::Form {
 public:
  KvTerms();

  tk::TextBox& Text1;          // the agreement, read-only in effect
  tk::CheckBox& Check1;        // "I Accept ..."
  tk::CommandButton& Command1; // "E&xit" / "Ac&cept"
  tk::TextBox& Text2;          // hidden: the date read from the record
  tk::TextBox& Text3;          // hidden: the usage text
  tk::ListBox& lstEmployee;    // hidden: the record's items

  // The hand-over: the usage text into Form1.kvIns (which loads Form1), Form1
  // shown, this form unloaded.
  void vimble();

 private:
  void load();
  void writeFirstUseRecord(tk::ResumeNext& skip);
  void readUsage(tk::ResumeNext& skip);
  void check1Click();
  void command1Click();
  void exitProgram();
};

// The program's one kvTerms, made on first use.
KvTerms& kvTerms();

}  // namespace dorvane::startup
