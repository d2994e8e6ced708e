// The actions on the selected file. Every handler skips failing statements;
// only Delete File asks and only Copy Selected Filename reports. Each acts on
// exactly the selected file: a name ending in "." or " " never reaches its
// twin without them (tk::ExactPath), and a name whose file is gone never
// reaches a twin that differs only in letter case (tk::ExactFile: Delete and
// Copy work through the checked handle, Run and Play hold it while the
// platform starts or plays the file by name).
#include "dorvane/actions/file_actions.h"

#include <mmsystem.h>

#include <vector>

#include "dorvane/application_folder.h"
#include "dorvane/ui_constants.h"

namespace dorvane::actions {
namespace {

using tk::Kind;
using tk::Set;

std::vector<tk::ControlSpec> fileActionRows() {
  const auto big = Set().Graphical().Back(kPaleBlue).WithFont(L"Tahoma", 12, true);
  const auto small = Set().Fore(kDarkGrey).Transparent().WithFont(L"Tahoma", 8.25);
  return {
      // name         kind                caption                  left   top  width height settings
      {L"Command4",  Kind::CommandButton, L"Play wav Sound",         360, 6720, 2055, 735, big},
      {L"Command8",  Kind::CommandButton, L"Run (.exe .bat)",       2400, 6720, 2055, 735, big},
      {L"Command22", Kind::CommandButton, L"Delete File",           8400, 6720, 2055, 735, big},
      // The labels reach under the copy-name box; it lies above them.
      {L"Label9",    Kind::Label,         L"Input Selected Filename from above:",
                                                                     240, 4080, 4695, 375, Set().Transparent()},
      {L"Label11",   Kind::Label,         L"Ex. tolvek_it.jpg ",    1920, 4320, 3375, 375, small},
      {L"Text5",     Kind::TextBox,       L"",                      3360, 4080, 2295, 495, Set()},
      {L"Command10", Kind::CommandButton, L"Copy Selected Filename", 5760, 4080, 1935, 495, Set()},
  };
}

// The system's default sound, by its alias: what plays for a missing file.
const wchar_t kDefaultSound[] = L"SystemDefault";

void playSound(const std::wstring& name, HMODULE module, DWORD flags) {
  static SoundCall none;
  if (const SoundCall& call = automation::Replaceable<SoundCall>::current(none)) {
    call(name, module, flags);
    return;
  }
  PlaySoundW(name.c_str(), module, flags);
}

}  // namespace

FileActions::FileActions(tk::Form& form)
    : FormPart(form, fileActionRows()),
      Command4(form.Get<tk::CommandButton>(L"Command4")),
      Command8(form.Get<tk::CommandButton>(L"Command8")),
      Command22(form.Get<tk::CommandButton>(L"Command22")),
      Command10(form.Get<tk::CommandButton>(L"Command10")),
      Text5(form.Get<tk::TextBox>(L"Text5")),
      List1_(form.Get<tk::ListBox>(L"List1")),
      Text3_(form.Get<tk::TextBox>(L"Text3")) {
  Command8.Click = [this] { command8Click(); };
  Command22.Click = [this] { command22Click(); };
  Command4.Click = [this] { command4Click(); };
  Command10.Click = [this] { command10Click(); };
}

std::wstring runCommandLine(const std::wstring& text) {
  if (text.empty()) return text;
  const DWORD attributes = GetFileAttributesW(tk::ExactPath(text).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return text;
  return L"\"" + text + L"\"";
}

std::wstring runProgramName(const std::wstring& text) {
  if (runCommandLine(text) == text) return {};  // no file: the command line says what starts
  const std::wstring name = tk::ExactPlainPath(text);
  if (name.empty()) tk::Raise(automation::kFileNotFound);  // only another file could be started
  return name == text ? std::wstring() : name;
}

void startProgram(const std::wstring& commandLine, const std::wstring& program) {
  if (commandLine.empty()) tk::Raise(automation::kInvalidProcedureCall);
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');  // the call may write into its command line
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process))
    tk::Raise(automation::kFileNotFound);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

std::wstring deleteQuestion(const std::wstring& path) {
  return L"Are you sure you want to delete this file?\r\n\r\nFile path and Filename:\r\n" + path;
}

// A found file held open while the platform opens it again by name: others
// may read it, not write, delete or rename it, so the name reaches exactly
// the file checked. Error 53 when the listed file is missing.
struct HeldFile {
  explicit HeldFile(const std::wstring& path) : file(path, GENERIC_READ, FILE_SHARE_READ) {
    if (!file) tk::Raise(automation::kFileNotFound);
  }
  tk::ExactFile file;
};

// Run: the selected path as the command line of a new program. A text that
// names a file starts exactly that file or nothing.
void FileActions::command8Click() {
  tk::ResumeNext skip;
  std::wstring text;
  skip([&] { text = Text3_.Text(); });
  skip([&] {
    const std::wstring line = runCommandLine(text);
    if (line == text) {
      startProgram(line);  // no file: a command line, as it stands
      return;
    }
    const HeldFile held(text);
    startProgram(line, runProgramName(text));
  });
}

// Delete File: asks, then removes the file for good (no recycle bin). The file
// removed is the one the question named: a slideshow may move the selection
// while the question stands open.
void FileActions::command22Click() {
  tk::ResumeNext skip;
  std::wstring path;
  skip([&] { path = Text3_.Text(); });
  int answer = 0;
  skip([&] { answer = tk::MsgBox(deleteQuestion(path), kDeleteQuestionStyle, L"Confirm"); });
  if (answer != kYes) return;
  skip([&] {
    if (!tk::DeleteExactFile(path)) tk::Raise(automation::kFileNotFound);
  });
}

// Play wav Sound: the selected entry as a sound name, synchronously; a name
// that is no sound plays the system's default sound. A file that the sound
// library could only reach by another file's name is not played; a listed
// file that is gone while a twin of another letter case is there counts as
// missing: the default sound plays.
void FileActions::command4Click() {
  tk::ResumeNext skip;
  std::wstring name;
  skip([&] { name = List1_.List(List1_.ListIndex()); });
  skip([&] {
    const std::wstring exact = tk::ExactPlainPath(name);
    if (exact.empty() && !name.empty()) tk::Raise(automation::kFileNotFound);
    if (!tk::ReachesSomeFile(name)) {
      playSound(exact, nullptr, 0);  // an alias, or no file at all
      return;
    }
    const tk::ExactFile held(name, GENERIC_READ, FILE_SHARE_READ);
    playSound(held ? exact : std::wstring(kDefaultSound), nullptr, 0);
  });
}

// Copy Selected Filename: the selected entry into the application folder under
// the typed name, replacing a file of that name.
void FileActions::command10Click() {
  tk::ResumeNext skip;
  std::wstring source, folder, target;
  skip([&] { source = List1_.List(List1_.ListIndex()); });
  skip([&] { folder = applicationFolder(form_); });
  skip([&] { target = folder + L"\\" + Text5.Text(); });
  bool copied = false;
  skip([&] { copied = tk::CopyExactFile(source, target); });
  if (copied) skip([&] { tk::MsgBox(L"File copied at " + folder + L"/", kInformationStyle, kCopyTitle); });
  else skip([&] { tk::MsgBox(kNotCopiedText, kInformationStyle, kCopyTitle); });
}

}  // namespace dorvane::actions
