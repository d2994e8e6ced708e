// Message boxes: the system's modal box, or a test's scripted answers.
#include "toolkit/internal.h"

namespace tk {

static MsgBoxScript* g_script = nullptr;

MsgBoxScript::MsgBoxScript() : previous_(g_script) { g_script = this; }
MsgBoxScript::~MsgBoxScript() { g_script = previous_; }
void MsgBoxScript::Answer(int button, std::function<void()> whileOpen) {
  answers_.push_back(Step{button, std::move(whileOpen)});
}
static int DefaultButton(int style) {
  switch (style & 0x0F) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}
int MsgBoxScript::Take(const MsgBoxRecord& box) {
  shown_.push_back(box);
  if (answers_.empty()) return DefaultButton(box.style);
  Step step = std::move(answers_.front());
  answers_.erase(answers_.begin());
  if (step.whileOpen) step.whileOpen();
  return step.button;
}

int MsgBox(const std::wstring& prompt, int style, const std::wstring& title) {
  MsgBoxRecord box{prompt, style, title.empty() ? App::Title() : title};
  if (g_script) return g_script->Take(box);
  detail::FlushAll();
  UINT flags = static_cast<UINT>(style);
  if (!(flags & (MB_SYSTEMMODAL | MB_TASKMODAL))) flags |= MB_TASKMODAL;
  flags |= MB_SETFOREGROUND;
  // No owner: an owner would be re-enabled when the box closes, even if its
  // own code had disabled it.
  return MessageBoxW(nullptr, box.prompt.c_str(), box.title.c_str(), flags);
}

}  // namespace tk
