// The actions on the selected file: Run, Delete File, Play wav Sound and Copy
// Selected Filename, their buttons and the copy-name box on Form1. Run and
// Delete File act on the selected-path box Text3, Play and Copy on the
// selected entry of the results list List1.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "automation/replaceable.h"
#include "toolkit/toolkit.h"

namespace dorvane::actions {

class FileActions : tk::FormPart {
 public:
  explicit FileActions(tk::Form& form);

  tk::CommandButton& Command4;   // Play wav Sound
  tk::CommandButton& Command8;   // Run
  tk::CommandButton& Command22;  // Delete File
  tk::CommandButton& Command10;  // Copy Selected Filename
  tk::TextBox& Text5;            // copy-name box

 private:
  void command8Click();
  void command22Click();
  void command4Click();
  void command10Click();

  tk::ListBox& List1_;
  tk::TextBox& Text3_;
};

// The command line Run hands over for the text of the selected-path box: a
// text that names an existing file whole (exactly, with any trailing "." or
// " ") is quoted, so that exactly that file starts even when its path holds
// blanks (unquoted, C:\Program Files\x.exe would start C:\Program.exe if
// there were one); any other text is unchanged.
std::wstring runCommandLine(const std::wstring& text);

// The program Run names for CreateProcess beside that command line: empty
// when the command line names it well enough (no existing file, or one the
// platform reaches by the text itself); else a name that reaches exactly that
// file (the \\?\ form of its short name, or of itself). Error 53 when the
// platform could only start another file by it (the twin without the trailing
// "." or " ", or a device).
std::wstring runProgramName(const std::wstring& text);

// Starts a program by command line in a normal window that takes the focus,
// without waiting for it; program, when not empty, names the file to start.
// Error 5 for an empty line, 53 when nothing starts.
void startProgram(const std::wstring& commandLine, const std::wstring& program = std::wstring());

// The question Delete File asks before it deletes path.
std::wstring deleteQuestion(const std::wstring& path);

// The sound call of Play wav Sound: name, module, flags as PlaySoundW takes
// them. While a UseSoundCall holds a test's call (non-empty), it is made
// instead of the platform's (scoped, nestable).
struct SoundCall : std::function<void(const std::wstring& name, HMODULE module, DWORD flags)> {
  using function::function;
};
using UseSoundCall = automation::Replaceable<SoundCall>::Use;

}  // namespace dorvane::actions
