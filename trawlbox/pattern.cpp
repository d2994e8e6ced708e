#include "trawlbox/pattern.h"

#include <windows.h>

namespace trawlbox {

namespace {

// Classic wildcard match on upper-cased texts: remembers the last "*" and
// retries from one character further on a mismatch, so it never backtracks
// more than linearly per star.
bool WildMatch(const std::wstring& pat, const std::wstring& name) {
  size_t p = 0, n = 0;
  size_t starP = std::wstring::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == L'?' || pat[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == L'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::wstring::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == L'*') ++p;
  return p == pat.size();
}

std::wstring Trim(const std::wstring& s) {
  size_t b = s.find_first_not_of(L" \t");
  if (b == std::wstring::npos) return std::wstring();
  size_t e = s.find_last_not_of(L" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::wstring FoldCase(const std::wstring& text) {
  std::wstring out(text);
  if (!out.empty()) CharUpperBuffW(&out[0], static_cast<DWORD>(out.size()));
  return out;
}

Pattern::Pattern(const std::wstring& text) : text_(text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L';', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring part = Trim(text.substr(start, end - start));
    if (!part.empty()) parts_.push_back(FoldCase(part));
    start = end + 1;
  }
}

bool Pattern::MatchesFolded(const std::wstring& folded) const {
  for (const std::wstring& part : parts_) {
    if (WildMatch(part, folded)) return true;
    // "name.*" also takes "name" itself, the way "*.*" means every file.
    if (part.size() >= 2 && part.compare(part.size() - 2, 2, L".*") == 0 &&
        WildMatch(part.substr(0, part.size() - 2), folded))
      return true;
  }
  return false;
}

}  // namespace trawlbox
